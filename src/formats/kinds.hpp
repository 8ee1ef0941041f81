// What the writers share beyond the schema walk: telling lists of records and
// the data-group records map apart at compile time (texts, numbers, flags,
// records and other lists are plain overloads), number digits, byte tables,
// and the backslash escapes that JSON strings and TOML basic strings have in
// common.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "formats/escape_scan.hpp"
#include "formats/schema.hpp"
#include "formats/text_buffer.hpp"
#include "records/records.hpp"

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

// A table of 256 flags, true for the bytes in `bytes` and, with `controls`,
// for the control bytes 0x00 to 0x1F: what a writer looks up to decide, per
// byte, whether a text needs quoting or escaping.
using ByteSet = std::array<bool, 256>;
constexpr ByteSet byte_set(std::string_view bytes, bool controls = false) {
    ByteSet t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = controls;
    for (char c : bytes) t[static_cast<unsigned char>(c)] = true;
    return t;
}

// Whether the escape scan stops at every byte of `escape`, as write_escaped
// needs.
constexpr bool scan_covers(const ByteSet& escape) {
    for (int c = 0; c < 256; ++c)
        if (escape[static_cast<std::size_t>(c)] && !formats::detail::is_escape_candidate(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Writes `s` with each byte that `escape` marks (controls, the quotation
// mark, the backslash; a set that scan_covers) written as JSON strings and TOML
// basic strings both write it: \b \t \n \f \r \" \\, else \u00 and two
// digits from `hex`, whose letter case is where the two formats differ. The
// bytes between are copied in runs found by the escape scan.
inline void write_escaped(formats::TextBuffer& out, std::string_view s, const ByteSet& escape,
                          const char (&hex)[17]) {
    const char* p = s.data();
    std::size_t n = s.size();
    unsigned high = 0;
    for (;;) {
        const std::size_t run = formats::find_escape_candidate(p, n, high);
        out.reserve(run + 6);
        char* d = out.cursor();
        std::memcpy(d, p, run);
        d += run;
        if (run == n) {
            out.commit(d);
            break;
        }
        const unsigned char c = static_cast<unsigned char>(p[run]);
        p += run + 1;
        n -= run + 1;
        if (!escape[c]) {
            *d++ = static_cast<char>(c);
            out.commit(d);
            continue;
        }
        char e = 0;
        switch (c) {
            case '"': e = '"'; break;
            case '\\': e = '\\'; break;
            case '\b': e = 'b'; break;
            case '\t': e = 't'; break;
            case '\n': e = 'n'; break;
            case '\f': e = 'f'; break;
            case '\r': e = 'r'; break;
            default: break;
        }
        *d++ = '\\';
        if (e) {
            *d++ = e;
        } else {
            const char u[5] = {'u', '0', '0', hex[c >> 4], hex[c & 15]};
            std::memcpy(d, u, 5);
            d += 5;
        }
        out.commit(d);
    }
    out.note_bytes(high);
}

}  // namespace vantrel::kinds
