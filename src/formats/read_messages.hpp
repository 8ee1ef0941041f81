// Message texts shared by the JSON, YAML and TOML record readers: the five
// error builders of the record logic, the descriptions of what was found, and
// the expecting texts of each value kind. Everything here runs only on an
// error path, so it is out of line and allocates freely.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "formats/schema.hpp"
#include "records/records.hpp"

namespace vantrel::formats {

// ---- error builders ---------------------------------------------------------
// Bare texts; the format adds its position, path or span.

std::string invalid_type(std::string_view found, std::string_view expecting);
std::string invalid_value(std::string_view found, std::string_view expecting);
std::string invalid_length(std::size_t count, std::string_view expecting);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);

// ---- descriptions of what was found ----------------------------------------

namespace found {
inline constexpr std::string_view unit = "unit value";  // YAML's null; JSON writes "null"
inline constexpr std::string_view sequence = "sequence";
inline constexpr std::string_view map = "map";
}  // namespace found

std::string describe_bool(bool value);
std::string describe_unsigned(std::uint64_t value);
std::string describe_signed(std::int64_t value);
// "integer `" + decimal + "`", for integers wider than 64 bits kept as text.
std::string describe_integer(std::string_view decimal);
// The plain decimal form: shortest round-trip digits, never an exponent, ".0"
// when there is no decimal point; inf.0, -inf.0 and NaN.0.
std::string describe_float(double value);

// The shortest significant digits that read back to a finite, non-zero value,
// with the decimal point after the first `point` digits (negative or beyond
// the digits: padded with zeros).
struct ShortestDigits {
    bool negative = false;
    std::string digits;
    int point = 0;
};
ShortestDigits shortest_digits(double value);
// "string " + the text quoted as the parse errors quote it (corvane's
// write_quoted), but a byte that is not UTF-8 reads as U+FFFD.
std::string describe_string(std::string_view text);

// ---- expecting texts --------------------------------------------------------

namespace expecting {
inline constexpr std::string_view text = "a string";
inline constexpr std::string_view u16 = "u16";
inline constexpr std::string_view flag = "a boolean";
inline constexpr std::string_view sequence = "a sequence";
inline constexpr std::string_view map = "a map";
inline constexpr std::string_view pair = "a tuple of size 2";
inline constexpr std::string_view key = "field identifier";
}  // namespace expecting

// A type with a field table, read by the record rules.
template <class T>
concept RecordType = schema::Record<T>;

namespace detail {
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <class T>
inline constexpr bool is_vector = false;
template <class T>
inline constexpr bool is_vector<std::vector<T>> = true;
}  // namespace detail

// The expecting text of the reader of a value of type T (an optional value
// has its inner kind's text).
template <class T>
std::string expecting_for() {
    if constexpr (std::is_same_v<T, Text>) {
        return std::string(expecting::text);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return std::string(expecting::u16);
    } else if constexpr (std::is_same_v<T, bool>) {
        return std::string(expecting::flag);
    } else if constexpr (std::is_same_v<T, TextMap>) {
        return std::string(expecting::map);
    } else if constexpr (std::is_same_v<T, Policy>) {
        return std::string(expecting::pair);
    } else if constexpr (RecordType<T>) {
        return schema::expecting_struct<T>();
    } else if constexpr (detail::is_optional<T>) {
        return expecting_for<typename T::value_type>();
    } else {
        static_assert(detail::is_vector<T>, "no reader for this kind");
        return std::string(expecting::sequence);
    }
}

}  // namespace vantrel::formats
