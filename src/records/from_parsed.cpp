// Conversions of parser records into owned records, one per object kind.
// Each record is initialised field by field in declaration order, so that
// every text is copied once, straight into its place.
#include "records/from_parsed.hpp"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "records/pages.hpp"
#include "records/text.hpp"

namespace vantrel {

namespace {

// A text of the record: kept in the store when there is one.
Text text(std::string_view s, TextStore* store) { return keep_or_copy(store, s); }

std::optional<Text> text(std::optional<std::string_view> s, TextStore* store) {
    if (!s) return std::nullopt;
    return text(*s, store);
}

// Whether a conversion may use up the lists of the parser record it reads:
// the record was handed over, and is dropped once converted.
enum class Lists : bool { Keep, UseUp };

// Whether a value-made T is all zero bytes, as an element whose pages went
// back to the system reads.
template <class T>
bool empty_is_zeros() noexcept {
    static const bool zeros = [] {
        const T empty{};
        const unsigned char none[sizeof empty] = {};
        return std::memcmp(&empty, none, sizeof empty) == 0;
    }();
    return zeros;
}

// Each element of a parser list converted with `convert`, in order. A list
// used up hands back the pages of its elements as they are converted, so
// that a long list is not held twice, as slices and as records, at its end.
// Elements that own storage (a policy entry's lines) are emptied first,
// where an empty one is all zero bytes: the list was handed over (it is
// not const), and is only dropped after this.
template <class T, class F>
[[gnu::noinline]] auto convert_elements(const std::vector<T>& in, Lists lists, F&& convert) {
    std::vector<std::invoke_result_t<F&, const T&>> out;
    out.reserve(in.size());
    constexpr bool trivial = std::is_trivially_destructible_v<T>;
    if (lists == Lists::UseUp && (trivial || empty_is_zeros<T>())) {
        ReadPages<T, !trivial> pages(in);
        for (std::size_t i = 0; i < in.size(); ++i) {
            out.emplace_back(MadeBy{[&] { return convert(in[i]); }});
            if constexpr (!trivial) const_cast<T&>(in[i]) = T{};
            pages.read(i + 1);
        }
        return out;
    }
    for (const auto& p : in) out.emplace_back(MadeBy{[&] { return convert(p); }});
    return out;
}
// Many lists are empty: for them, a test where they are converted.
template <class T, class F>
auto convert_list(const std::vector<T>& in, Lists lists, F&& convert) {
    if (in.empty()) return std::vector<std::invoke_result_t<F&, const T&>>();
    return convert_elements(in, lists, std::forward<F>(convert));
}

std::vector<Text> texts(const std::vector<std::string_view>& slices, TextStore* store, Lists lists) {
    return convert_list(slices, lists, [store](std::string_view s) { return text(s, store); });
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

std::vector<Profile> collect_profiles(const std::vector<corvane::Profile>& parsed, TextStore* store, Lists lists) {
    return convert_list(parsed, lists, [store](const corvane::Profile& p) {
        return Profile{text(p.name, store), text(p.context, store)};
    });
}

std::optional<Persistence> persistence(const std::optional<corvane::Persistence>& p, TextStore* store) {
    if (!p) return std::nullopt;
    return Persistence{text(p->name, store), text(p->default_, store)};
}

// The entries own their lines, used up as their entries are.
std::vector<Policy> collect_policies(const std::vector<corvane::PolicyEntry>& parsed, TextStore* store, Lists lists) {
    return convert_list(parsed, lists, [store, lists](const corvane::PolicyEntry& p) {
        return Policy(text(p.name, store), texts(p.lines, store, lists));
    });
}

TextMap collect_records(const corvane::DataGroupRecords& parsed, TextStore* store, Lists lists) {
    return convert_list(parsed, lists, [store](const std::pair<std::string_view, std::string_view>& kv) {
        return std::pair(text(kv.first, store), text(kv.second, store));
    });
}

// Every text is copied as the parser gave it; only the name is trimmed again
// and only the three paths go through their path values.
Virtual virtual_record(const corvane::Virtual& p, TextStore* store, Lists lists) {
    return Virtual{
        .name = text(trim_white_space(p.name.fmt()), store),
        .destination = text(p.destination.fmt(), store),
        .description = text(p.description, store),
        .partition = text(p.partition, store),
        .ip_protocol = text(p.ip_protocol, store),
        .creation_time = text(p.creation_time, store),
        .last_modified_time = text(p.last_modified_time, store),
        .profiles = collect_profiles(p.profiles, store, lists),
        .persist = persistence(p.persist, store),
        .fallback_persistance = text(p.fallback_persistence, store),
        .mask = text(p.mask, store),
        .pool = text(p.pool.fmt(), store),
        .snat = Snat{text(p.snat.type, store), text(p.snat.pool, store)},
        .translate_address = text(p.translate_address, store),
        .translate_port = text(p.translate_port, store),
        .vlans = texts(p.vlans, store, lists),
        .vlans_enabled = p.vlans_enabled,
        .source = text(p.source, store),
        .disabled = p.disabled,
        .rules = texts(p.rules, store, lists),
        .policies = collect_policies(p.policies, store, lists),
        .fw_enforced_policy = text(p.fw_enforced_policy, store),
        .security_log_profiles = texts(p.security_log_profiles, store, lists),
    };
}

// The block's own "partition" line plays no part: the partition comes from
// the path, the default pool's when it names none.
Pool pool_record(const corvane::Pool& p, TextStore* store, Lists lists) {
    auto m = corvane::match_ltm_path(p.name.text);
    const std::string_view partition = (m && m->partition) ? *m->partition : default_record<Pool>().partition.view();
    return Pool{
        .name = text(kept_name(p.name, m), store),
        .members = convert_list(p.members, lists,
                                [store](const corvane::PoolMember& member) { return from_parsed(member, store); }),
        .monitor = text(p.monitor, store),
        .description = text(p.description, store),
        .min_active_members = p.min_active_members,
        .lb_mode = text(p.load_balancing_mode, store),
        .partition = text(partition, store),
    };
}

// `partition` is the block's "partition" line only when the name itself has
// a partition part; otherwise "".
SnatPool snat_pool_record(const corvane::SnatPool& p, TextStore* store, Lists lists) {
    return SnatPool{
        .name = text(trim_white_space(p.name.fmt()), store),
        .members = texts(p.members, store, lists),
        .partition = text(p.partition_or(std::nullopt).value_or(""), store),
    };
}

DataGroup data_group_record(const corvane::DataGroup& p, TextStore* store, Lists lists) {
    return DataGroup{
        .name = text(p.name.fmt(), store),
        .records = collect_records(p.records, store, lists),
        .description = text(p.description, store),
        .type = text(p.type, store),
    };
}

}  // namespace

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

Partition from_parsed(const corvane::Partition& p, TextStore* store) {
    return Partition{text(p.name, store), p.default_route_domain, text(p.description, store)};
}

Virtual from_parsed(const corvane::Virtual& p, TextStore* store) { return virtual_record(p, store, Lists::Keep); }
Virtual from_parsed(corvane::Virtual&& p, TextStore* store) { return virtual_record(p, store, Lists::UseUp); }
Pool from_parsed(const corvane::Pool& p, TextStore* store) { return pool_record(p, store, Lists::Keep); }
Pool from_parsed(corvane::Pool&& p, TextStore* store) { return pool_record(p, store, Lists::UseUp); }
SnatPool from_parsed(const corvane::SnatPool& p, TextStore* store) { return snat_pool_record(p, store, Lists::Keep); }
SnatPool from_parsed(corvane::SnatPool&& p, TextStore* store) { return snat_pool_record(p, store, Lists::UseUp); }
DataGroup from_parsed(const corvane::DataGroup& p, TextStore* store) {
    return data_group_record(p, store, Lists::Keep);
}
DataGroup from_parsed(corvane::DataGroup&& p, TextStore* store) { return data_group_record(p, store, Lists::UseUp); }

}  // namespace vantrel
