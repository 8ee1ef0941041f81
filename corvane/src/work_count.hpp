// Counting the parser's work (see corvane/work.hpp): inline calls that
// compile to nothing unless the build counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "corvane/work.hpp"

namespace corvane::work::detail {

#if defined(CORVANE_COUNT_WORK)
extern thread_local std::uint64_t g_steps;
extern thread_local bool g_memo_off;
extern thread_local bool g_index_off;

inline void add(std::uint64_t steps) noexcept { g_steps += steps; }
// One primitive call that examined `bytes` bytes.
inline void call(std::size_t bytes) noexcept { g_steps += 1 + (bytes > 64 ? bytes - 64 : 0); }
inline bool memo_off() noexcept { return g_memo_off; }
inline bool index_off() noexcept { return g_index_off; }
#else
inline void add(std::uint64_t) noexcept {}
inline void call(std::size_t) noexcept {}
inline bool memo_off() noexcept { return false; }
inline bool index_off() noexcept { return false; }
#endif

}  // namespace corvane::work::detail
