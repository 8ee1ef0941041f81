// Conversions of parser records into owned records, one per object kind.
#include "records/from_parsed.hpp"

#include "records/text.hpp"

namespace vantrel {

namespace {

// The name part alone when the path is exactly [partition/]name; the whole
// path when anything follows the name (route domain, port, service, further
// segments) or when the pattern cannot split it, so that members keep their
// ports and pools in folders keep their names.
// A matching path holds no white space, so its name needs no trimming.
std::string kept_name(const corvane::LtmPath& path, const std::optional<corvane::LtmPathCaptures>& m) {
    if (m && !m->rd && !m->port && !m->svc) return std::string(m->name);
    return trim_owned(path.text);
}

}  // namespace

// Every text is copied as the parser gave it; only the name is trimmed again
// and only the three paths go through their path values.
Virtual from_parsed(const corvane::Virtual& p) {
    Virtual v;
    v.name = trim_owned(p.name.fmt());
    v.destination = std::string(p.destination.fmt());
    v.description = std::string(p.description);
    v.partition = std::string(p.partition);
    v.ip_protocol = std::string(p.ip_protocol);
    v.creation_time = p.creation_time;
    v.last_modified_time = p.last_modified_time;
    v.profiles.reserve(p.profiles.size());
    for (const auto& pr : p.profiles) v.profiles.push_back(Profile{std::string(pr.name), to_owned(pr.context)});
    if (p.persist) v.persist = Persistence{std::string(p.persist->name), to_owned(p.persist->default_)};
    v.fallback_persistance = p.fallback_persistence;
    v.mask = std::string(p.mask);
    v.pool = std::string(p.pool.fmt());
    v.snat = Snat{std::string(p.snat.type), std::string(p.snat.pool)};
    v.translate_address = std::string(p.translate_address);
    v.translate_port = std::string(p.translate_port);
    v.vlans = collect_texts(p.vlans);
    v.vlans_enabled = p.vlans_enabled;
    v.source = std::string(p.source);
    v.disabled = p.disabled;
    v.rules = collect_texts(p.rules);
    v.policies.reserve(p.policies.size());
    for (const auto& pol : p.policies) v.policies.emplace_back(std::string(pol.name), collect_texts(pol.lines));
    v.fw_enforced_policy = p.fw_enforced_policy;
    v.security_log_profiles = collect_texts(p.security_log_profiles);
    return v;
}

PoolMember from_parsed(const corvane::PoolMember& p) {
    PoolMember m;
    m.name = kept_name(p.name, corvane::match_ltm_path(p.name.text));
    m.destination = std::string(p.address.empty() ? p.fqdn.name : p.address);
    m.priority_group = p.priority_group;
    m.session = std::string(p.session);
    m.state = std::string(p.state);
    m.fqdn.autopopulate = p.fqdn.autopopulate;
    m.fqdn.name = p.fqdn.name;
    m.monitor = std::string(p.monitor);
    m.ratio = p.ratio;
    return m;
}

// The block's own "partition" line plays no part: the partition comes from
// the path, "Common" when it names none.
Pool from_parsed(const corvane::Pool& p) {
    Pool pool;
    auto m = corvane::match_ltm_path(p.name.text);
    pool.name = kept_name(p.name, m);
    pool.members = collect_from_parsed(p.members);
    pool.monitor = std::string(p.monitor);
    pool.description = std::string(p.description);
    pool.min_active_members = p.min_active_members;
    pool.lb_mode = std::string(p.load_balancing_mode);
    pool.partition = (m && m->partition) ? std::string(*m->partition) : std::string("Common");
    return pool;
}

Partition from_parsed(const corvane::Partition& p) {
    return Partition{std::string(p.name), p.default_route_domain, std::string(p.description)};
}

// `partition` is the block's "partition" line only when the name itself has
// a partition part; otherwise "".
SnatPool from_parsed(const corvane::SnatPool& p) {
    SnatPool sp;
    sp.name = trim_owned(p.name.fmt());
    sp.members = collect_texts(p.members);
    sp.partition = std::string(p.partition_or(std::nullopt).value_or(""));
    return sp;
}

DataGroup from_parsed(const corvane::DataGroup& p) {
    DataGroup dg;
    dg.name = std::string(p.name.fmt());
    dg.records.reserve(p.records.size());
    for (const auto& [key, value] : p.records) dg.records.emplace_back(key, value);
    dg.description = std::string(p.description);
    dg.type = std::string(p.type);
    return dg;
}

}  // namespace vantrel
