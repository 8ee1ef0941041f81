// The memo that keeps every parse linear in its text, and the argument that
// it does.
//
// ARGUMENT_PLACEHOLDER
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "corvane/parse_result.hpp"
#include "work_count.hpp"

namespace corvane::detail {

// The chain kinds. One construct is never nested in itself, so a kind and a
// position name one chain.
enum class Chain : std::uint8_t {
    BlockLines,
    Words,
    Pairs,
    PolicyBlocks,
    ProfileEntries,
    ContextLines,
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
inline constexpr std::size_t kChains = static_cast<std::size_t>(Chain::Count);

// The chains whose elements hold no chain: a word, a line, a pair, a record.
constexpr bool is_leaf(Chain kind) noexcept {
    return kind == Chain::BlockLines || kind == Chain::Words || kind == Chain::Pairs || kind == Chain::ContextLines ||
           kind == Chain::DataGroupRecords;
}
// A leaf chain that read fewer elements a second time than this does not
// keep them: reading them again costs no more than that many elements, each
// of a fixed number of steps.
inline constexpr std::size_t kShortLeafRun = 4;

// How a chain's enclosing piece ends from an element position: at a known
// end, or with a known error. Errors are kept as the position where their
// input begins, which runs to the end of the text.
struct Outcome {
    std::uint32_t at = 0;      // the end, or where the error's input begins
    std::uint16_t needed = 0;  // Incomplete: the count of further characters
    bool ok = false;
    ErrorOutcome error = ErrorOutcome::Error;
    ErrorKind kind = ErrorKind::Tag;

    bool operator==(const Outcome&) const = default;
};

class ChainMemo {
public:
    enum class State : std::uint8_t { Unread, ReadOnce, Known };

    // Position limit: texts as long as this go without the memo.
    static constexpr std::uint32_t kNoPosition = UINT32_MAX;

    // The longest log of first readings kept before they are entered; for a
    // text of `size` bytes.
    void set_size(std::size_t size) noexcept;

    // What the memo holds for an element of `kind` at `pos`. For Known,
    // `index` is set to the outcome's.
    State state(Chain kind, std::uint32_t pos, std::uint32_t& index) const noexcept {
        if (pos < lo_ || pos > hi_) return State::Unread;  // nothing held there (nor anywhere, when empty)
        return state_slow(kind, pos, index);
    }
    const Outcome& outcome(std::uint32_t index) const noexcept { return outcomes_[index]; }
    std::uint32_t add_outcome(const Outcome& outcome);

    // First readings wait in a log until the piece they belong to fails
    // (then they are entered as read once) or the object they belong to is
    // read (then they are dropped: that text is consumed).
    std::size_t once_mark() const noexcept { return once_log_.size(); }
    void read_once(Chain kind, std::uint32_t pos) {
        work::detail::add(1);
        // A log that grows past its cap is entered at once: that these
        // elements were read is true whatever becomes of their object.
        if (once_log_.size() == once_log_.capacity() && once_log_.size() >= once_cap_) commit_once(0);
        once_log_.push_back(OnceEntry{pos, kind});
    }
    void commit_once(std::size_t mark);
    void drop_once() noexcept { once_log_.clear(); }

    // Second readings wait in a log, one stretch per chain, until the chain's
    // outcome is known; then they are entered as known with it. A chain's
    // stretch is at the log's end when it ends: the chains nested in its
    // elements end first.
    std::size_t again_mark() const noexcept { return again_log_.size(); }
    void read_again(std::uint32_t pos, std::uint32_t& previous);
    void known_from(Chain kind, std::size_t mark, std::uint32_t index);
    void known_from(Chain kind, std::size_t mark, const Outcome& outcome);

    // No later attempt starts before `pos`: what lies before it is let go.
    void forget_before(std::uint32_t pos) noexcept {
        if (lo_ <= hi_ && (pos >> kPageBits) > first_live_page_) forget_pages_before(pos);
    }

private:
    // One page of positions of one chain kind: which were read once, and
    // which are known, with the outcome of each 64-position word, or kMulti
    // plus the index of the word's outcomes in multi_.
    static constexpr unsigned kPageBits = 12;
    static constexpr std::size_t kPageWords = (std::size_t{1} << kPageBits) / 64;
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    static constexpr std::uint32_t kMulti = 0x80000000u;
    struct OncePage {
        std::uint64_t bits[kPageWords];
    };
    struct KnownPage {
        std::uint64_t bits[kPageWords];
        std::uint32_t outcome[kPageWords];
    };
    struct OnceEntry {
        std::uint32_t pos;
        Chain kind;
    };

    // The outcomes of a word whose positions have several, one per known
    // position in the order of the positions.
    using MultiWord = std::vector<std::uint32_t>;

    State state_slow(Chain kind, std::uint32_t pos, std::uint32_t& index) const noexcept;
    void forget_pages_before(std::uint32_t pos) noexcept;
    void mark_once(Chain kind, std::uint32_t pos);
    void mark_known(Chain kind, std::uint32_t pos, std::uint32_t index);
    void held(std::uint32_t pos) noexcept {
        if (pos < lo_) lo_ = pos;
        if (pos > hi_) hi_ = pos;
    }

    std::vector<std::unique_ptr<OncePage>> once_pages_[kChains];
    std::vector<std::unique_ptr<KnownPage>> known_pages_[kChains];
    std::size_t known_pages_live_ = 0;
    std::size_t first_live_page_ = 0;
    std::vector<Outcome> outcomes_;
    std::vector<MultiWord> multi_;
    std::vector<OnceEntry> once_log_;
    std::vector<std::uint8_t> again_log_;  // position deltas, 7 bits a byte
    std::size_t once_cap_ = 1024;
    std::uint32_t lo_ = kNoPosition;  // the lowest and highest positions held
    std::uint32_t hi_ = 0;
};

}  // namespace corvane::detail
