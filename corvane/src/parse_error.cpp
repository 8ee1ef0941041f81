// The text form of parse errors, built only when an error leaves for a user.
#include <unicode/uchar.h>

#include <array>
#include <cstdio>

#include "corvane/parse_result.hpp"
#include "detail.hpp"

namespace corvane {

namespace {

// Indexed by the value of ErrorKind; the static_assert below checks that Many1 is the last index
// of this table.
constexpr std::array<std::string_view, kErrorKindCount> kKindNames = {
    "Tag", "IsA", "IsNot", "MultiSpace", "Char", "Digit", "SeparatedList", "Many0", "Many1",
};
static_assert(static_cast<std::size_t>(ErrorKind::Many1) + 1 == kKindNames.size());

void write_code_point_escape(std::string& out, char32_t cp) {
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(cp));
    out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace

// True for grapheme extenders, controls, format characters, surrogates, private-use, unassigned
// code points and line or paragraph separators, and for every space separator but the plain blank
// U+0020.
bool needs_unicode_escape(char32_t cp) noexcept {
    UChar32 c = static_cast<UChar32>(cp);
    if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        case U_SPACE_SEPARATOR:
            return cp != U' ';
        default:
            return false;
    }
}

std::string_view error_kind_name(ErrorKind kind) noexcept {
    auto i = static_cast<std::size_t>(kind);
    // A value past the table gives "Unknown" instead of reading out of bounds.
    return i < kKindNames.size() ? kKindNames[i] : std::string_view("Unknown");
}

void write_quoted(std::string& out, std::string_view text, MalformedByte malformed) {
    // Enough for the text and both quotes when nothing is escaped; escapes grow the string beyond
    // this.
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            switch (b) {
                case '\\': out += "\\\\"; continue;
                case '"': out += "\\\""; continue;
                case '\t': out += "\\t"; continue;
                case '\r': out += "\\r"; continue;
                case '\n': out += "\\n"; continue;
                case '\0': out += "\\0"; continue;
                default: break;
            }
            if (b < 0x20 || b == 0x7F) {
                write_code_point_escape(out, b);
            } else {
                out += static_cast<char>(b);
            }
            continue;
        }
        std::size_t length = 0;
        char32_t cp = detail::decode_utf8(text.substr(i), length);
        // U+FFFD with length 1 marks a byte that is not UTF-8; a U+FFFD spelled out in the text
        // takes three bytes and is copied by the branches below.
        if (cp == 0xFFFD && length == 1) {  // not UTF-8
            if (malformed == MalformedByte::Escape) {
                write_code_point_escape(out, cp);
            } else {
                out += "\xEF\xBF\xBD";
            }
        } else if (needs_unicode_escape(cp)) {
            write_code_point_escape(out, cp);
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    out += '"';
}

void write_parse_error(std::string& out, const ParseError& error) {
    switch (error.outcome) {
        case ErrorOutcome::Incomplete:
            // Incomplete ends here without input or kind: a needed count of 4 writes "Parsing
            // requires 4 bytes/chars".
            if (error.needed) {
                out += "Parsing requires ";
                out += std::to_string(*error.needed);
                out += " bytes/chars";
            } else {
                out += "Parsing requires more data";
            }
            return;
        case ErrorOutcome::Failure:
            out += "Parsing Failure: ";
            break;
        case ErrorOutcome::Error:
            out += "Parsing Error: ";
            break;
    }
    // Failure and Error share this tail, e.g. Parsing Error: Error { input: "x", code: Tag }.
    out += "Error { input: ";
    write_quoted(out, error.input);
    out += ", code: ";
    out += error_kind_name(error.kind);
    out += " }";
}

std::string format_parse_error(const ParseError& error) {
    std::string out;
    write_parse_error(out, error);
    return out;
}

}  // namespace corvane
