// Properties of parser records: every text field is a slice of the input (or
// its documented default), and the path accessors answer for any text.
#pragma once

#include <string_view>
#include <vector>

#include "corvane/corvane.hpp"
#include "fuzz_support.hpp"

namespace vantrel_fuzz {

// Fails with `what` unless `within` accepts v against the input, so a field checked this way must
// be a slice of the parsed text rather than text the parser built.
inline void check_slice(std::string_view in, std::string_view v, const char* what) {
    check(within(in, v), what);
}

// Also accepts a field equal to `def`, for fields whose default is a literal the input may never
// contain; a pool member with no monitor line may hold "default" and still pass.
inline void check_slice_or(std::string_view in, std::string_view v, std::string_view def, const char* what) {
    check(within(in, v) || v == def, what);
}

// An absent optional passes; only a present value has to be a slice of the input.
inline void check_opt(std::string_view in, const std::optional<std::string_view>& v, const char* what) {
    if (v) check(within(in, *v), what);
}

// The captures of a path are slices of its text; trimming never grows it.
inline void check_path(std::string_view in, const corvane::LtmPath& p) {
    // The path's own text must come from the input, and its name and partition captures must fall
    // inside that text, so trimming or splitting a path can never reach past it.
    check_slice(in, p.text, "path text is not a slice of the input");
    auto name = p.name();
    if (name) check(within(p.text, *name), "path name is not a slice of the path");
    // Passing nullopt as the fallback means a partition is checked only when the path itself
    // yields one.
    auto part = p.partition_or(std::nullopt);
    if (part) check(within(p.text, *part), "path partition is not a slice of the path");
}

inline void check_record(std::string_view in, const corvane::Virtual& v) {
    check_path(in, v.name);
    check_path(in, v.destination);
    check_path(in, v.pool);
    // None of these plain fields has a default, so each must be a slice even when it is empty.
    for (std::string_view f : {v.description, v.partition, v.ip_protocol, v.mask, v.snat.type, v.snat.pool,
                               v.translate_address, v.translate_port, v.source})
        check_slice(in, f, "virtual field is not a slice of the input");
    check_opt(in, v.creation_time, "creation-time");
    check_opt(in, v.last_modified_time, "last-modified-time");
    check_opt(in, v.fallback_persistence, "fallback-persistence");
    check_opt(in, v.fw_enforced_policy, "fw-enforced-policy");
    for (const auto& p : v.profiles) {
        check_slice(in, p.name, "profile name");
        check_opt(in, p.context, "profile context");
    }
    if (v.persist) {
        check_slice(in, v.persist->name, "persist name");
        check_opt(in, v.persist->default_, "persist default");
    }
    // Pointers to the three string lists let one loop cover them without copying any vector.
    for (const auto& l : {&v.vlans, &v.rules, &v.security_log_profiles})
        for (std::string_view f : *l) check_slice(in, f, "virtual list item");
    for (const auto& p : v.policies) {
        check_slice(in, p.name, "policy name");
        for (std::string_view f : p.lines) check_slice(in, f, "policy line");
    }
}

inline void check_record(std::string_view in, const corvane::PoolMember& m) {
    check_path(in, m.name);
    (void)m.name_part();
    // Address, session and state have no default; monitor and the two fqdn fields may instead hold
    // the literal the parser fills in.
    check_slice(in, m.address, "member address");
    check_slice(in, m.session, "member session");
    check_slice(in, m.state, "member state");
    check_slice_or(in, m.monitor, "default", "member monitor");
    check_slice_or(in, m.fqdn.autopopulate, "disabled", "fqdn autopopulate");
    check_slice_or(in, m.fqdn.name, "none", "fqdn name");
}

inline void check_record(std::string_view in, const corvane::Pool& p) {
    check_path(in, p.name);
    (void)p.name_part();
    (void)p.partition_or(std::string_view("Common"));
    // Each member goes through the full member check, including its own path.
    for (const auto& m : p.members) check_record(in, m);
    check_slice(in, p.monitor, "pool monitor");
    check_slice(in, p.description, "pool description");
    check_slice_or(in, p.load_balancing_mode, "round-robin", "pool load-balancing-mode");
    // A pool with no partition line may report "Common", which need not appear in the text.
    check_slice_or(in, p.partition, "Common", "pool partition");
}

inline void check_record(std::string_view in, const corvane::Partition& p) {
    check_slice(in, p.name, "partition name");
    check_slice(in, p.description, "partition description");
}

inline void check_record(std::string_view in, const corvane::SnatPool& p) {
    check_path(in, p.name);
    for (std::string_view m : p.members) check_slice(in, m, "snat pool member");
    check_slice(in, p.partition, "snat pool partition");
    auto a = p.partition_or(std::nullopt);
    if (a) check_slice(in, *a, "snat pool partition_or");
    (void)p.partition_or(std::string_view("Common"));
}

inline void check_record(std::string_view in, const corvane::DataGroup& d) {
    check_path(in, d.name);
    for (const auto& [k, v] : d.records) {
        check_slice(in, k, "data-group key");
        check_slice(in, v, "data-group value");
    }
    // Each key is compared only with the next 63, so 1000 records cost about 63,000 comparisons
    // rather than about 500,000; a duplicate listed more than 63 places later goes unreported.
    for (std::size_t i = 0; i < d.records.size(); ++i)
        for (std::size_t j = i + 1; j < d.records.size() && j < i + 64; ++j)
            check(d.records[i].first != d.records[j].first, "data-group key listed twice");
    check_slice(in, d.description, "data-group description");
    check_slice(in, d.type, "data-group type");
}

inline void check_record(std::string_view in, const corvane::LTM& ltm) {
    // The configuration must always list a partition named Common, and that name may be the
    // default literal rather than a slice of the input.
    bool common = false;
    for (const auto& p : ltm.partitions) {
        if (p.name == "Common") common = true;
        check_slice_or(in, p.name, "Common", "partition name");
        check_slice(in, p.description, "partition description");
    }
    check(common, "no partition named Common");
    for (const auto& v : ltm.virtual_servers) check_record(in, v);
    for (const auto& p : ltm.pools) check_record(in, p);
    for (const auto& p : ltm.snat_pools) check_record(in, p);
    for (const auto& d : ltm.data_groups) check_record(in, d);
}

// The whole-configuration parser tries the object parsers at each item, so
// a text that one of them reads from its start gives that record first.
inline const std::vector<corvane::Virtual>& listed(const corvane::LTM& l, const corvane::Virtual*) {
    // The pointer argument is only a type tag: a null `const T*` picks the overload that returns
    // the list holding records of type T.
    return l.virtual_servers;
}
inline const std::vector<corvane::Pool>& listed(const corvane::LTM& l, const corvane::Pool*) { return l.pools; }
inline const std::vector<corvane::SnatPool>& listed(const corvane::LTM& l, const corvane::SnatPool*) {
    return l.snat_pools;
}
inline const std::vector<corvane::DataGroup>& listed(const corvane::LTM& l, const corvane::DataGroup*) {
    return l.data_groups;
}
inline const std::vector<corvane::Partition>& listed(const corvane::LTM& l, const corvane::Partition*) {
    return l.partitions;
}

// One object parser over the input: the result's shape and the record.
template <class T>
void run_parser(const std::uint8_t* data, std::size_t size) {
    std::string_view in = as_text(data, size);
    // The result's shape is checked for every input; the record's fields are checked only when
    // parsing succeeded.
    auto r = T::parse(in);
    check_result(in, r);
    if (!r.ok()) return;
    check_record(in, r.value());
    // The requires expression holds only for types with a `listed` overload, so a type without
    // one, such as PoolMember, skips the whole-configuration comparison.
    if constexpr (requires(const corvane::LTM& l) { listed(l, static_cast<const T*>(nullptr)); }) {
        auto whole = corvane::LTM::parse(in);
        const auto& list = listed(whole.value(), static_cast<const T*>(nullptr));
        // The object parser's record must be the first entry of its kind, since the
        // whole-configuration parser meets that block at the start of the same text.
        check(!list.empty() && list.front() == r.value(),
              "the whole-configuration parser reads the block otherwise than its own parser");
    }
}

}  // namespace vantrel_fuzz
