// The block classifiers behind LineScanner, one per instruction set, and the
// choice among them.
#include "scan.hpp"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define CORVANE_SCAN_X86 1
#else
#define CORVANE_SCAN_X86 0
#endif

namespace corvane::detail {

namespace {

// The byte masks of one block, before they are combined.
struct ByteMasks {
    std::uint64_t ws, eol, close, open, first, second;  // first: "l" "a"; second: "t" "u"
};

// The masks of a block from its byte masks and the carries from the block
// before, which it updates.
inline BlockMasks combine(const ByteMasks& b, Carries& c) noexcept {
    const std::uint64_t word_starts = ~b.ws & ((b.ws << 1) | std::uint64_t{c.ws_before});
    c.ws_before = (b.ws >> 63) != 0;
    // Line starts: a carry entering a run of white space at one of its line
    // ends runs through it and stops at the byte after it.
    std::uint64_t sum;
    bool out = __builtin_add_overflow(b.ws, b.eol, &sum);
    out |= __builtin_add_overflow(sum, std::uint64_t{c.line}, &sum);
    c.line = out;
    const std::uint64_t line_starts = sum & ~b.ws;
    // Second words: a carry entering after a line start runs through the
    // bytes that start no word and stops at the next word start.
    std::uint64_t second;
    out = __builtin_add_overflow(~word_starts, line_starts << 1, &second);
    out |= __builtin_add_overflow(second, std::uint64_t{c.second_word}, &second);
    c.second_word = out || (line_starts >> 63) != 0;
    const std::uint64_t second_words = second & word_starts;
    const std::uint64_t keyword = b.first & ((b.second >> 1) | (std::uint64_t{1} << 63));
    return BlockMasks{b.ws, b.eol, b.close,
                      (line_starts & keyword) | (b.open & word_starts & (line_starts | second_words))};
}

void classify_portable(const char* p, std::size_t count, Carries& carries, BlockMasks* out) noexcept {
    for (std::size_t i = 0; i < count; ++i, p += 64) {
        ByteMasks b{0, 0, 0, 0, 0, 0};
        for (unsigned k = 0; k < 64; ++k) {
            const std::uint64_t bit = std::uint64_t{1} << k;
            switch (p[k]) {
                case '\r':
                case '\n':
                    b.eol |= bit;
                    b.ws |= bit;
                    break;
                case ' ':
                case '\t':
                    b.ws |= bit;
                    break;
                case '}':
                    b.close |= bit;
                    break;
                case '{':
                    b.open |= bit;
                    break;
                case 'l':
                case 'a':
                    b.first |= bit;
                    break;
                case 't':
                case 'u':
                    b.second |= bit;
                    break;
                default:
                    break;
            }
        }
        out[i] = combine(b, carries);
    }
}

#if CORVANE_SCAN_X86

inline std::uint64_t bits16(__m128i v, unsigned shift) noexcept {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(v))} << shift;
}

void classify_sse2(const char* p, std::size_t count, Carries& carries, BlockMasks* out) noexcept {
    const __m128i sp = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i l = _mm_set1_epi8('l');
    const __m128i a = _mm_set1_epi8('a');
    const __m128i t = _mm_set1_epi8('t');
    const __m128i u = _mm_set1_epi8('u');
    for (std::size_t i = 0; i < count; ++i, p += 64) {
        ByteMasks b{0, 0, 0, 0, 0, 0};
        for (unsigned k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i eol = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
            const __m128i ws = _mm_or_si128(eol, _mm_or_si128(_mm_cmpeq_epi8(v, sp), _mm_cmpeq_epi8(v, tab)));
            const unsigned shift = 16 * k;
            b.ws |= bits16(ws, shift);
            b.eol |= bits16(eol, shift);
            b.close |= bits16(_mm_cmpeq_epi8(v, close), shift);
            b.open |= bits16(_mm_cmpeq_epi8(v, open), shift);
            b.first |= bits16(_mm_or_si128(_mm_cmpeq_epi8(v, l), _mm_cmpeq_epi8(v, a)), shift);
            b.second |= bits16(_mm_or_si128(_mm_cmpeq_epi8(v, t), _mm_cmpeq_epi8(v, u)), shift);
        }
        out[i] = combine(b, carries);
    }
}

// The two halves' byte masks as one 64-bit mask.
__attribute__((target("avx2"))) inline std::uint64_t bits64(__m256i lo, __m256i hi) noexcept {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(lo))} |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hi))} << 32;
}

// The bytes of `v` that equal the entry of `table` for their low four bits.
// A table entry that no byte with its index as low bits can equal (zero,
// except at index 0) matches nothing; bytes from 0x80 up look up zero.
__attribute__((target("avx2"))) inline __m256i lookup(__m256i v, __m256i table) noexcept {
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v);
}

__attribute__((target("avx2"))) inline __m256i table(char c0, char c1, char c2, char c3) noexcept {
    char t[16] = {};
    t[0] = 1;  // matches nothing: no byte with low bits 0 equals 1
    for (char c : {c0, c1, c2, c3}) {
        if (c != 0) t[c & 15] = c;
    }
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    return _mm256_broadcastsi128_si256(half);
}

__attribute__((target("avx2"))) void classify_avx2(const char* p, std::size_t count, Carries& carries,
                                                   BlockMasks* out) noexcept {
    // Each set's bytes differ in their low four bits.
    const __m256i ws = table(' ', '\t', '\r', '\n');
    const __m256i eol = table('\r', '\n', 0, 0);
    const __m256i first = table('l', 'a', 0, 0);
    const __m256i second = table('t', 'u', 0, 0);
    const __m256i close = _mm256_set1_epi8('}');
    const __m256i open = _mm256_set1_epi8('{');
    for (std::size_t i = 0; i < count; ++i, p += 64) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        ByteMasks b;
        b.ws = bits64(lookup(lo, ws), lookup(hi, ws));
        b.eol = bits64(lookup(lo, eol), lookup(hi, eol));
        b.close = bits64(_mm256_cmpeq_epi8(lo, close), _mm256_cmpeq_epi8(hi, close));
        b.open = bits64(_mm256_cmpeq_epi8(lo, open), _mm256_cmpeq_epi8(hi, open));
        b.first = bits64(lookup(lo, first), lookup(hi, first));
        b.second = bits64(lookup(lo, second), lookup(hi, second));
        out[i] = combine(b, carries);
    }
}

bool has_avx2() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#endif

bool is_ws(char ch) noexcept { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }
bool is_eol(char ch) noexcept { return ch == '\r' || ch == '\n'; }

// How far back the carries into a block are looked for.
constexpr std::size_t kCarryLookBack = 1024;

// Walks back from `j` over white space without a line end. `line` is set
// when the walk ends at a line end or at the text's start; false when it
// would pass `lowest` (and the text does not start there).
bool after_line_end(const char* d, std::size_t lowest, std::size_t& j, bool& line) noexcept {
    while (j > lowest && is_ws(d[j - 1]) && !is_eol(d[j - 1])) --j;
    if (j == 0) {
        line = true;
        return true;
    }
    if (j == lowest) return false;
    line = is_eol(d[j - 1]);
    return true;
}

// The carries into the block at `start` (not 0), read from the bytes before
// it; false when they lie further back than kCarryLookBack.
bool carries_before(const char* d, std::size_t start, Carries& c) noexcept {
    const std::size_t lowest = start > kCarryLookBack ? start - kCarryLookBack : 0;
    c.ws_before = is_ws(d[start - 1]);
    std::size_t j = start;
    if (c.ws_before) {
        if (!after_line_end(d, lowest, j, c.line)) return false;
    } else {
        c.line = false;
    }
    // The last word start before the block: is it a line start?
    j = start;
    while (j > lowest && is_ws(d[j - 1])) --j;
    if (j == 0) {
        c.second_word = false;  // no word before
        return true;
    }
    while (j > lowest && !is_ws(d[j - 1])) --j;
    if (j == lowest && j != 0) return false;
    return after_line_end(d, lowest, j, c.second_word);
}

}  // namespace

ClassifyBlocks block_classifier(ScanIsa isa) noexcept {
    switch (isa) {
        case ScanIsa::Portable:
            return classify_portable;
#if CORVANE_SCAN_X86
        case ScanIsa::Sse2:
            return classify_sse2;
        case ScanIsa::Avx2:
            return has_avx2() ? classify_avx2 : nullptr;
#endif
        default:
            return nullptr;
    }
}

ClassifyBlocks best_block_classifier() noexcept {
    static const ClassifyBlocks best = [] {
        for (ScanIsa isa : {ScanIsa::Avx2, ScanIsa::Sse2}) {
            if (ClassifyBlocks f = block_classifier(isa)) return f;
        }
        return block_classifier(ScanIsa::Portable);
    }();
    return best;
}

void LineScanner::load(std::size_t block) noexcept {
    const std::size_t start = block << 6;
    std::size_t kept = 0;
    if (block == 0) {
        carries_ = Carries{};
        exact_ = true;
    } else if (block == first_ + count_) {
        kept = std::min(count_, kKeptBlocks);
        std::memmove(masks_, masks_ + (count_ - kept), kept * sizeof(BlockMasks));
    } else {
        exact_ = carries_before(data_, start, carries_);
        if (!exact_) carries_ = Carries{is_ws(data_[start - 1]), true, true};  // more flags, never fewer
    }
    first_ = block - kept;
    const std::size_t whole = size_ >> 6;
    if (block < whole) {
        const std::size_t fresh = std::min(kNewBlocks, whole - block);
        classify_(data_ + start, fresh, carries_, masks_ + kept);
        count_ = kept + fresh;
    } else {
        // The last, partial block.
        char tail[64];
        std::memset(tail, ' ', sizeof tail);
        std::memcpy(tail, data_ + start, size_ - start);
        classify_(tail, 1, carries_, masks_ + kept);
        count_ = kept + 1;
    }
    // The flagged tail of the text, in the new blocks.
    const std::size_t tail_from = size_ > kFlaggedTail ? size_ - kFlaggedTail : 0;
    const std::size_t end = (first_ + count_) << 6;
    for (std::size_t b = std::max(tail_from, start) >> 6; (b << 6) < end; ++b) {
        const std::size_t from = std::max(tail_from, b << 6) - (b << 6);
        masks_[b - first_].flagged |= ~std::uint64_t{0} << from;
    }
}

}  // namespace corvane::detail
