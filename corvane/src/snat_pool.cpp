// "ltm snatpool" blocks. The header keyword and both braces match in
// streaming mode, so a text that ends before them asks for more input; the
// whole-configuration parser ends its repetition on that.
#include "corvane/snat_pool.hpp"

#include "detail.hpp"
#include "objects.hpp"

namespace corvane {

namespace detail {

bool parse_snat_pool(Ctx& c, Sv& s, SnatPool& p) {
    Sv t = s;
    Sv name;
    if (!block_header<HeaderForm{.streaming = true}>(c, t, "ltm snatpool", name)) return false;

    reset_keeping_lists(p, &SnatPool::members);
    p.name = LtmPath{name};
    // "members" and a word list, or a "partition" line.
    auto item = [&](Sv& u) {
        return word_list_property(c, u, "members", p.members) || line_property(c, u, "partition", p.partition);
    };
    ChainRun run(c, Chain::SnatPoolItems);
    auto close = [&](Sv& u) {
        u = skip_ws(c, u);
        if (!tag_streaming(c, u, "}")) return false;
        u = skip_ws(c, u);
        return true;
    };
    if (!repeat(c, t, &run, false, item) || !run.finish(t, close)) return false;
    trim_path(p.name);
    s = t;
    return true;
}

}  // namespace detail

ParseResult<SnatPool> SnatPool::parse(std::string_view input) {
    return detail::parse_entry<SnatPool>(input, detail::parse_snat_pool);
}

std::optional<std::string_view> SnatPool::partition_or(std::optional<std::string_view> def) const noexcept {
    if (!partition.empty() && (name.partition_or(std::nullopt) || def)) return partition;
    return def;
}

}  // namespace corvane
