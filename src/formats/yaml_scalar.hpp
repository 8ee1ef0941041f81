// How the YAML reader resolves plain scalar texts: the null and boolean
// words, the integer forms and the floating-point forms. The writer asks
// the same rules which texts it may leave plain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/chars.hpp"

namespace vantrel::formats::yaml {

// ~, null, Null, NULL.
bool is_null_word(std::string_view s) noexcept;

// true, True, TRUE, false, False, FALSE.
std::optional<bool> parse_bool_word(std::string_view s) noexcept;

// A decimal of two or more digits that begins with 0, after an optional sign
// (007, -00, +01): a text, never a number. Inline: the writer asks it of
// every text.
inline bool digits_but_not_number(std::string_view s) noexcept {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    if (s.size() < 2 || s[0] != '0') return false;
    for (char c : s.substr(1))
        if (!is_digit(c)) return false;
    return true;
}

// The unsigned integer forms up to 2^64 - 1: an optional "+", then decimal
// digits, or 0x / 0o / 0b and hexadecimal / octal / binary digits.
std::optional<std::uint64_t> parse_unsigned(std::string_view s) noexcept;

// Any integer the integer rules read, in their order: unsigned up to 2^64-1,
// negative down to -2^63, then the 128-bit ranges.
struct Integer {
    unsigned __int128 magnitude = 0;
    bool negative = false;  // never with magnitude 0
    bool wide = false;      // beyond the 64-bit ranges
};
std::optional<Integer> parse_integer(std::string_view s) noexcept;

// "integer `N`", with " as u128" or " as i128" for the wide ones.
std::string describe_integer_value(const Integer& v);

// An optional sign and a decimal number with a fraction or an exponent (or
// an integer too large for the integer rules) whose value is finite; or
// .inf / .Inf / .INF with an optional sign, or .nan / .NaN / .NAN.
std::optional<double> parse_float(std::string_view s) noexcept;

// What a plain scalar's first byte allows: every null and boolean word
// begins with one of ~nNtTfF, every number with a sign, a point or a digit.
constexpr bool may_begin_word(char c) noexcept {
    return c == '~' || c == 'n' || c == 'N' || c == 't' || c == 'T' || c == 'f' || c == 'F';
}
constexpr bool may_begin_number(char c) noexcept { return c == '+' || c == '-' || c == '.' || is_digit(c); }

// What an untagged plain scalar is, by the rules above in this order: empty
// or a null word, a boolean word, an integer, a float (never for
// digits_but_not_number), else the text itself.
struct Plain {
    enum class Kind : std::uint8_t { Null, Bool, Integer, Float, Text };
    Kind kind = Kind::Text;
    bool boolean = false;  // for Bool
    Integer integer;       // for Integer
    double number = 0;     // for Float
};
Plain resolve_plain(std::string_view s) noexcept;

// Whether the plain scalar `s` reads as the text `s` itself. The usual text
// is settled by its first byte, inline.
inline bool plain_is_text(std::string_view s) noexcept {
    if (!s.empty() && !may_begin_word(s[0]) && !may_begin_number(s[0])) return true;
    return resolve_plain(s).kind == Plain::Kind::Text;
}

}  // namespace vantrel::formats::yaml
