// Machinery shared by the parsers: character classes, the parse context with
// its error slot and memo (chain_memo.hpp), and the combinators.
//
// Internal parsers have the shape `bool piece(Ctx&, Sv& s, ...)`: on success
// they advance `s` past what they consumed and return true; otherwise they
// leave `s` alone, put the error in `ctx.err` and return false.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "corvane/grammar.hpp"
#include "corvane/parse_result.hpp"
#include "corvane/unicode.hpp"
#include "chain_memo.hpp"
#include "char_class.hpp"
#include "faults.hpp"
#include "scan_index.hpp"
#include "work_count.hpp"

namespace corvane::detail {

using Sv = std::string_view;

class Ctx;

// The parse context: the input (for memo positions), the memo, the scan
// index, the error slot and the mode of the object being read. One per
// top-level call; the scans and chains take it as an argument.
class Ctx {
public:
    explicit Ctx(Sv input) noexcept
        : base_(input.data()),
          size_(input.size()),
          memo_(input.size()),
          index_(input.data(), input.size()),
          index_on_(input.size() < work::kBoundedText && !work::detail::index_off()) {}
    Ctx(const Ctx&) = delete;
    Ctx& operator=(const Ctx&) = delete;

    ParseError err;
    // The records of the data-group records block being read, kept from
    // block to block so that the list does not grow anew each time.
    std::vector<std::pair<Sv, Sv>> records;

    // The lengths of long lists, by kind and first element, as a reading
    // before exact mode read them whole: exact mode sizes such a list once,
    // where a list that doubles holds its old storage beside the new, twice
    // its elements, at its last growth. The readings before exact mode keep
    // values only to a quarter of the text, so they need no sizes. A list
    // has the same elements in every reading (the memo relies on it too).
    // Only lists of kSizedList elements or more are noted: a shorter list
    // doubles within a constant. An element is read at most once a mode at
    // its position, so the lists of one kind read whole before exact mode
    // hold at most twice the text's bytes in elements; the sizes kept are
    // capped at that count of lists, whatever their kinds, so that they stay
    // a small share of the text (tested in note_list_size, not assumed).
    // Lists of several kinds over the same text may fill the cap: a later
    // list then grows as any other.
    static constexpr std::size_t kSizedList = 512;
    [[gnu::noinline]] void note_list_size(Chain kind, const char* first, std::size_t count) noexcept {
        if (mode_ == Mode::Exact || count < kSizedList) return;
        const std::uint64_t key = list_key(kind, first);
        try {
            const auto found = list_sizes_.find(key);
            if (found != list_sizes_.end()) {
                CORVANE_WORK_CHECK(found->second == count, "a list read whole with two lengths");
            } else if (list_sizes_.size() < 2 * (size_ / kSizedList) + 16) {
                list_sizes_.emplace(key, count);
            }
        } catch (const std::bad_alloc&) {
            // A size is a hint: without it the list grows as any other.
        }
    }
    // A property's list read again replaces the one its object held: its
    // values go. In the readings before exact mode, a list of kSupersededSpan
    // bytes or more that a later block of the same property replaced is
    // noted, so that exact mode reads it without keeping its values, which
    // it would hold beside the result until the later block replaced them
    // (the readings take the same path through the object's text). The list
    // is told by where the object's value holds it (`list`), within one
    // reading, and by its kind and first element across them (the last list
    // of `kind` read, since a kind is never nested in itself). A shorter
    // list holds a few times its bytes at most; the lists noted are at most
    // one for each kSupersededSpan bytes of the object.
    static constexpr std::ptrdiff_t kSupersededSpan = 4096;
    void list_read(Chain kind, Sv first, Sv end) noexcept {
        const auto k = static_cast<std::size_t>(kind);
        last_list_[k] = end.data() - first.data() >= kSupersededSpan ? list_key(kind, first.data()) : kNoList;
    }
    void replaced(const void* list, Chain kind) noexcept {
        if (mode_ == Mode::Exact) return;
        const std::uint64_t key = last_list_[static_cast<std::size_t>(kind)];
        // Most lists are short, and most objects hold no long one: nothing
        // to note.
        if (key != kNoList || !holders_.empty()) note_replaced(list, key);
    }
    [[gnu::noinline]] void note_replaced(const void* list, std::uint64_t key) noexcept {
        try {
            for (auto& [held_by, held] : holders_) {
                if (held_by != list) continue;
                if (held != kNoList) superseded_.insert(held);
                held = key;
                return;
            }
            if (key != kNoList) holders_.emplace_back(list, key);
        } catch (const std::bad_alloc&) {
            // Then the list is kept as read, as any other.
        }
    }
    // Whether exact mode reads the list of `kind` whose first element is at
    // `first` without keeping its values.
    bool superseded(Chain kind, Sv first) const noexcept {
        return mode_ == Mode::Exact && !superseded_.empty() && superseded_.count(list_key(kind, first.data())) != 0;
    }

    // The length to reserve for the list of `kind` whose first element is at
    // `first`, read in exact mode; 0 where none is known.
    std::size_t list_size(Chain kind, Sv first) const noexcept {
        if (mode_ != Mode::Exact || list_sizes_.empty()) return 0;
        const auto found = list_sizes_.find(list_key(kind, first.data()));
        return found != list_sizes_.end() ? found->second : 0;
    }

    Pos pos(Sv s) const noexcept { return static_cast<Pos>(s.data() - base_); }
    Sv at(Pos pos) const noexcept { return Sv(base_ + pos, size_ - pos); }

    // The jump index of the long scans, or null when they go without one.
    ScanIndex* index() noexcept { return index_on_ ? &index_ : nullptr; }

    // How an object is being read (see parse_complete): quickly, logging
    // nothing, until a chain fails; again, logging what it reads; or in exact
    // mode, where chains whose elements carry values read them even where the
    // memo knows how they end (see chain_memo.hpp).
    enum class Mode : std::uint8_t { Quick, Logged, Exact };
    Mode mode() const noexcept { return mode_; }

    // The values that an object's reading collects (the words of a list,
    // the members of a pool, ...) are held to a quarter of the text it has
    // read, plus an allowance: past that, the reading keeps no more values
    // and the object, if it is read, is read again in exact mode, which
    // keeps them all. A reading that fails returns none of its values, and
    // one that succeeds returns what it reads, so an object's temporary
    // lists stay within its text (what a parse returns is the caller's).
    static constexpr std::ptrdiff_t kValueAllowance = 64 * 1024;
    void begin_object(Sv s) noexcept { value_limit_ = pos_of(s.data()) - kValueAllowance; }
    bool keep_value(Sv at, std::size_t bytes) noexcept {
        // value_limit_: the object's start, plus four times the values kept
        // so far, less the allowance; it may not pass the reading's
        // position. A list's storage may be twice its values, and a reading
        // that fails holds them beside the memo: a quarter of the text.
        value_limit_ += 4 * static_cast<std::ptrdiff_t>(bytes);
        if (value_limit_ <= pos_of(at.data()) || mode_ == Mode::Exact) return true;
        partial_ = true;
        return false;
    }

    // The object protocol of the whole-configuration parser: an object is
    // tried at `s`, where no later attempt starts before; then it read (its
    // text is consumed: what its reading logged is dropped) or failed (what
    // it logged is kept for the objects tried after it, which start later
    // and may read the same text).
    void object_tried(Sv s) noexcept {
        memo_.drop_all();
        if (memo_.on()) memo_.forget_before(pos(s));
        index_.forget_before(static_cast<std::size_t>(s.data() - base_));
    }
    void object_done(bool read) {
        if (read) {
            memo_.drop_all();
        } else {
            memo_.commit_all();
        }
    }

    // An error as the memo keeps it: for an element's, its position relative
    // to the element's. Every error a piece makes has an input that runs to
    // the end of the text; one that did not would come back from the memo
    // as another input, or one outside the text.
    Outcome encode(const ParseError& e, Outcome::Type type, Pos element = 0) noexcept {
        if (e.outcome == ErrorOutcome::Incomplete) {
            CORVANE_WORK_CHECK(!e.needed || *e.needed < UINT32_MAX, "an error that asks for too much");
            return Outcome::error(type, static_cast<Pos>(e.needed.value_or(0)), e.outcome, e.kind, !e.needed);
        }
        Sv input = e.input;
        if (fault::strikes(fault::Fault::ErrorInputOutside)) input = Sv{};
        if (!CORVANE_WORK_GUARD(input.data() >= base_ && input.data() + input.size() == base_ + size_,
                                "an error whose input does not run to the end of the text")) {
            memo_.breach();
            return Outcome::error(type, 0, e.outcome, e.kind, false);
        }
        return Outcome::error(type, pos(input) - element, e.outcome, e.kind, false);
    }
    ParseError decode(Outcome o, Pos element = 0) const noexcept {
        ParseError e;
        e.outcome = o.outcome();
        e.kind = o.kind();
        if (o.outcome() == ErrorOutcome::Incomplete) {
            if (!o.no_count()) e.needed = o.value();
        } else {
            e.input = at(o.value() + element);
        }
        return e;
    }

private:
    friend class ChainRun;
    template <class T, class Parse>
    friend bool parse_complete(Ctx& c, Sv& s, T& value, Parse&& parse);
    template <class T, class Parse>
    friend bool read_without_memo(Ctx& c, Sv s, Sv& t, T& value, Parse& parse);

    const char* base_;
    std::size_t size_;
    ChainMemo memo_;
    ScanIndex index_;
    bool index_on_;
    Mode mode_ = Mode::Quick;
    // A chain whose elements carry values stopped at a known end: the values
    // of the object being read are incomplete.
    bool partial_ = false;
    // A quick reading stopped at a chain's failure, or read an element.
    bool stopped_ = false;
    bool read_any_ = false;

    // Starts the reading of an object in `mode`.
    void begin_reading(Sv s, Mode mode) noexcept {
        begin_object(s);
        holders_.clear();
        // A set's clear() costs all its buckets, which never shrink: a set
        // that holds lists goes, so that each object pays for its own.
        if (mode == Mode::Quick && !superseded_.empty()) std::unordered_set<std::uint64_t>().swap(superseded_);
        mode_ = memo_.on() || mode == Mode::Exact ? mode : Mode::Logged;
        partial_ = false;
        stopped_ = false;
        read_any_ = false;
    }
    // Whether a quick reading that came to `read` must be read again,
    // logging: it stopped, it left values out, or it failed having read
    // elements that the memo must then know. Without the memo, the first
    // reading is the logged one (begin_reading): one that left values out is
    // read again in exact mode.
    bool read_again(bool read) const noexcept {
        return partial_ || (mode_ == Mode::Quick && (stopped_ || (!read && read_any_)));
    }
    std::ptrdiff_t value_limit_ = 0;
    std::ptrdiff_t pos_of(const char* p) const noexcept { return p - base_; }

    static_assert(kChains <= 16, "a list's key keeps its kind in four bits");
    std::uint64_t list_key(Chain kind, const char* first) const noexcept {
        return static_cast<std::uint64_t>(pos_of(first)) << 4 | static_cast<std::uint64_t>(kind);
    }
    std::unordered_map<std::uint64_t, std::size_t> list_sizes_;
    static constexpr std::uint64_t kNoList = ~std::uint64_t{0};
    std::uint64_t last_list_[kChains] = {};
    // The long lists that the value holds, in this reading, and those that a
    // later block replaced, in this object's readings.
    std::vector<std::pair<const void*, std::uint64_t>> holders_;
    std::unordered_set<std::uint64_t> superseded_;
};

// A scan reads the first kScanWindow bytes of its run itself; a run that goes
// on past them continues through the parse's jump index (run_long, in
// scan_index.hpp), which reads no 64-byte block twice for one stop set. The
// index's pages may not be had: the scan then throws std::bad_alloc, as the
// memo does, rather than read on without them in time that would grow with
// the square of the text.
inline constexpr std::size_t kScanWindow = 64;

// Length of the longest prefix of `s` whose characters have none of `Stop`.
// Whole 16-byte blocks are tested at once where the processor allows; no
// byte past the end of `s` is read.
// The run past the first kScanWindow bytes, out of line: a call with the
// fewest arguments, so that the scans stay small enough to inline.
template <std::uint8_t Classes, bool Complement>
[[gnu::noinline]] std::size_t run_on(Ctx& c, Sv s) {
    return run_long<Classes, Complement>(c.index(), s, kScanWindow);
}

template <std::uint8_t Stop>
inline std::size_t run_until(Ctx& c, Sv s) {
    const char* p = s.data();
    const char* end = p + s.size();
    const char* q = p;
    // Many runs are empty: no block load for them.
    if (q == end || (class_of(*q) & Stop) != 0) {
        work::detail::call(1);
        return 0;
    }
    const char* lim = end - p > static_cast<std::ptrdiff_t>(kScanWindow) ? p + kScanWindow : end;
#if defined(__SSE2__)
    while (lim - q >= 16) {
        unsigned bits = class_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), Stop);
        if (bits != 0) {
            const std::size_t n = static_cast<std::size_t>(q - p) + static_cast<std::size_t>(__builtin_ctz(bits));
            work::detail::call(n + 1);
            return n;
        }
        q += 16;
    }
#endif
    while (q != lim && (class_of(*q) & Stop) == 0) ++q;
    if (q == lim && lim != end) return run_on<Stop, false>(c, s);
    work::detail::call(static_cast<std::size_t>(q - p) + (q != end));
    return static_cast<std::size_t>(q - p);
}

// Length of the longest prefix of `s` whose characters all have one of `Set`.
// Runs of one byte (a blank between two words) take no block load either.
template <std::uint8_t Set>
inline std::size_t run_in(Ctx& c, Sv s) {
    const char* p = s.data();
    const char* end = p + s.size();
    const char* q = p;
    if (q == end || (class_of(*q) & Set) == 0) {
        work::detail::call(1);
        return 0;
    }
    if (end - q == 1 || (class_of(q[1]) & Set) == 0) {
        work::detail::call(2);
        return 1;
    }
    const char* lim = end - p > static_cast<std::ptrdiff_t>(kScanWindow) ? p + kScanWindow : end;
#if defined(__SSE2__)
    while (lim - q >= 16) {
        unsigned bits = ~class_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), Set) & 0xFFFFu;
        if (bits != 0) {
            const std::size_t n = static_cast<std::size_t>(q - p) + static_cast<std::size_t>(__builtin_ctz(bits));
            work::detail::call(n + 1);
            return n;
        }
        q += 16;
    }
#endif
    while (q != lim && (class_of(*q) & Set) != 0) ++q;
    if (q == lim && lim != end) return run_on<Set, true>(c, s);
    work::detail::call(static_cast<std::size_t>(q - p) + (q != end));
    return static_cast<std::size_t>(q - p);
}

// The first `n` bytes of `s`, and what follows them; `n` is at most the size
// of `s`, unchecked (substr would test it again, and these are everywhere).
inline Sv head(Sv s, std::size_t n) noexcept { return Sv(s.data(), n); }
inline Sv after(Sv s, std::size_t n) noexcept { return Sv(s.data() + n, s.size() - n); }

inline Sv skip_ws(Ctx& c, Sv s) { return after(s, run_in<kWs>(c, s)); }

inline bool starts_with(Sv s, char c) noexcept { return !s.empty() && s.front() == c; }

// The character at `i`, or NUL past the end; NUL is in no keyword.
inline char char_at(Sv s, std::size_t i) noexcept { return i < s.size() ? s[i] : '\0'; }

// A chain in progress, inside its enclosing piece, and the one client of the
// memo's chain events (see chain_memo.hpp): before each element it asks
// what the memo knows there, after each it says how the element went, and
// it tells how the enclosing piece ended. `values`: whether the elements
// carry values that the caller keeps.
class ChainRun {
public:
    ChainRun(Ctx& ctx, Chain chain, bool values = true) noexcept
        : ctx_(ctx),
          values_(values),
          look_(ctx.memo_.on()),
          log_(look_ && ctx.mode_ == Ctx::Mode::Logged),
          run_{chain, 0} {
        if (log_) run_ = ctx.memo_.begin(chain);
    }
    ChainRun(const ChainRun&) = delete;
    ChainRun& operator=(const ChainRun&) = delete;
    ~ChainRun() { CORVANE_WORK_CHECK(ended_ || !log_ || std::uncaught_exceptions() > 0, "a chain that never ended"); }

    // What to do with the element at `s`.
    enum class Ahead {
        Read,   // read it, then tell read()
        Fails,  // it is known to fail: ctx.err holds its error, as if it had been read
        Stop,   // the memo knows how the enclosing piece ends from here: either
                // jumped() and finish() ends it where the memo knows, or it
                // fails with the error now in ctx.err
    };
    // Inlined into every chain: the common case, an element the memo holds
    // nothing near, is a few tests; the rest is out of line.
    Ahead ahead(Sv s) {
        // Without the memo (look_ false) it holds nothing and no reading
        // stops: the element is read, as the tests below find, and only a
        // counting build, which counts the lookups, tests look_ first.
        if (work::detail::kChecked && !look_) return Ahead::Read;
        work::detail::add(1);
        const Pos pos = ctx_.pos(s);
        if (ctx_.stopped_ || ctx_.memo_.may_know(pos)) return ahead_slow(pos);
        return read_unknown();
    }
    bool jumped() const noexcept { return jumped_; }
    // The chain ended (not jumped) after `elements` elements that succeeded,
    // the first at `first`: told once by the loop, which counts them.
    void elements(std::size_t elements, const char* first) noexcept {
        elements_ = elements;
        first_ = first;
    }

    // The element at `s` has been read: it succeeded, or failed with ctx.err.
    void read(Sv s, bool succeeded) {
        if constexpr (work::detail::kChecked) {
            // Not without the memo: a text too long for positions, or a test without it.
            if (look_) {
                work::detail::note_reading(static_cast<std::size_t>(run_.kind), ctx_.pos(s),
                                           static_cast<int>(ctx_.mode_), succeeded);
            }
        }
        if (log_) read_logged(ctx_.pos(s), succeeded);
    }

    // The enclosing piece failed with ctx.err; returns false. A quick
    // reading stops there.
    [[gnu::noinline]] bool failed() {
        if (ctx_.mode_ == Ctx::Mode::Quick && look_) {
            ended_ = true;
            ctx_.stopped_ = true;
            stop_error();
            return false;
        }
        end(ctx_.encode(ctx_.err, Outcome::Type::ChainError));
        return false;
    }
    // After the chain, at `t`: the rest of the enclosing piece. Where the
    // chain jumped, the piece ends where the memo knows; otherwise `rest`
    // (shape bool(Sv&)) reads it, and the memo learns how the piece ended.
    // On success `t` is the piece's end; on failure ctx.err holds the error.
    // Always inlined: left to itself, gcc stops inlining the list or the
    // closing brace into the hottest pieces, which costs more than the call.
    template <class Rest>
    [[gnu::always_inline]] bool finish(Sv& t, Rest&& rest) {
        if (jumped_) {
            t = end_;
            return true;
        }
        if (!rest(t)) return failed();
        if (log_ && fault::strikes(fault::Fault::UnendedChain)) return true;
        end(Outcome::end(ctx_.pos(t)));
        // Read whole in this reading: exact mode may size its list by it,
        // whether this reading kept its values or not.
        if (elements_ >= Ctx::kSizedList) ctx_.note_list_size(run_.kind, first_, elements_);
        return true;
    }

    // Whether a chain of one or more elements has the kind that reads a
    // failed element's error (and the other way round).
    static bool one_or_more_kind(const ChainRun* run, bool one_or_more) noexcept {
        return run == nullptr || keeps_element_errors(run->run_.kind) == one_or_more;
    }

private:
    bool ordinary() const noexcept { return ctx_.err.outcome == ErrorOutcome::Error; }
    void end(Outcome outcome) {
        CORVANE_WORK_CHECK(!ended_, "a chain that ended twice");
        ended_ = true;
        if (log_) end_logged(outcome);
    }
    [[gnu::noinline]] void end_logged(Outcome outcome) {
        if (has_plain_) {
            ctx_.memo_.end_after_plain(run_, outcome, plain_);
        } else {
            ctx_.memo_.end(run_, outcome);
        }
    }
    // A quick reading that stopped: every chain fails at once with an error
    // that no alternative tries past (the reading is done again, logged).
    void stop_error() noexcept {
        ctx_.err.outcome = ErrorOutcome::Failure;
        ctx_.err.kind = ErrorKind::Tag;
        ctx_.err.input = Sv{};
        ctx_.err.needed.reset();
    }
    Ahead stop() noexcept {
        ended_ = true;
        stop_error();
        return Ahead::Stop;
    }
    [[gnu::noinline]] void read_logged(Pos pos, bool succeeded) {
        if (succeeded) {
            ctx_.memo_.element_read(run_, pos);
        } else if (!keeps_element_errors(run_.kind) && ordinary()) {
            // Logged with the chain's end, which most often follows at once.
            plain_ = pos;
            has_plain_ = true;
        } else {
            ctx_.memo_.element_failed(run_, pos, ctx_.encode(ctx_.err, Outcome::Type::ElementError, pos));
        }
    }
    // ahead() where the reading stopped or the memo may know `pos`.
    [[gnu::noinline]] Ahead ahead_slow(Pos pos) {
        if (ctx_.stopped_) return stop();
        Outcome known = Outcome::end(0);
        if (ctx_.memo_.known(run_, pos, known)) return ahead_known(pos, known);
        return read_unknown();
    }
    // An element that the memo does not know: it is read.
    [[gnu::always_inline]] Ahead read_unknown() noexcept {
        if (ctx_.mode_ == Ctx::Mode::Exact) exact_unknown();
        // Set here rather than after the element: read() is then a test
        // of log_ alone in the readings that do not log.
        ctx_.read_any_ = true;
        return Ahead::Read;
    }
    // The exact reading meets an element that the readings before it did
    // not: it has left their path (a wrong answer of the memo that an
    // alternative read past), so its values cannot be trusted. A release
    // build lets the memo go and reads the object again without it
    // (parse_complete); a counting build stops at the parse's end.
    [[gnu::noinline, gnu::cold]] void exact_unknown() noexcept {
        work::detail::exact_reading_unknown();
        if (!work::detail::kChecked && ctx_.memo_.on()) ctx_.memo_.breach();
    }
    // What the memo knows of the element at `pos`: see ahead().
    Ahead ahead_known(Pos pos, Outcome known) {
        if (ctx_.mode_ == Ctx::Mode::Exact &&
            (fault::strikes(fault::Fault::WrongAnswerExact) ||
             (run_.kind == Chain::Words && fault::strikes(fault::Fault::WrongAnswerWords))))
            known = Outcome::error(Outcome::Type::ChainError, pos, ErrorOutcome::Failure, ErrorKind::Tag, false);
        switch (known.type()) {
            case Outcome::Type::ElementError: ctx_.err = ctx_.decode(known, pos); return Ahead::Fails;
            case Outcome::Type::ChainError:
                if (ctx_.mode_ == Ctx::Mode::Quick) {
                    ctx_.stopped_ = true;
                    return stop();
                }
                ctx_.err = ctx_.decode(known);
                end(known);
                return Ahead::Stop;
            case Outcome::Type::End:
                if (values_) {
                    if (ctx_.mode_ == Ctx::Mode::Exact) {
                        ctx_.read_any_ = true;
                        return Ahead::Read;
                    }
                    ctx_.partial_ = true;
                }
                jumped_ = true;
                end_ = ctx_.at(known.value());
                end(known);
                return Ahead::Stop;
        }
        return Ahead::Read;
    }

    Ctx& ctx_;
    bool values_;
    bool look_;  // the memo is on: look ahead in it
    bool log_;   // ... and the reading is logged
    bool jumped_ = false;
    bool ended_ = false;
    bool has_plain_ = false;  // an element failed plainly at plain_, not logged yet
    Pos plain_ = 0;
    ChainMemo::Run run_;
    Sv end_;
    std::size_t elements_ = 0;  // elements that succeeded, the first at first_ (see elements())
    const char* first_ = nullptr;
};

// Where the values of a list of `kind` go as it is read from `first`:
// straight into `list`, which exact mode sizes once where a reading before
// told its length (Ctx::list_size). In exact mode otherwise, they gather in
// blocks of 16 KB, moved into `list` at its length once it is read, each
// block let go as it is moved: a list that doubles holds its old storage
// beside the new, twice its elements, at its last growth. A list that a
// later block replaces (Ctx::superseded) keeps nothing in exact mode; with
// no `list`, nothing is kept either.
template <class T>
class ListValues {
public:
    ListValues(Ctx& c, std::vector<T>* list, Chain kind, Sv first) : c_(c), list_(list), kind_(kind), first_(first) {
        if (list_ != nullptr && c.mode() == Ctx::Mode::Exact) begin_exact();
    }
    ListValues(const ListValues&) = delete;
    ListValues& operator=(const ListValues&) = delete;

    bool keeps() const noexcept { return list_ != nullptr; }
    T& emplace_back() {
        if (!gather_) return list_->emplace_back();
        return gathered();
    }
    void pop_back() noexcept {
        if (gather_) {
            blocks_.back().pop_back();
        } else {
            list_->pop_back();
        }
    }
    // The list read whole, up to `end`.
    void done(Sv end) {
        if (list_ == nullptr) return;
        c_.list_read(kind_, first_, end);
        if (gather_) move_gathered();
    }

private:
    static constexpr std::size_t kBlock = sizeof(T) >= 16384 ? 1 : 16384 / sizeof(T);
    // Exact mode only, out of line: the readings before it keep values as
    // they come.
    [[gnu::noinline]] void begin_exact() {
        if (c_.superseded(kind_, first_)) {
            list_ = nullptr;
            return;
        }
        const std::size_t n = c_.list_size(kind_, first_);
        if (n != 0) {
            list_->reserve(list_->size() + n);
        } else {
            gather_ = true;
        }
    }
    [[gnu::noinline]] T& gathered() {
        if (blocks_.empty() || blocks_.back().size() == kBlock) blocks_.emplace_back();
        return blocks_.back().emplace_back();
    }
    [[gnu::noinline]] void move_gathered() {
        std::size_t n = 0;
        for (const auto& block : blocks_) n += block.size();
        list_->reserve(list_->size() + n);
        for (auto& block : blocks_) {
            for (T& v : block) list_->push_back(std::move(v));
            std::vector<T>().swap(block);
        }
        blocks_.clear();
    }

    Ctx& c_;
    std::vector<T>* list_;
    Chain kind_;
    Sv first_;
    bool gather_ = false;
    std::vector<std::vector<T>> blocks_;
};

inline bool fail(Ctx& c, Sv at, ErrorKind kind) noexcept {
    c.err.outcome = ErrorOutcome::Error;
    c.err.kind = kind;
    c.err.input = at;
    c.err.needed.reset();
    return false;
}

inline bool incomplete(Ctx& c, std::size_t needed) noexcept {
    c.err.outcome = ErrorOutcome::Incomplete;
    c.err.kind = ErrorKind::Tag;
    c.err.input = Sv{};
    c.err.needed = needed;
    return false;
}

inline bool ordinary(const Ctx& c) noexcept { return c.err.outcome == ErrorOutcome::Error; }

// Whether the `n` bytes at `a` and at `b` are equal: a word at a time, the
// last word overlapping the one before. Keywords are inlined with their
// length and bytes known, so a compare is a load and a test per eight bytes
// against a constant, where a call to memcmp or a loop over bytes costs more.
inline bool same_bytes(const char* a, const char* b, std::size_t n) noexcept {
    auto load = [](const char* p, auto word) {
        std::memcpy(&word, p, sizeof word);
        return word;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            if (load(a + i, std::uint64_t{}) != load(b + i, std::uint64_t{})) return false;
        }
        return load(a + n - 8, std::uint64_t{}) == load(b + n - 8, std::uint64_t{});
    }
    if (n >= 4) {
        return load(a, std::uint32_t{}) == load(b, std::uint32_t{}) &&
               load(a + n - 4, std::uint32_t{}) == load(b + n - 4, std::uint32_t{});
    }
    if (n >= 2) {
        return load(a, std::uint16_t{}) == load(b, std::uint16_t{}) &&
               load(a + n - 2, std::uint16_t{}) == load(b + n - 2, std::uint16_t{});
    }
    return n == 0 || *a == *b;
}

// A fixed text at the start of `s` (complete mode).
inline bool tag(Ctx& c, Sv& s, Sv text) noexcept {
    work::detail::call(text.size());
    if (s.size() < text.size() || !same_bytes(s.data(), text.data(), text.size())) return fail(c, s, ErrorKind::Tag);
    s.remove_prefix(text.size());
    return true;
}

// A fixed text in streaming mode: a text that ends while agreeing with it
// asks for the missing characters.
inline bool tag_streaming(Ctx& c, Sv& s, Sv text) noexcept {
    if (s.size() < text.size()) {
        work::detail::call(s.size());
        if (text.substr(0, s.size()) == s) return incomplete(c, text.size() - s.size());
        return fail(c, s, ErrorKind::Tag);
    }
    return tag(c, s, text);
}

// White space, then a fixed text (the brace that closes a list); `s`
// advances past both, and past the white space when the text fails.
inline bool ws_tag(Ctx& c, Sv& s, Sv text) {
    s = skip_ws(c, s);
    return tag(c, s, text);
}

// Combinators for the repetition rules. `item`, `elem` and `sep` have the
// shape bool(Sv&): advance on success, else set ctx.err and return false.
// Alternatives need no helper: trying choices in order and keeping the error
// of the last one is what sequential `if`s over ctx.err do.
//
// With a ChainRun, a repetition that reaches a position the memo knows stops
// there: it fails with the known error, or it returns true with
// run->jumped(), and run->finish() ends the enclosing piece without reading
// the rest. Every other failure is reported to the run.

// Zero-or-more (or one-or-more) repetition: ends at the first ordinary error
// with the rest before that try (with one-or-more, a first item's error is the
// outcome); other outcomes pass through; an item that consumes nothing is an
// ordinary error "Many0" ("Many1") at the input before that try.
template <class Item>
bool repeat(Ctx& c, Sv& s, ChainRun* run, bool one_or_more, Item&& item) {
    CORVANE_WORK_CHECK(ChainRun::one_or_more_kind(run, one_or_more),
                       "a chain of one or more of a kind that does not keep element errors");
    Sv t = s;
    bool first = true;
    std::size_t elements = 0;
    for (;;) {
        work::detail::open_reading();
        Sv before = t;
        bool read = false;
        if (run == nullptr) {
            read = item(t);
        } else {
            // A position is known where an element was read, whatever it
            // followed: what the memo knows holds for a first element too.
            switch (run->ahead(t)) {
                case ChainRun::Ahead::Stop: work::detail::close_reading(false); return run->jumped();
                case ChainRun::Ahead::Fails: read = false; break;
                case ChainRun::Ahead::Read:
                    read = item(t);
                    run->read(before, read);
                    break;
            }
        }
        work::detail::close_reading(read);
        if (!read) {
            if (!ordinary(c) || (first && one_or_more)) return run != nullptr ? run->failed() : false;
            t = before;
            break;
        }
        if (t.size() == before.size()) {
            fail(c, before, one_or_more ? ErrorKind::Many1 : ErrorKind::Many0);
            return run != nullptr ? run->failed() : false;
        }
        first = false;
        ++elements;
    }
    // Only a first element that succeeds begins a list: the one at `s`.
    if (run != nullptr) run->elements(elements, s.data());
    s = t;
    return true;
}

// One element of a chain at `t`, through the memo when there is a run:
// Read (with `read` telling how it went), Fails or Stop, as ChainRun::ahead.
template <class Elem>
[[gnu::always_inline]] inline ChainRun::Ahead chain_element(ChainRun* run, Sv& t, bool& read, Elem&& elem) {
    if (run == nullptr) {
        read = elem(t);
        return ChainRun::Ahead::Read;
    }
    const Sv at = t;
    const ChainRun::Ahead ahead = run->ahead(at);
    if (ahead == ChainRun::Ahead::Read) {
        read = elem(t);
        run->read(at, read);
    } else {
        read = false;
    }
    return ahead;
}

// Zero or more elements with separators between them: a first element that
// gives an ordinary error makes an empty list; a separator that consumes
// nothing is an ordinary error "SeparatedList" right after the last element;
// an element that fails after a separator ends the list before the separator.
template <class Elem, class Sep>
bool separated_list(Ctx& c, Sv& s, ChainRun* run, Elem&& elem, Sep&& sep) {
    auto failed = [&] { return run != nullptr ? run->failed() : false; };
    Sv t = s;
    // One loop for the first element and those after a separator, so that
    // the element is read at one place, where the compiler inlines it.
    std::size_t elements = 0;
    for (;;) {
        // The separator is read as part of the element after it.
        work::detail::open_reading();
        Sv u = t;
        if (elements != 0) {
            if (!sep(u)) {
                work::detail::close_reading(false);
                if (!ordinary(c)) return failed();
                break;
            }
            if (u.size() == t.size()) {
                work::detail::close_reading(false);
                fail(c, t, ErrorKind::SeparatedList);
                return failed();
            }
        }
        bool read = false;
        if (chain_element(run, u, read, elem) == ChainRun::Ahead::Stop) {
            work::detail::close_reading(false);
            return run->jumped();
        }
        work::detail::close_reading(read);
        if (!read) {
            if (elements == 0) return ordinary(c) || failed();  // empty list, nothing consumed
            if (!ordinary(c)) return failed();
            break;
        }
        ++elements;
        t = u;
    }
    if (run != nullptr) run->elements(elements, s.data());
    s = t;
    return true;
}

// Separators: optional and required white space.
inline bool space0(Ctx& c, Sv& s) {
    s = skip_ws(c, s);
    return true;
}

inline bool space1(Ctx& c, Sv& s) {
    std::size_t n = run_in<kWs>(c, s);
    if (n == 0) return fail(c, s, ErrorKind::MultiSpace);
    s.remove_prefix(n);
    return true;
}

// Unicode helpers: White_Space and UTF-8 from the public header, decimal
// digits (ICU behind an ASCII fast path) here.
using corvane::decode_utf8;
using corvane::is_white_space;
bool is_decimal_digit(char32_t cp) noexcept;

// Grammar pieces with a context (grammar.cpp). `lines`/`words` may be null
// when the caller drops them. The line pieces write `value` only on success.
// They are inline, so that where the compiler inlines them their keyword is
// compared against constants. The rest of a quoted line stays out of line:
// inlined into the data-group records loop, it made that loop slower.

// What key_value reads after its keyword: blanks, the value to the line end.
[[gnu::always_inline]] inline bool key_value_rest(Ctx& c, Sv& s, Sv& value) {
    Sv t = s;
    std::size_t blanks = run_in<kBlanks>(c, t);
    if (blanks == 0) return fail(c, t, ErrorKind::IsA);
    t.remove_prefix(blanks);
    std::size_t n = run_until<kEol>(c, t);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    value = head(t, n);
    s = after(t, n);
    return true;
}
// What quoted_key_value_line reads after its keyword.
bool quoted_value_rest(Ctx& c, Sv& s, Sv& value);

// What a number line reads after its keyword: blanks, then a value that must
// be an unsigned 16-bit number (read_u16) up to the line end. Only the
// number's own bytes are read: a value that is not one fails ("Digit") where
// it stops being one, without reading the rest of its line, which the skip
// alternatives read next.
inline bool number_value(Ctx& c, Sv& s, std::uint16_t& out) {
    Sv t = s;
    std::size_t blanks = run_in<kBlanks>(c, t);
    if (blanks == 0) return fail(c, t, ErrorKind::IsA);
    t.remove_prefix(blanks);
    if (t.empty() || is_eol(t.front())) return fail(c, t, ErrorKind::IsNot);
    const std::size_t sign = t.front() == '+' ? 1 : 0;
    // Leading zeros add nothing to the value, and may be many: the scan
    // reads them (through the index when they are).
    std::size_t i = sign + run_in<kZero>(c, after(t, sign));
    std::uint32_t value = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && value <= 65535) {  // six digits at most
        value = value * 10 + static_cast<std::uint32_t>(t[i] - '0');
        ++i;
    }
    work::detail::add(1);
    if (i == sign || value > 65535 || (i < t.size() && !is_eol(t[i]))) return fail(c, t, ErrorKind::Digit);
    out = static_cast<std::uint16_t>(value);
    s = after(t, i);
    return true;
}

// A line property whose whole value must read as an unsigned 16-bit number;
// otherwise the line is left to the skip alternatives (pool.cpp).
bool number_line(Ctx& c, Sv& s, Sv keyword, std::uint16_t& out);

inline bool key_value(Ctx& c, Sv& s, Sv keyword, Sv& value) {
    Sv t = s;
    if (!tag(c, t, keyword) || !key_value_rest(c, t, value)) return false;
    s = t;
    return true;
}
// ws, key_value
[[gnu::always_inline]] inline bool line_property(Ctx& c, Sv& s, Sv keyword, Sv& value) {
    Sv t = skip_ws(c, s);
    if (!tag(c, t, keyword) || !key_value_rest(c, t, value)) return false;
    s = t;
    return true;
}
inline bool quoted_key_value_line(Ctx& c, Sv& s, Sv keyword, Sv& value) {
    Sv t = skip_ws(c, s);
    if (!tag(c, t, keyword) || !quoted_value_rest(c, t, value)) return false;
    s = t;
    return true;
}
bool word_list_block(Ctx& c, Sv& s, std::vector<Sv>* words);
bool key_value_block(Ctx& c, Sv& s, Sv keyword, KeyValuePairs& pairs);

// key, blanks, value; neither holds white space or "}".
inline bool key_value_pair(Ctx& c, Sv& t, Sv& key, Sv& value) {
    Sv u = t;
    std::size_t k = run_until<kWs | kClose>(c, u);
    if (k == 0) return fail(c, u, ErrorKind::IsNot);
    key = head(u, k);
    u.remove_prefix(k);
    std::size_t blanks = run_in<kBlanks>(c, u);
    if (blanks == 0) return fail(c, u, ErrorKind::IsA);
    u.remove_prefix(blanks);
    std::size_t v = run_until<kWs | kClose>(c, u);
    if (v == 0) return fail(c, u, ErrorKind::IsNot);
    value = head(u, v);
    t = after(u, v);
    return true;
}

// key_value_block, each pair handed to `each` (shape void(Sv key, Sv value))
// as it is read, for callers that keep no list. Pairs of a block that fails
// later are handed on too.
template <class Each>
[[gnu::always_inline]] inline bool key_value_block_each(Ctx& c, Sv& s, Sv keyword, Each&& each) {
    Sv t = s;
    if (!tag(c, t, keyword)) return false;
    t = skip_ws(c, t);
    if (!tag(c, t, "{")) return false;
    t = skip_ws(c, t);
    ChainRun run(c, Chain::Pairs);
    auto elem = [&](Sv& u) {
        Sv key, value;
        if (!key_value_pair(c, u, key, value)) return false;
        each(key, value);
        return true;
    };
    auto sep = [&](Sv& u) { return space1(c, u); };
    if (!separated_list(c, t, &run, elem, sep) || !run.finish(t, [&](Sv& u) { return ws_tag(c, u, "}"); }))
        return false;
    s = t;
    return true;
}
// ws keyword ws open ws, and ws text ws. Inline, so that the braces that
// callers pass compare as single characters.
inline bool keyword_open(Ctx& c, Sv& s, Sv keyword, Sv open) {
    Sv t = skip_ws(c, s);
    if (!tag(c, t, keyword)) return false;
    t = skip_ws(c, t);
    if (!tag(c, t, open)) return false;
    s = skip_ws(c, t);
    return true;
}
inline bool tag_padded(Ctx& c, Sv& s, Sv text) {
    Sv t = skip_ws(c, s);
    if (!tag(c, t, text)) return false;
    s = skip_ws(c, t);
    return true;
}
bool skip_block(Ctx& c, Sv& s, Sv* word, std::vector<Sv>* lines);
// Each block's word and lines are handed to `each` (shape void(Sv word,
// std::vector<Sv>&& lines)) as it is read; with `values` false, none are
// read. Returns false only for an outcome that is not an ordinary error, or
// when `run` knows the enclosing piece will fail (ctx.err then holds that
// error).
template <class Each>
bool named_block_list(Ctx& c, Sv& s, ChainRun* run, Each&& each, bool values = true) {
    auto elem = [&](Sv& u) {
        Sv word;
        std::vector<Sv> lines;
        const bool keep = values && c.keep_value(u, sizeof(SkippedBlock));
        if (!skip_block(c, u, &word, keep ? &lines : nullptr)) return false;
        if (keep) each(word, std::move(lines));
        return true;
    };
    auto sep = [&](Sv& u) { return space1(c, u); };
    return separated_list(c, s, run, elem, sep);
}
bool skip_line(Ctx& c, Sv& s);
bool skip_line_item(Ctx& c, Sv& s);

// Runs `parse` (shape bool(Ctx&, Sv&, T&)) from `s`: an object, or a piece
// read as one (the top level's word lists). The first reading logs nothing
// and stops at the first chain that fails; most objects read then, with
// their values. Otherwise the object is read again, logging what it reads
// for the memo (chain_memo.hpp): it stopped, or it failed having read
// elements (its text may be read again by what is tried after it), or a
// chain stopped at a known end and left its values out. In the last case,
// once the reading succeeds, what it logged becomes Known and the same text
// is read a third time, in exact mode, from a fresh value: it succeeds in
// the same way (the outcome does not depend on the mode) with every value
// read. Without the memo, a first reading that left values out is read again
// in exact mode only.
//
// A reading after one that read (and did not stop) reads the object too,
// to the same end. Where one does not, or where the memo broke a guard
// meanwhile (chain_memo.hpp), the object is read once more without the memo
// (read_without_memo).
template <class T, class Parse>
[[gnu::noinline, gnu::cold]] bool read_without_memo(Ctx& c, Sv s, Sv& t, T& value, Parse& parse) {
    // Given the pieces rather than parse_complete's lambdas: a lambda handed
    // on by reference is built in memory for every object read.
    // The memo is let go for the rest of the parse; the lists that the
    // readings through it noted as replaced are kept this time.
    c.memo_.breach();
    c.begin_reading(s, Ctx::Mode::Exact);
    std::unordered_set<std::uint64_t>().swap(c.superseded_);
    value = T{};
    t = s;
    work::detail::open_reading();
    const bool read = parse(c, t, value);
    work::detail::close_reading(true);
    return read;
}

template <class T, class Parse>
bool parse_complete(Ctx& c, Sv& s, T& value, Parse&& parse) {
    Sv t = s;
    // Each reading of the object is a reading of its own (work_count.hpp).
    auto reading = [&] {
        work::detail::open_reading();
        const bool r = parse(c, t, value);
        work::detail::close_reading(true);
        return r;
    };
    // A reading after the first, from a fresh value.
    auto read_as = [&](Ctx::Mode mode) {
        c.begin_reading(s, mode);
        value = T{};
        t = s;
        return reading();
    };
    c.begin_reading(s, Ctx::Mode::Quick);
    bool read = reading();
    if (c.read_again(read)) {
        const bool memo = c.memo_.on();
        const char* end = read && !c.stopped_ ? t.data() : nullptr;
        bool alike = true;
        if (memo) {
            read = read_as(Ctx::Mode::Logged);
            if (fault::strikes(fault::Fault::LoggedReadingFails)) read = false;
            alike = end == nullptr || (read && t.data() == end);
            CORVANE_WORK_CHECK(alike, "the logged reading of an object that read quickly read otherwise");
            // A chain logged without its end would give its elements the
            // outcome of the next chain of its kind that ends.
            if (!CORVANE_WORK_GUARD(!c.memo_.chains_running(), "a chain that never ended")) c.memo_.breach();
        }
        if (read && c.partial_) {
            // Every element that the exact reading meets was read before:
            // what they came to becomes Known, so that it reads no element
            // twice.
            end = t.data();
            c.memo_.commit_all();
            read = read_as(Ctx::Mode::Exact);
            CORVANE_WORK_CHECK(read, "the exact reading of an object that read failed");
            CORVANE_WORK_CHECK(t.data() == end, "the exact reading of an object ended elsewhere");
            alike = alike && read && t.data() == end;
        }
        if (memo && (!alike || !c.memo_.on())) [[unlikely]]
            read = read_without_memo(c, s, t, value, parse);
    }
    c.mode_ = Ctx::Mode::Quick;
    c.partial_ = false;
    c.stopped_ = false;
    if (!read) return false;
    s = t;
    return true;
}

// A public entry point: runs `parse` (as for parse_complete) from the start
// of `input` with a context of its own.
template <class T, class Parse>
ParseResult<T> parse_entry(Sv input, Parse&& parse) {
    work::detail::Parse counted(input.size());
    work::detail::Reading reading;
    Ctx c(input);
    T value{};
    if (!parse_complete(c, input, value, parse)) return ParseResult<T>(c.err);
    return ParseResult<T>(input, std::move(value));
}

}  // namespace corvane::detail
