// Conversions of parser records into owned records, one per object kind.
// Each record is initialised field by field in declaration order, so that
// every text is copied once, straight into its place.
#include "records/from_parsed.hpp"

#include "records/text.hpp"

namespace vantrel {

namespace {

// A text of the record: kept in the store when there is one.
Text text(std::string_view s, TextStore* store) { return keep_or_copy(store, s); }

std::optional<Text> text(std::optional<std::string_view> s, TextStore* store) {
    if (!s) return std::nullopt;
    return text(*s, store);
}

std::vector<Text> texts(const std::vector<std::string_view>& slices, TextStore* store) {
    std::vector<Text> out;
    out.reserve(slices.size());
    for (auto s : slices) out.emplace_back(MadeBy{[&] { return text(s, store); }});
    return out;
}

// The name part alone when the path is exactly [partition/]name; the whole
// path when anything follows the name (route domain, port, service, further
// segments) or when the pattern cannot split it, so that members keep their
// ports and pools in folders keep their names.
// A matching path holds no white space, so its name needs no trimming.
std::string_view kept_name(const corvane::LtmPath& path, const std::optional<corvane::LtmPathCaptures>& m) {
    if (m && !m->rd && !m->port && !m->svc) return m->name;
    return trim_white_space(path.text);
}

// kept_name for a member. Neither ":" nor "%" can be part of a partition or
// name capture, so a path holding one is kept whole whether it matches or
// not; members nearly always carry a port, and the matcher is not run.
std::string_view member_name(const corvane::LtmPath& path) {
    for (char c : path.text) {
        if (c == ':' || c == '%') return trim_white_space(path.text);
    }
    return kept_name(path, corvane::match_ltm_path(path.text));
}

std::vector<Profile> collect_profiles(const std::vector<corvane::Profile>& parsed, TextStore* store) {
    std::vector<Profile> out;
    out.reserve(parsed.size());
    for (const auto& p : parsed) {
        out.emplace_back(MadeBy{[&] { return Profile{text(p.name, store), text(p.context, store)}; }});
    }
    return out;
}

std::optional<Persistence> persistence(const std::optional<corvane::Persistence>& p, TextStore* store) {
    if (!p) return std::nullopt;
    return Persistence{text(p->name, store), text(p->default_, store)};
}

std::vector<Policy> collect_policies(const std::vector<corvane::PolicyEntry>& parsed, TextStore* store) {
    std::vector<Policy> out;
    out.reserve(parsed.size());
    for (const auto& p : parsed) {
        out.emplace_back(MadeBy{[&] { return Policy(text(p.name, store), texts(p.lines, store)); }});
    }
    return out;
}

TextMap collect_records(const corvane::DataGroupRecords& parsed, TextStore* store) {
    TextMap out;
    out.reserve(parsed.size());
    for (const auto& kv : parsed) {
        out.emplace_back(MadeBy{[&] { return std::pair(text(kv.first, store), text(kv.second, store)); }});
    }
    return out;
}

}  // namespace

// Every text is copied as the parser gave it; only the name is trimmed again
// and only the three paths go through their path values.
Virtual from_parsed(const corvane::Virtual& p, TextStore* store) {
    return Virtual{
        .name = text(trim_white_space(p.name.fmt()), store),
        .destination = text(p.destination.fmt(), store),
        .description = text(p.description, store),
        .partition = text(p.partition, store),
        .ip_protocol = text(p.ip_protocol, store),
        .creation_time = text(p.creation_time, store),
        .last_modified_time = text(p.last_modified_time, store),
        .profiles = collect_profiles(p.profiles, store),
        .persist = persistence(p.persist, store),
        .fallback_persistance = text(p.fallback_persistence, store),
        .mask = text(p.mask, store),
        .pool = text(p.pool.fmt(), store),
        .snat = Snat{text(p.snat.type, store), text(p.snat.pool, store)},
        .translate_address = text(p.translate_address, store),
        .translate_port = text(p.translate_port, store),
        .vlans = texts(p.vlans, store),
        .vlans_enabled = p.vlans_enabled,
        .source = text(p.source, store),
        .disabled = p.disabled,
        .rules = texts(p.rules, store),
        .policies = collect_policies(p.policies, store),
        .fw_enforced_policy = text(p.fw_enforced_policy, store),
        .security_log_profiles = texts(p.security_log_profiles, store),
    };
}

PoolMember from_parsed(const corvane::PoolMember& p, TextStore* store) {
    return PoolMember{
        .name = text(member_name(p.name), store),
        .destination = text(p.address.empty() ? p.fqdn.name : p.address, store),
        .priority_group = p.priority_group,
        .session = text(p.session, store),
        .state = text(p.state, store),
        .fqdn = MemberFqdn{text(p.fqdn.autopopulate, store), text(p.fqdn.name, store)},
        .monitor = text(p.monitor, store),
        .ratio = p.ratio,
    };
}

// The block's own "partition" line plays no part: the partition comes from
// the path, the default pool's when it names none.
Pool from_parsed(const corvane::Pool& p, TextStore* store) {
    auto m = corvane::match_ltm_path(p.name.text);
    const std::string_view partition = (m && m->partition) ? *m->partition : default_record<Pool>().partition.view();
    return Pool{
        .name = text(kept_name(p.name, m), store),
        .members = collect_from_parsed(p.members, store),
        .monitor = text(p.monitor, store),
        .description = text(p.description, store),
        .min_active_members = p.min_active_members,
        .lb_mode = text(p.load_balancing_mode, store),
        .partition = text(partition, store),
    };
}

Partition from_parsed(const corvane::Partition& p, TextStore* store) {
    return Partition{text(p.name, store), p.default_route_domain, text(p.description, store)};
}

// `partition` is the block's "partition" line only when the name itself has
// a partition part; otherwise "".
SnatPool from_parsed(const corvane::SnatPool& p, TextStore* store) {
    return SnatPool{
        .name = text(trim_white_space(p.name.fmt()), store),
        .members = texts(p.members, store),
        .partition = text(p.partition_or(std::nullopt).value_or(""), store),
    };
}

DataGroup from_parsed(const corvane::DataGroup& p, TextStore* store) {
    return DataGroup{
        .name = text(p.name.fmt(), store),
        .records = collect_records(p.records, store),
        .description = text(p.description, store),
        .type = text(p.type, store),
    };
}

}  // namespace vantrel
