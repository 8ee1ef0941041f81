// "ltm pool" blocks: the header, properties in any order (six known keywords;
// a "members" block holds the members), then "}".
#include "corvane/pool.hpp"

#include "detail.hpp"
#include "objects.hpp"

namespace corvane {

namespace detail {
namespace {

// A line property whose whole value must read as an unsigned 16-bit number;
// otherwise the line is left to the skip alternatives.
bool number_line(Ctx& c, Sv& s, Sv keyword, std::uint16_t& out) {
    Sv t = s;
    Sv value;
    if (!line_property(c, t, keyword, value)) return false;
    auto number = read_u16(value);
    if (!number) return fail(c, value, ErrorKind::Digit);
    out = *number;
    s = t;
    return true;
}

bool text_line(Ctx& c, Sv& s, Sv keyword, Sv& out) {
    Sv value;
    if (!line_property(c, s, keyword, value)) return false;
    out = value;
    return true;
}

bool fqdn_block(Ctx& c, Sv& s, MemberFqdn& out) {
    Sv t = skip_ws(s);
    KeyValuePairs pairs;
    if (!key_value_block(c, t, "fqdn", pairs)) return false;
    MemberFqdn fqdn;
    for (const auto& [key, value] : pairs) {
        if (key == "name") {
            fqdn.name = value;
        } else if (key == "autopopulate") {
            fqdn.autopopulate = value;
        }
    }
    out = fqdn;
    s = t;
    return true;
}

bool member_item(Ctx& c, Sv& s, PoolMember& m) {
    Sv t = skip_ws(s);
    if (!t.empty()) {
        switch (t.front()) {
            case 'f':
                if (fqdn_block(c, t, m.fqdn)) break;
                goto skip;
            case 'a':
                if (text_line(c, t, "address", m.address)) break;
                goto skip;
            case 'p':
                if (number_line(c, t, "priority-group", m.priority_group)) break;
                goto skip;
            case 's':
                if (text_line(c, t, "session", m.session)) break;
                if (text_line(c, t, "state", m.state)) break;
                goto skip;
            case 'm':
                if (text_line(c, t, "monitor", m.monitor)) break;
                goto skip;
            case 'r':
                if (number_line(c, t, "ratio", m.ratio)) break;
                goto skip;
            default:
                goto skip;
        }
        s = t;
        return true;
    }
skip:
    return skip_property(c, s, false);
}

bool parse_member(Ctx& c, Sv& s, PoolMember& m) {
    Sv t = skip_ws(s);
    std::size_t n = run_until(t, kWs);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    Sv name = t.substr(0, n);
    t = skip_ws(t.substr(n));
    if (!tag(c, t, "{")) return false;

    m = PoolMember{};
    m.name = LtmPath::make(name);
    // One or more properties.
    ChainRun run(c, Chain::MemberItems);
    if (!repeat(c, t, &run, true, [&](Sv& u) { return member_item(c, u, m); })) return false;
    if (!tag_padded(c, t, '}')) return run.failed();
    s = t;
    return true;
}

bool members_block(Ctx& c, Sv& s, std::vector<PoolMember>& out) {
    Sv t = s;
    if (!keyword_open(c, t, "members", '{')) return false;
    ChainRun run(c, Chain::PoolMembers);
    std::vector<PoolMember> members;
    auto member = [&](Sv& u) {
        PoolMember m;
        if (!parse_member(c, u, m)) return false;
        members.push_back(m);
        return true;
    };
    if (!repeat(c, t, &run, false, member)) return false;
    if (!tag_padded(c, t, '}')) return run.failed();
    out = std::move(members);
    s = t;
    return true;
}

bool pool_item(Ctx& c, Sv& s, Pool& p) {
    Sv t = skip_ws(s);
    if (!t.empty()) {
        switch (t.front()) {
            case 'm':
                if (members_block(c, t, p.members)) break;
                if (number_line(c, t, "min-active-members", p.min_active_members)) break;
                if (text_line(c, t, "monitor", p.monitor)) break;
                goto skip;
            case 'l':
                if (text_line(c, t, "load-balancing-mode", p.load_balancing_mode)) break;
                goto skip;
            case 'd':
                if (text_line(c, t, "description", p.description)) break;
                goto skip;
            case 'p':
                if (text_line(c, t, "partition", p.partition)) break;
                goto skip;
            default:
                goto skip;
        }
        s = t;
        return true;
    }
skip:
    return skip_property(c, s, false);
}

}  // namespace

bool parse_pool(Ctx& c, Sv& s, Pool& p) {
    Sv t = skip_ws(s);
    if (!tag(c, t, "ltm pool")) return false;
    t = skip_ws(t);
    std::size_t n = run_until(t, kWs);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    Sv name = t.substr(0, n);
    t = skip_ws(t.substr(n));
    if (!tag(c, t, "{")) return false;
    t = skip_ws(t);

    p = Pool{};
    p.name = LtmPath::make(name);
    // Zero or more properties.
    ChainRun run(c, Chain::PoolItems);
    if (!repeat(c, t, &run, false, [&](Sv& u) { return pool_item(c, u, p); })) return false;
    if (!tag_padded(c, t, '}')) return run.failed();
    s = t;
    return true;
}

}  // namespace detail

ParseResult<Pool> Pool::parse(std::string_view input) {
    detail::Ctx c(input);
    Pool p;
    if (!detail::parse_pool(c, input, p)) return c.err;
    return ParseResult<Pool>(input, std::move(p));
}

ParseResult<PoolMember> PoolMember::parse(std::string_view input) {
    detail::Ctx c(input);
    PoolMember m;
    if (!detail::parse_member(c, input, m)) return c.err;
    return ParseResult<PoolMember>(input, std::move(m));
}

ParseResult<MemberFqdn> MemberFqdn::parse(std::string_view input) {
    detail::Ctx c(input);
    MemberFqdn f;
    if (!detail::fqdn_block(c, input, f)) return c.err;
    return ParseResult<MemberFqdn>(input, f);
}

}  // namespace corvane
