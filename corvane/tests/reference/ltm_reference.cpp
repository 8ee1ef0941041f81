// A frozen copy of the earlier whole-configuration parser: every top-level
// item tried in full, one after the other. Keep it as it is; it is the
// yardstick, not code to improve.
#include <utility>

#include "ltm_reference.hpp"
#include "reference_detail.hpp"
#include "reference_objects.hpp"

namespace corvane::reference {

namespace detail {

namespace {

enum class ItemOutcome { Read, Skipped, End };

// The objects being read, one of each kind, kept across items.
struct Scratch {
    Virtual virtual_server;
    Pool pool;
    SnatPool snat_pool;
    DataGroup data_group;
    Partition partition;
};

// One top-level item at `s` (white space already skipped), handed to `sink`
// when it is an object. End: the repetition stops here.
ItemOutcome ltm_item(Ctx& c, Sv& s, Scratch& x, LtmSink& sink, bool& has_common) {
    if (s.empty()) return ItemOutcome::End;  // the streaming header asks for more
    if (s.front() == 'l') {
        if (parse_virtual(c, s, x.virtual_server)) {
            sink.add(std::move(x.virtual_server));
            return ItemOutcome::Read;
        }
        if (parse_pool(c, s, x.pool)) {
            sink.add(std::move(x.pool));
            return ItemOutcome::Read;
        }
        if (parse_snat_pool(c, s, x.snat_pool)) {
            sink.add(std::move(x.snat_pool));
            return ItemOutcome::Read;
        }
        if (!ordinary(c)) return ItemOutcome::End;
        if (parse_data_group(c, s, x.data_group)) {
            sink.add(std::move(x.data_group));
            return ItemOutcome::Read;
        }
    } else if (s.front() == 'a') {
        if (parse_partition(c, s, x.partition)) {
            has_common = has_common || x.partition.name == "Common";
            sink.add(std::move(x.partition));
            return ItemOutcome::Read;
        }
    }
    if (skip_block(c, s, nullptr, nullptr)) return ItemOutcome::Skipped;
    if (s.front() == '{' && word_list_block(c, s, nullptr)) return ItemOutcome::Skipped;
    if (skip_line_item(c, s)) return ItemOutcome::Skipped;
    return ItemOutcome::End;
}

// Keeps every object, for the parse that returns the whole configuration.
class LtmCollector final : public LtmSink {
public:
    explicit LtmCollector(LTM& ltm) noexcept : ltm_(ltm) {}
    void add(Partition&& p) override { ltm_.partitions.push_back(std::move(p)); }
    void add(Virtual&& v) override { ltm_.virtual_servers.push_back(std::move(v)); }
    void add(Pool&& p) override { ltm_.pools.push_back(std::move(p)); }
    void add(SnatPool&& p) override { ltm_.snat_pools.push_back(std::move(p)); }
    void add(DataGroup&& d) override { ltm_.data_groups.push_back(std::move(d)); }

private:
    LTM& ltm_;
};

}  // namespace

bool parse_ltm(Ctx& c, Sv& s, LtmSink& sink) {
    // Every alternative begins with optional white space, so each try may
    // start after it; the rest of a stopped repetition is the same once the
    // trailing white space is skipped.
    Scratch x;
    bool has_common = false;
    Sv t = skip_ws(s);
    for (;;) {
        Sv before = t;
        if (ltm_item(c, t, x, sink, has_common) == ItemOutcome::End) {
            t = before;
            break;
        }
        if (t.size() == before.size()) return fail(c, before, ErrorKind::Many0);
        t = skip_ws(t);
    }
    if (!has_common) sink.add(Partition{"Common", "", 0});
    s = t;
    return true;
}

}  // namespace detail

ParseResult<LTM> parse_ltm(std::string_view input) {
    return detail::parse_entry<LTM>(input, [](detail::Ctx& c, detail::Sv& s, LTM& ltm) {
        detail::LtmCollector sink(ltm);
        return detail::parse_ltm(c, s, sink);
    });
}

}  // namespace corvane::reference
