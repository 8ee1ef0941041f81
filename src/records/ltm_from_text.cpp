// The whole-configuration parser's objects collected as owned records.
#include "records/ltm_from_text.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "records/from_parsed.hpp"

namespace vantrel {

namespace {

// Records of one kind, in blocks that never move once filled, so that no
// record is moved more than once as the list grows. Each record is converted
// straight into its block.
template <class R>
class RecordBlocks {
public:
    template <class Parsed>
    void add(const Parsed& parsed, TextStore& store) {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            blocks_.emplace_back().reserve(std::clamp<std::size_t>(size_, 16, 4096));
        }
        blocks_.back().emplace_back(converted(parsed, &store));
        ++size_;
    }

    // The records in order, moved into one list allocated once.
    std::vector<R> take() {
        std::vector<R> out;
        out.reserve(size_);
        for (auto& block : blocks_) {
            for (auto& r : block) out.push_back(std::move(r));
            std::vector<R>().swap(block);
        }
        return out;
    }

private:
    std::vector<std::vector<R>> blocks_;
    std::size_t size_ = 0;
};

// The records borrow their longer texts from the store of the LTM they are
// handed to; that LTM is made first and goes last.
class LtmBuilder final : public corvane::LtmSink {
public:
    void add(corvane::Partition&& p) override { partitions_.add(p, ltm_.text_store()); }
    void add(corvane::Virtual&& v) override { virtual_servers_.add(v, ltm_.text_store()); }
    void add(corvane::Pool&& p) override { pools_.add(p, ltm_.text_store()); }
    void add(corvane::SnatPool&& p) override { snat_pools_.add(p, ltm_.text_store()); }
    void add(corvane::DataGroup&& d) override { data_groups_.add(d, ltm_.text_store()); }

    LTM take() {
        ltm_.set_partitions(partitions_.take());
        ltm_.set_virtual_servers(virtual_servers_.take());
        ltm_.set_pools(pools_.take());
        ltm_.set_snat_pools(snat_pools_.take());
        ltm_.set_data_groups(data_groups_.take());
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
    return {result.rest(), builder.take()};
}

}  // namespace vantrel
