// TOML values as written: strings and their escapes, arrays and inline
// tables, and the characters and comments they are made of (members of the
// Parser in toml_parser.hpp).
#include <algorithm>
#include <cstddef>
#include <string>

#include "corvane/unicode.hpp"
#include "formats/toml_parser.hpp"
#include "formats/utf8.hpp"

namespace vantrel::toml::detail {

namespace {

using formats::append_utf8;

// Keeps the nesting count of arrays and inline tables.
struct DepthGuard {
    std::size_t& d;
    explicit DepthGuard(std::size_t& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

// ---- characters and comments ----------------------------------------------------------

// Length of the character at p_ when it may stand in a comment or a string
// as written (tab, printable ASCII, well-formed non-ASCII), else 0 (also at
// the end of the text).
std::size_t Parser::text_char_len() const noexcept {
    int c = peek();
    if (c == '\t' || (c >= 0x20 && c < 0x7F)) return 1;
    return c >= 0x80 ? corvane::decode_well_formed_utf8(s_.substr(p_)).length : 0;
}

// Appends the character at p_ to a string's text, or fails when it may not
// stand there.
bool Parser::consume_text_char(std::string& out, const char* label) {
    std::size_t n = text_char_len();
    if (n == 0) return fail(p_, label);
    out.append(s_.data() + p_, n);
    p_ += n;
    return true;
}

// Passes the run of characters at p_ that a basic string takes as they are,
// stopping at a quote, a backslash, and anything outside printable ASCII
// and tab.
void Parser::skip_basic_run() noexcept {
    while (p_ < s_.size()) {
        unsigned char c = static_cast<unsigned char>(s_[p_]);
        if (c == '"' || c == '\\' || (c < 0x20 && c != '\t') || c >= 0x7F) break;
        ++p_;
    }
}

void Parser::append_basic_run(std::string& out) {
    std::size_t b = p_;
    skip_basic_run();
    out.append(s_.data() + b, p_ - b);
}

// The text decoded into `decoded_`, kept in the arena.
std::string_view Parser::keep_decoded() { return arena_.copy(decoded_); }

// At a quote inside a multi-line string: how many of the quotes starting at
// p_ belong to the text when they close it (up to two may come before the
// closing three), or npos when they do not close it.
std::size_t Parser::closing_quotes(char quote) const noexcept {
    std::size_t n = 0;
    while (peek(n) == static_cast<unsigned char>(quote)) ++n;
    return n < 3 ? std::string_view::npos : std::min<std::size_t>(n - 3, 2);
}

void Parser::skip_comment() noexcept {
    ++p_;  // '#'
    while (std::size_t n = text_char_len()) p_ += n;
}

// Between array values: white space, comments and newlines.
bool Parser::skip_ws_comments_newlines() {
    for (;;) {
        skip_ws();
        if (peek() == '#') {
            skip_comment();
            if (!at_end() && peek() != '\n' && !(peek() == '\r' && peek(1) == '\n'))
                return fail(p_, nullptr, {ch('\n')});
        }
        if (!consume_newline()) return true;
    }
}

// ---- values -----------------------------------------------------------------------

bool Parser::parse_value(Item& out) {
    std::size_t start = p_;
    int c = peek();
    switch (c) {
        case '"':
            out.kind = Kind::String;
            if (peek(1) == '"' && peek(2) == '"') {
                if (!parse_ml_basic_string(out.text)) return false;
            } else if (!parse_basic_string(out.text)) {
                return false;
            }
            break;
        case '\'':
            out.kind = Kind::String;
            if (peek(1) == '\'' && peek(2) == '\'') {
                if (!parse_ml_literal_string(out.text)) return false;
            } else if (!parse_literal_string(out.text)) {
                return false;
            }
            break;
        case '[': return parse_array(out);
        case '{': return parse_inline_table(out);
        case 't':
        case 'f':
            if (consume_word(c == 't' ? "true" : "false") && !is_bare_key_char(peek())) {
                out.kind = Kind::Boolean;
                out.boolean = c == 't';
                break;
            }
            return fail(start, "string", {ch('"'), ch('\'')});
        case '_':
        case '.': return fail(start, nullptr, {desc("leading digit")});
        default:
            if (is_digit(c) || c == '+' || c == '-' || c == 'i' || c == 'n') return parse_number_or_datetime(out);
            return fail(start, "string", {ch('"'), ch('\'')});
    }
    out.span = Span{start, p_};
    return true;
}

// A string that is one run of plain characters is a view into the text;
// any other is decoded.
bool Parser::parse_basic_string(std::string_view& out) {
    const char* label = "basic string";
    ++p_;
    std::size_t b = p_;
    skip_basic_run();
    if (consume('"')) {
        out = s_.substr(b, p_ - 1 - b);
        return true;
    }
    decoded_.assign(s_.data() + b, p_ - b);
    for (;;) {
        if (peek() == '\\') {
            if (!parse_escape(decoded_)) return pass_label(label);
        } else if (!consume_text_char(decoded_, label)) {
            return false;
        }
        append_basic_run(decoded_);
        if (consume('"')) {
            out = keep_decoded();
            return true;
        }
    }
}

bool Parser::parse_escape(std::string& out) {
    ++p_;  // the backslash
    int c = peek();
    char simple = 0;
    switch (c) {
        case 'b': simple = '\b'; break;
        case 't': simple = '\t'; break;
        case 'n': simple = '\n'; break;
        case 'f': simple = '\f'; break;
        case 'r': simple = '\r'; break;
        case '"': simple = '"'; break;
        case '\\': simple = '\\'; break;
        case 'u':
        case 'U': {
            const std::size_t digits = c == 'u' ? 4 : 8;
            const char* label = c == 'u' ? "unicode 4-digit hex code" : "unicode 8-digit hex code";
            std::size_t d = p_ + 1;
            char32_t cp = 0;
            for (std::size_t k = 0; k < digits; ++k) {
                int h = d + k < s_.size() ? hex_value(static_cast<unsigned char>(s_[d + k])) : -1;
                if (h < 0) return fail(d + k, label);
                cp = cp * 16 + static_cast<char32_t>(h);
            }
            if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
                return fail_reason(d, label, "value is out of range");
            append_utf8(out, cp);
            p_ = d + digits;
            return true;
        }
        default:
            return fail(p_, "escape sequence",
                        {ch('b'), ch('f'), ch('n'), ch('r'), ch('t'), ch('u'), ch('U'), ch('\\'), ch('"')});
    }
    out.push_back(simple);
    ++p_;
    return true;
}

bool Parser::parse_literal_string(std::string_view& out) {
    const char* label = "literal string";
    ++p_;
    std::size_t b = p_;
    while (peek() != '\'') {
        std::size_t n = text_char_len();
        if (n == 0) return fail(p_, label);
        p_ += n;
    }
    out = s_.substr(b, p_ - b);
    ++p_;
    return true;
}

bool Parser::parse_ml_basic_string(std::string_view& result) {
    const char* label = "multiline basic string";
    p_ += 3;
    consume_newline();  // a newline right after the opening quotes is not part of the text
    std::string& out = decoded_;
    out.clear();
    for (;;) {
        append_basic_run(out);
        int c = peek();
        if (c == '"') {
            std::size_t extra = closing_quotes('"');
            if (extra == std::string_view::npos) {
                out.push_back('"');
                ++p_;
                continue;
            }
            out.append(extra, '"');
            p_ += 3 + extra;
            result = keep_decoded();
            return true;
        }
        if (c == '\\') {
            // A backslash ending a line joins it with the next non-blank text.
            std::size_t q = p_ + 1;
            while (q < s_.size() && (s_[q] == ' ' || s_[q] == '\t')) ++q;
            if (q < s_.size() && (s_[q] == '\n' || (s_[q] == '\r' && q + 1 < s_.size() && s_[q + 1] == '\n'))) {
                p_ = q;
                for (;;) {
                    skip_ws();
                    if (!consume_newline()) break;
                }
                continue;
            }
            if (!parse_escape(out)) return pass_label(label);
            continue;
        }
        if (c == '\n') {
            out.push_back('\n');
            ++p_;
            continue;
        }
        if (c == '\r' && peek(1) == '\n') {
            out.append("\r\n");
            p_ += 2;
            continue;
        }
        if (!consume_text_char(out, label)) return false;
    }
}

bool Parser::parse_ml_literal_string(std::string_view& out) {
    const char* label = "multiline literal string";
    p_ += 3;
    consume_newline();
    std::size_t b = p_;
    for (;;) {
        int c = peek();
        if (c == '\'') {
            std::size_t extra = closing_quotes('\'');
            if (extra == std::string_view::npos) {
                ++p_;
                continue;
            }
            out = s_.substr(b, p_ + extra - b);
            p_ += 3 + extra;
            return true;
        }
        std::size_t n = c == '\n' ? 1 : (c == '\r' && peek(1) == '\n') ? 2 : text_char_len();
        if (n == 0) return fail(p_, label);
        p_ += n;
    }
}

bool Parser::parse_array(Item& out) {
    const char* label = "array";
    std::size_t start = p_;
    DepthGuard guard(depth_);
    if (depth_ >= max_depth) return fail_reason(start, label, "recursion limit exceeded");
    ++p_;
    out.kind = Kind::Array;
    for (;;) {
        if (!skip_ws_comments_newlines()) return pass_label(label);
        if (consume(']')) break;
        if (at_end()) return fail(p_, label, {ch(']')});
        Item& element = arena_.make<Item>();
        out.elements.push_back(element);
        if (!parse_value(element)) return pass_label(label);
        if (!skip_ws_comments_newlines()) return pass_label(label);
        if (consume(',')) continue;
        if (consume(']')) break;
        return fail(p_, label, {ch(']')});
    }
    out.span = Span{start, p_};
    return true;
}

bool Parser::parse_inline_table(Item& out) {
    const char* label = "inline table";
    std::size_t start = p_;
    DepthGuard guard(depth_);
    if (depth_ >= max_depth) return fail_reason(start, label, "recursion limit exceeded");
    ++p_;
    out.kind = Kind::InlineTable;
    skip_ws();
    if (!consume('}')) {
        for (;;) {
            if (at_end()) return fail(p_, label, {ch('}')});
            if (!parse_keyval(out, true)) return pass_label(label);
            skip_ws();
            if (consume(',')) {
                skip_ws();
                continue;
            }
            if (consume('}')) break;
            return fail(p_, label, {ch('}')});
        }
    }
    out.span = Span{start, p_};
    return true;
}

}  // namespace vantrel::toml::detail
