// Unicode classes the grammar needs beyond ASCII: White_Space (trimming and
// the path pattern), decimal digits (category Nd) and UTF-8 decoding. ICU is
// asked only for code points outside ASCII.
#include <unicode/uchar.h>

#include "detail.hpp"

namespace corvane::detail {

bool is_white_space(char32_t cp) noexcept {
    if (cp < 0x80) return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20;
    return u_isUWhiteSpace(static_cast<UChar32>(cp)) != 0;
}

bool is_decimal_digit(char32_t cp) noexcept {
    if (cp < 0x80) return cp >= '0' && cp <= '9';
    return u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER;
}

char32_t decode_utf8(Sv s, std::size_t& length) noexcept {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(0);
    length = 1;
    if (b0 < 0x80) return b0;
    std::size_t n;
    char32_t cp;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0xFFFD;
    }
    if (s.size() < n) return 0xFFFD;
    for (std::size_t i = 1; i < n; ++i) {
        unsigned char b = byte(i);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    length = n;
    return cp;
}

namespace {

// Length of the white-space code point that ends at `end`, or 0.
std::size_t white_space_before(Sv s, std::size_t end) noexcept {
    unsigned char last = static_cast<unsigned char>(s[end - 1]);
    if (last < 0x80) return is_white_space(last) ? 1 : 0;
    std::size_t begin = end - 1;
    while (begin > 0 && end - begin < 4 && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    std::size_t length = 0;
    char32_t cp = decode_utf8(s.substr(begin, end - begin), length);
    if (begin + length != end) return 0;
    return is_white_space(cp) ? length : 0;
}

}  // namespace

Sv trim_unicode(Sv s) noexcept {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end) {
        std::size_t length = 0;
        char32_t cp = decode_utf8(s.substr(begin, end - begin), length);
        if (!is_white_space(cp)) break;
        begin += length;
    }
    while (end > begin) {
        std::size_t length = white_space_before(s.substr(begin), end - begin);
        if (length == 0) break;
        end -= length;
    }
    return s.substr(begin, end - begin);
}

}  // namespace corvane::detail
