// Forward searches over a configuration text, many bytes at a time, for the
// whole-configuration parser. Each 64-byte block of the text is classified
// once into bit masks; a search is then a shift and a count of trailing
// zeros. The classifier is chosen once per process: AVX2 where the processor
// has it, else SSE2 (x86-64), else a portable loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "work_count.hpp"

namespace corvane::detail {

// One bit per byte of a 64-byte block, the first byte in the lowest bit.
struct BlockMasks {
    std::uint64_t ws;     // blank, tab, CR, LF: the grammar's white space
    std::uint64_t eol;    // CR, LF
    std::uint64_t close;  // "}"
    // Where a line may need more than its rest read: words (runs without
    // white space) that begin with "{" and are the first or second word of a
    // line, and first words of lines that begin with "l" or "a" followed by
    // "t" or "u" (as "ltm ..." and "auth partition" do). A line starts after
    // white space that holds a line end, or at the text's start. A superset:
    // a word that begins in a block's last byte is marked by its first
    // letter, and a window whose carries could not be read (see LineScanner)
    // marks a few more.
    std::uint64_t flagged;
};

// What a block's masks take from the text before it.
struct Carries {
    bool ws_before = true;     // the byte before is white space
    bool line = true;          // ... and a line end is in that white space, or the text starts there
    bool second_word = false;  // the last word start before was a line's first word
};

// Classifies `count` whole 64-byte blocks starting at `p` into `out`,
// updating `carries` from block to block.
using ClassifyBlocks = void (*)(const char* p, std::size_t count, Carries& carries, BlockMasks* out) noexcept;

enum class ScanIsa : std::uint8_t { Portable, Sse2, Avx2 };

// The classifier written for `isa`; null when this build or this processor
// lacks it.
ClassifyBlocks block_classifier(ScanIsa isa) noexcept;
// The fastest classifier that this processor runs, decided on first use.
ClassifyBlocks best_block_classifier() noexcept;

// Searches over one text through a window of classified blocks that moves
// with them; moving backwards works too, it only classifies again. A window
// that does not follow the one before reads its carries from the bytes
// before it, up to a bound. Positions are offsets into the text; a search
// that finds nothing gives the text's size. No byte past the end of the text
// is read: the last, partial block is classified from a copy padded with
// blanks.
class LineScanner {
public:
    // The last bytes where a text may end with a beginning of a streaming
    // keyword ("ltm snatpool" has 12 bytes) count as flagged.
    static constexpr std::size_t kFlaggedTail = 12;

    explicit LineScanner(std::string_view text, ClassifyBlocks classify = best_block_classifier()) noexcept
        : data_(text.data()), size_(text.size()), classify_(classify) {}

    // The first blank, tab, CR or LF at or after `p`.
    std::size_t next_ws(std::size_t p) noexcept { return cached<Want::Ws>(ws_, p); }
    // The first byte at or after `p` that is not one of those four.
    std::size_t next_non_ws(std::size_t p) noexcept { return cached<Want::NonWs>(non_ws_, p); }
    // The same, telling whether a CR or LF lies between `p` and it.
    std::size_t next_non_ws(std::size_t p, bool& eol_between) noexcept {
        std::uint64_t eol = 0;
        while (p < size_) {
            const std::size_t block = p >> 6;
            const BlockMasks& m = masks_at(block);
            const std::uint64_t from = ~std::uint64_t{0} << (p & 63);
            const std::uint64_t bits = ~m.ws & from;
            if (bits != 0) {
                eol |= m.eol & from & ((bits & (0 - bits)) - 1);  // below the first
                eol_between = eol != 0;
                return (block << 6) + static_cast<std::size_t>(__builtin_ctzll(bits));
            }
            eol |= m.eol & from;
            p = (block + 1) << 6;
        }
        eol_between = eol != 0;
        return size_;
    }
    // The first CR or LF at or after `p`.
    std::size_t next_eol(std::size_t p) noexcept { return next<Want::Eol>(p); }
    // The first "}" at or after `p`.
    std::size_t next_close(std::size_t p) noexcept { return next<Want::Close>(p); }

    // From `p`, the first flagged position (see BlockMasks, and the last
    // kFlaggedTail bytes of the text), with `last_eol` set to the last CR or
    // LF between `p` and it (left alone when there is none). Gives the size
    // when nothing is flagged.
    std::size_t next_flagged(std::size_t p, std::size_t& last_eol) noexcept {
        while (p < size_) {
            const std::size_t block = p >> 6;
            const BlockMasks& m = masks_at(block);
            const std::uint64_t from = ~std::uint64_t{0} << (p & 63);
            const std::uint64_t flagged = m.flagged & from;
            if (flagged != 0) {
                const unsigned at = static_cast<unsigned>(__builtin_ctzll(flagged));
                const std::uint64_t eol = m.eol & from & ((std::uint64_t{1} << at) - 1);
                if (eol != 0) last_eol = (block << 6) + 63 - static_cast<std::size_t>(__builtin_clzll(eol));
                return (block << 6) + at;
            }
            const std::uint64_t eol = m.eol & from;
            if (eol != 0) last_eol = (block << 6) + 63 - static_cast<std::size_t>(__builtin_clzll(eol));
            p = (block + 1) << 6;
        }
        return size_;
    }

    // Whether the flags of the window's blocks are exactly as BlockMasks
    // says: after a jump whose carries could not be read from the bytes
    // before (a very long word or white space), they are only a superset.
    bool flags_exact() const noexcept { return exact_; }

private:
    static constexpr std::size_t kNone = SIZE_MAX;
    // 1 KB of new bytes at a time: fewer, longer runs of the classifier,
    // while little is classified in vain when a search jumps past an object
    // that the parsers read. The last two blocks stay when the window moves
    // on, for the line start that a search looks back to.
    static constexpr std::size_t kNewBlocks = 16;
    static constexpr std::size_t kKeptBlocks = 2;
    static constexpr std::size_t kWindowBlocks = kNewBlocks + kKeptBlocks;

    enum class Want { Ws, NonWs, Eol, Close };

    // The last answer of a search: for every `p` from `from` to `at`, the
    // search gives `at`, since nothing it looks for lies before `at`. The
    // whole-configuration parser asks for the end of the word at every item
    // it tries, and a long word may hold many items: it is searched once.
    // (Its other searches start past what the one before found.)
    struct Found {
        std::size_t from = kNone;
        std::size_t at = 0;
        bool holds(std::size_t p) const noexcept { return from <= p && p <= at; }
    };

    template <Want want>
    std::size_t cached(Found& found, std::size_t p) noexcept {
        if (!found.holds(p)) {
            found.from = p;
            found.at = next<want>(p);
        }
        return found.at;
    }

    const BlockMasks& masks_at(std::size_t block) noexcept {
        work::detail::add_global(work::Global::TopLevel, 1);
        if (block - first_ >= count_) load(block);  // also when block < first_
        return masks_[block - first_];
    }

    template <Want want>
    std::size_t next(std::size_t p) noexcept {
        while (p < size_) {
            const std::size_t block = p >> 6;
            const BlockMasks& m = masks_at(block);
            std::uint64_t bits = want == Want::Ws      ? m.ws
                                 : want == Want::NonWs ? ~m.ws
                                 : want == Want::Eol   ? m.eol
                                                       : m.close;
            bits >>= p & 63;
            // The last block is padded with blanks: a search for white space
            // ends at the text's end, one for anything else runs past it.
            if (bits != 0) return p + static_cast<std::size_t>(__builtin_ctzll(bits));
            p = (block + 1) << 6;
        }
        return size_;
    }

    void load(std::size_t block) noexcept;

    const char* data_;
    std::size_t size_;
    ClassifyBlocks classify_;
    std::size_t first_ = 0;  // the window's first block
    std::size_t count_ = 0;  // blocks in the window
    // The carries into the block after the window.
    Carries carries_;
    bool exact_ = true;
    BlockMasks masks_[kWindowBlocks];
    Found ws_, non_ws_;
};

}  // namespace corvane::detail
