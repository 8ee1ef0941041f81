// "ltm snatpool" blocks. The header keyword and both braces match in
// streaming mode, so a text that ends before them asks for more input; the
// whole-configuration parser ends its repetition on that.
#include "corvane/snat_pool.hpp"

#include "detail.hpp"
#include "objects.hpp"

namespace corvane {

namespace detail {

bool parse_snat_pool(Ctx& c, Sv& s, SnatPool& p) {
    Sv t = skip_ws(s);
    if (!tag_streaming(c, t, "ltm snatpool")) return false;
    t = skip_ws(t);
    std::size_t n = run_until(t, kWs);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    Sv name = t.substr(0, n);
    t = skip_ws(t.substr(n));
    if (!tag_streaming(c, t, "{")) return false;

    p = SnatPool{};
    p.name = LtmPath::make(name);
    // "members" and a word list, or a "partition" line.
    auto item = [&](Sv& in) {
        Sv u = skip_ws(in);
        std::vector<Sv> words;
        if (tag(c, u, "members") && word_list_block(c, u, &words)) {
            p.members = std::move(words);
            in = skip_ws(u);
            return true;
        }
        if (!ordinary(c)) return false;
        Sv value;
        if (!line_property(c, in, "partition", value)) return false;
        p.partition = value;
        return true;
    };
    ChainRun run(c, Chain::SnatPoolItems);
    if (!repeat(c, t, &run, false, item)) return false;
    Sv u = skip_ws(t);
    if (!tag_streaming(c, u, "}")) return run.failed();
    s = skip_ws(u);
    return true;
}

}  // namespace detail

ParseResult<SnatPool> SnatPool::parse(std::string_view input) {
    detail::Ctx c(input);
    SnatPool p;
    if (!detail::parse_snat_pool(c, input, p)) return c.err;
    return ParseResult<SnatPool>(input, std::move(p));
}

std::optional<std::string_view> SnatPool::partition_or(std::optional<std::string_view> def) const noexcept {
    if (!partition.empty() && (name.partition_or(std::nullopt) || def)) return partition;
    return def;
}

}  // namespace corvane
