// The whole configuration: the five known object kinds are read, everything
// else is skipped block by block or line by line. Succeeds on any text.
#include "corvane/ltm.hpp"

#include "detail.hpp"
#include "objects.hpp"

namespace corvane {

namespace detail {
namespace {

enum class ItemOutcome { Read, Skipped, End };

// One top-level item at `s` (white space already skipped), appended to `ltm`
// when it is an object. End: the repetition stops here.
ItemOutcome ltm_item(Ctx& c, Sv& s, LTM& ltm) {
    if (s.empty()) return ItemOutcome::End;  // the streaming header asks for more
    if (s.front() == 'l') {
        {
            Virtual v;
            if (parse_virtual(c, s, v)) {
                ltm.virtual_servers.push_back(std::move(v));
                return ItemOutcome::Read;
            }
        }
        {
            Pool p;
            if (parse_pool(c, s, p)) {
                ltm.pools.push_back(std::move(p));
                return ItemOutcome::Read;
            }
        }
        {
            SnatPool p;
            if (parse_snat_pool(c, s, p)) {
                ltm.snat_pools.push_back(std::move(p));
                return ItemOutcome::Read;
            }
            if (!ordinary(c)) return ItemOutcome::End;
        }
        {
            DataGroup d;
            if (parse_data_group(c, s, d)) {
                ltm.data_groups.push_back(std::move(d));
                return ItemOutcome::Read;
            }
        }
    } else if (s.front() == 'a') {
        Partition p;
        if (parse_partition(c, s, p)) {
            ltm.partitions.push_back(p);
            return ItemOutcome::Read;
        }
    }
    if (skip_block(c, s, nullptr, nullptr)) return ItemOutcome::Skipped;
    if (s.front() == '{' && word_list_block(c, s, nullptr)) return ItemOutcome::Skipped;
    if (skip_line_item(c, s)) return ItemOutcome::Skipped;
    return ItemOutcome::End;
}

}  // namespace

bool parse_ltm(Ctx& c, Sv& s, LTM& ltm) {
    // Every alternative begins with optional white space, so each try may
    // start after it; the rest of a stopped repetition is the same once the
    // trailing white space is skipped.
    Sv t = skip_ws(s);
    for (;;) {
        Sv before = t;
        if (ltm_item(c, t, ltm) == ItemOutcome::End) {
            t = before;
            break;
        }
        if (t.size() == before.size()) return fail(c, before, ErrorKind::Many0);
        t = skip_ws(t);
    }
    bool has_common = false;
    for (const auto& p : ltm.partitions) has_common = has_common || p.name == "Common";
    if (!has_common) ltm.partitions.push_back(Partition{"Common", "", 0});
    s = t;
    return true;
}

}  // namespace detail

ParseResult<LTM> LTM::parse(std::string_view input) {
    return detail::parse_entry<LTM>(input, detail::parse_ltm);
}

ParseResult<Unit> LTM::skip_line_item(std::string_view input) {
    return detail::parse_entry<Unit>(input, [](detail::Ctx& c, detail::Sv& s, Unit&) {
        return detail::skip_line_item(c, s);
    });
}

}  // namespace corvane
