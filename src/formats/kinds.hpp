// Value kinds of the record fields, as the writers tell them apart at compile
// time: lists, lists of records, policy pairs and the data-group records map
// (texts, numbers, flags and records are plain overloads).
#pragma once

#include <cstdint>
#include <optional>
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

// TextMap and the policy list are both vectors of pairs; they are told apart
// by their exact types before the generic list case.
template <class T>
inline constexpr bool is_text_map = std::is_same_v<T, TextMap>;
template <class T>
inline constexpr bool is_policies = std::is_same_v<T, std::vector<Policy>>;
template <class T>
inline constexpr bool is_list = ListOf<T>::value && !is_text_map<T>;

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
