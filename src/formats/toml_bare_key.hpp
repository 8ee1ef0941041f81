// The TOML bare key: what the parser reads as a key without quotes, and so
// what the writer may leave unquoted.
#pragma once

#include <string_view>

#include "formats/chars.hpp"

namespace vantrel::toml {

// A character as a byte value, a plain char, or -1 for the end of the text.
constexpr bool is_bare_key_char(int c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || formats::is_digit(c) || c == '_' || c == '-';
}

// One or more bare-key characters.
constexpr bool is_bare_key(std::string_view k) noexcept {
    if (k.empty()) return false;
    for (char c : k)
        if (!is_bare_key_char(c)) return false;
    return true;
}

}  // namespace vantrel::toml
