// The memo that keeps every parse linear in its text, and the argument that
// it does.
//
// The parse. Every parser reads the rest of the text from its position and
// never looks back. Its loops over a variable number of things are chains:
// a repetition or separated list (repeat, separated_list in detail.hpp)
// inside an enclosing piece (a body and its closing brace, a block, a list
// and its braces), of kChains kinds (Chain). Each kind has one element
// parser and one enclosing piece, and no kind is nested in itself, so a kind
// and a position name one element reading and one rest of a chain. The one
// other loop is the top-level one (ltm.cpp), whose position only moves
// forward, one item at a time, each item at least one byte. Outside its
// chains, a piece makes a fixed number of primitive calls: scans, keyword
// compares, memo lookups. A piece that holds a chain ends with that chain's
// enclosing piece: nothing that can fail follows it. An element reads only
// the text after it, so its outcome (success, or an error) depends on its
// kind and position alone, and so does the outcome of the rest of its chain
// from there: the end of the enclosing piece, or an error.
//
// The memo. For every (kind, position) where an element was read, it keeps
// an outcome (Known): where the element succeeded, how its chain and the
// enclosing piece end from there (an end or an error); where it failed, its
// error. A chain that reaches a Known position reads nothing there: it ends
// where the memo says, fails with the known error, or takes the element's
// known failure as if it had read it. Only chains whose elements carry values
// (a list's words, a pool's members) read on past a known end, in the exact
// mode that collects an object's values (parse_complete, detail.hpp).
//
// Modes. An object (or a top-level word list) is read first quickly
// (parse_complete, detail.hpp), logging nothing; most objects read then.
// Before any chain of a quick reading fails, no element is read twice: going
// back to a position before an element read means that a piece around it
// failed, and a piece that holds a chain fails only through a chain's
// failure. So a quick reading stops at its first chain failure (every chain
// after it fails at once: an unrecoverable error). It is read again, logged,
// when it stopped, when it failed having read an element, or when a chain
// stopped at a known end and left its values out; the logged reading takes
// the same path up to where the quick one stopped (the memo is the same), so
// it logs every element the quick one read.
//
// Outcomes become Known in two steps. A logged reading logs every element
// it reads, and the end of every chain; when a chain fails, what it and the
// chains in it read is entered (committed) at once, each position with its
// chain's outcome. What an object's logged reading logged is entered when
// the object fails (its text may be read again by the next object tried),
// and before the exact reading; when the object reads, its text is consumed
// and the log is dropped. A log that outgrows its cap (cap_of) is entered
// early; the elements of chains still running then wait in a pending set
// until their chain ends. So an element logged at (k, p) is Known before any
// reading can come back to p: going back before p means a chain's failure
// (which commits the chain and everything in it) or its object's (which
// commits everything).
//
// Readings. A reading is an element of a chain (with the separator before
// it), a top-level item, one reading of an object in one mode, or a whole
// single-object parse. At each (kind, position):
// - at most one quick reading (R1): after it, the position is consumed with
//   its object, or read again logged, and then Known or consumed;
// - at most one logged reading, succeeding or failing (R2), as above;
// - at most one in exact mode (R3): the exact reading takes the path of the
//   logged one, which ended with its object read, so every position it
//   reaches was read before and is Known (checked); an alternative that
//   failed then fails again at a Known error before any element of it with
//   values is read, so each element read in exact mode belongs to the
//   object's one parse, where a kind and a position occur once.
// A counting build counts the readings of every (kind, position) in each
// mode, and checks R1 to R3 as every parse runs (work_count.hpp).
//
// Steps (corvane/work.hpp) come in two kinds, which a counting build keeps
// apart to check this argument as it goes:
// - A reading's own steps: those it takes while it is under way, less those
//   of the readings nested in it that succeed (theirs) and those of the
//   second kind. They include the one element that ends each chain it
//   starts (failing, known or not), the lookups and closing braces of those
//   chains. There is no loop among them, so they are bounded: no reading
//   takes more than work::kReadingSteps (the counting build checks it).
// - Steps bounded over the whole parse, each kind within a budget of its
//   own (work::Global, with the budgets and their derivation in work.hpp):
//   the long scans' blocks (each 64-byte block scanned at most once for
//   each stop set: scan_index.hpp), memory set up for the memo and the
//   index, log entries entered, values kept and moved, the work on an
//   object's values once it reads (trimming paths, merging the keys of
//   records: never in a reading that may fail), and the top-level scanner's
//   blocks.
//
// The bound. At most 3 × kChains element readings a byte, a top-level item
// a byte with three readings of its object, and one whole parse, each within
// kReadingSteps of its own, plus the budgets: work::bound(n) steps for a text
// of n bytes (n < work::kBoundedText, 4 GiB less a byte: positions are
// 32-bit; longer texts go without the memo and the index).
//
// Faults. A counting build stops where the argument fails. A release build
// tests what would otherwise let the memo read outside its log or hold an
// outcome that no reading gave (CORVANE_WORK_GUARD: a failure entry cut in
// two, two outcomes at one position, a chain begun while one of its kind
// runs or left without its end, elements left pending by an object, an
// error outside the text), and that each reading of an object after one
// that read reads it too, to the same end (parse_complete): where one
// fails, the memo is let go for the rest of the parse (breach) and the
// object is read once more without it. Slower, but no lost object. These
// tests see a wrong outcome only where a reading before it read the same
// stretch otherwise; one that no earlier reading of the object contradicts
// (a failure after a quick reading that stopped, or an exact reading led
// onto elements known from other objects) goes unseen in both builds. The
// checks of the work alone stay checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "corvane/parse_result.hpp"
#include "faults.hpp"
#include "work_count.hpp"

namespace corvane::detail {

// The chain kinds.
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

// The kinds whose chains read a failed element's error: a chain of one or
// more elements fails with its first element's. The others end where an
// element fails, whatever its error (an ordinary one, as every element's is).
constexpr bool keeps_element_errors(Chain kind) noexcept {
    return kind == Chain::VirtualItems || kind == Chain::MemberItems || kind == Chain::DataGroupItems;
}
static_assert(kChains == work::detail::kChainKinds, "the bound counts the chain kinds");

// Positions in the text: 32 bits.
using Pos = std::uint32_t;
static_assert(work::kBoundedText - 1 <= UINT32_MAX, "positions of a bounded text fit in 32 bits");

// An outcome as the memo keeps it, in 48 bits: a chain's end or error from an
// element that succeeded, or an element's error (its position relative to
// the element's, so that the failures of many elements share one code).
class Outcome {
public:
    enum class Type : std::uint8_t { End, ChainError, ElementError };

    static Outcome end(Pos at) noexcept { return Outcome(at, Type::End, ErrorOutcome::Error, ErrorKind::Tag, false); }
    static Outcome error(Type type, Pos value, ErrorOutcome outcome, ErrorKind kind, bool no_count) noexcept {
        return Outcome(value, type, outcome, kind, no_count);
    }

    Type type() const noexcept { return static_cast<Type>((bits_ >> 38) & 3); }
    // The end, the error's position (relative for ElementError) or the count
    // of characters an Incomplete error needs.
    Pos value() const noexcept { return static_cast<Pos>(bits_); }
    ErrorKind kind() const noexcept { return static_cast<ErrorKind>((bits_ >> 32) & 15); }
    ErrorOutcome outcome() const noexcept { return static_cast<ErrorOutcome>((bits_ >> 36) & 3); }
    bool no_count() const noexcept { return ((bits_ >> 40) & 1) != 0; }  // Incomplete without a count

    std::uint64_t bits() const noexcept { return bits_; }
    static Outcome from_bits(std::uint64_t bits) noexcept { return Outcome(bits); }
    bool operator==(const Outcome&) const = default;

private:
    Outcome(Pos value, Type type, ErrorOutcome outcome, ErrorKind kind, bool no_count) noexcept
        : bits_(std::uint64_t{value} | std::uint64_t{static_cast<std::uint8_t>(kind)} << 32 |
                std::uint64_t{static_cast<std::uint8_t>(outcome)} << 36 |
                std::uint64_t{static_cast<std::uint8_t>(type)} << 38 | std::uint64_t{no_count} << 40) {}
    explicit Outcome(std::uint64_t bits) noexcept : bits_(bits) {}
    std::uint64_t bits_;
};
static_assert(kErrorKindCount <= 16, "an error kind takes four bits of an outcome");

class ChainMemo {
public:
    // `size`: the text's; the memo is on for bounded texts unless a counting
    // build turned it off.
    explicit ChainMemo(std::size_t size) noexcept;
    ChainMemo(const ChainMemo&) = delete;
    ChainMemo& operator=(const ChainMemo&) = delete;
    ~ChainMemo();

    bool on() const noexcept { return on_; }

    // What a chain knows of its run: its kind, and where its log begins.
    struct Run {
        Chain kind;
        std::uint64_t mark;
    };
    Run begin(Chain kind) noexcept {
        const auto bit = std::uint32_t{1} << static_cast<unsigned>(kind);
        // Two chains of a kind under way (one nested in the other, or one
        // that never told its end) would share the later one's end.
        if (!CORVANE_WORK_GUARD((running_ & bit) == 0, "a chain kind nested in itself")) breach();
        // Elements of its kind still pending were left so by a chain that
        // ended: this one's end would settle them with its own outcome.
        if (!CORVANE_WORK_GUARD(!pending(kind), "a chain begun with elements of its kind pending")) breach();
        running_ |= bit;
        return Run{kind, base_ + log_size_};
    }
    // Whether a chain that began has not ended: none has, after a reading.
    bool chains_running() const noexcept { return running_ != 0; }

    // Whether anything is held at `pos`, of any kind: false where known()
    // is (and everywhere when the memo is empty).
    bool may_know(Pos pos) const noexcept { return pos >= lo_ && pos <= hi_; }
    // What is Known of the element of `run` at `pos`, if anything.
    bool known(const Run& run, Pos pos, Outcome& out) const noexcept {
        if (!may_know(pos)) return false;
        return lookup(run.kind, pos, out);
    }

    // The element at `pos` was read (in the ordinary mode) and succeeded, or
    // failed with `error` (an ElementError outcome), or failed with an
    // ordinary error that its chain does not read (plain).
    void element_read(const Run& run, Pos pos) { append(Entry{pos, run.kind, EntryType::Read, 0}); }
    void element_failed(const Run& run, Pos pos, Outcome error) {
        // Both halves of the entry go in one stretch of the log: the position
        // with the outcome's high bits, then its low bits.
        if (log_size_ + 2 > log_capacity_) make_room(2);
        if (!fault::strikes(fault::Fault::CutFailurePair))
            append(Entry{pos, run.kind, EntryType::Failed, static_cast<std::uint16_t>(error.bits() >> 32)});
        append(Entry{static_cast<Pos>(error.bits()), run.kind, EntryType::Failed, 0});
    }
    void element_failed_plain(const Run& run, Pos pos) { append(Entry{pos, run.kind, EntryType::Plain, 0}); }
    // end(), after an element at `plain` that failed plainly, most often the
    // last before the chain's closing brace: one entry for both where it can.
    void end_after_plain(const Run& run, Outcome outcome, Pos plain) {
        if (outcome.type() == Outcome::Type::End && outcome.value() - plain <= UINT16_MAX &&
            !pending(run.kind) && log_size_ != log_capacity_) {
            running_ &= ~(std::uint32_t{1} << static_cast<unsigned>(run.kind));
            append(Entry{outcome.value(), run.kind, EntryType::EndAfterPlain,
                         static_cast<std::uint16_t>(outcome.value() - plain)});
            return;
        }
        element_failed_plain(run, plain);
        end(run, outcome);
    }
    // What stands for the error of an element that failed plainly.
    static Outcome plain_failure() noexcept {
        return Outcome::error(Outcome::Type::ElementError, 0, ErrorOutcome::Error, ErrorKind::Tag, false);
    }

    // The chain's enclosing piece ended with `outcome` (End or ChainError).
    // A chain that fails has what it read entered at once.
    void end(const Run& run, Outcome outcome) {
        const auto k = static_cast<std::size_t>(run.kind);
        running_ &= ~(std::uint32_t{1} << k);
        if (outcome.type() != Outcome::Type::End || pending(run.kind) || log_size_ == log_capacity_) {
            end_slow(run, outcome);
            return;
        }
        append(Entry{outcome.value(), run.kind, EntryType::End, static_cast<std::uint16_t>(outcome.bits() >> 32)});
    }

    // An object is tried from `pos`: no later reading starts before it.
    // Most objects begin on the page where the one before began: a test.
    void forget_before(Pos pos) noexcept {
        CORVANE_WORK_CHECK(pending_kinds_ == 0, "the memo let go while a chain's elements were pending");
        if ((pos >> kPageBits) > first_live_page_) forget_pages_before(pos);
    }
    // Everything logged becomes Known: an object failed, or it is read again
    // in exact mode.
    void commit_all() { commit_since(0); }
    // The object read: its text is consumed, and what it logged is dropped.
    void drop_all() noexcept;
    // A guard failed: the memo is off for the rest of the parse. It answers
    // nothing more and enters nothing more, for the chains still running too.
    [[gnu::cold]] void breach() noexcept;

private:
    enum class EntryType : std::uint8_t { Read, Failed, Plain, End, EndAfterPlain };
    struct Entry {
        Pos value;  // Read, Failed: the position; End: the outcome's low 32 bits
        Chain kind;
        EntryType type;
        std::uint16_t high;  // Failed, End: the outcome's bits 32 to 47
    };

    // One page of positions of one chain kind: those whose element failed
    // (`failed`, made for the page's first), with the error of each
    // 64-position word when it is not the plain one (`failure`, made for the
    // first such error: the kinds that keep their elements' errors), and the
    // other Known positions (`bits`) with the outcome of each word (or of
    // the page, while it has one: `common`). Failures
    // and the ends after them, a few bytes apart, so each keep one outcome a
    // word. A word's outcome may be kept relative to each position
    // (kRelative): the short chains of a run of like blocks each end a few
    // bytes after their elements. A word whose positions have several
    // outcomes (a bit of `multi`) has instead the index of its Several, where
    // each position chooses one of four; one with more, with an outcome far
    // from it or with many positions (a bit of `full` too) the address of
    // its Table, where each position chooses one of the word's
    // distinct outcomes.
    static constexpr unsigned kPageBits = 12;
    static constexpr std::size_t kPageWords = (std::size_t{1} << kPageBits) / 64;
    static_assert(kPageWords <= 64, "a page's words with several outcomes are bits of one word");
    static constexpr std::uint64_t kRelative = std::uint64_t{1} << 47;
    // Up to four outcomes of a word of up to kSeveralPositions Known
    // positions, each in 32 bits (short: its value as it is when small, else
    // less the word's first position), a slot with none being 0, which no
    // kept outcome is; and each position's choice in two bits, by its rank
    // among the word's Known positions. 24 bytes where a word holds a few
    // chains' ends: the four codes whole and a choice for each of its 64
    // positions took 40.
    static constexpr unsigned kSeveralPositions = 32;
    struct Several {
        std::uint64_t choices;  // two bits a rank
        std::uint32_t codes[4];

        // `code` in 32 bits for a word that begins at `base`, or 0 when it
        // does not fit.
        static std::uint32_t shorten(std::uint64_t code, Pos base) noexcept {
            constexpr Pos kSmall = Pos{1} << 21;
            const auto value = static_cast<Pos>(code);
            const auto high = static_cast<std::uint32_t>((code >> 32) & 0x1FF) << 22 |
                              static_cast<std::uint32_t>(code >> 47 & 1) << 31;
            if (value < kSmall) return high | value;
            if (value >= base && value - base < kSmall) return high | std::uint32_t{1} << 21 | (value - base);
            return 0;
        }
        static std::uint64_t widen(std::uint32_t s, Pos base) noexcept {
            const Pos value = (s >> 21 & 1) != 0 ? base + (s & 0x1FFFFF) : (s & 0x1FFFFF);
            return std::uint64_t{value} | std::uint64_t{s >> 22 & 0x1FF} << 32 | std::uint64_t{s >> 31} << 47;
        }
        unsigned slot(std::size_t rank) const noexcept { return static_cast<unsigned>(choices >> (2 * rank) & 3); }
        std::uint64_t code(unsigned slot, Pos base) const noexcept { return widen(codes[slot], base); }
        unsigned count() const noexcept {
            unsigned n = 0;
            while (n < 4 && codes[n] != 0) ++n;
            return n;
        }
        // A position of `rank` among the word's `n` (it not counted) takes `slot`.
        void insert(std::size_t rank, std::size_t n, unsigned slot) noexcept {
            const std::uint64_t below = rank == 0 ? 0 : choices & (~std::uint64_t{0} >> (64 - 2 * rank));
            const std::uint64_t above = rank == n ? 0 : choices >> (2 * rank) << (2 * rank + 2);
            choices = below | std::uint64_t{slot} << (2 * rank) | above;
        }
    };
    static_assert(sizeof(Several) == 24);
    // A word's outcomes when a Several cannot hold them: its distinct codes
    // (as a Several keeps them, each maybe relative; in 32 bits while every
    // one is short, else in 64) and each Known position's choice among them,
    // in the order of the positions, in one allocation of the exact size: a
    // byte a position and 4 or 8 a code, where a list of one code a position
    // took 8 and its slack.
    class Table;
    // A table's bytes where a page keeps them: the word's outcome slot holds
    // their address, where a list of tables took 8 bytes more a table and
    // its slack.
    class TableRef {
    public:
        explicit TableRef(const std::uint8_t* bytes) noexcept : bytes_(bytes) {}
        // This table (the word's positions `bits`) with `code` added at `i`.
        Table with(std::uint64_t bits, unsigned i, std::uint64_t code, Pos pos) const;
        unsigned count() const noexcept { return bytes_[0] & 0x7F; }
        // The j-th code, of a word that begins at `base`.
        std::uint64_t code(unsigned j, Pos base) const noexcept {
            if (!wide()) {
                std::uint32_t s;
                std::memcpy(&s, &bytes_[1 + 4 * j], sizeof s);
                return Several::widen(s, base);
            }
            std::uint64_t c;
            std::memcpy(&c, &bytes_[1 + 8 * j], sizeof c);
            return c;
        }
        // The code of the position of this rank among the word's.
        std::uint64_t code_at(std::size_t rank, Pos base) const noexcept {
            return code(bytes_[1 + width() * count() + rank], base);
        }
        // Its size with n positions.
        std::size_t size(std::size_t n) const noexcept { return 1 + width() * std::size_t{count()} + n; }

    private:
        bool wide() const noexcept { return (bytes_[0] & 0x80) != 0; }
        std::size_t width() const noexcept { return wide() ? 8 : 4; }
        const std::uint8_t* bytes_;  // the count (and wide: 0x80), the codes, the choices
    };
    class Table {
    public:
        // The table of `several` (the word's positions `bits`) with `code`
        // added at position `i`.
        static Table of(const Several& several, std::uint64_t bits, unsigned i, std::uint64_t code, Pos pos);
        // The table of a word whose positions `bits` have the one outcome
        // `held`, with `code` added at `i`.
        static Table of_one(std::uint64_t held, std::uint64_t bits, unsigned i, std::uint64_t code, Pos pos);
        TableRef ref() const noexcept { return TableRef(bytes_.get()); }
        std::size_t size(std::size_t n) const noexcept { return ref().size(n); }
        const std::uint8_t* bytes() const noexcept { return bytes_.get(); }
        // The bytes, handed to the page's word that keeps them until its
        // page goes.
        std::uint8_t* release() noexcept { return bytes_.release(); }

    private:
        friend class TableRef;
        std::unique_ptr<std::uint8_t[]> bytes_;
    };
    struct KnownPage {
        std::uint64_t bits[kPageWords];
        // The outcome of each word, made when a second outcome comes to the
        // page: until then its one outcome (0: none yet). The chains of most
        // kinds that a page holds end in one place.
        std::uint64_t common;
        std::unique_ptr<std::uint64_t[]> outcome;
        std::uint64_t multi;
        std::uint64_t full;
        // Made for the page's first failure: the chains of many kinds never
        // fail an element on most pages.
        std::unique_ptr<std::uint64_t[]> failed;
        std::unique_ptr<std::uint64_t[]> failure;  // 0: none yet
        bool failed_at(std::size_t word, std::uint64_t bit) const noexcept {
            return failed && (failed[word] & bit) != 0;
        }
        // The Severals of the words that have one, in no order, and the
        // word of each: a word that takes a table gives its place to the
        // last, and the list shrinks, so that a page whose words of several
        // outcomes have gone on to tables does not keep their Severals too.
        std::vector<Several> several;
        std::vector<std::uint8_t> several_word;
        // A word of `full` holds in `outcome` its table's address, or, for
        // a table of fewer than kArenaTable bytes, twice its place in the
        // page's arena, plus one: small tables one after another there,
        // where each allocation of its own took 8 bytes of the allocator's
        // and up to 15 of rounding, about half again as much as the table.
        // Tables left behind as a word's grows stay until the arena is full,
        // when those in use move to a new one a quarter larger than they
        // are (their copy counted: at most 5 steps for each 64 bytes
        // written since the last move, and one).
        std::unique_ptr<std::uint8_t[]> arena;
        std::uint16_t arena_used;
        std::uint16_t arena_room;
        TableRef table(std::size_t word) const noexcept {
            const std::uint64_t slot = outcome[word];
            if ((slot & 1) != 0) return TableRef(arena.get() + (slot >> 1));
            return TableRef(reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(slot)));
        }
        void free_table(std::size_t word) noexcept {
            if ((outcome[word] & 1) == 0) delete[] reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(outcome[word]));
        }
        KnownPage() = default;
        KnownPage(const KnownPage&) = delete;
        KnownPage& operator=(const KnownPage&) = delete;
        ~KnownPage() {
            for (std::uint64_t w = full; w != 0; w &= w - 1) free_table(static_cast<std::size_t>(__builtin_ctzll(w)));
        }
    };
    struct PendingPage {
        std::uint64_t bits[kPageWords];
        std::uint64_t words;  // a bit for each word with a pending position
    };
    // The sizes that the budget of work::Global::MemoPages counts.
    static_assert(sizeof(KnownPage) <= 10 * 64 && kPageWords * sizeof(std::uint64_t) <= 8 * 64 &&
                  sizeof(PendingPage) <= 9 * 64);

    bool lookup(Chain kind, Pos pos, Outcome& out) const noexcept;
    void end_slow(const Run& run, Outcome outcome);
    void append(const Entry& e) {
        work::detail::add(1);
        if (log_size_ == log_capacity_) make_room(1);
        log_[log_size_++] = e;
    }
    void make_room(std::size_t entries);
    void commit_since(std::uint64_t mark);
    void mark_known(Chain kind, Pos pos, Outcome outcome, bool plain = false);
    void choose(KnownPage& p, std::size_t word, Pos pos, std::uint64_t code);
    static bool relative_slots(Several& several, std::uint64_t bits, Pos base, const std::vector<std::uint64_t>& codes);
    std::size_t new_several(KnownPage& p, std::size_t word, const Several& several);
    static constexpr std::size_t kArenaTable = 64;
    void make_table(KnownPage& p, std::size_t word, Table table, std::size_t size);
    void place_table(KnownPage& p, std::size_t word, Table table, std::size_t size);
    void mark_pending(Chain kind, Pos pos);
    void settle_pending(Chain kind, Outcome outcome);
    void forget_pages_before(Pos pos) noexcept;
    void held(Pos pos) noexcept {
        if (pos < lo_) lo_ = pos;
        if (pos > hi_) hi_ = pos;
    }

    bool on_;
    std::size_t cap_;  // the most entries the log holds before they are entered
    std::vector<std::unique_ptr<KnownPage>> known_[kChains];
    // The elements of running chains that the log entered early, and the
    // pages that hold some, for each kind (only a running chain has them).
    std::vector<std::unique_ptr<PendingPage>> pending_[kChains];
    std::vector<std::size_t> pending_pages_[kChains];
    std::uint32_t pending_kinds_ = 0;  // a bit for each kind with pending elements
    bool pending(Chain kind) const noexcept { return (pending_kinds_ >> static_cast<unsigned>(kind) & 1) != 0; }
    std::size_t first_live_page_ = 0;
    bool any_pages_ = false;  // whether a page was ever set up, which forget_before then frees
    // The log: a plain buffer, checked for room once a push. `base_` counts
    // the entries that left it from its front (entered early, or dropped), so
    // that a mark, base_ plus the log's size when the chain began, stays
    // valid.
    std::unique_ptr<Entry[]> log_;
    std::size_t log_size_ = 0;
    std::size_t log_capacity_ = 0;
    std::uint64_t base_ = 0;
    std::uint32_t running_ = 0;  // a bit per kind with a logged chain under way
    Pos lo_ = UINT32_MAX;        // the lowest and highest Known positions
    Pos hi_ = 0;
};

}  // namespace corvane::detail
