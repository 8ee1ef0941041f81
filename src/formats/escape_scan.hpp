// Finding the next byte that a JSON string or a TOML basic string may have to
// escape: a control below 0x20, the quotation mark, the backslash or DEL (the
// caller's table decides; a multi-line TOML string keeps its line feeds).
// Texts are copied in runs between such bytes, and most texts have none, so
// the scan decides how fast the writers are. With SSE2 it classifies sixteen
// bytes at a time; short texts and the tail of long ones are covered by
// overlapping loads that stay inside the text. The scan also ORs the bytes it
// passes, so the writer learns whether any is >= 0x80 without another pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel::formats {
namespace detail {

constexpr bool is_escape_candidate(unsigned char c) noexcept { return c < 0x20 || c == '"' || c == '\\' || c == 0x7F; }

// The position of the first candidate in s[0, n), or n; every byte before it
// is ORed into `high`.
inline std::size_t find_escape_candidate_scalar(const char* s, std::size_t n, unsigned& high) noexcept {
    unsigned bits = 0;
    std::size_t i = 0;
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (is_escape_candidate(c)) break;
        bits |= c;
    }
    high |= bits;
    return i;
}

#if defined(__SSE2__)
// One bit per byte of `v` that is a candidate.
inline unsigned candidate_bits(__m128i v) noexcept {
    const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    const __m128i del = _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);  // v <= 0x1F, unsigned
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), _mm_or_si128(del, control))));
}

template <class T>
inline T load(const char* p) noexcept {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// As the scalar form; bytes after the candidate may be ORed into `high` too,
// which is harmless: they belong to the text and are written after it.
inline std::size_t find_escape_candidate_sse2(const char* s, std::size_t n, unsigned& high) noexcept {
    if (n >= 16) {
        __m128i seen = _mm_setzero_si128();
        std::size_t i = 0;
        for (;; i += 16) {
            if (i + 16 > n) i = n - 16;  // the last block overlaps bytes already passed
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            seen = _mm_or_si128(seen, v);
            if (const unsigned m = candidate_bits(v)) {
                if (_mm_movemask_epi8(seen)) high |= 0x80;
                return i + static_cast<std::size_t>(__builtin_ctz(m));
            }
            if (i + 16 == n) break;
        }
        if (_mm_movemask_epi8(seen)) high |= 0x80;
        return n;
    }
    if (n >= 8) {
        // Bytes [0, 8) in the low half, [n - 8, n) in the high half.
        const __m128i v = _mm_set_epi64x(load<std::int64_t>(s + n - 8), load<std::int64_t>(s));
        if (_mm_movemask_epi8(v)) high |= 0x80;
        const unsigned m = candidate_bits(v);
        if (m & 0xFF) return static_cast<std::size_t>(__builtin_ctz(m));
        if (m) return n - 8 + static_cast<std::size_t>(__builtin_ctz(m >> 8));
        return n;
    }
    if (n >= 4) {
        // Bytes [0, 4) and [n - 4, n); the zero upper half is not looked at.
        const __m128i v = _mm_set_epi32(0, 0, load<std::int32_t>(s + n - 4), load<std::int32_t>(s));
        if (_mm_movemask_epi8(v)) high |= 0x80;
        const unsigned m = candidate_bits(v) & 0xFF;
        if (m & 0xF) return static_cast<std::size_t>(__builtin_ctz(m));
        if (m) return n - 4 + static_cast<std::size_t>(__builtin_ctz(m >> 4));
        return n;
    }
    return find_escape_candidate_scalar(s, n, high);
}
#endif

}  // namespace detail

inline std::size_t find_escape_candidate(const char* s, std::size_t n, unsigned& high) noexcept {
#if defined(__SSE2__)
    return detail::find_escape_candidate_sse2(s, n, high);
#else
    return detail::find_escape_candidate_scalar(s, n, high);
#endif
}

}  // namespace vantrel::formats
