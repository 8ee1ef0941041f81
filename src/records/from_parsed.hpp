// Conversions of parser records (slices of the configuration text) into
// owned records: names trimmed, paths rendered, defaults applied.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvane/corvane.hpp"
#include "records/records.hpp"

namespace vantrel {

// With a store, the longer texts are copied into it and borrowed from it, and
// the records belong with the LTM that will own the store; without one, every
// text owns its bytes.
Virtual from_parsed(const corvane::Virtual& parsed, TextStore* store = nullptr);
PoolMember from_parsed(const corvane::PoolMember& parsed, TextStore* store = nullptr);
Pool from_parsed(const corvane::Pool& parsed, TextStore* store = nullptr);
Partition from_parsed(const corvane::Partition& parsed, TextStore* store = nullptr);
SnatPool from_parsed(const corvane::SnatPool& parsed, TextStore* store = nullptr);
DataGroup from_parsed(const corvane::DataGroup& parsed, TextStore* store = nullptr);

// A parser record handed over is used up as it is converted: the pages of
// its lists go back to the system as their elements are read (their bytes
// read as zeros after), so that a long list is not held twice at its end.
// Only dropping the record is left to do afterwards.
Virtual from_parsed(corvane::Virtual&& parsed, TextStore* store = nullptr);
Pool from_parsed(corvane::Pool&& parsed, TextStore* store = nullptr);
SnatPool from_parsed(corvane::SnatPool&& parsed, TextStore* store = nullptr);
DataGroup from_parsed(corvane::DataGroup&& parsed, TextStore* store = nullptr);

// A value made on demand: `list.emplace_back(MadeBy{f})` builds f()'s result
// straight in the list's storage (compilers elide the move out of the
// conversion), where push_back(f()) would move every text of it once more.
template <class F>
struct MadeBy {
    F make;
    operator std::invoke_result_t<F&>() { return make(); }
};
template <class F>
MadeBy(F) -> MadeBy<F>;

// The parser record converted in place, as MadeBy does (used up when it is
// handed over).
template <class Parsed>
auto converted(Parsed&& parsed, TextStore* store = nullptr) {
    return MadeBy{[&parsed, store] { return from_parsed(std::forward<Parsed>(parsed), store); }};
}

// Each element converted with from_parsed, in order.
template <class Parsed>
auto collect_from_parsed(const std::vector<Parsed>& parsed, TextStore* store = nullptr) {
    std::vector<decltype(from_parsed(parsed.front()))> out;
    out.reserve(parsed.size());
    for (const auto& p : parsed) out.emplace_back(converted(p, store));
    return out;
}

}  // namespace vantrel
