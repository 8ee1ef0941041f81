// What the writers share beyond the schema walk: telling lists of records and
// the data-group records map apart at compile time (texts, numbers, flags,
// records and other lists are plain overloads), and number digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "formats/schema.hpp"
#include "ltm/records.hpp"

namespace vantrel::kinds {

template <class T>
struct ListOf : std::false_type {};
template <class T>
struct ListOf<std::vector<T>> : std::true_type {
    using element = T;
};

// The data-group records map is a vector of pairs too; it is told apart by
// its exact type.
template <class T>
inline constexpr bool is_text_map = std::is_same_v<T, TextMap>;

template <class T>
inline constexpr bool is_record_list = [] {
    if constexpr (ListOf<T>::value)
        return schema::Record<typename ListOf<T>::element>;
    else
        return false;
}();

// Decimal digits of an unsigned 16-bit number into `buf` (at least 5 bytes);
// returns the count.
inline std::size_t u16_digits(std::uint16_t v, char* buf) noexcept {
    char tmp[5];
    std::size_t n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v = static_cast<std::uint16_t>(v / 10);
    } while (v != 0);
    for (std::size_t i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
    return n;
}

}  // namespace vantrel::kinds
