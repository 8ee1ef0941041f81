// Counting the parser's work (see corvane/work.hpp): inline calls that
// compile to nothing unless the build counts.
//
// A counting build also checks the argument of chain_memo.hpp as it goes. It
// sorts each step into one of two kinds: a step of the reading under way (an
// element of a chain, a top-level item, a single-object parse), or a step the
// argument bounds over the whole parse (the long scans' blocks, memory set
// up, log entries entered, values copied, the top-level scanner's blocks).
// Each reading's own steps, those of the readings nested in it that succeed
// left out, must stay within work::kReadingSteps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "corvane/work.hpp"

namespace corvane::work::detail {

// Steps for `bytes` bytes of one operation: one per 64 bytes, at least one.
constexpr std::uint64_t blocks(std::size_t bytes) noexcept { return bytes <= 64 ? 1 : (bytes + 63) / 64; }

#if defined(CORVANE_COUNT_WORK)
struct Counter {
    struct Frame {
        std::uint64_t start;
        std::uint64_t global_start;
        std::uint64_t nested;  // steps of nested readings that succeeded
    };
    static constexpr std::size_t kDepth = 64;
    std::uint64_t steps = 0;
    std::uint64_t global = 0;
    std::uint64_t largest = 0;  // the most own steps of one reading
    std::size_t depth = 0;
    Frame frames[kDepth];
    bool memo_off = false;
    bool index_off = false;
};
extern thread_local Counter g_counter;

inline void add(std::uint64_t steps) noexcept { g_counter.steps += steps; }
inline void add_global(std::uint64_t steps) noexcept {
    g_counter.steps += steps;
    g_counter.global += steps;
}
inline void call(std::size_t bytes) noexcept { add(blocks(bytes)); }
inline void call_global(std::size_t bytes) noexcept { add_global(blocks(bytes)); }
inline bool memo_off() noexcept { return g_counter.memo_off; }
inline bool index_off() noexcept { return g_counter.index_off; }

// A reading begins; it ends with close_reading, `kept` when it is an element
// that succeeded (its steps are then its own, not its parent's).
inline void open_reading() noexcept {
    Counter& c = g_counter;
    if (c.depth < Counter::kDepth) c.frames[c.depth] = Counter::Frame{c.steps, c.global, 0};
    ++c.depth;
}
inline void close_reading(bool kept) noexcept {
    Counter& c = g_counter;
    if (--c.depth >= Counter::kDepth) return;
    const Counter::Frame& f = c.frames[c.depth];
    const std::uint64_t total = (c.steps - f.start) - (c.global - f.global_start);
    const std::uint64_t own = total - f.nested;
    if (own > c.largest) c.largest = own;
    if (c.depth > 0 && c.depth <= Counter::kDepth) c.frames[c.depth - 1].nested += kept ? total : f.nested;
}
#else
inline void add(std::uint64_t) noexcept {}
inline void add_global(std::uint64_t) noexcept {}
inline void call(std::size_t) noexcept {}
inline void call_global(std::size_t) noexcept {}
inline bool memo_off() noexcept { return false; }
inline bool index_off() noexcept { return false; }
inline void open_reading() noexcept {}
inline void close_reading(bool) noexcept {}
#endif

// A reading for the length of a scope: a top-level item, whose steps are its
// own, or a whole parse.
struct Reading {
    Reading() noexcept { open_reading(); }
    ~Reading() { close_reading(true); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
};

}  // namespace corvane::work::detail
