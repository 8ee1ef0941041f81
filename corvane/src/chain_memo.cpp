// The chain memo's pages and the paths that fill them; see chain_memo.hpp.
#include "chain_memo.hpp"

#include <algorithm>


namespace corvane::detail {

std::uint32_t ChainMemo::find_slot(Chain kind, std::uint32_t pos) const noexcept {
    const std::size_t page = pos >> kPageBits;
    if (page >= pages_.size() || !pages_[page]) return kNone;
    for (std::uint32_t i = pages_[page][pos & (kPageSize - 1)]; i != kNone; i = known_[i].next) {
        if ((known_[i].value & 15u) == static_cast<std::uint32_t>(kind)) return known_[i].value >> 4;
    }
    return kNone;
}

void ChainMemo::fail(std::uint32_t run, const ParseError& error) {
    runs_[run].state = State::Failed;
    // Nothing logged since the run began: nothing to remember.
    if (log_.size() > runs_[run].mark && outcomes_.size() < kMaxOutcomes) {
        outcomes_.push_back(ChainOutcome{false, 0, error});
        runs_[run].outcome = static_cast<std::uint32_t>(outcomes_.size() - 1);
    }
    commit_run(run);
}

void ChainMemo::commit_run(std::uint32_t run) {
    commit_from(runs_[run].mark);
    runs_.resize(run + 1);
}

void ChainMemo::commit_from(std::uint32_t mark) {
    for (std::size_t i = mark; i < log_.size(); ++i) {
        const Entry e = log_[i];
        Run& r = runs_[e.run];
        // An undecided run (its piece gave up before its end) tells nothing,
        // nor does a failure that found the outcomes full.
        if (r.state == State::Open || (r.state == State::Failed && r.outcome == kNone)) continue;
        if (r.outcome == kNone) {
            if (outcomes_.size() >= kMaxOutcomes) continue;
            outcomes_.push_back(ChainOutcome{true, r.end, ParseError{}});
            r.outcome = static_cast<std::uint32_t>(outcomes_.size() - 1);
        }
        insert(r.kind, e.pos, r.outcome);
    }
    log_.resize(mark);
}

void ChainMemo::insert(Chain kind, std::uint32_t pos, std::uint32_t outcome) {
    const std::size_t page = pos >> kPageBits;
    if (page >= pages_.size()) pages_.resize(page + 1);
    if (!pages_[page]) {
        pages_[page] = std::make_unique_for_overwrite<std::uint32_t[]>(kPageSize);
        std::fill_n(pages_[page].get(), kPageSize, kNone);
    }
    std::uint32_t& head = pages_[page][pos & (kPageSize - 1)];
    for (std::uint32_t i = head; i != kNone; i = known_[i].next) {
        // Known already: the outcome from a position is always the same.
        if ((known_[i].value & 15u) == static_cast<std::uint32_t>(kind)) return;
    }
    if (known_.size() >= kNone) return;
    known_.push_back(Known{outcome << 4 | static_cast<std::uint32_t>(kind), head});
    head = static_cast<std::uint32_t>(known_.size() - 1);
    lo_ = std::min(lo_, pos);
    hi_ = std::max(hi_, pos);
}

void ChainMemo::clear() noexcept {
    // Only the pages in use are freed: the memo is emptied once per failed
    // stretch, and its cost stays that of the stretch.
    for (std::size_t page = lo_ >> kPageBits; page <= (hi_ >> kPageBits); ++page) pages_[page].reset();
    known_.clear();
    outcomes_.clear();
    lo_ = UINT32_MAX;
    hi_ = 0;
}

}  // namespace corvane::detail
