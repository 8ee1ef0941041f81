// The grammar's character classes, written once. The parsers' class table and
// block tests (below), the white-space tests of the whole-configuration parser
// and the byte sets of its scanner (scan.cpp) are all built from kClassBytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::detail {

// Character classes, as bits of one table.
enum : std::uint8_t {
    kSp = 1,      // blank
    kTab = 2,     // tab
    kCr = 4,      // carriage return
    kLf = 8,      // line feed
    kOpen = 16,   // {
    kClose = 32,  // }
    kQuote = 64,  // "
    kZero = 128,  // 0, which leads a number any number of times
};
inline constexpr std::uint8_t kWs = kSp | kTab | kCr | kLf;  // the grammar's white space, nothing else
inline constexpr std::uint8_t kEol = kCr | kLf;
inline constexpr std::uint8_t kBlanks = kSp | kTab;

struct ClassByte {
    std::uint8_t cls;
    char byte;
};
inline constexpr ClassByte kClassBytes[] = {{kSp, ' '},   {kTab, '\t'},  {kCr, '\r'},   {kLf, '\n'},
                                            {kOpen, '{'}, {kClose, '}'}, {kQuote, '"'}, {kZero, '0'}};

inline constexpr std::array<std::uint8_t, 256> kClass = [] {
    std::array<std::uint8_t, 256> t{};
    for (const ClassByte& c : kClassBytes) t[static_cast<unsigned char>(c.byte)] = c.cls;
    return t;
}();

inline std::uint8_t class_of(char c) noexcept { return kClass[static_cast<unsigned char>(c)]; }
inline bool is_ws(char c) noexcept { return (class_of(c) & kWs) != 0; }
inline bool is_eol(char c) noexcept { return (class_of(c) & kEol) != 0; }

// A few bytes, for the tests built from a set of classes.
struct ByteList {
    char bytes[8] = {};
    std::size_t size = 0;
    constexpr const char* begin() const noexcept { return bytes; }
    constexpr const char* end() const noexcept { return bytes + size; }
};

// The bytes of the classes in `set`.
constexpr ByteList bytes_of(std::uint8_t set) noexcept {
    ByteList out;
    for (const ClassByte& c : kClassBytes) {
        if ((c.cls & set) != 0) out.bytes[out.size++] = c.byte;
    }
    return out;
}

#if defined(__SSE2__)
// Bytes of a 16-byte block that are among `bytes`, one bit each.
inline unsigned byte_bits(__m128i v, const ByteList& bytes) noexcept {
    __m128i m = _mm_setzero_si128();
    for (char c : bytes) m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    return static_cast<unsigned>(_mm_movemask_epi8(m));
}
// The same for the bytes of the classes in `set`. `set` is a constant at the
// parsers' call sites, so the tests fold away.
inline unsigned class_bits(__m128i v, std::uint8_t set) noexcept { return byte_bits(v, bytes_of(set)); }
#endif

}  // namespace corvane::detail
