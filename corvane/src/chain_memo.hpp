// The memo that keeps every parse linear in its text.
//
// Why it is needed: the whole-configuration parser tries an object at every
// line that begins with an object keyword, and an object that fails is
// skipped a line at a time, so the next line is tried again. A failed object
// may have read far ahead (an unclosed block reads to the next "}" and
// beyond), and the objects tried after it read the same text again: without
// a memo, a text of n unclosed headers takes time in n squared.
//
// What it remembers: every piece that reads past the end of its own line does
// so through a chain, a repetition or separated list (the properties of a
// body, the lines of a skipped block, the words of a list, the entries of a
// block), inside an enclosing piece (the body with its closing brace, the
// block, the list with its braces). Elements read only the text ahead of
// them, so from any position where an element of a chain succeeded, the rest
// of the chain and of its enclosing piece is the same whichever attempt got
// there: one outcome, success at a known end or a known error. The memo maps
// (chain, element position) to that outcome. A chain that reaches a known
// position stops reading: it fails with the known error, or its enclosing
// piece ends where it ended before.
//
// The argument for linearity: an element of a chain kind is read at a
// position only while no outcome is known there. Outcomes become known for
// every element of a chain whose enclosing piece fails, at once, and for
// every element of a chain that succeeded inside a piece that fails later
// (the successes wait in a log, ordered as a stack, until the piece around
// them decides). Chains inside a piece that succeeds need no memo: what
// succeeds is consumed, and the parsers never read backwards. So each
// position is read as an element of each chain kind (13 of them) a bounded
// number of times, and each element reads its own line, the white space
// after it and its nested chains, which are counted under their own kinds.
// The pieces that read past a line end outside any chain (a block header, a
// persistence block) read a fixed number of words with white space between
// them, from a position that the enclosing chain visits once.
//
// Values: a chain whose elements carry values (the words of a "vlans" list,
// the members of a pool) cannot take them from the memo. When such a chain
// stops at a known success, the object it belongs to is marked partial; an
// object that then succeeds is read once more in exact mode, where these
// chains read their elements again instead of stopping. That second reading
// is linear in the object, and a successful object is consumed, so every
// byte is read in exact mode at most once.
//
// Positions are 32-bit offsets into the input; longer inputs go without the
// memo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "corvane/parse_result.hpp"

namespace corvane::detail {

// The chain kinds. One construct is never nested in itself, so a kind and a
// position name one chain.
enum class Chain : std::uint8_t {
    BlockLines,
    Words,
    Pairs,
    PolicyBlocks,
    ProfileEntries,
    VirtualItems,
    PoolItems,
    PoolMembers,
    MemberItems,
    SnatPoolItems,
    DataGroupItems,
    DataGroupRecords,
    PartitionItems,
    Count,
};

// How an enclosing piece ends from an element position.
struct ChainOutcome {
    bool ok = false;
    std::uint32_t end = 0;  // where the piece ends, when ok
    ParseError error;       // the piece's error, otherwise
};

class ChainMemo {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The outcome known for an element of `kind` at `pos`, or kNone.
    std::uint32_t find(Chain kind, std::uint32_t pos) const noexcept {
        if (pos < lo_ || pos > hi_) return kNone;  // an empty memo has lo_ > hi_
        return find_slot(kind, pos);
    }
    const ChainOutcome& outcome(std::uint32_t index) const noexcept { return outcomes_[index]; }

    // A chain of `kind` begins; the run's number.
    std::uint32_t open(Chain kind) {
        runs_.push_back(Run{kNone, 0, static_cast<std::uint32_t>(log_.size()), kind, State::Open});
        return static_cast<std::uint32_t>(runs_.size() - 1);
    }
    // An element of the run succeeded at `pos`.
    void element(std::uint32_t run, std::uint32_t pos) { log_.push_back(Entry{pos, run}); }
    // The enclosing piece succeeded, ending at `end`: the run's elements
    // wait for the pieces around it.
    void succeed(std::uint32_t run, std::uint32_t end) noexcept {
        runs_[run].state = State::Ok;
        runs_[run].end = end;
    }
    // The run reached an element whose outcome is known: it is the run's.
    // A known failure is committed at once.
    void adopt(std::uint32_t run, std::uint32_t outcome) {
        runs_[run].outcome = outcome;
        if (outcomes_[outcome].ok) {
            runs_[run].state = State::Ok;
            runs_[run].end = outcomes_[outcome].end;
        } else {
            runs_[run].state = State::Failed;
            commit_run(run);
        }
    }
    // The enclosing piece failed with `error`: its elements, and those of the
    // chains that succeeded inside it, are remembered.
    void fail(std::uint32_t run, const ParseError& error);

    // Between top-level items: after an object that failed, what waits is
    // remembered; after one that succeeded, it was consumed and is dropped.
    void commit_pending() { commit_from(0); }
    void drop_pending() noexcept {
        log_.clear();
        runs_.clear();
    }
    // No later attempt starts before `pos`: once it is past every known
    // position, the memo is emptied.
    void forget_before(std::uint32_t pos) noexcept {
        if (lo_ <= hi_ && pos > hi_) clear();
    }

private:
    enum class State : std::uint8_t { Open, Ok, Failed };
    struct Run {
        std::uint32_t outcome;  // its index in outcomes_, once made
        std::uint32_t end;
        std::uint32_t mark;  // the log's size when the run began
        Chain kind;
        State state;
    };
    struct Entry {
        std::uint32_t pos;
        std::uint32_t run;
    };
    // What the memo knows at one position: one entry per chain kind, linked
    // from the position's slot.
    struct Known {
        std::uint32_t value;  // chain kind (low 4 bits) and outcome (the rest)
        std::uint32_t next;   // the next entry at the same position, or kNone
    };
    // Slots are kept in pages of 4096 positions, made when a position in them
    // is first remembered: lookups and the runs of positions that a chain
    // commits touch memory in text order.
    static constexpr unsigned kPageBits = 12;
    static constexpr std::size_t kPageSize = std::size_t{1} << kPageBits;
    static constexpr std::uint32_t kMaxOutcomes = 1u << 28;

    std::uint32_t find_slot(Chain kind, std::uint32_t pos) const noexcept;
    // Remembers the log from `mark` on (the runs that are decided) and cuts
    // it back to `mark`.
    void commit_from(std::uint32_t mark);
    // The same for a run that failed, from its first element on; the runs
    // nested in it are done with.
    void commit_run(std::uint32_t run);
    void insert(Chain kind, std::uint32_t pos, std::uint32_t outcome);
    void clear() noexcept;

    std::vector<Run> runs_;
    std::vector<Entry> log_;
    std::vector<ChainOutcome> outcomes_;
    std::vector<std::unique_ptr<std::uint32_t[]>> pages_;  // indexed by position >> kPageBits
    std::vector<Known> known_;
    std::uint32_t lo_ = UINT32_MAX;  // the lowest and highest remembered positions
    std::uint32_t hi_ = 0;
};

}  // namespace corvane::detail
