// The chain memo's pages, logs and overflow table; see chain_memo.hpp.
#include "chain_memo.hpp"

#include <algorithm>

#include "work_count.hpp"

namespace corvane::detail {

void ChainMemo::set_size(std::size_t size) noexcept { once_cap_ = std::max(std::size_t{1024}, size >> 5); }

std::uint32_t ChainMemo::add_outcome(const Outcome& outcome) {
    work::detail::add(1);
    outcomes_.push_back(outcome);
    return static_cast<std::uint32_t>(outcomes_.size() - 1);
}

ChainMemo::State ChainMemo::state_slow(Chain kind, std::uint32_t pos, std::uint32_t& index) const noexcept {
    const std::size_t k = static_cast<std::size_t>(kind);
    const std::size_t page = pos >> kPageBits;
    const std::size_t word = (pos >> 6) & (kPageWords - 1);
    const std::uint64_t bit = std::uint64_t{1} << (pos & 63);
    if (page < known_pages_[k].size() && known_pages_[k][page] && (known_pages_[k][page]->bits[word] & bit) != 0) {
        const KnownPage& p = *known_pages_[k][page];
        const std::uint32_t slot = p.outcome[word];
        if ((slot & kMulti) == 0) {
            index = slot;
        } else {
            const auto rank = __builtin_popcountll(p.bits[word] & (bit - 1));
            index = multi_[slot & ~kMulti][static_cast<std::size_t>(rank)];
        }
        return State::Known;
    }
    if (page < once_pages_[k].size() && once_pages_[k][page] && (once_pages_[k][page]->bits[word] & bit) != 0)
        return State::ReadOnce;
    return State::Unread;
}

void ChainMemo::commit_once(std::size_t mark) {
    if (mark >= once_log_.size()) return;
    work::detail::add(once_log_.size() - mark);
    for (std::size_t i = mark; i < once_log_.size(); ++i) mark_once(once_log_[i].kind, once_log_[i].pos);
    once_log_.resize(mark);
}

void ChainMemo::mark_once(Chain kind, std::uint32_t pos) {
    auto& pages = once_pages_[static_cast<std::size_t>(kind)];
    const std::size_t page = pos >> kPageBits;
    if (page < first_live_page_) return;  // let go already: never read again
    if (page >= pages.size()) pages.resize(page + 1);
    if (!pages[page]) {
        pages[page] = std::make_unique<OncePage>();
        work::detail::add(sizeof(OncePage));
    }
    pages[page]->bits[(pos >> 6) & (kPageWords - 1)] |= std::uint64_t{1} << (pos & 63);
    held(pos);
}

void ChainMemo::read_again(std::uint32_t pos, std::uint32_t& previous) {
    work::detail::add(1);
    std::uint32_t delta = pos - previous;
    previous = pos;
    while (delta >= 0x80) {
        again_log_.push_back(static_cast<std::uint8_t>(delta | 0x80));
        delta >>= 7;
    }
    again_log_.push_back(static_cast<std::uint8_t>(delta));
}

void ChainMemo::known_from(Chain kind, std::size_t mark, const Outcome& outcome) {
    // A short leaf chain keeps nothing (see is_leaf), nor does a chain once
    // the outcomes' indices would not fit in 31 bits.
    std::size_t entries = 0;
    for (std::size_t i = mark; i < again_log_.size() && entries < kShortLeafRun; ++i) entries += (again_log_[i] & 0x80) == 0;
    if ((is_leaf(kind) && entries < kShortLeafRun) || outcomes_.size() >= kMulti - 1) {
        again_log_.resize(mark);
        return;
    }
    known_from(kind, mark, add_outcome(outcome));
}

void ChainMemo::known_from(Chain kind, std::size_t mark, std::uint32_t index) {
    std::size_t entries = 0;
    for (std::size_t i = mark; i < again_log_.size() && entries < kShortLeafRun; ++i) entries += (again_log_[i] & 0x80) == 0;
    if (is_leaf(kind) && entries < kShortLeafRun) {
        again_log_.resize(mark);
        return;
    }
    std::uint32_t pos = 0;
    std::size_t i = mark;
    while (i < again_log_.size()) {
        std::uint32_t delta = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t byte = again_log_[i++];
            delta |= std::uint32_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) break;
        }
        pos += delta;
        work::detail::add(1);
        mark_known(kind, pos, index);
    }
    again_log_.resize(mark);
}

void ChainMemo::mark_known(Chain kind, std::uint32_t pos, std::uint32_t index) {
    auto& pages = known_pages_[static_cast<std::size_t>(kind)];
    const std::size_t page = pos >> kPageBits;
    if (page < first_live_page_) return;
    if (page >= pages.size()) pages.resize(page + 1);
    if (!pages[page]) {
        pages[page] = std::make_unique<KnownPage>();
        std::fill_n(pages[page]->outcome, kPageWords, kEmpty);
        ++known_pages_live_;
        work::detail::add(sizeof(KnownPage));
    }
    KnownPage& p = *pages[page];
    const std::size_t word = (pos >> 6) & (kPageWords - 1);
    const std::uint64_t bit = std::uint64_t{1} << (pos & 63);
    // Known already: the outcome from a position is always the same.
    if ((p.bits[word] & bit) != 0) return;
    std::uint32_t& slot = p.outcome[word];
    if (slot == kEmpty || slot == index || ((slot & kMulti) == 0 && outcomes_[slot] == outcomes_[index])) {
        if (slot == kEmpty) slot = index;
    } else {
        if ((slot & kMulti) == 0) {
            // The word's positions take their outcomes one by one.
            work::detail::add(64);
            multi_.emplace_back(static_cast<std::size_t>(__builtin_popcountll(p.bits[word])), slot);
            slot = kMulti | static_cast<std::uint32_t>(multi_.size() - 1);
        }
        MultiWord& outcomes = multi_[slot & ~kMulti];
        const auto rank = __builtin_popcountll(p.bits[word] & (bit - 1));
        work::detail::add(1 + outcomes.size());
        outcomes.insert(outcomes.begin() + rank, index);
    }
    p.bits[word] |= bit;
    held(pos);
}

void ChainMemo::forget_pages_before(std::uint32_t pos) noexcept {
    const std::size_t limit = pos >> kPageBits;
    for (std::size_t k = 0; k < kChains; ++k) {
        for (std::size_t page = first_live_page_; page < std::min(limit, once_pages_[k].size()); ++page)
            once_pages_[k][page].reset();
        for (std::size_t page = first_live_page_; page < std::min(limit, known_pages_[k].size()); ++page) {
            if (known_pages_[k][page]) {
                known_pages_[k][page].reset();
                --known_pages_live_;
            }
        }
    }
    first_live_page_ = limit;
    lo_ = std::max(lo_, static_cast<std::uint32_t>(limit << kPageBits));
    if (known_pages_live_ == 0) {
        // Nothing refers to an outcome any more.
        outcomes_.clear();
        multi_.clear();
    }
}

}  // namespace corvane::detail
