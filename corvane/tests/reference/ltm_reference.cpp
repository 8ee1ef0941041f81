// A copy of the earlier whole-configuration parser and of the top-level
// pieces it used (skip_block, word_list_block, skip_line_item). The object
// parsers are the library's own: the comparison is about the top level.
// Keep this as it is; it is the yardstick, not code to improve.
#include "ltm_reference.hpp"

#include <utility>
#include <vector>

#include "detail.hpp"
#include "objects.hpp"

namespace corvane::reference {

namespace {

using detail::Chain;
using detail::ChainRun;
using detail::Ctx;
using detail::fail;
using detail::kClose;
using detail::kEol;
using detail::kQuote;
using detail::kTab;
using detail::kWs;
using detail::ordinary;
using detail::run_until;
using detail::separated_list;
using detail::skip_ws;
using detail::space0;
using detail::starts_with;
using detail::Sv;
using detail::tag;

// A word of a word list: a double-quoted run, else a bare run up to white
// space or "}".
bool word(Ctx& c, Sv& t, Sv& out) noexcept {
    if (starts_with(t, '"')) {
        std::size_t n = run_until(t.substr(1), kQuote | kEol);
        if (n > 0 && n + 1 < t.size() && t[n + 1] == '"') {
            out = t.substr(1, n);
            t.remove_prefix(n + 2);
            return true;
        }
    }
    std::size_t n = run_until(t, kWs | kClose);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    out = t.substr(0, n);
    t.remove_prefix(n);
    return true;
}

// A line of a skipped block: blanks belong to it, a tab ends it.
bool block_line(Ctx& c, Sv& t, Sv& out) noexcept {
    std::size_t n = run_until(t, kTab | kEol | kClose);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    out = t.substr(0, n);
    t.remove_prefix(n);
    return true;
}

bool word_list_block(Ctx& c, Sv& s, std::vector<Sv>* words) {
    Sv t = skip_ws(s);
    if (!tag(c, t, "{")) return false;
    t = skip_ws(t);
    ChainRun run(c, Chain::Words);
    auto elem = [&](Sv& u) {
        Sv w;
        if (!word(c, u, w)) return false;
        if (words != nullptr) words->push_back(w);
        return true;
    };
    if (!separated_list(c, t, &run, elem, space0)) return false;
    t = skip_ws(t);
    if (!tag(c, t, "}")) return run.failed();
    s = skip_ws(t);
    return true;
}

bool skip_block(Ctx& c, Sv& s, Sv* word_out, std::vector<Sv>* lines) {
    Sv t = skip_ws(s);
    std::size_t n = run_until(t, kWs);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    Sv word = t.substr(0, n);
    t = skip_ws(t.substr(n));
    if (!tag(c, t, "{")) return false;
    t = skip_ws(t);
    ChainRun run(c, Chain::BlockLines);
    auto elem = [&](Sv& u) {
        Sv line;
        if (!block_line(c, u, line)) return false;
        if (lines != nullptr) lines->push_back(line);
        return true;
    };
    if (!separated_list(c, t, &run, elem, space0)) return false;
    t = skip_ws(t);
    if (!tag(c, t, "}")) return run.failed();
    if (word_out != nullptr) *word_out = word;
    s = t;
    return true;
}

bool skip_line_item(Ctx& c, Sv& s) {
    Sv t = skip_ws(s);
    std::size_t n = run_until(t, kEol);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    s = t.substr(n);
    return true;
}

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
        if (detail::parse_virtual(c, s, x.virtual_server)) {
            sink.add(std::move(x.virtual_server));
            return ItemOutcome::Read;
        }
        if (detail::parse_pool(c, s, x.pool)) {
            sink.add(std::move(x.pool));
            return ItemOutcome::Read;
        }
        if (detail::parse_snat_pool(c, s, x.snat_pool)) {
            sink.add(std::move(x.snat_pool));
            return ItemOutcome::Read;
        }
        if (!ordinary(c)) return ItemOutcome::End;
        if (detail::parse_data_group(c, s, x.data_group)) {
            sink.add(std::move(x.data_group));
            return ItemOutcome::Read;
        }
    } else if (s.front() == 'a') {
        if (detail::parse_partition(c, s, x.partition)) {
            has_common = has_common || x.partition.name == "Common";
            sink.add(std::move(x.partition));
            return ItemOutcome::Read;
        }
    }
    // Qualified: the library's pieces of the same names would be found too.
    if (reference::skip_block(c, s, nullptr, nullptr)) return ItemOutcome::Skipped;
    if (s.front() == '{' && reference::word_list_block(c, s, nullptr)) return ItemOutcome::Skipped;
    if (reference::skip_line_item(c, s)) return ItemOutcome::Skipped;
    return ItemOutcome::End;
}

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

bool parse_ltm(Ctx& c, Sv& s, LtmSink& sink) {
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

}  // namespace

ParseResult<LTM> parse_ltm(std::string_view input) {
    return detail::parse_entry<LTM>(input, [](Ctx& c, Sv& s, LTM& ltm) {
        LtmCollector sink(ltm);
        return parse_ltm(c, s, sink);
    });
}

}  // namespace corvane::reference
