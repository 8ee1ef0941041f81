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
#include <limits>
#include <optional>
#include <string_view>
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
#include "scan_index.hpp"
#include "work_count.hpp"

namespace corvane::detail {

using Sv = std::string_view;

// A scan reads the first kScanWindow bytes of its run itself; a run that goes
// on past them continues through the parse's jump index (run_long, in
// scan_index.hpp), which reads no 64-byte block twice for one stop set.
inline constexpr std::size_t kScanWindow = 64;

// Length of the longest prefix of `s` whose characters have none of `stop`.
// Whole 16-byte blocks are tested at once where the processor allows; no
// byte past the end of `s` is read.
inline std::size_t run_until(Sv s, std::uint8_t stop) noexcept {
    const char* p = s.data();
    const char* end = p + s.size();
    const char* q = p;
    // Many runs are empty: no block load for them.
    if (q == end || (class_of(*q) & stop) != 0) {
        work::detail::call(1);
        return 0;
    }
    const char* lim = end - p > static_cast<std::ptrdiff_t>(kScanWindow) ? p + kScanWindow : end;
#if defined(__SSE2__)
    while (lim - q >= 16) {
        unsigned bits = class_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), stop);
        if (bits != 0) {
            const std::size_t n = static_cast<std::size_t>(q - p) + static_cast<std::size_t>(__builtin_ctz(bits));
            work::detail::call(n + 1);
            return n;
        }
        q += 16;
    }
#endif
    while (q != lim && (class_of(*q) & stop) == 0) ++q;
    if (q == lim && lim != end) return run_long(s, kScanWindow, stop, false);
    work::detail::call(static_cast<std::size_t>(q - p) + (q != end));
    return static_cast<std::size_t>(q - p);
}

// Length of the longest prefix of `s` whose characters all have one of `set`.
// Runs of one byte (a blank between two words) take no block load either.
inline std::size_t run_in(Sv s, std::uint8_t set) noexcept {
    const char* p = s.data();
    const char* end = p + s.size();
    const char* q = p;
    if (q == end || (class_of(*q) & set) == 0) {
        work::detail::call(1);
        return 0;
    }
    if (end - q == 1 || (class_of(q[1]) & set) == 0) {
        work::detail::call(2);
        return 1;
    }
    const char* lim = end - p > static_cast<std::ptrdiff_t>(kScanWindow) ? p + kScanWindow : end;
#if defined(__SSE2__)
    while (lim - q >= 16) {
        unsigned bits = ~class_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), set) & 0xFFFFu;
        if (bits != 0) {
            const std::size_t n = static_cast<std::size_t>(q - p) + static_cast<std::size_t>(__builtin_ctz(bits));
            work::detail::call(n + 1);
            return n;
        }
        q += 16;
    }
#endif
    while (q != lim && (class_of(*q) & set) != 0) ++q;
    if (q == lim && lim != end) return run_long(s, kScanWindow, set, true);
    work::detail::call(static_cast<std::size_t>(q - p) + (q != end));
    return static_cast<std::size_t>(q - p);
}

// The first `n` bytes of `s`, and what follows them; `n` is at most the size
// of `s`, unchecked (substr would test it again, and these are everywhere).
inline Sv head(Sv s, std::size_t n) noexcept { return Sv(s.data(), n); }
inline Sv after(Sv s, std::size_t n) noexcept { return Sv(s.data() + n, s.size() - n); }

inline Sv skip_ws(Sv s) noexcept { return after(s, run_in(s, kWs)); }

inline bool starts_with(Sv s, char c) noexcept { return !s.empty() && s.front() == c; }

// The character at `i`, or NUL past the end; NUL is in no keyword.
inline char char_at(Sv s, std::size_t i) noexcept { return i < s.size() ? s[i] : '\0'; }

// One per top-level call: the input (for memo positions), the memo, the scan
// index and the error slot. While it lives, it is the parse of its thread
// (the long scans find the index through it).
class Ctx {
public:
    explicit Ctx(Sv input) noexcept
        : base_(input.data()),
          size_(input.size()),
          memo_on_(input.size() < ChainMemo::kNoPosition && !work::detail::memo_off()),
          index_(input.data(), input.size()),
          outer_index_(current_scan_index()) {
        memo.set_size(size_);
        if (!work::detail::index_off()) current_scan_index() = &index_;
    }
    ~Ctx() { current_scan_index() = outer_index_; }
    Ctx(const Ctx&) = delete;
    Ctx& operator=(const Ctx&) = delete;

    ParseError err;
    // The records of the data-group records block being read, kept from
    // block to block so that the list does not grow anew each time.
    std::vector<std::pair<Sv, Sv>> records;
    ChainMemo memo;
    // Exact mode: chains whose elements carry values read them even where
    // the memo knows the outcome (see chain_memo.hpp).
    bool exact = false;
    // A chain whose elements carry values stopped at a known success: the
    // values of the object being read are incomplete.
    bool partial = false;

    bool memo_on() const noexcept { return memo_on_; }
    std::uint32_t pos(Sv s) const noexcept { return static_cast<std::uint32_t>(s.data() - base_); }
    Sv at(std::uint32_t pos) const noexcept { return Sv(base_ + pos, size_ - pos); }

    // The values that an object's reading collects (the words of a list,
    // the members of a pool, ...) are held to the text it has read, plus an
    // allowance: past that, the reading keeps no more values and the object,
    // if it is read, is read again in exact mode, which keeps them all. A
    // reading that fails returns none of its values, and one that succeeds
    // returns what it reads, so an object's temporary lists stay within its
    // text (what a parse returns is the caller's).
    static constexpr std::ptrdiff_t kValueAllowance = 64 * 1024;
    void begin_object(Sv s) noexcept { value_limit_ = pos_of(s.data()) - kValueAllowance; }
    bool keep_value(Sv at, std::size_t bytes) noexcept {
        // value_limit_: the object's start, plus the values kept so far, less
        // the allowance; it may not pass the reading's position.
        value_limit_ += static_cast<std::ptrdiff_t>(bytes);
        if (value_limit_ <= pos_of(at.data()) || exact) return true;
        partial = true;
        return false;
    }

    // No later attempt starts before `s`: the memo and the index let go of
    // what lies before it.
    void forget_before(Sv s) noexcept {
        memo.forget_before(pos(s));
        index_.forget_before(pos(s));
    }

    // An error as the memo keeps it; false when its input does not run to the
    // end of the text, which no chain's error does.
    bool encode(const ParseError& e, Outcome& out) const noexcept {
        out.ok = false;
        out.error = e.outcome;
        out.kind = e.kind;
        if (e.outcome == ErrorOutcome::Incomplete) {
            out.at = 0;
            out.needed = static_cast<std::uint16_t>(e.needed.value_or(0));
            return !e.needed || *e.needed < UINT16_MAX;
        }
        out.at = pos(e.input);
        return e.input.data() >= base_ && e.input.data() + e.input.size() == base_ + size_;
    }
    ParseError decode(const Outcome& o) const noexcept {
        ParseError e;
        e.outcome = o.error;
        e.kind = o.kind;
        if (o.error == ErrorOutcome::Incomplete) {
            e.needed = o.needed;
        } else {
            e.input = at(o.at);
        }
        return e;
    }

private:
    const char* base_;
    std::size_t size_;
    bool memo_on_;
    ScanIndex index_;
    ScanIndex* outer_index_;
    std::ptrdiff_t value_limit_ = 0;
    std::ptrdiff_t pos_of(const char* p) const noexcept { return p - base_; }
};

// A chain in progress, inside its enclosing piece: looks up each element
// position in the memo, logs each element it reads, and tells the memo how
// the enclosing piece ended (see chain_memo.hpp). `values`: whether the
// elements carry values that the caller keeps.
class ChainRun {
public:
    ChainRun(Ctx& ctx, Chain chain, bool values = true)
        : ctx_(ctx), kind_(chain), values_(values), on_(ctx.memo_on()) {
        if (on_) {
            once_mark_ = ctx.memo.once_mark();
            again_mark_ = ctx.memo.again_mark();
            // An empty memo gains no position of this chain's kind ahead of
            // it while the chain runs: nothing to look up.
            quiet_ = ctx.memo.empty();
        }
    }
    ChainRun(const ChainRun&) = delete;
    ChainRun& operator=(const ChainRun&) = delete;

    // Before an element at `s`: true when the memo knows how the enclosing
    // piece ends from there. Then either jumped() and finish() ends it where
    // the memo knows, or it fails with the error now in ctx.err. Otherwise
    // the element is read, and read() is told when it succeeds.
    bool known(Sv s) {
        if (!on_) return false;
        work::detail::add(1);
        if (quiet_) return false;
        std::uint32_t code = 0;
        if (ctx_.memo.state(kind_, ctx_.pos(s), code) != ChainMemo::State::Known) return false;
        const Outcome outcome = ctx_.memo.outcome_of(code);
        if (outcome.ok) {
            if (values_) {
                if (ctx_.exact) return false;
                ctx_.partial = true;
            }
            jumped_ = true;
            end_ = ctx_.at(outcome.at);
        } else {
            ctx_.err = ctx_.decode(outcome);
            ctx_.memo.commit_once(once_mark_);
        }
        end_with(code);
        return true;
    }
    bool jumped() const noexcept { return jumped_; }

    // The element at `s` has been read, and succeeded.
    void read(Sv s) {
        if (!on_) return;
        const std::uint32_t pos = ctx_.pos(s);
        if (quiet_) {
            ctx_.memo.read_once(kind_, pos);
            return;
        }
        std::uint32_t code = 0;
        switch (ctx_.memo.state(kind_, pos, code)) {
            case ChainMemo::State::Unread:
                ctx_.memo.read_once(kind_, pos);
                break;
            case ChainMemo::State::ReadOnce:
                ctx_.memo.read_again(pos, again_previous_);
                break;
            case ChainMemo::State::Known:
                break;  // read again in exact mode, for its values
        }
    }

    // The enclosing piece failed with ctx.err; returns false.
    bool failed() {
        if (on_) {
            Outcome outcome;
            if (ctx_.encode(ctx_.err, outcome)) {
                end_with(ctx_.memo.code_of(outcome));
            } else if (ctx_.memo.again_mark() != again_mark_) {
                // Not reached: the argument of chain_memo.hpp needs every
                // chain's error kept. A counting build charges it to the
                // reading as more than its bound, for tests and fuzzing to see.
                work::detail::add(work::kReadingSteps + 1);
                end_with(ChainMemo::kNoCode);
            }
            ctx_.memo.commit_once(once_mark_);
        }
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
        if (on_ && ctx_.memo.again_mark() != again_mark_) {
            Outcome outcome;
            outcome.ok = true;
            outcome.at = ctx_.pos(t);
            ctx_.memo.known_from(kind_, again_mark_, ctx_.memo.code_of(outcome));
        }
        return true;
    }

private:
    // The chain's outcome is known: its second readings are entered with it.
    void end_with(std::uint32_t code) {
        if (ctx_.memo.again_mark() != again_mark_) ctx_.memo.known_from(kind_, again_mark_, code);
    }

    Ctx& ctx_;
    Chain kind_;
    bool values_;
    bool on_;
    bool quiet_ = false;
    bool jumped_ = false;
    std::uint32_t again_previous_ = 0;
    std::size_t once_mark_ = 0;
    std::size_t again_mark_ = 0;
    Sv end_;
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
inline bool ws_tag(Ctx& c, Sv& s, Sv text) noexcept {
    s = skip_ws(s);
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
    Sv t = s;
    bool first = true;
    for (;;) {
        work::detail::open_reading();
        // A position is known only where an element succeeded, so what the
        // memo knows holds for a first element as for any other.
        if (run != nullptr && run->known(t)) {
            work::detail::close_reading(false);
            return run->jumped();
        }
        Sv before = t;
        const bool read = item(t);
        // Only elements that succeed are logged: an element that fails ends
        // the chain, and reading it again costs what reading it did, once
        // for each reading of the chain (see chain_memo.hpp).
        if (run != nullptr && read) run->read(before);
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
    }
    s = t;
    return true;
}

// Zero or more elements with separators between them: a first element that
// gives an ordinary error makes an empty list; a separator that consumes
// nothing is an ordinary error "SeparatedList" right after the last element;
// an element that fails after a separator ends the list before the separator.
template <class Elem, class Sep>
bool separated_list(Ctx& c, Sv& s, ChainRun* run, Elem&& elem, Sep&& sep) {
    auto failed = [&] { return run != nullptr ? run->failed() : false; };
    Sv t = s;
    work::detail::open_reading();
    if (run != nullptr && run->known(t)) {
        work::detail::close_reading(false);
        return run->jumped();
    }
    const Sv start = t;
    if (!elem(t)) {
        work::detail::close_reading(false);
        return ordinary(c) || failed();  // empty list, nothing consumed (and not logged)
    }
    if (run != nullptr) run->read(start);
    work::detail::close_reading(true);
    for (;;) {
        // The separator is read as part of the element after it.
        work::detail::open_reading();
        Sv u = t;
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
        if (run != nullptr && run->known(u)) {
            work::detail::close_reading(false);
            return run->jumped();
        }
        const Sv element = u;
        if (!elem(u)) {
            work::detail::close_reading(false);
            if (!ordinary(c)) return failed();
            break;
        }
        if (run != nullptr) run->read(element);
        work::detail::close_reading(true);
        t = u;
    }
    s = t;
    return true;
}

// Separators: optional and required white space.
inline bool space0(Sv& s) noexcept {
    s = skip_ws(s);
    return true;
}

inline bool space1(Ctx& c, Sv& s) noexcept {
    std::size_t n = run_in(s, kWs);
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
inline bool key_value_rest(Ctx& c, Sv& s, Sv& value) {
    Sv t = s;
    std::size_t blanks = run_in(t, kBlanks);
    if (blanks == 0) return fail(c, t, ErrorKind::IsA);
    t.remove_prefix(blanks);
    std::size_t n = run_until(t, kEol);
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
    std::size_t blanks = run_in(t, kBlanks);
    if (blanks == 0) return fail(c, t, ErrorKind::IsA);
    t.remove_prefix(blanks);
    if (t.empty() || is_eol(t.front())) return fail(c, t, ErrorKind::IsNot);
    const std::size_t sign = t.front() == '+' ? 1 : 0;
    std::size_t i = sign;
    std::uint32_t value = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && value <= 65535) {
        value = value * 10 + static_cast<std::uint32_t>(t[i] - '0');
        ++i;
    }
    work::detail::add(1);
    if (i >= 64) work::detail::add_global(work::detail::blocks(i + 1) - 1);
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
    Sv t = skip_ws(s);
    if (!tag(c, t, keyword) || !key_value_rest(c, t, value)) return false;
    s = t;
    return true;
}
inline bool quoted_key_value_line(Ctx& c, Sv& s, Sv keyword, Sv& value) {
    Sv t = skip_ws(s);
    if (!tag(c, t, keyword) || !quoted_value_rest(c, t, value)) return false;
    s = t;
    return true;
}
bool word_list_block(Ctx& c, Sv& s, std::vector<Sv>* words);
bool key_value_block(Ctx& c, Sv& s, Sv keyword, KeyValuePairs& pairs);

// key, blanks, value; neither holds white space or "}".
inline bool key_value_pair(Ctx& c, Sv& t, Sv& key, Sv& value) noexcept {
    Sv u = t;
    std::size_t k = run_until(u, kWs | kClose);
    if (k == 0) return fail(c, u, ErrorKind::IsNot);
    key = head(u, k);
    u.remove_prefix(k);
    std::size_t blanks = run_in(u, kBlanks);
    if (blanks == 0) return fail(c, u, ErrorKind::IsA);
    u.remove_prefix(blanks);
    std::size_t v = run_until(u, kWs | kClose);
    if (v == 0) return fail(c, u, ErrorKind::IsNot);
    value = head(u, v);
    t = after(u, v);
    return true;
}

// key_value_block, each pair handed to `each` (shape void(Sv key, Sv value))
// as it is read, for callers that keep no list. Pairs of a block that fails
// later are handed on too.
template <class Each>
bool key_value_block_each(Ctx& c, Sv& s, Sv keyword, Each&& each) {
    Sv t = s;
    if (!tag(c, t, keyword)) return false;
    t = skip_ws(t);
    if (!tag(c, t, "{")) return false;
    t = skip_ws(t);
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
    Sv t = skip_ws(s);
    if (!tag(c, t, keyword)) return false;
    t = skip_ws(t);
    if (!tag(c, t, open)) return false;
    s = skip_ws(t);
    return true;
}
inline bool tag_padded(Ctx& c, Sv& s, Sv text) {
    Sv t = skip_ws(s);
    if (!tag(c, t, text)) return false;
    s = skip_ws(t);
    return true;
}
bool skip_block(Ctx& c, Sv& s, Sv* word, std::vector<Sv>* lines);
// Each block's word and lines are handed to `each` (shape void(Sv word,
// std::vector<Sv>&& lines)) as it is read. Returns false only for an outcome
// that is not an ordinary error, or when `run` knows the enclosing piece will
// fail (ctx.err then holds that error).
template <class Each>
bool named_block_list(Ctx& c, Sv& s, ChainRun* run, Each&& each) {
    auto elem = [&](Sv& u) {
        Sv word;
        std::vector<Sv> lines;
        const bool keep = c.keep_value(u, sizeof(SkippedBlock));
        if (!skip_block(c, u, &word, keep ? &lines : nullptr)) return false;
        if (keep) each(word, std::move(lines));
        return true;
    };
    auto sep = [&](Sv& u) { return space1(c, u); };
    return separated_list(c, s, run, elem, sep);
}
bool skip_line(Ctx& c, Sv& s);
bool skip_line_item(Ctx& c, Sv& s);

// Runs `parse` (shape bool(Ctx&, Sv&, T&)) from `s`. When a chain stopped at
// a known success, or values went past their allowance (Ctx::keep_value),
// and left the values incomplete, the same text is read again in exact mode
// from a fresh value: it succeeds in the same way (the outcome does not
// depend on the mode) with every value read.
template <class T, class Parse>
bool parse_complete(Ctx& c, Sv& s, T& value, Parse&& parse) {
    Sv t = s;
    c.begin_object(s);
    const bool read = parse(c, t, value);
    if (read && c.partial) {
        c.partial = false;
        c.exact = true;
        value = T{};
        t = s;
        const bool again = parse(c, t, value);
        c.exact = false;
        if (!again) return false;  // unreachable: the same outcome as before
    }
    c.partial = false;
    if (!read) return false;
    s = t;
    return true;
}

// A public entry point: runs `parse` (as for parse_complete) from the start
// of `input` with a context of its own.
template <class T, class Parse>
ParseResult<T> parse_entry(Sv input, Parse&& parse) {
    work::detail::Reading reading;
    Ctx c(input);
    T value{};
    if (!parse_complete(c, input, value, parse)) return ParseResult<T>(c.err);
    return ParseResult<T>(input, std::move(value));
}

}  // namespace corvane::detail
