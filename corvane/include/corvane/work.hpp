// The parser's counted work. A counting build (the CMake option
// CORVANE_COUNT_WORK, on in the sanitizer and fuzzing builds) adds up, per
// thread, the steps that every parse takes, so that tests and fuzzing can
// check them against the linear bound below without a clock. Other builds
// count nothing and pay nothing.
//
// A step is one primitive operation on at most 64 bytes: a scan or a keyword
// compare of the text, a memo lookup or log entry, one 64-byte block of a
// search, of the text classified, or of memory set up. An operation on more
// bytes takes one step for every 64 of them. The argument for the bound is in
// src/chain_memo.hpp.
#pragma once

#include <cstdint>

namespace corvane::work {

// Every parse of a text of n bytes, by LTM::parse or by the parser of one
// object, takes at most kBound × (n + 1) steps; no reading (an element of a
// chain, a top-level item) takes more than kReadingSteps of its own.
inline constexpr std::uint64_t kBound = 4096;
inline constexpr std::uint64_t kReadingSteps = 64;

#if defined(CORVANE_COUNT_WORK)
inline constexpr bool kCounted = true;

// The steps counted on this thread so far.
std::uint64_t steps() noexcept;
// The most steps that one reading took of its own (see src/work_count.hpp)
// since the last call, which starts the count again.
std::uint64_t take_largest_reading() noexcept;

// For the tests that show what the bound owes to each mechanism: parses that
// start after a call go without the chain memo, or without the scan index.
void set_memo(bool on) noexcept;
void set_index(bool on) noexcept;
#else
inline constexpr bool kCounted = false;
inline std::uint64_t steps() noexcept { return 0; }
inline std::uint64_t take_largest_reading() noexcept { return 0; }
#endif

}  // namespace corvane::work
