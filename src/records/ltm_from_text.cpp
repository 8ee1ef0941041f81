// The whole-configuration parser's objects collected as owned records.
#include "records/ltm_from_text.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "records/from_parsed.hpp"
#include "records/pages.hpp"

namespace vantrel {

namespace {

// Records of one kind, in blocks that never move once filled, so that no
// record is moved more than once as the list grows. Each record is converted
// straight into its block.
template <class R>
class RecordBlocks {
public:
    template <class Parsed>
    void add(Parsed&& parsed, TextStore& store) {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            blocks_.emplace_back().reserve(std::clamp<std::size_t>(size_, 16, 4096));
        }
        blocks_.back().emplace_back(converted(std::forward<Parsed>(parsed), &store));
        ++size_;
    }

    // The records in order, moved into one list allocated once. With
    // `hand_back`, each block hands its pages back to the system as soon as
    // it is emptied: freed, they could stay with the allocator, and the
    // records be held twice.
    std::vector<R> take(bool hand_back) {
        std::vector<R> out;
        out.reserve(size_);
        for (auto& block : blocks_) {
            for (auto& r : block) out.push_back(std::move(r));
            if (hand_back) {
                block.clear();
                const char* storage = reinterpret_cast<const char*>(block.data());
                discard_pages(storage, storage + block.capacity() * sizeof(R));
            }
            std::vector<R>().swap(block);
        }
        return out;
    }

    // What the records take in their blocks.
    std::size_t bytes() const noexcept { return size_ * sizeof(R); }

private:
    std::vector<std::vector<R>> blocks_;
    std::size_t size_ = 0;
};

// The records borrow their longer texts from the store of the LTM they are
// handed to; that LTM is made first and goes last.
class LtmBuilder final : public corvane::LtmSink {
public:
    // Each object is used up as it is converted (from_parsed.hpp).
    void add(corvane::Partition&& p) override { partitions_.add(p, ltm_.text_store()); }
    void add(corvane::Virtual&& v) override { virtual_servers_.add(std::move(v), ltm_.text_store()); }
    void add(corvane::Pool&& p) override { pools_.add(std::move(p), ltm_.text_store()); }
    void add(corvane::SnatPool&& p) override { snat_pools_.add(std::move(p), ltm_.text_store()); }
    void add(corvane::DataGroup&& d) override { data_groups_.add(std::move(d), ltm_.text_store()); }

    // The records of a text of `text_size` bytes, in their lists. While they
    // are moved there, their blocks are held too: beyond twice the text,
    // the blocks hand their pages back as they are emptied. Below, that
    // would cost more than it saves: pages handed back are page faults when
    // the memory is used again (by the next text's blocks, say).
    LTM take(std::size_t text_size) {
        const bool hand_back = partitions_.bytes() + virtual_servers_.bytes() + pools_.bytes() + snat_pools_.bytes() +
                                   data_groups_.bytes() >
                               2 * text_size;
        ltm_.set_partitions(partitions_.take(hand_back));
        ltm_.set_virtual_servers(virtual_servers_.take(hand_back));
        ltm_.set_pools(pools_.take(hand_back));
        ltm_.set_snat_pools(snat_pools_.take(hand_back));
        ltm_.set_data_groups(data_groups_.take(hand_back));
        return std::move(ltm_);
    }

private:
    LTM ltm_;
    RecordBlocks<Partition> partitions_;
    RecordBlocks<Virtual> virtual_servers_;
    RecordBlocks<Pool> pools_;
    RecordBlocks<SnatPool> snat_pools_;
    RecordBlocks<DataGroup> data_groups_;
};

}  // namespace

corvane::ParseResult<LTM> ltm_from_text(std::string_view text) {
    LtmBuilder builder;
    auto result = corvane::LTM::parse(text, builder);
    if (!result) return result.error();
    return {result.rest(), builder.take(text.size())};
}

}  // namespace vantrel
