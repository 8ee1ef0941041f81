// Conversions of parser records into owned records, one per object kind.
// Each record is initialised field by field in declaration order, so that
// every text is copied once, straight into its place.
#include "records/from_parsed.hpp"

#include <tuple>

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

// kept_name for a member. Neither ":" nor "%" can be part of a partition or
// name capture, so a path holding one is kept whole whether it matches or
// not; members nearly always carry a port, and the matcher is not run.
std::string member_name(const corvane::LtmPath& path) {
    for (char c : path.text) {
        if (c == ':' || c == '%') return trim_owned(path.text);
    }
    return kept_name(path, corvane::match_ltm_path(path.text));
}

std::vector<Profile> collect_profiles(const std::vector<corvane::Profile>& parsed) {
    std::vector<Profile> out;
    out.reserve(parsed.size());
    for (const auto& p : parsed) {
        out.emplace_back(MadeBy{[&p] { return Profile{std::string(p.name), to_owned(p.context)}; }});
    }
    return out;
}

std::optional<Persistence> owned_persist(const std::optional<corvane::Persistence>& p) {
    if (!p) return std::nullopt;
    return Persistence{std::string(p->name), to_owned(p->default_)};
}

std::vector<Policy> collect_policies(const std::vector<corvane::PolicyEntry>& parsed) {
    std::vector<Policy> out;
    out.reserve(parsed.size());
    for (const auto& p : parsed) {
        out.emplace_back(std::piecewise_construct, std::forward_as_tuple(p.name),
                         std::forward_as_tuple(p.lines.begin(), p.lines.end()));
    }
    return out;
}

TextMap collect_records(const corvane::DataGroupRecords& parsed) {
    TextMap out;
    out.reserve(parsed.size());
    for (const auto& [key, value] : parsed) out.emplace_back(key, value);
    return out;
}

}  // namespace

// Every text is copied as the parser gave it; only the name is trimmed again
// and only the three paths go through their path values.
Virtual from_parsed(const corvane::Virtual& p) {
    return Virtual{
        .name = trim_owned(p.name.fmt()),
        .destination = std::string(p.destination.fmt()),
        .description = std::string(p.description),
        .partition = std::string(p.partition),
        .ip_protocol = std::string(p.ip_protocol),
        .creation_time = to_owned(p.creation_time),
        .last_modified_time = to_owned(p.last_modified_time),
        .profiles = collect_profiles(p.profiles),
        .persist = owned_persist(p.persist),
        .fallback_persistance = to_owned(p.fallback_persistence),
        .mask = std::string(p.mask),
        .pool = std::string(p.pool.fmt()),
        .snat = Snat{std::string(p.snat.type), std::string(p.snat.pool)},
        .translate_address = std::string(p.translate_address),
        .translate_port = std::string(p.translate_port),
        .vlans = collect_texts(p.vlans),
        .vlans_enabled = p.vlans_enabled,
        .source = std::string(p.source),
        .disabled = p.disabled,
        .rules = collect_texts(p.rules),
        .policies = collect_policies(p.policies),
        .fw_enforced_policy = to_owned(p.fw_enforced_policy),
        .security_log_profiles = collect_texts(p.security_log_profiles),
    };
}

PoolMember from_parsed(const corvane::PoolMember& p) {
    return PoolMember{
        .name = member_name(p.name),
        .destination = std::string(p.address.empty() ? p.fqdn.name : p.address),
        .priority_group = p.priority_group,
        .session = std::string(p.session),
        .state = std::string(p.state),
        .fqdn = MemberFqdn{std::string(p.fqdn.autopopulate), std::string(p.fqdn.name)},
        .monitor = std::string(p.monitor),
        .ratio = p.ratio,
    };
}

// The block's own "partition" line plays no part: the partition comes from
// the path, "Common" when it names none.
Pool from_parsed(const corvane::Pool& p) {
    auto m = corvane::match_ltm_path(p.name.text);
    return Pool{
        .name = kept_name(p.name, m),
        .members = collect_from_parsed(p.members),
        .monitor = std::string(p.monitor),
        .description = std::string(p.description),
        .min_active_members = p.min_active_members,
        .lb_mode = std::string(p.load_balancing_mode),
        .partition = (m && m->partition) ? std::string(*m->partition) : std::string("Common"),
    };
}

Partition from_parsed(const corvane::Partition& p) {
    return Partition{std::string(p.name), p.default_route_domain, std::string(p.description)};
}

// `partition` is the block's "partition" line only when the name itself has
// a partition part; otherwise "".
SnatPool from_parsed(const corvane::SnatPool& p) {
    return SnatPool{
        .name = trim_owned(p.name.fmt()),
        .members = collect_texts(p.members),
        .partition = std::string(p.partition_or(std::nullopt).value_or("")),
    };
}

DataGroup from_parsed(const corvane::DataGroup& p) {
    return DataGroup{
        .name = std::string(p.name.fmt()),
        .records = collect_records(p.records),
        .description = std::string(p.description),
        .type = std::string(p.type),
    };
}

}  // namespace vantrel
