// The comparison behind the differential tests, tool and fuzz harness.
#include "ltm_compare.hpp"

#include <string>
#include <utility>
#include <vector>

#include "corvane/ltm.hpp"
#include "ltm_reference.hpp"

namespace corvane::reference {

namespace {

// Keeps every object handed to the sink, as the list overload would.
class Collector final : public LtmSink {
public:
    // Each overload moves the object onto the end of the matching list of `ltm`, so the objects
    // stay in the order the parser handed them over and can be compared list by list with the
    // reference's collected configuration.
    void add(Partition&& p) override { ltm.partitions.push_back(std::move(p)); }
    void add(Virtual&& v) override { ltm.virtual_servers.push_back(std::move(v)); }
    void add(Pool&& p) override { ltm.pools.push_back(std::move(p)); }
    void add(SnatPool&& p) override { ltm.snat_pools.push_back(std::move(p)); }
    void add(DataGroup&& d) override { ltm.data_groups.push_back(std::move(d)); }

    // Starts empty; after LTM::parse(text, sink) returns, it holds everything streamed and is
    // compared as if the list overload had produced it.
    LTM ltm;
};

// "offset N, length M" of a slice of `text` (or "outside the text").
std::string where(std::string_view text, std::string_view part) {
    // Only addresses are compared, so a slice with the same bytes in another buffer still counts
    // as outside. Example: for a 10-byte text, a 3-byte slice starting 4 bytes in gives "offset 4,
    // length 3".
    if (part.data() < text.data() || part.data() + part.size() > text.data() + text.size()) {
        return part.empty() ? "an empty slice outside the text" : "a slice outside the text";
    }
    // The offset is the distance between the two starting addresses, which the check above has
    // already placed inside the text.
    return "offset " + std::to_string(part.data() - text.data()) + ", length " + std::to_string(part.size());
}

// Sizes are checked first, then the first index whose elements differ. Example: 3 pools read
// against 4 gives "pools: 3 read, the reference reads 4". The result is empty when the lists
// match.
template <class T>
std::string list_difference(const char* name, const std::vector<T>& got, const std::vector<T>& want) {
    if (got.size() != want.size()) {
        return std::string(name) + ": " + std::to_string(got.size()) + " read, the reference reads " +
               std::to_string(want.size());
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Written as !(a == b), so T needs only operator==.
        if (!(got[i] == want[i])) return std::string(name) + "[" + std::to_string(i) + "] differs";
    }
    return {};
}

// The initializer list builds all five reports before the loop, and the first non-empty one in
// this fixed order is returned.
std::string value_difference(const LTM& got, const LTM& want) {
    for (std::string d : {list_difference("partitions", got.partitions, want.partitions),
                          list_difference("virtual_servers", got.virtual_servers, want.virtual_servers),
                          list_difference("pools", got.pools, want.pools),
                          list_difference("snat_pools", got.snat_pools, want.snat_pools),
                          list_difference("data_groups", got.data_groups, want.data_groups)}) {
        if (!d.empty()) return d;
    }
    // The whole-value operator== runs last, so any difference it sees beyond the five list checks
    // is still reported, though without a position.
    return got == want ? std::string() : "the records differ";
}

template <class T, class U>
std::string outcome_difference(std::string_view text, const ParseResult<T>& got, const ParseResult<U>& want) {
    if (got.ok() != want.ok()) return got.ok() ? "parsed, the reference fails" : "fails, the reference parses";
    if (!want.ok()) {
        const ParseError& g = got.error();
        const ParseError& w = want.error();
        // Both parsers were given the same `text`, so equal error addresses mean the same
        // position, which equal errors alone need not show.
        if (g == w && g.input.data() == w.input.data()) return {};
        return "error " + format_parse_error(g) + " at " + where(text, g.input) + ", the reference's " +
               format_parse_error(w) + " at " + where(text, w.input);
    }
    // The rest is compared by address and length, not by content, so consuming a different amount
    // is caught even when the remaining bytes happen to match.
    if (got.rest().data() != want.rest().data() || got.rest().size() != want.rest().size()) {
        return "rest at " + where(text, got.rest()) + ", the reference's at " + where(text, want.rest());
    }
    return {};
}

// One single-object parser against its reference.
template <class T>
std::string one_object(const char* name, std::string_view text, const ParseResult<T>& got,
                       const ParseResult<T>& want) {
    // Values are compared only when the outcome and rest already agree and the reference
    // succeeded. By then both have succeeded, so value() is valid on both.
    std::string d = outcome_difference(text, got, want);
    if (d.empty() && want.ok() && !(got.value() == want.value())) d = "the records differ";
    // The parser's name is put in front only of a non-empty report.
    return d.empty() ? d : std::string(name) + ": " + d;
}

}  // namespace

// All seven pairs of parsers run on the whole text before the loop. The first disagreement in the
// listed order is returned.
std::string object_difference(std::string_view text) {
    for (std::string d : {one_object("Virtual", text, Virtual::parse(text), parse_virtual(text)),
                          one_object("Pool", text, Pool::parse(text), parse_pool(text)),
                          one_object("PoolMember", text, PoolMember::parse(text), parse_pool_member(text)),
                          one_object("MemberFqdn", text, MemberFqdn::parse(text), parse_member_fqdn(text)),
                          one_object("SnatPool", text, SnatPool::parse(text), parse_snat_pool(text)),
                          one_object("DataGroup", text, DataGroup::parse(text), parse_data_group(text)),
                          one_object("Partition", text, Partition::parse(text), parse_partition(text))}) {
        if (!d.empty()) return d;
    }
    return {};
}

std::string ltm_difference(std::string_view text, bool with_sink) {
    // The reference result is what both runs of the library parser are measured against.
    const auto want = parse_ltm(text);
    const auto got = LTM::parse(text);
    // Once the outcomes agree and the reference succeeded, `got` succeeded too, so comparing the
    // values is valid.
    if (std::string d = outcome_difference(text, got, want); !d.empty()) return d;
    if (want.ok()) {
        if (std::string d = value_difference(got.value(), want.value()); !d.empty()) return d;
    }
    // Without a sink the comparison ends after the list overload.
    if (!with_sink) return {};
    Collector sink;
    // Only the outcome and rest of this result are used. The records are read from `sink.ltm`,
    // which the parser filled.
    const auto streamed = LTM::parse(text, sink);
    // The prefix tells a failure of the sink overload apart from one of the list overload.
    if (std::string d = outcome_difference(text, streamed, want); !d.empty()) return "with a sink: " + d;
    if (want.ok()) {
        if (std::string d = value_difference(sink.ltm, want.value()); !d.empty()) return "with a sink: " + d;
    }
    return {};
}

}  // namespace corvane::reference
