// The memo that keeps every parse linear in its text, and the argument that
// it does.
//
// The parse. Every parser reads the rest of the text from its position and
// never looks back. Its loops over a variable number of things are chains:
// a repetition or separated list (repeat, separated_list in detail.hpp)
// inside an enclosing piece (a body and its closing brace, a block, a list
// and its braces), of 14 kinds (Chain). The one other loop is the top-level
// one (ltm.cpp), whose position only moves forward. Outside its chains, a
// piece makes a fixed number of primitive calls: scans, keyword compares,
// memo lookups.
//
// The memo. Elements read only the text after them, so from a position where
// an element of a kind succeeded, the rest of its chain and of the enclosing
// piece has one outcome whoever gets there: an end, or an error whose input
// runs to the end of the text. For each kind and such position the memo
// holds a state:
// - Unread. An element read and succeeding there is logged (read_once). The
//   log is entered (ReadOnce) when a piece around the element fails, or when
//   it outgrows its cap; it is dropped when the object it belongs to is read,
//   for then the text is consumed: no later attempt starts before its end.
// - ReadOnce. An element read there again is logged with its chain
//   (read_again); when the chain ends, its outcome is entered for them
//   (Known). A chain ends before any later reading of its own kind can reach
//   these positions: no kind is nested in itself.
// - Known. A chain that reaches the position stops: it fails with the known
//   error, or its enclosing piece ends at the known end. Only chains whose
//   elements carry values (a list's words, a pool's members) read on in the
//   exact mode, once for each object that is read (parse_complete).
// Between an element's first reading and the entry of its log there is no
// second: within one object attempt, the text before a successful element is
// read again only after a chain around it fails, which enters the log first.
// Elements that fail are not logged: one ends each chain reading.
//
// Steps (corvane/work.hpp) come in two kinds, which a counting build keeps
// apart (work_count.hpp) to check this argument as it goes:
// - A reading's own steps. A reading is an element of a chain (with the
//   separator before it), a top-level item, or a whole single-object parse;
//   its own steps are those it takes while it is under way, less those of
//   the readings nested in it that succeed (theirs) and those of the second
//   kind. They include the element that fails at the end of each chain it
//   starts, the lookups, logs and closing braces of those chains, and the
//   readings of the exact mode's headers. There is no loop among them, so
//   their number is bounded: no reading takes more than kReadingSteps
//   (64; the largest seen is about 40), which the counting build checks.
// - Steps bounded over the whole parse: the long scans' blocks (each 64-byte
//   block is scanned at most once for each of the 11 stop sets:
//   scan_index.hpp), memory set up for the memo and the index (at most a
//   fixed share of the text, page by page), log entries entered (one for
//   each logged reading), known entries and their outcomes (at most 6 for
//   each second reading), values kept, moved, copied into the configuration
//   and freed (at most 5 for each successful reading), and the top-level
//   scanner's blocks, loads and look-backs (each search covers text that no
//   search of its kind covers again, and a window is loaded at most three
//   times for each kilobyte the parse passes; about 2 steps a byte in all).
//
// The bound. A successful reading of an element of kind k at position p
// happens at most three times: once Unread, once ReadOnce, once in exact
// mode. So there are at most 3 × 14 × (n + 1) of them in a text of n bytes,
// and at most n + 1 top-level items, each taking at most 64 steps of its
// own and bringing at most 13 steps of the second kind. In all, at most
// (3 × 14 × (64 + 13) + 64 + 4) × (n + 1) = 3302 × (n + 1) steps, within
// work::kBound = 4096 × (n + 1). The largest ratio of steps to bytes seen on
// hostile texts and in fuzzing is far lower (about 15): most positions are
// element positions of one or two kinds, and read once.
//
// Texts of 4 GiB or more go without the memo and the index: positions are
// 32-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "corvane/parse_result.hpp"
#include "work_count.hpp"

namespace corvane::detail {

// The chain kinds. One construct is never nested in itself, so a kind and a
// position name one chain.
enum class Chain : std::uint8_t {
    BlockLines,
    Words,
    Pairs,
    PolicyBlocks,
    ProfileEntries,
    ContextLines,
    VirtualItems,
    PoolItems,
    PoolMembers,
    MemberItems,
    SnatPoolItems,
    DataGroupItems,
    DataGroupRecords,
    PartitionItems,
    Count,
};
inline constexpr std::size_t kChains = static_cast<std::size_t>(Chain::Count);

// How a chain's enclosing piece ends from an element position: at a known
// end, or with a known error. Errors are kept as the position where their
// input begins, which runs to the end of the text.
struct Outcome {
    std::uint32_t at = 0;      // the end, or where the error's input begins
    std::uint16_t needed = 0;  // Incomplete: the count of further characters
    bool ok = false;
    ErrorOutcome error = ErrorOutcome::Error;
    ErrorKind kind = ErrorKind::Tag;

    bool operator==(const Outcome&) const = default;
};

class ChainMemo {
public:
    enum class State : std::uint8_t { Unread, ReadOnce, Known };

    // Position limit: texts as long as this go without the memo.
    static constexpr std::uint32_t kNoPosition = UINT32_MAX;

    // The longest log of first readings kept before they are entered; for a
    // text of `size` bytes.
    void set_size(std::size_t size) noexcept;

    // Whether the memo holds nothing: then a chain that starts now finds
    // nothing ahead of it for its own kind until it ends, as no chain holds
    // one of its own kind.
    bool empty() const noexcept { return lo_ > hi_; }

    // What the memo holds for an element of `kind` at `pos`. For Known,
    // `code` is set to its outcome's code (outcome_of).
    State state(Chain kind, std::uint32_t pos, std::uint32_t& code) const noexcept {
        if (pos < lo_ || pos > hi_) return State::Unread;  // nothing held there (nor anywhere, when empty)
        return state_slow(kind, pos, code);
    }
    // An outcome as the memo keeps it: a success ends where its code says;
    // other outcomes are kept in a table.
    Outcome outcome_of(std::uint32_t code) const noexcept {
        if ((code & kInline) == 0) return outcomes_[code];
        Outcome o;
        o.ok = true;
        o.at = code & ~kInline;
        return o;
    }
    // kNoCode when the table is full: the outcome is then not kept.
    std::uint32_t code_of(const Outcome& outcome);
    static constexpr std::uint32_t kNoCode = UINT32_MAX;

    // First readings wait in a log until the piece they belong to fails
    // (then they are entered as read once) or the object they belong to is
    // read (then they are dropped: that text is consumed).
    std::size_t once_mark() const noexcept { return once_size_; }
    void read_once(Chain kind, std::uint32_t pos) {
        work::detail::add(1);
        if (once_size_ == once_capacity_) make_room();
        once_log_[once_size_++] = OnceEntry{pos, kind};
    }
    void commit_once(std::size_t mark);
    void drop_once() noexcept { once_size_ = 0; }

    // Second readings wait in a log, one stretch per chain, until the chain's
    // outcome is known; then they are entered as known with it. A chain's
    // stretch is at the log's end when it ends: the chains nested in its
    // elements end first.
    std::size_t again_mark() const noexcept { return again_log_.size(); }
    void read_again(std::uint32_t pos, std::uint32_t& previous);
    void known_from(Chain kind, std::size_t mark, std::uint32_t code);

    // No later attempt starts before `pos`: what lies before it is let go.
    void forget_before(std::uint32_t pos) noexcept {
        if (lo_ <= hi_ && (pos >> kPageBits) > first_live_page_) forget_pages_before(pos);
    }

private:
    // One page of positions of one chain kind: which were read once, and
    // which are known, with the outcome code of each 64-position word; a word
    // whose positions have several (a bit of `multi`) has instead the index
    // of its codes in multi_.
    static constexpr unsigned kPageBits = 12;
    static constexpr std::size_t kPageWords = (std::size_t{1} << kPageBits) / 64;
    static constexpr std::uint32_t kInline = 0x80000000u;  // a success, at the rest of the code
    struct OncePage {
        std::uint64_t bits[kPageWords];
    };
    struct KnownPage {
        std::uint64_t bits[kPageWords];
        std::uint32_t outcome[kPageWords];
        std::uint64_t multi;
    };
    struct OnceEntry {
        std::uint32_t pos;
        Chain kind;
    };

    // The outcomes of a word whose positions have several, one per known
    // position in the order of the positions.
    using MultiWord = std::vector<std::uint32_t>;

    State state_slow(Chain kind, std::uint32_t pos, std::uint32_t& index) const noexcept;
    void forget_pages_before(std::uint32_t pos) noexcept;
    void mark_once(Chain kind, std::uint32_t pos);
    void make_room();
    void mark_known(Chain kind, std::uint32_t pos, std::uint32_t code);
    bool same_outcome(std::uint32_t a, std::uint32_t b) const noexcept {
        return a == b || ((a & kInline) == 0 && (b & kInline) == 0 && outcomes_[a] == outcomes_[b]);
    }
    void held(std::uint32_t pos) noexcept {
        if (pos < lo_) lo_ = pos;
        if (pos > hi_) hi_ = pos;
    }

    std::vector<std::unique_ptr<OncePage>> once_pages_[kChains];
    std::vector<std::unique_ptr<KnownPage>> known_pages_[kChains];
    std::size_t known_pages_live_ = 0;
    std::size_t first_live_page_ = 0;
    std::vector<Outcome> outcomes_;
    std::vector<MultiWord> multi_;
    // The log of first readings: every element of every object read grows
    // it, so it is a plain buffer, checked for room once a push.
    std::unique_ptr<OnceEntry[]> once_log_;
    std::size_t once_size_ = 0;
    std::size_t once_capacity_ = 0;
    std::vector<std::uint8_t> again_log_;  // position deltas, 7 bits a byte
    std::size_t once_cap_ = 1024;
    std::uint32_t lo_ = kNoPosition;  // the lowest and highest positions held
    std::uint32_t hi_ = 0;
};

}  // namespace corvane::detail
