// Conversions of parser records (slices of the configuration text) into
// owned records: names trimmed, paths rendered, defaults applied.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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

// Each element converted with from_parsed, in order.
template <class Parsed>
auto collect_from_parsed(const std::vector<Parsed>& parsed) {
    std::vector<decltype(from_parsed(parsed.front()))> out;
    out.reserve(parsed.size());
    for (const auto& p : parsed) out.push_back(from_parsed(p));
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
