// How the YAML reader resolves plain scalar texts: the null and boolean
// words, the integer forms and the floating-point forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::formats::yaml {

// ~, null, Null, NULL.
bool is_null_word(std::string_view s) noexcept;

// true, True, TRUE, false, False, FALSE.
std::optional<bool> parse_bool_word(std::string_view s) noexcept;

// A decimal of two or more digits that begins with 0, after an optional sign
// (007, -00, +01): a text, never a number.
bool digits_but_not_number(std::string_view s) noexcept;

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

}  // namespace vantrel::formats::yaml
