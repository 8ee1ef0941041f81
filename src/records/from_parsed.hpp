// Conversions of parser records (slices of the configuration text) into
// owned records: names trimmed, paths rendered, defaults applied.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvane/corvane.hpp"
#include "records/records.hpp"

namespace vantrel {

Virtual from_parsed(const corvane::Virtual& parsed);
PoolMember from_parsed(const corvane::PoolMember& parsed);
Pool from_parsed(const corvane::Pool& parsed);
Partition from_parsed(const corvane::Partition& parsed);
SnatPool from_parsed(const corvane::SnatPool& parsed);
DataGroup from_parsed(const corvane::DataGroup& parsed);

// A value made on demand: `list.emplace_back(MadeBy{f})` builds f()'s result
// straight in the list's storage (compilers elide the move out of the
// conversion), where push_back(f()) would move every text of it once more.
template <class F>
struct MadeBy {
    F make;
    operator std::invoke_result_t<F&>() { return make(); }
};

// The parser record converted in place, as MadeBy does.
template <class Parsed>
auto converted(const Parsed& parsed) {
    return MadeBy{[&parsed] { return from_parsed(parsed); }};
}

// Each element converted with from_parsed, in order.
template <class Parsed>
auto collect_from_parsed(const std::vector<Parsed>& parsed) {
    std::vector<decltype(from_parsed(parsed.front()))> out;
    out.reserve(parsed.size());
    for (const auto& p : parsed) out.emplace_back(converted(p));
    return out;
}

inline std::optional<std::string> to_owned(std::optional<std::string_view> s) {
    if (!s) return std::nullopt;
    return std::string(*s);
}

inline std::vector<std::string> collect_texts(const std::vector<std::string_view>& slices) {
    return {slices.begin(), slices.end()};
}

}  // namespace vantrel
