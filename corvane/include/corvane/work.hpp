// The parser's counted work. A counting build (the CMake option
// CORVANE_COUNT_WORK, on in the sanitizer and fuzzing builds) adds up, per
// thread, the steps that every parse takes, so that tests and fuzzing can
// check them against the linear bound below without a clock. Other builds
// count nothing and pay nothing.
//
// A step is one primitive call (a scan, a keyword compare, a memo lookup or
// entry, one top-level search), which examines at most 64 bytes of text in a
// fixed number of instructions; every byte a call examines beyond its first
// 64 is one more step, and so is every byte of memory the memo or the scan
// index sets up. The argument for the bound is in src/chain_memo.hpp.
#pragma once

#include <cstdint>

namespace corvane::work {

// Every parse of a text of n bytes, by LTM::parse or by the parser of one
// object, takes at most kBound × (n + 1) steps.
inline constexpr std::uint64_t kBound = 1024;

#if defined(CORVANE_COUNT_WORK)
inline constexpr bool kCounted = true;

// The steps counted on this thread so far.
std::uint64_t steps() noexcept;

// For the tests that show what the bound owes to each mechanism: parses that
// start after a call go without the chain memo, or without the scan index.
void set_memo(bool on) noexcept;
void set_index(bool on) noexcept;
#else
inline constexpr bool kCounted = false;
inline std::uint64_t steps() noexcept { return 0; }
#endif

}  // namespace corvane::work
