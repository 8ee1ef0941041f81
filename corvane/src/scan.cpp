// The block classifiers behind LineScanner, one per instruction set, and the
// choice among them.
#include "scan.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

#include "char_class.hpp"
#include "work_count.hpp"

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
    std::uint64_t ws, eol, close, open, first, second;  // first, second: letters of the object keywords
};

// The bytes that each byte mask marks, written once; every classifier builds
// its tests from these. The grammar's classes, and the first and second
// letters of the keywords that lines of the objects begin with.
constexpr std::string_view kObjectKeywords[] = {"ltm ", "auth partition"};

constexpr ByteList letters_at(std::size_t i) noexcept {
    ByteList out;
    for (std::string_view k : kObjectKeywords) out.bytes[out.size++] = k[i];
    return out;
}

struct ByteSets {
    ByteList ws, eol, close, open, first, second;
};
constexpr ByteSets kSets{bytes_of(kWs), bytes_of(kEol), bytes_of(kClose), bytes_of(kOpen), letters_at(0), letters_at(1)};
constexpr std::uint64_t ByteMasks::*kMaskOf[] = {&ByteMasks::ws,   &ByteMasks::eol,   &ByteMasks::close,
                                                 &ByteMasks::open, &ByteMasks::first, &ByteMasks::second};
constexpr ByteList ByteSets::*kSetOf[] = {&ByteSets::ws,   &ByteSets::eol,   &ByteSets::close,
                                          &ByteSets::open, &ByteSets::first, &ByteSets::second};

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

// For the portable classifier: which byte masks each byte belongs to, one
// bit per mask in kMaskOf's order.
constexpr std::array<std::uint8_t, 256> kMasksOfByte = [] {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t i = 0; i < std::size(kSetOf); ++i) {
        for (char c : kSets.*kSetOf[i]) t[static_cast<unsigned char>(c)] |= static_cast<std::uint8_t>(1u << i);
    }
    return t;
}();

void classify_portable(const char* p, std::size_t count, Carries& carries, BlockMasks* out) noexcept {
    for (std::size_t i = 0; i < count; ++i, p += 64) {
        ByteMasks b{0, 0, 0, 0, 0, 0};
        for (unsigned k = 0; k < 64; ++k) {
            const unsigned masks = kMasksOfByte[static_cast<unsigned char>(p[k])];
            for (std::size_t m = 0; m < std::size(kMaskOf); ++m) {
                b.*kMaskOf[m] |= std::uint64_t{(masks >> m) & 1u} << k;
            }
        }
        out[i] = combine(b, carries);
    }
}

#if CORVANE_SCAN_X86

inline std::uint64_t bits16(__m128i v, unsigned shift) noexcept {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(v))} << shift;
}

// The bytes of `v` that are in `set`.
template <ByteList set>
inline __m128i matches(__m128i v) noexcept {
    __m128i m = _mm_setzero_si128();
    for (char c : set) m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    return m;
}

void classify_sse2(const char* p, std::size_t count, Carries& carries, BlockMasks* out) noexcept {
    for (std::size_t i = 0; i < count; ++i, p += 64) {
        ByteMasks b{0, 0, 0, 0, 0, 0};
        for (unsigned k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const unsigned shift = 16 * k;
            b.ws |= bits16(matches<kSets.ws>(v), shift);
            b.eol |= bits16(matches<kSets.eol>(v), shift);
            b.close |= bits16(matches<kSets.close>(v), shift);
            b.open |= bits16(matches<kSets.open>(v), shift);
            b.first |= bits16(matches<kSets.first>(v), shift);
            b.second |= bits16(matches<kSets.second>(v), shift);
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

// Whether the bytes of `set` differ in their low four bits, as a lookup table
// needs.
constexpr bool distinct_low_bits(const ByteList& set) noexcept {
    unsigned seen = 0;
    for (char c : set) {
        const unsigned bit = 1u << (static_cast<unsigned char>(c) & 15u);
        if ((seen & bit) != 0) return false;
        seen |= bit;
    }
    return true;
}

// The bytes of `v` that are in `set`: one compare for a single byte, else
// one table lookup.
template <ByteList set>
__attribute__((target("avx2"))) inline __m256i matches256(__m256i v) noexcept {
    if constexpr (set.size == 1) {
        return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(set.bytes[0]));
    }
    static_assert(distinct_low_bits(set));
    char t[16] = {};
    t[0] = 1;  // matches nothing: no byte with low bits 0 equals 1
    for (char c : set) t[static_cast<unsigned char>(c) & 15u] = c;
    return lookup(v, _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t))));
}

__attribute__((target("avx2"))) void classify_avx2(const char* p, std::size_t count, Carries& carries,
                                                   BlockMasks* out) noexcept {
    for (std::size_t i = 0; i < count; ++i, p += 64) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        ByteMasks b;
        b.ws = bits64(matches256<kSets.ws>(lo), matches256<kSets.ws>(hi));
        b.eol = bits64(matches256<kSets.eol>(lo), matches256<kSets.eol>(hi));
        b.close = bits64(matches256<kSets.close>(lo), matches256<kSets.close>(hi));
        b.open = bits64(matches256<kSets.open>(lo), matches256<kSets.open>(hi));
        b.first = bits64(matches256<kSets.first>(lo), matches256<kSets.first>(hi));
        b.second = bits64(matches256<kSets.second>(lo), matches256<kSets.second>(hi));
        out[i] = combine(b, carries);
    }
}

bool has_avx2() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#endif

// How far back the carries into a block are looked for. A longer word or run
// of white space before the block leaves its flags a superset.
constexpr std::size_t kCarryLookBack = 128;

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
    work::detail::call_global(work::Global::TopLevel, start - lowest);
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
        work::detail::call_global(work::Global::TopLevel, fresh << 6);
        classify_(data_ + start, fresh, carries_, masks_ + kept);
        count_ = kept + fresh;
    } else {
        // The last, partial block.
        work::detail::call_global(work::Global::TopLevel, 64);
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
