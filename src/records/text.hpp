// Text tests shared by the bindings, the schema and the writers: trimming
// (Unicode White_Space, by the parser's one rule), blank, and
// ASCII-case-insensitive comparison. Texts are valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "corvane/unicode.hpp"

namespace vantrel {

using corvane::trim_white_space;

inline std::string trim_owned(std::string_view s) { return std::string(trim_white_space(s)); }

inline bool is_blank(std::string_view s) noexcept { return trim_white_space(s).empty(); }

namespace detail {
inline char ascii_lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace detail

// Same byte length, bytes equal once A-Z map to a-z on both sides.
inline bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (detail::ascii_lower(a[i]) != detail::ascii_lower(b[i])) return false;
    }
    return true;
}

}  // namespace vantrel
