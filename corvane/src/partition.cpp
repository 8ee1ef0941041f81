// "auth partition" blocks: only "default-route-domain" and "description"
// lines; any other line makes the block fail.
#include "corvane/partition.hpp"

#include "detail.hpp"
#include "objects.hpp"

namespace corvane {

namespace detail {

bool parse_partition(Ctx& c, Sv& s, Partition& p) {
    Sv t = s;
    Sv name;
    if (!block_header<HeaderForm{.space_required = true, .name_stops_at_open = true}>(c, t, "auth partition", name)) {
        return false;
    }

    p = Partition{};
    p.name = name;
    auto item = [&](Sv& u) {
        // A "default-route-domain" value that is not an unsigned 16-bit
        // number is an ordinary error at the value: the line cannot be read,
        // like any other line the block does not know.
        std::uint16_t rd = 0;
        if (number_line(c, u, "default-route-domain", rd)) {
            p.default_route_domain = rd;
            return true;
        }
        Sv value;
        if (!line_property(c, u, "description", value)) return false;
        p.description = value;
        return true;
    };
    if (!block_body(c, t, Chain::PartitionItems, false, item)) return false;  // zero or more properties
    s = t;
    return true;
}

}  // namespace detail

ParseResult<Partition> Partition::parse(std::string_view input) {
    return detail::parse_entry<Partition>(input, detail::parse_partition);
}

}  // namespace corvane
