// Block-style YAML for every record type. The record walk decides the layout
// (mappings, sequences, indentation) and asks for a style per text; the
// scalar analysis then settles the style as a YAML emitter would, so that
// any YAML reader reads every text back unchanged. Characters above U+FFFF
// are written as they are.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "corvane/unicode.hpp"
#include "formats/formats.hpp"
#include "formats/kinds.hpp"
#include "formats/schema.hpp"
#include "formats/yaml_scalar.hpp"

namespace vantrel::formats {
namespace {

// ---- texts a YAML reader would take for something else ---------------------

// A text that a plain scalar would not give back: whatever the reader's own
// rules resolve to a null, a boolean or a number (the empty text too). Also
// the decimals with a leading zero (007, -01): those rules leave them texts,
// but YAML 1.1 readers take 007 for an octal number and YAML 1.2 readers 009
// for an integer.
bool is_reserved(std::string_view s) {
    return !yaml::plain_is_text(s) || yaml::digits_but_not_number(s);
}

// ---- characters ---------------------------------------------------------------

// One code point of a text. A malformed byte reads as U+FFFD of length 1
// (records hold valid UTF-8), so a scan always advances.
using CodePoint = corvane::Utf8Char;

CodePoint decode(std::string_view s, std::size_t i) {
    CodePoint c;
    c.cp = corvane::decode_utf8(s.substr(i), c.length);
    return c;
}

bool is_printable(char32_t c) {
    return c == 0x0A || (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD && c != 0xFEFF) || c >= 0x10000;
}

bool is_line_break(char32_t c) { return c == 0x0A || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool has_line_break(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto [cp, len] = decode(s, i);
        if (is_line_break(cp)) return true;
        i += len;
    }
    return false;
}

// ---- style ----------------------------------------------------------------------

enum class Request : std::uint8_t { Any, Single, Literal };
enum class Style : std::uint8_t { Plain, Single, Double, Literal };

struct Analysis {
    bool special = false;
    bool line_break = false;
    bool leading_space = false;
    bool trailing_space = false;
    bool space_break = false;  // a space right before a line break
    bool break_space = false;  // a space right after a line break
    bool indicator = false;    // something that bars the plain style
};

constexpr std::array<std::uint8_t, 128> kFirstIndicator = [] {
    std::array<std::uint8_t, 128> t{};
    for (char c : std::string_view("#,[]{}&*!|>'\"%@`")) t[static_cast<unsigned char>(c)] = 1;
    return t;
}();

// Whether the ASCII byte at s[i] bars the plain style by where it stands: an
// indicator first, "-", "?" or ":" first before a space or the end, ": " or a
// final ":" anywhere, " #" anywhere.
bool bars_plain_at(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const bool next_is_space_or_end = i + 1 == s.size() || s[i + 1] == ' ';
    if (i == 0) return kFirstIndicator[b] || ((b == '-' || b == '?' || b == ':') && next_is_space_or_end);
    return (b == ':' && next_is_space_or_end) || (b == '#' && s[i - 1] == ' ');
}

bool has_document_marker(std::string_view s) {
    return s.size() >= 3 && (s.substr(0, 3) == "---" || s.substr(0, 3) == "...");
}

Analysis analyse(std::string_view s) {
    Analysis a;
    const std::size_t n = s.size();
    if (has_document_marker(s)) a.indicator = true;
    bool prev_space = false, prev_break = false;
    for (std::size_t i = 0; i < n;) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        CodePoint c = b < 0x80 ? CodePoint{b, 1} : decode(s, i);
        const bool first = i == 0;
        const bool last = i + c.length == n;
        if (b < 0x80 && bars_plain_at(s, i)) a.indicator = true;
        if (!is_printable(c.cp)) a.special = true;
        if (c.cp == ' ') {
            if (first) a.leading_space = true;
            if (last) a.trailing_space = true;
            if (prev_break) a.break_space = true;
            prev_space = true;
            prev_break = false;
        } else if (is_line_break(c.cp)) {
            a.line_break = true;
            if (prev_space) a.space_break = true;
            prev_space = false;
            prev_break = true;
        } else {
            prev_space = prev_break = false;
        }
        i += c.length;
    }
    return a;
}

Style settle(std::string_view s, Request req) {
    const Analysis a = analyse(s);
    const bool single_ok = !a.special && !a.space_break && !a.break_space;
    switch (req) {
        case Request::Any:
            if (!s.empty() && !a.special && !a.line_break && !a.leading_space && !a.trailing_space && !a.indicator)
                return Style::Plain;
            return single_ok ? Style::Single : Style::Double;
        case Request::Single: return single_ok ? Style::Single : Style::Double;
        case Request::Literal:
            return (!a.special && !a.space_break && !a.trailing_space) ? Style::Literal : Style::Double;
    }
    return Style::Double;
}

// The short road for the usual text, all printable ASCII (0x20 to 0x7E): no
// line break and nothing special, so settle() would choose from the ends and
// the indicators alone: single quotes for a reserved text, a space at either
// end or an indicator, else plain.
enum ByteClass : std::uint8_t { kNotPrintableAscii = 1, kColonOrHash = 2 };
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        if (c < 0x20 || c > 0x7E) t[static_cast<std::size_t>(c)] = kNotPrintableAscii;
    t[':'] = t['#'] = kColonOrHash;
    return t;
}();

Style printable_ascii_style(std::string_view s, bool colon_or_hash) {
    if (is_reserved(s)) return Style::Single;  // also the empty text
    if (s.front() == ' ' || s.back() == ' ' || has_document_marker(s) || bars_plain_at(s, 0)) return Style::Single;
    if (colon_or_hash)
        for (std::size_t i = 1; i < s.size(); ++i)
            if (bars_plain_at(s, i)) return Style::Single;
    return Style::Plain;
}

Style style_of(std::string_view s) {
    std::uint8_t classes = 0;
    for (char c : s) classes |= kByteClass[static_cast<unsigned char>(c)];
    if (!(classes & kNotPrintableAscii)) return printable_ascii_style(s, classes & kColonOrHash);
    if (std::memchr(s.data(), '\n', s.size()) != nullptr) return settle(s, Request::Literal);
    if (is_reserved(s)) return settle(s, Request::Single);
    return settle(s, Request::Any);
}

// ---- the writer -------------------------------------------------------------------

class YamlWriter {
public:
    explicit YamlWriter(TextBuffer& out) : out_(out) {}

    // The entries of a record's mapping with their keys at column `col`;
    // with `inline_first` the first key follows a "- " already written.
    template <schema::Record R>
    void mapping(const R& rec, int col, bool inline_first) {
        bool first = true;
        schema::for_each_written(rec, [&](std::string_view key, const auto& v) {
            if (!(first && inline_first)) indent(col);
            first = false;
            out_.put_ascii(key);  // every schema key is plain
            entry_value(v, col);
        });
    }

private:
    void indent(int n) { out_.put(static_cast<std::size_t>(n), ' '); }

    // ---- a value after its key ("key" already written at column `col`)

    void entry_value(const Text& s, int col) {
        out_.put_ascii(": ");
        text(s, col);
    }
    void entry_value(std::uint16_t n, int) {
        out_.put_ascii(": ");
        number(n);
    }
    void entry_value(bool b, int) { out_.put_ascii(b ? ": true\n" : ": false\n"); }

    template <schema::Record R>
    void entry_value(const R& rec, int col) {
        out_.put_ascii(":\n");
        mapping(rec, col + 2, false);
    }

    template <class T>
    void entry_value(const std::vector<T>& xs, int col) {
        if (xs.empty()) {
            out_.put_ascii(": []\n");
            return;
        }
        out_.put_ascii(":\n");
        sequence(xs, col, false);  // a sequence under a key is not indented
    }

    void entry_value(const TextMap& m, int col) {
        if (m.empty()) {
            out_.put_ascii(": {}\n");
            return;
        }
        out_.put_ascii(":\n");
        for (const auto& [k, v] : m) {
            indent(col + 2);
            if (k.size() <= 128 && !has_line_break(k)) {
                text(k, col + 2, false);
                out_.put_ascii(": ");
            } else {
                out_.put_ascii("? ");
                text(k, col + 2);
                indent(col + 2);
                out_.put_ascii(": ");
            }
            text(v, col + 2);
        }
    }

    // ---- sequences: each item "- " at column `col`

    template <class T>
    void sequence(const std::vector<T>& xs, int col, bool inline_first) {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (i != 0 || !inline_first) indent(col);
            out_.put_ascii("- ");
            item(xs[i], col);
        }
    }

    void item(const Text& s, int col) { text(s, col); }

    template <schema::Record R>
    void item(const R& rec, int col) {
        mapping(rec, col + 2, true);
    }

    template <class T>
    void item(const std::vector<T>& xs, int col) {
        if (xs.empty())
            out_.put_ascii("[]\n");
        else
            sequence(xs, col + 2, true);
    }

    // A policy: a two-item sequence that begins on the line of the outer dash.
    void item(const Policy& p, int col) {
        out_.put_ascii("- ");
        text(p.first, col + 2);
        indent(col + 2);
        out_.put_ascii("- ");
        item(p.second, col + 2);
    }

    void number(std::uint16_t n) {
        out_.reserve(6);
        char* d = out_.cursor();
        d += kinds::u16_digits(n, d);
        *d++ = '\n';
        out_.commit(d);
    }

    // ---- scalars; `col` is the column of the key, "-" or "?" that introduces
    // the text; continuation lines stand two columns further right.

    void text(std::string_view s, int col, bool end_line = true) {
        switch (style_of(s)) {
            case Style::Plain: out_.put_text(s); break;
            case Style::Single: single_quoted(s, col + 2); break;
            case Style::Double: double_quoted(s); break;
            case Style::Literal: literal(s, col + 2); return;  // ends its own lines
        }
        if (end_line) out_.put('\n');
    }

    // Only U+2028 and U+2029 can break a single-quoted text here (every other
    // line break forces another style); each run of them is followed by the
    // indentation before the next character.
    void single_quoted(std::string_view s, int indentation) {
        out_.put('\'');
        bool after_break = false;
        std::size_t run = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            unsigned char b = static_cast<unsigned char>(s[i]);
            if (b != '\'' && b != 0xE2 && !after_break) continue;
            if (b == 0xE2 && i + 2 < s.size() && s[i + 1] == '\x80' && (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) {
                out_.put_text(s.substr(run, i + 3 - run));
                run = i + 3;
                i += 2;
                after_break = true;
                continue;
            }
            out_.put_text(s.substr(run, i - run));
            run = i;
            if (after_break) {
                indent(indentation);
                after_break = false;
            }
            if (b == '\'') {
                out_.put_ascii("''");
                run = i + 1;
            }
        }
        out_.put_text(s.substr(run, s.size() - run));
        if (after_break) indent(indentation);
        out_.put('\'');
    }

    void double_quoted(std::string_view s) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out_.put('"');
        std::size_t run = 0;
        for (std::size_t i = 0; i < s.size();) {
            unsigned char b = static_cast<unsigned char>(s[i]);
            CodePoint c = b < 0x80 ? CodePoint{b, 1} : decode(s, i);
            const bool escape = !is_printable(c.cp) || is_line_break(c.cp) || c.cp == '"' || c.cp == '\\';
            if (!escape) {
                i += c.length;
                continue;
            }
            out_.put_text(s.substr(run, i - run));
            i += c.length;
            run = i;
            char e = 0;
            switch (c.cp) {
                case 0x00: e = '0'; break;
                case 0x07: e = 'a'; break;
                case 0x08: e = 'b'; break;
                case 0x09: e = 't'; break;
                case 0x0A: e = 'n'; break;
                case 0x0B: e = 'v'; break;
                case 0x0C: e = 'f'; break;
                case 0x0D: e = 'r'; break;
                case 0x1B: e = 'e'; break;
                case 0x22: e = '"'; break;
                case 0x5C: e = '\\'; break;
                case 0x85: e = 'N'; break;
                case 0x2028: e = 'L'; break;
                case 0x2029: e = 'P'; break;
                default: break;
            }
            out_.put('\\');
            if (e) {
                out_.put(e);
            } else if (c.cp <= 0xFF) {
                const char x[3] = {'x', kHex[c.cp >> 4], kHex[c.cp & 15]};
                out_.put_ascii({x, 3});
            } else {
                const char u[5] = {'u', kHex[(c.cp >> 12) & 15], kHex[(c.cp >> 8) & 15], kHex[(c.cp >> 4) & 15],
                                   kHex[c.cp & 15]};
                out_.put_ascii({u, 5});
            }
        }
        out_.put_text(s.substr(run, s.size() - run));
        out_.put('"');
    }

    // A literal block: header, then the text line by line at `indentation`.
    // Lines without characters stay empty; the text's own line breaks end the
    // lines, and a text without a final break gets a line feed after it.
    void literal(std::string_view s, int indentation) {
        // Code points of the first, the last and the one before the last.
        auto first = decode(s, 0);
        std::size_t last_at = s.size() - 1;
        while (last_at > 0 && (static_cast<unsigned char>(s[last_at]) & 0xC0) == 0x80) --last_at;
        auto last = decode(s, last_at);
        bool ends_break = is_line_break(last.cp);
        bool two_breaks = false;
        if (ends_break && last_at > 0) {
            std::size_t before = last_at - 1;
            while (before > 0 && (static_cast<unsigned char>(s[before]) & 0xC0) == 0x80) --before;
            two_breaks = is_line_break(decode(s, before).cp);
        }
        out_.put('|');
        if (first.cp == ' ' || is_line_break(first.cp)) out_.put('2');
        if (!ends_break)
            out_.put('-');
        else if (last_at == 0 || two_breaks)
            out_.put('+');
        out_.put('\n');

        bool line_start = true;
        std::size_t run = 0;
        for (std::size_t i = 0; i < s.size();) {
            unsigned char b = static_cast<unsigned char>(s[i]);
            CodePoint c = b < 0x80 ? CodePoint{b, 1} : decode(s, i);
            if (is_line_break(c.cp)) {
                line_start = true;
            } else if (line_start) {
                out_.put_text(s.substr(run, i - run));
                run = i;
                indent(indentation);
                line_start = false;
            }
            i += c.length;
        }
        out_.put_text(s.substr(run, s.size() - run));
        if (!ends_break) out_.put('\n');
    }

    TextBuffer& out_;
};

}  // namespace

template <class R>
void write_yaml(const R& rec, TextBuffer& out) {
    YamlWriter(out).mapping(rec, 0, false);
}

template <class R>
void write_yaml(const R& rec, std::string& out) {
    write_to_string(out, [&](TextBuffer& b) { write_yaml(rec, b); });
}

#define VANTREL_INSTANTIATE(R) \
    template void write_yaml(const R&, TextBuffer&); \
    template void write_yaml(const R&, std::string&);
VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_INSTANTIATE)
#undef VANTREL_INSTANTIATE

}  // namespace vantrel::formats
