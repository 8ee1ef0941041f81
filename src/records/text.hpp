// Text tests shared by the bindings, the schema and the writers: Unicode
// white space (the 25 White_Space code points), trimming, blank/empty and
// ASCII-case-insensitive comparison. Texts are valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

constexpr bool is_unicode_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

namespace detail {

// Length in bytes of a white-space code point starting at s[i], or 0.
inline std::size_t space_at(std::string_view s, std::size_t i) noexcept {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return is_unicode_space(c) ? 1 : 0;
    if (c == 0xC2 && i + 1 < s.size()) return (b(i + 1) == 0x85 || b(i + 1) == 0xA0) ? 2 : 0;
    if ((c == 0xE1 || c == 0xE2 || c == 0xE3) && i + 2 < s.size()) {
        char32_t cp = (char32_t(c & 0x0F) << 12) | (char32_t(b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
        return is_unicode_space(cp) ? 3 : 0;
    }
    return 0;
}

// Length in bytes of a white-space code point ending just before s[end], or 0.
inline std::size_t space_before(std::string_view s, std::size_t end) noexcept {
    unsigned char c = static_cast<unsigned char>(s[end - 1]);
    if (c < 0x80) return is_unicode_space(c) ? 1 : 0;
    if (end >= 2 && space_at(s, end - 2) == 2) return 2;
    if (end >= 3 && space_at(s, end - 3) == 3) return 3;
    return 0;
}

}  // namespace detail

// The text without leading and trailing Unicode white space.
inline std::string_view trim_view(std::string_view s) noexcept {
    std::size_t begin = 0, end = s.size();
    while (begin < end) {
        std::size_t n = detail::space_at(s, begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        std::size_t n = detail::space_before(s, end);
        if (n == 0) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

inline std::string trim_owned(std::string_view s) { return std::string(trim_view(s)); }

inline bool is_blank(std::string_view s) noexcept { return trim_view(s).empty(); }

// Same byte length, bytes equal once A-Z map to a-z; `word` is lower case.
inline bool equals_ignore_ascii_case(std::string_view text, std::string_view word) noexcept {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace vantrel
