// The grammar pieces: key/value lines, word lists, key/value blocks, block
// openers and closers, and the pieces that skip what a parser does not know.
#include "corvane/grammar.hpp"

#include "detail.hpp"

namespace corvane {

// Accepts an optional leading "+" and then decimal digits only, so "+" alone, "" and "-1" give
// nullopt and leading zeros are kept ("007" gives 7).
std::optional<std::uint16_t> read_u16(std::string_view text) noexcept {
    if (detail::starts_with(text, '+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(ch - '0');
        // Checked after every digit, so value is at most 65535 before the next multiply and cannot
        // overflow the 32-bit type; "65536" fails on its last digit.
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

namespace detail {

// Works on the copy t and writes s and value only on success. At least one blank must come first
// (IsA otherwise), quotes around the value are optional, and the value runs up to a quote or line
// end: ` "abc"` gives abc.
bool quoted_value_rest(Ctx& c, Sv& s, Sv& value) {
    Sv t = s;
    std::size_t blanks = run_in<kBlanks>(c, t);
    if (blanks == 0) return fail(c, t, ErrorKind::IsA);
    t.remove_prefix(blanks);
    // Quotes are passed over rather than required, so an unquoted value reads the same way.
    t.remove_prefix(run_in<kQuote>(c, t));
    std::size_t n = run_until<kQuote | kEol>(c, t);
    // An empty value, as in `""` or a blank just before the line end, fails with IsNot.
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    value = head(t, n);
    t.remove_prefix(n);
    t.remove_prefix(run_in<kQuote>(c, t));
    s = skip_ws(c, t);
    return true;
}

namespace {

// A word of a word list: a double-quoted run, else a bare run up to white
// space or "}".
bool word(Ctx& c, Sv& t, Sv& out) {
    // A quoted word needs its closing quote right after the run. For `"a b"`, n is 3 and t[4] is
    // the quote, so out is `a b` and five bytes are consumed. Otherwise the word is read bare,
    // opening quote included.
    if (starts_with(t, '"')) {
        std::size_t n = run_until<kQuote | kEol>(c, after(t, 1));
        // n + 1 < t.size() keeps the closing-quote check inside the text.
        if (n > 0 && n + 1 < t.size() && t[n + 1] == '"') {
            out = Sv(t.data() + 1, n);
            t.remove_prefix(n + 2);
            return true;
        }
    }
    std::size_t n = run_until<kWs | kClose>(c, t);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    out = head(t, n);
    t.remove_prefix(n);
    return true;
}

// A line of a skipped block: blanks belong to it, a tab ends it.
bool block_line(Ctx& c, Sv& t, Sv& out) {
    // Stops at a tab, a line end or "}", so blanks stay inside the line. An empty line fails,
    // which ends the separated list.
    std::size_t n = run_until<kTab | kEol | kClose>(c, t);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    out = head(t, n);
    t.remove_prefix(n);
    return true;
}

}  // namespace

// Reads "{", words separated by space0, then "}" through run.finish. Storage happens only when
// values.keeps() and c.keep_value both allow it, and values.done and the write to s are reached
// only after both the list and the close have read.
bool word_list_block(Ctx& c, Sv& s, std::vector<Sv>* words) {
    Sv t = skip_ws(c, s);
    if (!tag(c, t, "{")) return false;
    t = skip_ws(c, t);
    ListValues<Sv> values(c, words, Chain::Words, t);
    ChainRun run(c, Chain::Words, values.keeps());
    auto elem = [&](Sv& u) {
        Sv w;
        if (!word(c, u, w)) return false;
        if (values.keeps() && c.keep_value(u, sizeof(Sv))) values.emplace_back() = w;
        return true;
    };
    auto close = [&](Sv& u) {
        if (!ws_tag(c, u, "}")) return false;
        u = skip_ws(c, u);
        return true;
    };
    // separated_list drives run for each element; finish must then read the closing brace, or the
    // whole block fails.
    if (!separated_list(c, t, &run, elem, [&](Sv& u) { return space0(c, u); }) || !run.finish(t, close)) return false;
    values.done(t);
    s = t;
    return true;
}

bool key_value_block(Ctx& c, Sv& s, Sv keyword, KeyValuePairs& pairs) {
    return key_value_block_each(c, s, keyword, [&](Sv key, Sv value) {
        if (c.keep_value(value, sizeof(KeyValuePairs::value_type))) pairs.emplace_back(key, value);
    });
}

// The first word runs up to any white space and must be followed by "{". word_out and s are
// written only when the block reads to its "}".
bool skip_block(Ctx& c, Sv& s, Sv* word_out, std::vector<Sv>* lines) {
    Sv t = skip_ws(c, s);
    std::size_t n = run_until<kWs>(c, t);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    Sv word = head(t, n);
    t = skip_ws(c, after(t, n));
    if (!tag(c, t, "{")) return false;
    t = skip_ws(c, t);
    ListValues<Sv> values(c, lines, Chain::BlockLines, t);
    ChainRun run(c, Chain::BlockLines, values.keeps());
    auto elem = [&](Sv& u) {
        Sv line;
        if (!block_line(c, u, line)) return false;
        if (values.keeps() && c.keep_value(u, sizeof(Sv))) values.emplace_back() = line;
        return true;
    };
    if (!separated_list(c, t, &run, elem, [&](Sv& u) { return space0(c, u); }) ||
        !run.finish(t, [&](Sv& u) { return ws_tag(c, u, "}"); }))
        return false;
    values.done(t);
    if (word_out != nullptr) *word_out = word;
    s = t;
    return true;
}

// Fails on an empty run, so a line starting with "{" or "}" is not skipped here. "foo {" stops
// before the "{".
bool skip_line(Ctx& c, Sv& s) {
    Sv t = skip_ws(c, s);
    std::size_t n = run_until<kOpen | kClose | kEol>(c, t);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    s = skip_ws(c, after(t, n));
    return true;
}

// Does not skip past the line end: the rest begins at it.
bool skip_line_item(Ctx& c, Sv& s) {
    Sv t = skip_ws(c, s);
    std::size_t n = run_until<kEol>(c, t);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    s = after(t, n);
    return true;
}

}  // namespace detail

using detail::Ctx;
using detail::parse_entry;
using detail::Sv;

// Each public parser wraps its detail counterpart in parse_entry, which supplies the Ctx and
// builds the ParseResult from the value and the remaining input.
ParseResult<std::string_view> key_value(std::string_view input, std::string_view keyword) {
    return parse_entry<Sv>(input, [&](Ctx& c, Sv& s, Sv& value) { return detail::key_value(c, s, keyword, value); });
}

ParseResult<std::string_view> quoted_key_value_line(std::string_view input, std::string_view keyword) {
    return parse_entry<Sv>(input, [&](Ctx& c, Sv& s, Sv& value) {
        return detail::quoted_key_value_line(c, s, keyword, value);
    });
}

ParseResult<std::vector<std::string_view>> word_list_block(std::string_view input) {
    return parse_entry<std::vector<Sv>>(input, [](Ctx& c, Sv& s, std::vector<Sv>& words) {
        return detail::word_list_block(c, s, &words);
    });
}

ParseResult<KeyValuePairs> key_value_block(std::string_view input, std::string_view keyword) {
    return parse_entry<KeyValuePairs>(input, [&](Ctx& c, Sv& s, KeyValuePairs& pairs) {
        return detail::key_value_block(c, s, keyword, pairs);
    });
}

ParseResult<Unit> keyword_open(std::string_view input, std::string_view keyword, std::string_view open) {
    return parse_entry<Unit>(input, [&](Ctx& c, Sv& s, Unit&) { return detail::keyword_open(c, s, keyword, open); });
}

ParseResult<Unit> tag_padded(std::string_view input, std::string_view text) {
    return parse_entry<Unit>(input, [&](Ctx& c, Sv& s, Unit&) { return detail::tag_padded(c, s, text); });
}

// On success the value is the matched text itself.
ParseResult<std::string_view> block_end(std::string_view input, std::string_view text) {
    return parse_entry<Sv>(input, [&](Ctx& c, Sv& s, Sv& value) {
        if (!detail::tag_padded(c, s, text)) return false;
        value = text;
        return true;
    });
}

ParseResult<SkippedBlock> skip_block(std::string_view input) {
    return parse_entry<SkippedBlock>(input, [](Ctx& c, Sv& s, SkippedBlock& block) {
        return detail::skip_block(c, s, &block.word, &block.lines);
    });
}

// Each block's lines are moved into a new SkippedBlock as the callback receives them, so blocks
// come out in text order.
ParseResult<std::vector<SkippedBlock>> named_block_list(std::string_view input) {
    return parse_entry<std::vector<SkippedBlock>>(input, [](Ctx& c, Sv& s, std::vector<SkippedBlock>& blocks) {
        return detail::named_block_list(c, s, nullptr, [&](Sv word, std::vector<Sv>&& lines) {
            blocks.push_back(SkippedBlock{word, std::move(lines)});
        });
    });
}

ParseResult<Unit> skip_line(std::string_view input) {
    return parse_entry<Unit>(input, [](Ctx& c, Sv& s, Unit&) { return detail::skip_line(c, s); });
}

}  // namespace corvane
