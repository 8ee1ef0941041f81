// "ltm pool" blocks: the header, properties in any order (six known keywords;
// a "members" block holds the members), then "}".
#include "corvane/pool.hpp"

#include "detail.hpp"
#include "objects.hpp"

namespace corvane {

namespace detail {

// Defined here, beside most of its callers, which inline it.
bool number_line(Ctx& c, Sv& s, Sv keyword, std::uint16_t& out) {
    Sv t = skip_ws(c, s);
    if (!tag(c, t, keyword) || !number_value(c, t, out)) return false;
    s = t;
    return true;
}

namespace {

bool fqdn_block(Ctx& c, Sv& s, MemberFqdn& out) {
    MemberFqdn fqdn;
    if (!two_key_block(c, s, "fqdn", "name", fqdn.name, "autopopulate", fqdn.autopopulate)) return false;
    out = fqdn;
    return true;
}

// The known keywords of a member, in their order of trial; only those that
// can match the first characters are tried.
bool member_keyword(Ctx& c, Sv& t, PoolMember& m) {
    switch (t.front()) {
        case 'f':
            return fqdn_block(c, t, m.fqdn);
        case 'a':
            return line_property(c, t, "address", m.address);
        case 'p':
            return number_line(c, t, "priority-group", m.priority_group);
        case 's':
            return char_at(t, 1) == 'e' ? line_property(c, t, "session", m.session)
                                        : line_property(c, t, "state", m.state);
        case 'm':
            return line_property(c, t, "monitor", m.monitor);
        case 'r':
            return number_line(c, t, "ratio", m.ratio);
        default:
            return false;
    }
}

// `m` holds the defaults (a fresh entry).
bool parse_member(Ctx& c, Sv& s, PoolMember& m) {
    Sv t = s;
    Sv name;
    if (!entry_header(c, t, name)) return false;

    m.name = LtmPath{name};  // trimmed with its object
    auto item = [&](Sv& u) { return body_property(c, u, false, [&](Sv& k) { return member_keyword(c, k, m); }); };
    if (!block_body(c, t, Chain::MemberItems, true, item)) return false;  // one or more properties
    s = t;
    return true;
}

bool members_block(Ctx& c, Sv& s, std::vector<PoolMember>& out) {
    return entry_block(c, s, "members", Chain::PoolMembers, out,
                       [&](Sv& u, PoolMember& m) { return parse_member(c, u, m); });
}

// The known keywords of a pool, in their order of trial; only those that can
// match the first characters are tried.
bool pool_keyword(Ctx& c, Sv& t, Pool& p) {
    switch (t.front()) {
        case 'm':
            switch (char_at(t, 1)) {
                case 'e':
                    return members_block(c, t, p.members);
                case 'i':
                    return number_line(c, t, "min-active-members", p.min_active_members);
                default:
                    return line_property(c, t, "monitor", p.monitor);
            }
        case 'l':
            return line_property(c, t, "load-balancing-mode", p.load_balancing_mode);
        case 'd':
            return line_property(c, t, "description", p.description);
        case 'p':
            return line_property(c, t, "partition", p.partition);
        default:
            return false;
    }
}

}  // namespace

bool parse_pool(Ctx& c, Sv& s, Pool& p) {
    Sv t = s;
    Sv name;
    if (!block_header<HeaderForm{}>(c, t, "ltm pool", name)) return false;

    reset_keeping_lists(p, &Pool::members);
    p.name = LtmPath{name};
    auto item = [&](Sv& u) { return body_property(c, u, false, [&](Sv& k) { return pool_keyword(c, k, p); }); };
    if (!block_body(c, t, Chain::PoolItems, false, item)) return false;  // zero or more properties
    trim_path(p.name);
    for (PoolMember& m : p.members) trim_path(m.name);
    s = t;
    return true;
}

}  // namespace detail

ParseResult<Pool> Pool::parse(std::string_view input) {
    return detail::parse_entry<Pool>(input, detail::parse_pool);
}

ParseResult<PoolMember> PoolMember::parse(std::string_view input) {
    return detail::parse_entry<PoolMember>(input, [](detail::Ctx& c, detail::Sv& s, PoolMember& m) {
        if (!detail::parse_member(c, s, m)) return false;
        detail::trim_path(m.name);
        return true;
    });
}

ParseResult<MemberFqdn> MemberFqdn::parse(std::string_view input) {
    return detail::parse_entry<MemberFqdn>(input, detail::fqdn_block);
}

}  // namespace corvane
