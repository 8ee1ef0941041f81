// Message texts of the record readers (error paths only).
#include "formats/read_messages.hpp"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include "formats/utf8.hpp"

namespace vantrel::formats {

namespace {

std::string with_expecting(std::string_view head, std::string_view found, std::string_view expecting) {
    std::string m;
    m.reserve(head.size() + found.size() + 11 + expecting.size());
    m.append(head).append(found).append(", expected ").append(expecting);
    return m;
}

// Decodes one UTF-8 character at s[i]; malformed bytes read as U+FFFD, one
// byte at a time, so any byte string is safe to describe.
char32_t decode_at(std::string_view s, std::size_t& i) {
    const std::size_t n = utf8_len(s, i);
    if (n == 0) {
        ++i;
        return 0xFFFD;
    }
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    char32_t cp = n == 1 ? b(0) : n == 2 ? (b(0) & 0x1F) : n == 3 ? (b(0) & 0x0F) : (b(0) & 0x07);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(k) & 0x3F);
    i += n;
    return cp;
}

bool needs_unicode_escape(char32_t c) {
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND)) return true;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        case U_SPACE_SEPARATOR:
            return c != U' ';
        default:
            return false;
    }
}

}  // namespace

std::string invalid_type(std::string_view found, std::string_view expecting) {
    return with_expecting("invalid type: ", found, expecting);
}

std::string invalid_value(std::string_view found, std::string_view expecting) {
    return with_expecting("invalid value: ", found, expecting);
}

std::string invalid_length(std::size_t count, std::string_view expecting) {
    return "invalid length " + std::to_string(count) + ", expected " + std::string(expecting);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string describe_unsigned(std::uint64_t value) { return describe_integer(std::to_string(value)); }

std::string describe_signed(std::int64_t value) { return describe_integer(std::to_string(value)); }

std::string describe_integer(std::string_view decimal) { return "integer `" + std::string(decimal) + "`"; }

std::string describe_float(double value) {
    std::string m = "floating point `";
    if (std::isnan(value)) {
        m += "NaN.0";
    } else if (std::isinf(value)) {
        m += value < 0 ? "-inf.0" : "inf.0";
    } else {
        // The longest fixed form of a double (the smallest subnormal) has
        // about 330 characters.
        char buf[400];
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        std::string_view digits(buf, static_cast<std::size_t>(r.ptr - buf));
        m += digits;
        if (digits.find('.') == std::string_view::npos) m += ".0";
    }
    m += '`';
    return m;
}

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '"' || c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t start = i;
        char32_t cp = decode_at(text, i);
        switch (cp) {
            case U'\t': out += "\\t"; continue;
            case U'\r': out += "\\r"; continue;
            case U'\n': out += "\\n"; continue;
            case U'\0': out += "\\0"; continue;
            default: break;
        }
        if (needs_unicode_escape(cp)) {
            char hex[8];
            auto r = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(cp), 16);
            out.append("\\u{").append(hex, r.ptr).append("}");
        } else if (cp == 0xFFFD && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
            out += "\xEF\xBF\xBD";  // a malformed byte
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    out += '"';
}

std::string describe_string(std::string_view text) {
    std::string m = "string ";
    m.reserve(m.size() + text.size() + 2);
    append_quoted(m, text);
    return m;
}

}  // namespace vantrel::formats
