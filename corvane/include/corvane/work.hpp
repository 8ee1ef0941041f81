// The parser's counted work. A counting build (the CMake option
// CORVANE_COUNT_WORK, on in the sanitizer and fuzzing builds) adds up, per
// thread, the steps that every parse takes, so that tests and fuzzing can
// check them against the linear bound below without a clock, and checks the
// premises of that bound as each parse runs. Other builds count nothing and
// pay nothing.
//
// A step is one primitive operation on at most 64 bytes: a scan or a keyword
// compare of the text, a memo lookup or log entry, one 64-byte block of a
// search, of the text classified, or of memory set up. An operation on more
// bytes takes one step for every 64 of them. The argument for the bound is in
// src/chain_memo.hpp; the budgets it adds up are below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane::work {

// The bound holds for texts shorter than this (4 GiB less a byte): their
// positions and their end fit in 32 bits, with one value left over, which
// the scan index keeps for "not known". Longer texts go without the memo and
// the scan index.
inline constexpr std::uint64_t kBoundedText = UINT32_MAX;

// No reading (an element of a chain, a top-level item, a whole single-object
// parse) takes more than this of its own.
inline constexpr std::uint64_t kReadingSteps = 64;

// The kinds of steps that the argument bounds over a whole parse, each
// within a budget of its own.
enum class Global : std::uint8_t {
    IndexBlocks,   // blocks the long scans read: each 64-byte block once for each stop set
    IndexPages,    // the scan index's pages set up: 2 KB for 32 KB of text and each stop set
    MemoPages,     // the memo's pages (each kind and 4096 positions, once) and log buffers
    MemoEntries,   // log entries entered, outcomes kept for words of several, pending elements settled
    Values,        // values kept, moved, copied into the configuration and freed
    ObjectValues,  // the work on the values of an object read: paths trimmed, record keys merged
    TopLevel,      // the top-level scanner: blocks classified and searched, look-backs
    Destination,   // a destination's scans
    Count,
};
inline constexpr std::size_t kGlobals = static_cast<std::size_t>(Global::Count);

namespace detail {
// How many chain kinds the parsers have, and stop sets the scans use.
inline constexpr std::uint64_t kChainKinds = 14;
inline constexpr std::uint64_t kScanSets = 12;
// Element readings a byte: for each kind and position one quick, one logged
// and one in exact mode.
inline constexpr std::uint64_t kReadingsAByte = 3 * kChainKinds;
// The most chains that one element reading starts (a virtual server's item
// tries a keyword's block, a skipped block and a word list) and the top
// level's word list.
inline constexpr std::uint64_t kChainsAReading = 3;

// A budget of a × n / 64 + b steps for a text of n bytes.
struct Budget {
    std::uint64_t per_64_bytes;  // a
    std::uint64_t constant;      // b
};
// Indexed by Global.
inline constexpr Budget kBudgets[kGlobals] = {
    // A block is read once for each stop set.
    {kScanSets, kScanSets},
    // 2 KB (32 steps) for a page of 32 KB (512 blocks), for each stop set.
    {(kScanSets * 32 + 511) / 512, kScanSets * 32},
    // For each kind and 4096 positions, a known page (624 bytes, 10 steps)
    // with its words' outcomes, its failures and their errors (512 bytes, 8
    // steps each) and a pending page (520 bytes, 9 steps); log buffers that double from 2 KB
    // up to the cap of an eighth of the text (less than twice it in all).
    {(kChainKinds * (10 + 8 + 8 + 8 + 9) * 64 + 4095) / 4096 + 1, kChainKinds*(10 + 8 + 8 + 8 + 9) + 4 * 128},
    // For each logged element reading: its entry entered (two slots for a
    // failure), its outcome kept (1) in a word of several outcomes (a
    // Several made, 1, with its page's list grown by a quarter at a time:
    // its copies and growths, less than 8 a Several made; or its word's
    // outcomes, of fewer than 32 positions, tried relative to their
    // positions and made a table, 8 + 1, its Several moved out of the list,
    // 1, the list made anew at half its room, less than 2 a Several gone,
    // and the table, of fewer than 64 bytes, placed in its page's arena,
    // less than 6 with its share of the arena's moves: 18; or a table of up
    // to 64 codes searched and written again, 8 + 10, or, of fewer than 64
    // bytes, 3 and its place in the arena, less than 6: 18 at most), settled once when it waited (3), and the ends of the chains it
    // starts (one step each); for each top-level item, the end of its word
    // list.
    {64 * (kChainKinds * (2 + 1 + 18 + 3 + kChainsAReading) + 1), 64},
    // Each element reading that succeeds keeps at most one value, which is
    // kept, moved once, copied into the configuration, freed, and counted
    // once more where a list of values is replaced (5); each object tried
    // and the partition added when the text has none, one more.
    {64 * (kReadingsAByte * 5 + 1), 64},
    // Once in each reading of an object that reads, at most three times:
    // each value (4 steps: a data group's key is hashed, and hashed again
    // as the index of its keys grows, at most twice in all, with the index
    // made anew) and each block of the values' bytes, as often, which lie
    // apart.
    {64 * kReadingsAByte * 4 + 3 * 4, 3 * 4},
    // Each 1 KB window classified at most three times (48 steps for 16
    // blocks); for each top-level item, at most eight searches, each a step
    // and a step for each further block it passes (each passes a block once
    // for each of the five things searched for); each flagged byte passed
    // over once, each byte looked back at once a block.
    {3 + 64 * 8 + 5 + 64 + 1, 16 * 3},
    // The partition, address and route domain scans read the text at most
    // three times.
    {3, 3},
};

// The readings of an object (or of a top-level word list) for each top-level
// item: quick, logged, exact.
inline constexpr std::uint64_t kObjectReadings = 3;
inline constexpr std::uint64_t readings_per_64_bytes() noexcept {
    // Element readings, and a top-level item with its object's readings, a
    // byte.
    return 64 * (kReadingsAByte + 1 + kObjectReadings) * kReadingSteps;
}
inline constexpr std::uint64_t budgets_per_64_bytes() noexcept {
    std::uint64_t sum = 0;
    for (const Budget& b : kBudgets) sum += b.per_64_bytes;
    return sum;
}
inline constexpr std::uint64_t budgets_constant() noexcept {
    std::uint64_t sum = 0;
    for (const Budget& b : kBudgets) sum += b.constant;
    return sum;
}
}  // namespace detail

// Every parse of a text of n bytes (n < kBoundedText), by LTM::parse or by
// the parser of one object, takes at most bound(n) = kBound × n +
// kBoundConstant steps: at most kReadingsAByte element readings and one
// top-level item with kObjectReadings readings of its object a byte, and
// one whole parse (with its object's readings), each within kReadingSteps of
// its own, and the budgets.
inline constexpr std::uint64_t kBound = (detail::readings_per_64_bytes() + detail::budgets_per_64_bytes() + 63) / 64;
inline constexpr std::uint64_t kBoundConstant =
    (1 + detail::kObjectReadings) * kReadingSteps + detail::budgets_constant();
inline constexpr std::uint64_t bound(std::uint64_t bytes) noexcept { return kBound * bytes + kBoundConstant; }

// What a counting build saw since the last take_report().
struct Report {
    std::uint64_t largest_reading = 0;  // the most steps one reading took of its own
    // The most element readings at one (chain kind, position): quick ones,
    // logged ones that succeeded and that failed, and exact ones.
    std::uint64_t quick_readings = 0;
    std::uint64_t successes = 0;
    std::uint64_t failures = 0;
    std::uint64_t exact_readings = 0;
    double largest_share[kGlobals] = {};  // the largest share of each budget one parse used
    std::string violation;                // the first premise or budget that did not hold, if any
};

#if defined(CORVANE_COUNT_WORK)
inline constexpr bool kCounted = true;

// The steps counted on this thread so far.
std::uint64_t steps() noexcept;
// The most steps that one reading took of its own (see src/work_count.hpp)
// since the last call, which starts the count again.
std::uint64_t take_largest_reading() noexcept;
// Everything seen since the last call, which starts again.
Report take_report();

// For the tests that show what the bound owes to each mechanism: parses that
// start after a call go without the chain memo, or without the scan index.
// Their premises and budgets are then reported, not enforced.
void set_memo(bool on) noexcept;
void set_index(bool on) noexcept;
#else
inline constexpr bool kCounted = false;
inline std::uint64_t steps() noexcept { return 0; }
inline std::uint64_t take_largest_reading() noexcept { return 0; }
inline Report take_report() { return Report{}; }
#endif

}  // namespace corvane::work
