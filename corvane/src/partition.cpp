// "auth partition" blocks: only "default-route-domain" and "description"
// lines; any other line makes the block fail.
#include "corvane/partition.hpp"

#include "detail.hpp"
#include "objects.hpp"

namespace corvane {

namespace detail {

bool parse_partition(Ctx& c, Sv& s, Partition& p) {
    Sv t = skip_ws(s);
    if (!tag(c, t, "auth partition")) return false;
    std::size_t ws = run_in(t, kWs);
    if (ws == 0) return fail(c, t, ErrorKind::MultiSpace);
    t.remove_prefix(ws);
    std::size_t n = run_until(t, kWs | kOpen);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    p = Partition{};
    p.name = t.substr(0, n);
    t = skip_ws(t.substr(n));
    if (!tag(c, t, "{")) return false;
    t = skip_ws(t);

    auto item = [&](Sv& u) {
        Sv value;
        Sv v = u;
        if (line_property(c, v, "default-route-domain", value)) {
            // A value that is not an unsigned 16-bit number is an ordinary
            // error at the value: the line cannot be read, like any other
            // line the block does not know.
            if (auto rd = read_u16(value)) {
                p.default_route_domain = *rd;
                u = v;
                return true;
            }
            fail(c, value, ErrorKind::Digit);
        }
        if (!line_property(c, u, "description", value)) return false;
        p.description = value;
        return true;
    };
    ChainRun run(c, Chain::PartitionItems);
    if (!repeat(c, t, &run, false, item)) return false;
    if (!tag_padded(c, t, '}')) return run.failed();
    s = t;
    return true;
}

}  // namespace detail

ParseResult<Partition> Partition::parse(std::string_view input) {
    detail::Ctx c(input);
    Partition p;
    if (!detail::parse_partition(c, input, p)) return c.err;
    return ParseResult<Partition>(input, p);
}

}  // namespace corvane
