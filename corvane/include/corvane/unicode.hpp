// UTF-8 and Unicode White_Space at the byte level: the one decoder, the one
// white-space test and the one trim of the parser and of every layer above
// it. ASCII takes the short road; nothing here allocates.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvane {

// A character read from UTF-8: its code point and its length in bytes.
struct Utf8Char {
    char32_t cp = 0;
    std::size_t length = 0;  // 0: no well-formed character here
};

// The character at the start of `s` when it is well-formed UTF-8 (a Unicode
// scalar value, neither overlong nor a surrogate); length 0 when it is not,
// or when `s` is empty.
constexpr Utf8Char decode_well_formed_utf8(std::string_view s) noexcept {
    if (s.empty()) return {};
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return {b0, 1};
    std::size_t n = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2, cp = b0 & 0x1Fu, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3, cp = b0 & 0x0Fu, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        return {};
    }
    if (s.size() < n) return {};
    for (std::size_t i = 1; i < n; ++i) {
        const unsigned char b = byte(i);
        if ((b & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, n};
}

// The code point at the start of `s` (non-empty), for scans that must go on
// over any bytes: a malformed byte reads as U+FFFD of length 1.
constexpr char32_t decode_utf8(std::string_view s, std::size_t& length) noexcept {
    const Utf8Char c = decode_well_formed_utf8(s);
    if (c.length == 0) {
        length = 1;
        return 0xFFFD;
    }
    length = c.length;
    return c.cp;
}

// Unicode White_Space: the 25 code points. A test holds it to ICU's
// property for every code point.
constexpr bool is_white_space(char32_t cp) noexcept {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

namespace detail {

// Length of the white-space character that ends `s` (non-empty), or 0.
constexpr std::size_t white_space_at_end(std::string_view s) noexcept {
    const std::size_t end = s.size();
    const unsigned char last = static_cast<unsigned char>(s[end - 1]);
    if (last < 0x80) return is_white_space(last) ? 1 : 0;
    std::size_t begin = end - 1;
    while (begin > 0 && end - begin < 4 && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    std::size_t length = 0;
    const char32_t cp = decode_utf8(s.substr(begin), length);
    if (begin + length != end) return 0;
    return is_white_space(cp) ? length : 0;
}

}  // namespace detail

// `s` without leading and trailing Unicode White_Space.
constexpr std::string_view trim_white_space(std::string_view s) noexcept {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end) {
        std::size_t length = 1;
        const unsigned char b = static_cast<unsigned char>(s[begin]);
        const char32_t cp = b < 0x80 ? b : decode_utf8(s.substr(begin, end - begin), length);
        if (!is_white_space(cp)) break;
        begin += length;
    }
    while (end > begin) {
        const std::size_t length = detail::white_space_at_end(s.substr(begin, end - begin));
        if (length == 0) break;
        end -= length;
    }
    return s.substr(begin, end - begin);
}

}  // namespace corvane
