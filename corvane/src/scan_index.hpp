// The long road of the scans. run_until and run_in (detail.hpp) read the
// first 64 bytes of a run themselves; a run that goes on past them continues
// here, through a jump index that the parse keeps: for each stop set the
// grammar scans for and each 64-byte block of the text, where the first stop
// byte at or after the block's start lies. A block is scanned for a set at
// most once; after that a scan that reaches it jumps to the answer. So a
// stretch without a line end that many scans start in, one after another, is
// read once, whatever the number of scans (see chain_memo.hpp for the whole
// argument).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "char_class.hpp"
#include "work_count.hpp"

namespace corvane::detail {

// The stop sets of the grammar's scans: a class set (char_class.hpp) to stop
// at, or to run through (complement).
enum class ScanSet : std::uint8_t {
    Eol,           // a value to the line end
    Ws,            // a word (skip_block, a block header's name)
    WsClose,       // a word of a word list, a key or a value of a pair
    WsOpen,        // a partition's name
    WsQuote,       // a data-group key
    TabEolClose,   // a line of a skipped block
    OpenCloseEol,  // the run of skip_line
    QuoteEol,      // a quoted value or word
    NotWs,         // white space
    NotBlanks,     // blanks and tabs
    NotQuote,      // a run of double quotes
    NotZero,       // the zeros that lead a number
    Count,
};
inline constexpr std::size_t kScanSets = static_cast<std::size_t>(ScanSet::Count);
static_assert(kScanSets == work::detail::kScanSets, "the bound counts the stop sets");

// The set that stops at `Classes` (or, with `Complement`, at every byte
// outside them). A scan the index has no set for does not compile.
template <std::uint8_t Classes, bool Complement>
consteval ScanSet scan_set() {
    if constexpr (Complement) {
        if constexpr (Classes == kWs)
            return ScanSet::NotWs;
        else if constexpr (Classes == kBlanks)
            return ScanSet::NotBlanks;
        else if constexpr (Classes == kQuote)
            return ScanSet::NotQuote;
        else if constexpr (Classes == kZero)
            return ScanSet::NotZero;
        else
            static_assert(Classes != Classes, "a run through classes that the scan index has no set for");
    } else {
        if constexpr (Classes == kEol)
            return ScanSet::Eol;
        else if constexpr (Classes == kWs)
            return ScanSet::Ws;
        else if constexpr (Classes == (kWs | kClose))
            return ScanSet::WsClose;
        else if constexpr (Classes == (kWs | kOpen))
            return ScanSet::WsOpen;
        else if constexpr (Classes == (kWs | kQuote))
            return ScanSet::WsQuote;
        else if constexpr (Classes == (kTab | kEol | kClose))
            return ScanSet::TabEolClose;
        else if constexpr (Classes == (kOpen | kClose | kEol))
            return ScanSet::OpenCloseEol;
        else if constexpr (Classes == (kQuote | kEol))
            return ScanSet::QuoteEol;
        else
            static_assert(Classes != Classes, "a scan for classes that the scan index has no set for");
    }
}

class ScanIndex {
public:
    ScanIndex(const char* base, std::size_t size) noexcept : base_(base), size_(size) {}

    // Whether `s` is a rest of the text this index is for.
    bool covers(std::string_view s) const noexcept { return s.data() >= base_ && s.data() + s.size() == base_ + size_; }

    std::size_t position(const char* p) const noexcept { return static_cast<std::size_t>(p - base_); }

    // The first stop byte of `set` (`classes`, `complement`) at or after
    // `from`, where the 64 bytes before `from` hold none: its position, or
    // the text's size. May throw std::bad_alloc.
    std::size_t find(ScanSet set, std::uint8_t classes, bool complement, std::size_t from);

    // No scan will start before `pos` again: the blocks before it are let go.
    void forget_before(std::size_t pos) noexcept {
        if (any_pages_ && (pos >> (kBlockBits + kPageBits)) > first_live_page_) forget_pages_before(pos);
    }

private:
    static constexpr unsigned kBlockBits = 6;
    static constexpr unsigned kPageBits = 9;  // blocks per page: 512, 32 KB of text
    static constexpr std::size_t kPageBlocks = std::size_t{1} << kPageBits;
    static constexpr std::uint32_t kUnknown = UINT32_MAX;
    static_assert(work::kBoundedText <= kUnknown, "no stop of a bounded text, nor its end, reads as unknown");

    std::uint32_t jump(ScanSet set, std::size_t block) const noexcept;
    void forget_pages_before(std::size_t pos) noexcept;
    void set_jumps(ScanSet set, std::size_t first, std::size_t last, std::uint32_t to);

    const char* base_;
    std::size_t size_;
    std::size_t first_live_page_ = 0;
    bool any_pages_ = false;
    std::vector<std::unique_ptr<std::uint32_t[]>> pages_[kScanSets];
};

// The long road: `done` (at least 64) bytes of `s` held no stop byte of
// `classes` (or, with `complement`, none outside them). The length of the
// whole run from the start of `s`, through `index` when there is one. May
// throw std::bad_alloc.
std::size_t run_long_in(ScanIndex* index, ScanSet set, std::uint8_t classes, bool complement, std::string_view s,
                        std::size_t done);
template <std::uint8_t Classes, bool Complement>
std::size_t run_long(ScanIndex* index, std::string_view s, std::size_t done) {
    return run_long_in(index, scan_set<Classes, Complement>(), Classes, Complement, s, done);
}

}  // namespace corvane::detail
