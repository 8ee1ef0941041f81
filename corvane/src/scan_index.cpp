// The jump index of the long scans; see scan_index.hpp.
#include "scan_index.hpp"

#include <algorithm>
#include <new>

#include "char_class.hpp"
#include "work_count.hpp"

namespace corvane::detail {

namespace {

// The offset of the first stop byte in [a, b), or b - a.
std::size_t first_stop(const char* a, const char* b, std::uint8_t classes, bool complement) noexcept {
    const char* q = a;
#if defined(__SSE2__)
    const ByteList bytes = bytes_of(classes);
    while (b - q >= 16) {
        unsigned bits = byte_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), bytes);
        if (complement) bits = ~bits & 0xFFFFu;
        if (bits != 0) return static_cast<std::size_t>(q - a) + static_cast<std::size_t>(__builtin_ctz(bits));
        q += 16;
    }
#endif
    while (q != b && ((class_of(*q) & classes) != 0) == complement) ++q;
    return static_cast<std::size_t>(q - a);
}

}  // namespace

std::uint32_t ScanIndex::jump(ScanSet set, std::size_t block) const noexcept {
    const auto& pages = pages_[static_cast<std::size_t>(set)];
    const std::size_t page = block >> kPageBits;
    if (page >= pages.size() || !pages[page]) return kUnknown;
    return pages[page][block & (kPageBlocks - 1)];
}

void ScanIndex::set_jumps(ScanSet set, std::size_t first, std::size_t last, std::uint32_t to) {
    auto& pages = pages_[static_cast<std::size_t>(set)];
    for (std::size_t block = first; block <= last; ++block) {
        const std::size_t page = block >> kPageBits;
        if (page >= pages.size()) pages.resize(page + 1);
        if (!pages[page]) {
            pages[page] = std::make_unique_for_overwrite<std::uint32_t[]>(kPageBlocks);
            any_pages_ = true;
            std::fill_n(pages[page].get(), kPageBlocks, kUnknown);
            work::detail::call_global(work::Global::IndexPages, kPageBlocks * sizeof(std::uint32_t));
        }
        pages[page][block & (kPageBlocks - 1)] = to;
    }
}

std::size_t ScanIndex::find(ScanSet set, std::uint8_t classes, bool complement, std::size_t from) {
    // The bytes of the first block before `from` hold no stop byte (the 64
    // before `from` hold none), so the first stop byte from the block's
    // start is the one from `from`: the block's jump serves both.
    const std::size_t first = from >> kBlockBits;
    std::size_t block = first;
    std::size_t at = from;
    std::size_t found;
    for (;;) {
        const std::uint32_t known = jump(set, block);
        if (known != kUnknown) {
            found = known;
            break;
        }
        const std::size_t block_end = std::min((block + 1) << kBlockBits, size_);
        const std::size_t n = first_stop(base_ + at, base_ + block_end, classes, complement);
        if (at + n < block_end) {
            found = at + n;
            ++block;
            break;
        }
        ++block;
        at = block << kBlockBits;
        if (block_end == size_) {
            found = size_;
            break;
        }
    }
    // The lookup is the reading's; the blocks read, each for the first time
    // for this set, are counted over the parse.
    work::detail::add(1);
    if (block > first) work::detail::add_global(work::Global::IndexBlocks, block - first);
    // The blocks read here, [first, block), lead to `found`.
    if (block > first) set_jumps(set, first, block - 1, static_cast<std::uint32_t>(found));
    return found;
}

void ScanIndex::forget_pages_before(std::size_t pos) noexcept {
    const std::size_t limit = pos >> (kBlockBits + kPageBits);
    for (auto& pages : pages_) {
        for (std::size_t page = first_live_page_; page < std::min(limit, pages.size()); ++page) pages[page].reset();
    }
    first_live_page_ = limit;
}

std::size_t run_long_in(ScanIndex* index, ScanSet set, std::uint8_t classes, bool complement, std::string_view s,
                        std::size_t done) {
    if (index != nullptr && index->covers(s)) {
        const std::size_t start = index->position(s.data());
        return index->find(set, classes, complement, start + done) - start;
    }
    // Without an index: a text too long for its positions, a test that turns
    // it off, or a piece run on a text of its own.
    const std::size_t n = first_stop(s.data() + done, s.data() + s.size(), classes, complement);
    work::detail::add(1 + work::detail::blocks(n + (done + n < s.size())));
    return done + n;
}

}  // namespace corvane::detail
