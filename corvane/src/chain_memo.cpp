// The chain memo's pages and log; see chain_memo.hpp.
#include "chain_memo.hpp"

#include <algorithm>
#include <cstdlib>

#include "work_count.hpp"

namespace corvane::detail {

namespace {

// The log's cap for a text of `size` bytes: a sixty-fourth of the text in
// entries of 8 bytes, so that it holds at most an eighth of the text (its
// buffer doubles up to it).
std::size_t cap_of(std::size_t size) noexcept { return std::max<std::size_t>(1024, size >> 6); }

}  // namespace

ChainMemo::ChainMemo(std::size_t size) noexcept
    : on_(size < work::kBoundedText && !work::detail::memo_off()), cap_(cap_of(size)) {}

ChainMemo::~ChainMemo() = default;

namespace {

// An outcome as kept (absolute, or relative to `pos`) made absolute.
std::uint64_t absolute(std::uint64_t code, Pos pos) noexcept {
    if ((code & (std::uint64_t{1} << 47)) == 0) return code;
    return (code & ~((std::uint64_t{1} << 47) | UINT32_MAX)) | (static_cast<Pos>(code) + pos);
}

// An outcome kept relative to `pos`, or 0 when it cannot be.
std::uint64_t relative_to(std::uint64_t code, Pos pos) noexcept {
    const Outcome o = Outcome::from_bits(code);
    if (o.type() == Outcome::Type::ElementError || o.outcome() == ErrorOutcome::Incomplete || o.value() < pos) return 0;
    return (code & ~std::uint64_t{UINT32_MAX}) | (o.value() - pos);
}

// Whether the outcome `code` at `pos` is the one kept as `held`.
bool fits(std::uint64_t held, std::uint64_t code, Pos pos) noexcept { return absolute(held, pos) == code; }

}  // namespace

bool ChainMemo::lookup(Chain kind, Pos pos, Outcome& out) const noexcept {
    const auto& pages = known_[static_cast<std::size_t>(kind)];
    const std::size_t page = pos >> kPageBits;
    if (page >= pages.size() || !pages[page]) return false;
    const KnownPage& p = *pages[page];
    const std::size_t word = (pos >> 6) & (kPageWords - 1);
    const std::uint64_t bit = std::uint64_t{1} << (pos & 63);
    if (p.failed_at(word, bit)) {
        out = p.failure ? Outcome::from_bits(p.failure[word]) : plain_failure();
        return true;
    }
    if ((p.bits[word] & bit) == 0) return false;
    std::uint64_t code;
    if ((p.multi >> word & 1) == 0) {
        code = p.outcome ? p.outcome[word] : p.common;
    } else {
        const auto rank = static_cast<std::size_t>(__builtin_popcountll(p.bits[word] & (bit - 1)));
        if ((p.full >> word & 1) == 0) {
            const Several& several = p.several[p.outcome[word]];
            code = several.code(several.slot(rank), pos & ~Pos{63});
        } else {
            code = p.table(word).code_at(rank, pos & ~Pos{63});
        }
    }
    out = Outcome::from_bits(absolute(code, pos));
    return true;
}

void ChainMemo::end_slow(const Run& run, Outcome outcome) {
    // Room first: a log entered early now would leave this chain's elements
    // pending after it ended.
    if (log_size_ == log_capacity_) make_room(1);
    if (pending(run.kind) && !fault::strikes(fault::Fault::UnsettledPending)) settle_pending(run.kind, outcome);
    append(Entry{outcome.value(), run.kind, EntryType::End, static_cast<std::uint16_t>(outcome.bits() >> 32)});
    // A chain that fails: what it read (and the chains in it) is Known now,
    // whatever becomes of its object.
    if (outcome.type() != Outcome::Type::End) commit_since(run.mark);
}

void ChainMemo::commit_since(std::uint64_t mark) {
    const std::size_t first = mark > base_ ? static_cast<std::size_t>(mark - base_) : 0;
    if (first >= log_size_) return;
    work::detail::add_global(work::Global::MemoEntries, log_size_ - first);
    // From the last entry back: an End gives its kind's outcome to the
    // elements before it, back to the kind's End before (a kind is never
    // nested in itself). Elements after their kind's last End belong to a
    // chain still running: they wait for its end.
    bool has_outcome[kChains] = {};
    std::uint64_t outcome[kChains] = {};
    for (std::size_t i = log_size_; i-- > first;) {
        const Entry& e = log_[i];
        const auto k = static_cast<std::size_t>(e.kind);
        switch (e.type) {
            case EntryType::End:
                outcome[k] = std::uint64_t{e.value} | std::uint64_t{e.high} << 32;
                has_outcome[k] = true;
                break;
            case EntryType::Read:
                if (has_outcome[k]) {
                    mark_known(e.kind, e.value, Outcome::from_bits(outcome[k]));
                    if (fault::strikes(fault::Fault::SecondOutcome))
                        mark_known(e.kind, e.value, Outcome::end(static_cast<Pos>(outcome[k]) + 1));
                } else {
                    mark_pending(e.kind, e.value);
                }
                break;
            case EntryType::Plain: mark_known(e.kind, e.value, plain_failure(), true); break;
            case EntryType::EndAfterPlain:
                outcome[k] = e.value;  // an End, whose high bits are 0
                has_outcome[k] = true;
                mark_known(e.kind, e.value - e.high, plain_failure(), true);
                break;
            case EntryType::Failed:
                // The pair: (position, high bits), then (low bits); seen
                // from the back, the second first. A half alone would read
                // another entry, or one before the log, as its position.
                if (!CORVANE_WORK_GUARD(i > first && log_[i - 1].type == EntryType::Failed,
                                        "a failure entry cut in two")) {
                    breach();
                    break;
                }
                mark_known(e.kind, log_[i - 1].value,
                           Outcome::from_bits(std::uint64_t{e.value} | std::uint64_t{log_[i - 1].high} << 32));
                --i;
                break;
        }
    }
    log_size_ = first;
}

void ChainMemo::drop_all() noexcept {
    // Elements left pending would take the outcome of the next chain of
    // their kind that ends.
    if (!CORVANE_WORK_GUARD(pending_kinds_ == 0, "an object read with a chain still pending")) breach();
    base_ += log_size_;
    log_size_ = 0;
}

void ChainMemo::breach() noexcept {
    fault::breached();
    on_ = false;
    // Every page counts as let go, so that nothing is entered (mark_known,
    // mark_pending), and no position is held, so that known() finds nothing.
    first_live_page_ = SIZE_MAX;
    lo_ = UINT32_MAX;
    hi_ = 0;
    pending_kinds_ = 0;
}

void ChainMemo::make_room(std::size_t entries) {
    // A log at its cap is entered at once: what its elements came to is true
    // whatever becomes of their object. Those of running chains wait.
    if (log_size_ + entries > cap_ && log_size_ > 0) {
        const std::size_t entered = log_size_;
        commit_since(base_);
        base_ += entered;
        if (log_capacity_ >= entries) return;
    }
    // The buffer doubles, up to the cap.
    const std::size_t capacity =
        std::max(log_size_ + entries, std::min(cap_, std::max<std::size_t>(256, 2 * log_capacity_)));
    auto grown = std::make_unique_for_overwrite<Entry[]>(capacity);
    work::detail::call_global(work::Global::MemoPages, capacity * sizeof(Entry));
    std::copy_n(log_.get(), log_size_, grown.get());
    log_ = std::move(grown);
    log_capacity_ = capacity;
}

void ChainMemo::mark_known(Chain kind, Pos pos, Outcome outcome, bool plain) {
    auto& pages = known_[static_cast<std::size_t>(kind)];
    const std::size_t page = pos >> kPageBits;
    // What an object attempt logs lies at or after its start, and the memo
    // lets go only of what lies before it.
    CORVANE_WORK_CHECK(page >= first_live_page_, "an outcome for text already let go");
    if (page < first_live_page_) return;
    if (page >= pages.size()) pages.resize(page + 1);
    if (!pages[page]) {
        pages[page] = std::make_unique<KnownPage>();
        any_pages_ = true;
        work::detail::call_global(work::Global::MemoPages, sizeof(KnownPage));
    }
    KnownPage& p = *pages[page];
    const std::size_t word = (pos >> 6) & (kPageWords - 1);
    const std::uint64_t bit = std::uint64_t{1} << (pos & 63);
    held(pos);
    const std::uint64_t code = plain ? plain_failure().bits() : outcome.bits();
    // A position given two outcomes would answer one of them to a reading
    // that came to the other.
    if (outcome.type() == Outcome::Type::ElementError || plain) {
        if (!CORVANE_WORK_GUARD((p.bits[word] & bit) == 0, "two outcomes at one position")) {
            breach();
            return;
        }
        if (!p.failed) {
            p.failed = std::make_unique<std::uint64_t[]>(kPageWords);
            work::detail::call_global(work::Global::MemoPages, kPageWords * sizeof(std::uint64_t));
        }
        if (plain && !p.failure) {
            p.failed[word] |= bit;
            return;
        }
        if (!p.failure) {
            // The first failure that is not plain: the plain ones so far take
            // their code.
            p.failure = std::make_unique<std::uint64_t[]>(kPageWords);
            work::detail::call_global(work::Global::MemoPages, kPageWords * sizeof(std::uint64_t));
            for (std::size_t w = 0; w < kPageWords; ++w) {
                if (p.failed[w] != 0) p.failure[w] = plain_failure().bits();
            }
        }
        if (p.failure[word] == 0 || p.failure[word] == code) {
            if (!CORVANE_WORK_GUARD(!p.failed_at(word, bit) || p.failure[word] == code,
                                    "two outcomes at one position")) {
                breach();
                return;
            }
            p.failure[word] = code;
            p.failed[word] |= bit;
            return;
        }
        // A second failure in the word: kept with the other outcomes.
    }
    if (!CORVANE_WORK_GUARD(!p.failed_at(word, bit), "two outcomes at one position")) {
        breach();
        return;
    }
    if ((p.bits[word] & bit) != 0) {
        // Known already: the outcome from a position is always the same.
        Outcome held_outcome = Outcome::end(0);
        if (!CORVANE_WORK_GUARD(lookup(kind, pos, held_outcome) && held_outcome.bits() == code,
                                "two outcomes at one position"))
            breach();
        return;
    }
    if (!p.outcome) {
        if (p.common == 0 || p.common == code) {
            p.common = code;  // the page's one outcome
            p.bits[word] |= bit;
            return;
        }
        // A second outcome: each word with positions takes the first.
        p.outcome = std::make_unique_for_overwrite<std::uint64_t[]>(kPageWords);
        work::detail::call_global(work::Global::MemoPages, kPageWords * sizeof(std::uint64_t));
        for (std::size_t w = 0; w < kPageWords; ++w) p.outcome[w] = p.bits[w] != 0 ? p.common : 0;
    }
    if (p.bits[word] == 0) {
        p.outcome[word] = code;
    } else if ((p.multi >> word & 1) == 0) {
        const std::uint64_t held_code = p.outcome[word];
        const auto first = static_cast<Pos>((pos & ~Pos{63}) + static_cast<Pos>(__builtin_ctzll(p.bits[word])));
        if (fits(held_code, code, pos)) {
            // The word's one outcome.
        } else if ((held_code & kRelative) == 0 && __builtin_popcountll(p.bits[word]) == 1 &&
                   relative_to(code, pos) != 0 && relative_to(code, pos) == relative_to(held_code, first)) {
            // ... relative to each position, as it turns out.
            p.outcome[word] = relative_to(code, pos) | kRelative;
        } else {
            // A word of several outcomes: each position chooses one of four,
            // or, where they are many or far, the word keeps a table.
            const auto n = static_cast<std::size_t>(__builtin_popcountll(p.bits[word]));
            const std::uint32_t held_short = Several::shorten(held_code, pos & ~Pos{63});
            if (n >= kSeveralPositions || held_short == 0) {
                Table table = Table::of_one(held_code, p.bits[word], pos & 63, code, pos);
                const std::size_t size = table.size(n + 1);
                work::detail::call_global(work::Global::MemoEntries, size);
                make_table(p, word, std::move(table), size);
            } else {
                work::detail::call_global(work::Global::MemoEntries, sizeof(Several));
                Several several{};
                several.codes[0] = held_short;
                p.outcome[word] = new_several(p, word, several);
                p.multi |= std::uint64_t{1} << word;
                choose(p, word, pos, code);
            }
        }
    } else {
        choose(p, word, pos, code);
    }
    p.bits[word] |= bit;
}

std::size_t ChainMemo::new_several(KnownPage& p, std::size_t word, const Several& several) {
    // A quarter more room at a time, not twice: the list is most of what a
    // page of many chains' ends holds. Its copies are counted.
    if (p.several.size() == p.several.capacity()) {
        const std::size_t capacity = p.several.size() + p.several.size() / 4 + 2;
        work::detail::call_global(work::Global::MemoEntries, capacity * (sizeof(Several) + 1));
        p.several.reserve(capacity);
        p.several_word.reserve(capacity);
    }
    p.several.push_back(several);
    p.several_word.push_back(static_cast<std::uint8_t>(word));
    return p.several.size() - 1;
}

void ChainMemo::make_table(KnownPage& p, std::size_t word, Table table, std::size_t size) {
    if ((p.multi >> word & 1) != 0) {
        // The word's Several goes: the last takes its place, and a list
        // left at less than half its room is made anew at its size (its
        // copy counted: at most a step for each word gone since it was last
        // sized).
        const auto at = static_cast<std::size_t>(p.outcome[word]);
        const std::size_t last = p.several.size() - 1;
        work::detail::call_global(work::Global::MemoEntries, sizeof(Several) + 1);
        if (at != last) {
            p.several[at] = p.several[last];
            p.several_word[at] = p.several_word[last];
            p.outcome[p.several_word[at]] = at;
        }
        p.several.pop_back();
        p.several_word.pop_back();
        if (p.several.empty()) {
            std::vector<Several>().swap(p.several);
            std::vector<std::uint8_t>().swap(p.several_word);
        } else if (2 * p.several.size() < p.several.capacity()) {
            work::detail::call_global(work::Global::MemoEntries, p.several.size() * (sizeof(Several) + 1));
            std::vector<Several>(p.several.begin(), p.several.end()).swap(p.several);
            std::vector<std::uint8_t>(p.several_word.begin(), p.several_word.end()).swap(p.several_word);
        }
    }
    place_table(p, word, std::move(table), size);
    p.multi |= std::uint64_t{1} << word;
    p.full |= std::uint64_t{1} << word;
}

bool ChainMemo::relative_slots(Several& several, std::uint64_t bits, Pos base, const std::vector<std::uint64_t>& codes) {
    // `bits`: the word's positions with the new one; `codes`: their outcomes
    // by rank.
    Several out{};
    std::size_t rank = 0;
    for (std::uint64_t b = bits; b != 0; b &= b - 1, ++rank) {
        const auto at = static_cast<unsigned>(__builtin_ctzll(b));
        const std::uint64_t relative = relative_to(codes[rank], base + at);
        if (relative == 0) return false;
        const std::uint32_t s = Several::shorten(relative | kRelative, base);
        if (s == 0) return false;
        unsigned slot = 0;
        while (slot < 4 && out.codes[slot] != 0 && out.codes[slot] != s) ++slot;
        if (slot == 4) return false;
        out.codes[slot] = s;
        out.choices |= std::uint64_t{slot} << (2 * rank);
    }
    several = out;
    return true;
}

void ChainMemo::choose(KnownPage& p, std::size_t word, Pos pos, std::uint64_t code) {
    const unsigned i = pos & 63;
    const Pos base = pos & ~Pos{63};
    const std::uint64_t bit = std::uint64_t{1} << i;
    const auto n = static_cast<std::size_t>(__builtin_popcountll(p.bits[word]));
    const auto rank = static_cast<std::size_t>(__builtin_popcountll(p.bits[word] & (bit - 1)));
    if ((p.full >> word & 1) == 0) {
        Several& several = p.several[p.outcome[word]];
        const unsigned count = several.count();
        unsigned slot = 0;
        while (slot < count && !fits(several.code(slot, base), code, pos)) ++slot;
        if (n < kSeveralPositions) {
            if (slot < count) {
                several.insert(rank, n, slot);
                return;
            }
            const std::uint32_t s = slot < 4 ? Several::shorten(code, base) : 0;
            if (s != 0) {
                several.codes[slot] = s;
                several.insert(rank, n, slot);
                return;
            }
        }
        // A fifth outcome, one that lies far, or a position past what a
        // Several holds. The elements of a run of like chains, each ending a
        // few bytes after them, may still share four outcomes relative to
        // each position; else the word gets a table of its outcomes.
        if (n < kSeveralPositions) {
            work::detail::call_global(work::Global::MemoEntries, 2 * 8 * (n + 1));
            std::vector<std::uint64_t> list;
            list.reserve(n + 1);
            std::size_t r = 0;
            for (std::uint64_t b = p.bits[word] | bit; b != 0; b &= b - 1) {
                const auto at = static_cast<unsigned>(__builtin_ctzll(b));
                list.push_back(at == i ? code : absolute(several.code(several.slot(r++), base), base + at));
            }
            if (relative_slots(several, p.bits[word] | bit, base, list)) return;
        }
        Table table = Table::of(several, p.bits[word], i, code, pos);
        const std::size_t size = table.size(n + 1);
        work::detail::call_global(work::Global::MemoEntries, size);
        make_table(p, word, std::move(table), size);
        return;
    }
    const TableRef table = p.table(word);
    // The search of its codes, and the table written again a position longer.
    work::detail::call_global(work::Global::MemoEntries, 8 * std::size_t{table.count()} + table.size(n + 1));
    Table next = table.with(p.bits[word], i, code, pos);
    const std::size_t size = next.size(n + 1);
    p.free_table(word);
    place_table(p, word, std::move(next), size);
}

void ChainMemo::place_table(KnownPage& p, std::size_t word, Table table, std::size_t size) {
    if (size >= kArenaTable) {
        p.outcome[word] = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(table.release()));
        return;
    }
    if (p.arena_used + size > p.arena_room) {
        // The tables in use, but this word's, which it replaces, move to a
        // new arena.
        std::size_t live = 0;
        const std::uint64_t in_arena = p.full & ~(std::uint64_t{1} << word);
        for (std::uint64_t w = in_arena; w != 0; w &= w - 1) {
            const auto v = static_cast<std::size_t>(__builtin_ctzll(w));
            if ((p.outcome[v] & 1) != 0) live += p.table(v).size(static_cast<std::size_t>(__builtin_popcountll(p.bits[v])));
        }
        const std::size_t room = live + size + (live + size) / 4 + 16;
        static_assert(kPageWords * kArenaTable * 5 / 4 + 2 * kArenaTable <= UINT16_MAX, "an arena's places fit 16 bits");
        auto arena = std::make_unique_for_overwrite<std::uint8_t[]>(room);
        work::detail::call_global(work::Global::MemoEntries, live);
        std::size_t used = 0;
        for (std::uint64_t w = in_arena; w != 0; w &= w - 1) {
            const auto v = static_cast<std::size_t>(__builtin_ctzll(w));
            if ((p.outcome[v] & 1) == 0) continue;
            const TableRef t = p.table(v);
            const std::size_t n = t.size(static_cast<std::size_t>(__builtin_popcountll(p.bits[v])));
            std::memcpy(arena.get() + used, p.arena.get() + (p.outcome[v] >> 1), n);
            p.outcome[v] = std::uint64_t{used} << 1 | 1;
            used += n;
        }
        p.arena = std::move(arena);
        p.arena_used = static_cast<std::uint16_t>(used);
        p.arena_room = static_cast<std::uint16_t>(room);
    }
    std::memcpy(p.arena.get() + p.arena_used, table.bytes(), size);
    p.outcome[word] = std::uint64_t{p.arena_used} << 1 | 1;
    p.arena_used = static_cast<std::uint16_t>(p.arena_used + size);
}

ChainMemo::Table ChainMemo::Table::of(const Several& several, std::uint64_t bits, unsigned i, std::uint64_t code,
                                      Pos pos) {
    // The Several's codes (short) and choices, then the new position's as
    // with().
    const unsigned count = several.count();
    const auto n = static_cast<std::size_t>(__builtin_popcountll(bits));
    Table t;
    t.bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(1 + 4 * count + n);
    t.bytes_[0] = static_cast<std::uint8_t>(count);
    std::memcpy(&t.bytes_[1], several.codes, 4 * std::size_t{count});
    for (std::size_t rank = 0; rank < n; ++rank) t.bytes_[1 + 4 * count + rank] = static_cast<std::uint8_t>(several.slot(rank));
    return t.ref().with(bits, i, code, pos);
}

ChainMemo::Table ChainMemo::Table::of_one(std::uint64_t held, std::uint64_t bits, unsigned i, std::uint64_t code,
                                          Pos pos) {
    const auto n = static_cast<std::size_t>(__builtin_popcountll(bits));
    const std::uint32_t s = Several::shorten(held, pos & ~Pos{63});
    const std::size_t width = s != 0 ? 4 : 8;
    Table t;
    t.bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(1 + width + n);
    t.bytes_[0] = s != 0 ? 1 : 0x81;
    if (s != 0) {
        std::memcpy(&t.bytes_[1], &s, sizeof s);
    } else {
        std::memcpy(&t.bytes_[1], &held, sizeof held);
    }
    std::memset(&t.bytes_[1 + width], 0, n);
    return t.ref().with(bits, i, code, pos);
}

ChainMemo::Table ChainMemo::TableRef::with(std::uint64_t bits, unsigned i, std::uint64_t code, Pos pos) const {
    const Pos base = pos & ~Pos{63};
    const unsigned count = this->count();
    unsigned j = 0;
    while (j < count && !fits(this->code(j, base), code, pos)) ++j;
    const bool added = j == count;
    const std::uint32_t s = added && !wide() ? Several::shorten(code, base) : 0;
    // A code that is not short makes every code wide.
    const bool wide = this->wide() || (added && s == 0);
    const std::size_t width = wide ? 8 : 4;
    const unsigned new_count = added ? count + 1 : count;
    const auto n = static_cast<std::size_t>(__builtin_popcountll(bits));
    const auto rank = static_cast<std::size_t>(__builtin_popcountll(bits & ((std::uint64_t{1} << i) - 1)));
    Table t;
    t.bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(1 + width * new_count + n + 1);
    t.bytes_[0] = static_cast<std::uint8_t>(new_count | (wide ? 0x80 : 0));
    if (wide == this->wide()) {
        std::memcpy(&t.bytes_[1], &bytes_[1], width * count);
    } else {
        for (unsigned k = 0; k < count; ++k) {
            const std::uint64_t c = this->code(k, base);
            std::memcpy(&t.bytes_[1 + 8 * k], &c, sizeof c);
        }
    }
    if (added) {
        if (wide) {
            std::memcpy(&t.bytes_[1 + 8 * count], &code, sizeof code);
        } else {
            std::memcpy(&t.bytes_[1 + 4 * count], &s, sizeof s);
        }
    }
    const std::uint8_t* from = &bytes_[1 + this->width() * count];
    std::uint8_t* to = &t.bytes_[1 + width * new_count];
    std::memcpy(to, from, rank);
    to[rank] = static_cast<std::uint8_t>(j);
    std::memcpy(to + rank + 1, from + rank, n - rank);
    return t;
}

void ChainMemo::mark_pending(Chain kind, Pos pos) {
    const auto k = static_cast<std::size_t>(kind);
    auto& pages = pending_[k];
    const std::size_t page = pos >> kPageBits;
    if (!CORVANE_WORK_GUARD(page >= first_live_page_, "an outcome for text already let go")) return;
    if (page >= pages.size()) pages.resize(page + 1);
    if (!pages[page]) {
        pages[page] = std::make_unique<PendingPage>();
        any_pages_ = true;
        work::detail::call_global(work::Global::MemoPages, sizeof(PendingPage));
    }
    PendingPage& p = *pages[page];
    if (p.words == 0) pending_pages_[k].push_back(page);
    pending_kinds_ |= std::uint32_t{1} << k;
    const std::size_t word = (pos >> 6) & (kPageWords - 1);
    p.bits[word] |= std::uint64_t{1} << (pos & 63);
    p.words |= std::uint64_t{1} << word;
}

void ChainMemo::settle_pending(Chain kind, Outcome outcome) {
    // The elements of this chain that the log entered early take its
    // outcome: a step for each, and for each page and word that holds some.
    const auto k = static_cast<std::size_t>(kind);
    for (const std::size_t page : pending_pages_[k]) {
        PendingPage& p = *pending_[k][page];
        work::detail::add_global(work::Global::MemoEntries, 1);
        for (std::uint64_t words = p.words; words != 0; words &= words - 1) {
            const auto word = static_cast<std::size_t>(__builtin_ctzll(words));
            work::detail::add_global(work::Global::MemoEntries, 1);
            for (std::uint64_t b = p.bits[word]; b != 0; b &= b - 1) {
                work::detail::add_global(work::Global::MemoEntries, 1);
                const auto pos =
                    static_cast<Pos>((page << kPageBits) + (word << 6) + static_cast<std::size_t>(__builtin_ctzll(b)));
                mark_known(kind, pos, outcome);
            }
            p.bits[word] = 0;
        }
        p.words = 0;
    }
    pending_pages_[k].clear();
    pending_kinds_ &= ~(std::uint32_t{1} << k);
}

void ChainMemo::forget_pages_before(Pos pos) noexcept {
    // Only between objects, when no chain runs (forget_before checks it): a
    // running chain's pending elements lie after its object's start, but
    // their pages are listed.
    const std::size_t limit = pos >> kPageBits;
    if (!any_pages_) {
        first_live_page_ = limit;
        return;
    }
    for (auto& pages : known_) {
        for (std::size_t page = first_live_page_; page < std::min(limit, pages.size()); ++page) pages[page].reset();
    }
    if (pending_kinds_ == 0) {
        for (auto& pages : pending_) {
            for (std::size_t page = first_live_page_; page < std::min(limit, pages.size()); ++page) pages[page].reset();
        }
    }
    first_live_page_ = limit;
    lo_ = std::max(lo_, static_cast<Pos>(limit << kPageBits));
}

}  // namespace corvane::detail
