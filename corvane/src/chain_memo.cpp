// The chain memo's pages, logs and overflow table; see chain_memo.hpp.
#include "chain_memo.hpp"

#include <algorithm>

#include "work_count.hpp"

namespace corvane::detail {

void ChainMemo::set_size(std::size_t size) noexcept { once_cap_ = std::max(std::size_t{1024}, size >> 5); }

std::uint32_t ChainMemo::code_of(const Outcome& outcome) {
    if (outcome.ok && outcome.at < kInline - 1) return kInline | outcome.at;
    if (outcomes_.size() >= kInline - 1) return kNoCode;
    work::detail::add_global(1);
    outcomes_.push_back(outcome);
    return static_cast<std::uint32_t>(outcomes_.size() - 1);
}

ChainMemo::State ChainMemo::state_slow(Chain kind, std::uint32_t pos, std::uint32_t& code) const noexcept {
    const std::size_t k = static_cast<std::size_t>(kind);
    const std::size_t page = pos >> kPageBits;
    const std::size_t word = (pos >> 6) & (kPageWords - 1);
    const std::uint64_t bit = std::uint64_t{1} << (pos & 63);
    if (page < known_pages_[k].size() && known_pages_[k][page] && (known_pages_[k][page]->bits[word] & bit) != 0) {
        const KnownPage& p = *known_pages_[k][page];
        if ((p.multi >> word & 1) == 0) {
            code = p.outcome[word];
        } else {
            const auto rank = __builtin_popcountll(p.bits[word] & (bit - 1));
            code = multi_[p.outcome[word]][static_cast<std::size_t>(rank)];
        }
        return State::Known;
    }
    if (page < once_pages_[k].size() && once_pages_[k][page] && (once_pages_[k][page]->bits[word] & bit) != 0)
        return State::ReadOnce;
    return State::Unread;
}

void ChainMemo::commit_once(std::size_t mark) {
    if (mark >= once_size_) return;
    work::detail::add_global(once_size_ - mark);
    for (std::size_t i = mark; i < once_size_; ++i) mark_once(once_log_[i].kind, once_log_[i].pos);
    once_size_ = mark;
}

void ChainMemo::make_room() {
    // A log that reaches its cap is entered at once: that these elements were
    // read is true whatever becomes of their object.
    if (once_size_ >= once_cap_) {
        commit_once(0);
        return;
    }
    const std::size_t capacity = std::max<std::size_t>(256, 2 * once_capacity_);
    auto grown = std::make_unique_for_overwrite<OnceEntry[]>(capacity);
    std::copy_n(once_log_.get(), once_size_, grown.get());
    once_log_ = std::move(grown);
    once_capacity_ = capacity;
}

void ChainMemo::mark_once(Chain kind, std::uint32_t pos) {
    auto& pages = once_pages_[static_cast<std::size_t>(kind)];
    const std::size_t page = pos >> kPageBits;
    if (page < first_live_page_) return;  // let go already: never read again
    if (page >= pages.size()) pages.resize(page + 1);
    if (!pages[page]) {
        pages[page] = std::make_unique<OncePage>();
        work::detail::call_global(sizeof(OncePage));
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

void ChainMemo::known_from(Chain kind, std::size_t mark, std::uint32_t code) {
    // A chain whose outcome the table has no room for keeps nothing.
    if (code == kNoCode) {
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
        work::detail::add_global(1);
        mark_known(kind, pos, code);
    }
    again_log_.resize(mark);
}

void ChainMemo::mark_known(Chain kind, std::uint32_t pos, std::uint32_t code) {
    auto& pages = known_pages_[static_cast<std::size_t>(kind)];
    const std::size_t page = pos >> kPageBits;
    if (page < first_live_page_) return;
    if (page >= pages.size()) pages.resize(page + 1);
    if (!pages[page]) {
        pages[page] = std::make_unique<KnownPage>();
        ++known_pages_live_;
        work::detail::call_global(sizeof(KnownPage));
    }
    KnownPage& p = *pages[page];
    const std::size_t word = (pos >> 6) & (kPageWords - 1);
    const std::uint64_t bit = std::uint64_t{1} << (pos & 63);
    // Known already: the outcome from a position is always the same.
    if ((p.bits[word] & bit) != 0) return;
    if (p.bits[word] == 0) {
        p.outcome[word] = code;
    } else if ((p.multi >> word & 1) != 0 || !same_outcome(p.outcome[word], code)) {
        if ((p.multi >> word & 1) == 0) {
            // The word's positions take their codes one by one.
            work::detail::add_global(1);
            multi_.emplace_back(static_cast<std::size_t>(__builtin_popcountll(p.bits[word])), p.outcome[word]);
            p.outcome[word] = static_cast<std::uint32_t>(multi_.size() - 1);
            p.multi |= std::uint64_t{1} << word;
        }
        MultiWord& codes = multi_[p.outcome[word]];
        const auto rank = __builtin_popcountll(p.bits[word] & (bit - 1));
        work::detail::call_global(4 * codes.size());
        if (codes.size() == codes.capacity()) codes.reserve(codes.size() + 8);  // a word holds at most 64
        codes.insert(codes.begin() + rank, code);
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
