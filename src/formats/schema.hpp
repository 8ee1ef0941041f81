// The serialised form of every record type, described once: keys in
// declaration order, the member behind each key, its write rule, whether a
// reader requires it, and the reader defaults. All writers and readers are
// driven from these tables, so the formats cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/records.hpp"
#include "records/text.hpp"

namespace vantrel::schema {

// When a writer writes a key. The default record is the record type's
// default_record(), whose values are its member initialisers.
enum class Rule : std::uint8_t {
    Always,             // always, also when empty
    NotBlank,           // a text whose trimmed form is not empty
    NotEmpty,           // a text of non-zero length
    Present,            // an optional value that holds a value
    NonEmpty,           // a list with at least one element
    IfTrue,             // a flag that is true
    NotZero,            // a number other than 0
    SnatNotBlank,       // a Snat unless both its type and pool are blank
    NotDefault,         // unless it equals the default record's value exactly (a number, a nested record)
    NotDefaultWord,     // unless trimmed text equals the default record's ignoring ASCII case
    NotDefaultOrEmpty,  // unless trimmed text is empty or equals the default record's ignoring ASCII case
};

// A field that is a data member of its record.
template <class R, class T>
struct Field {
    using record_type = R;
    using value_type = T;
    std::string_view key;
    T R::*member;
    Rule rule;
    bool required;

    const T& get(const R& rec) const noexcept { return rec.*member; }
    void set(R& rec, T value) const { rec.*member = std::move(value); }
    // Runs read(T&) on the field itself and returns its outcome.
    template <class Read>
    auto read_into(R& rec, Read&& read) const {
        return read(rec.*member);
    }
};

// A field that its record keeps behind accessors (the lists of an LTM): read
// through a const getter and replaced whole through a setter.
template <class R, class T>
struct Property {
    using record_type = R;
    using value_type = T;
    std::string_view key;
    const T& (R::*getter)() const noexcept;
    void (R::*setter)(T) noexcept;
    Rule rule;
    bool required;

    const T& get(const R& rec) const noexcept { return (rec.*getter)(); }
    void set(R& rec, T value) const noexcept { (rec.*setter)(std::move(value)); }
    // Runs read(T&) on a new empty value, which is a property's reader
    // default, and then hands the value to the record whatever the outcome:
    // a failed read abandons the record anyway.
    template <class Read>
    auto read_into(R& rec, Read&& read) const {
        T value{};
        auto outcome = read(value);
        set(rec, std::move(value));
        return outcome;
    }
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member, Rule rule, bool required = false) {
    return {key, member, rule, required};
}

template <class R, class T>
constexpr Property<R, T> field(std::string_view key, const T& (R::*getter)() const noexcept,
                               void (R::*setter)(T) noexcept, Rule rule, bool required = false) {
    return {key, getter, setter, rule, required};
}

template <class R>
struct Schema;  // specialised below for each record type

// ---- named tests ----------------------------------------------------------

inline bool snat_is_blank(const Snat& s) noexcept { return is_blank(s.type_) && is_blank(s.pool); }
inline bool is_default_word(std::string_view s, std::string_view def) noexcept {
    return equals_ignore_ascii_case(trim_white_space(s), def);
}
inline bool is_default_or_empty(std::string_view s, std::string_view def) noexcept {
    auto t = trim_white_space(s);
    return t.empty() || equals_ignore_ascii_case(t, def);
}

// ---- the tables -----------------------------------------------------------

template <>
struct Schema<Profile> {
    static constexpr std::string_view name = "Profile";
    static constexpr auto fields = std::make_tuple(
        field("name", &Profile::name, Rule::Always, true),
        field("context", &Profile::context, Rule::Present));
    static Profile reader_default() { return {}; }
};

template <>
struct Schema<Persistence> {
    static constexpr std::string_view name = "Persistence";
    static constexpr auto fields = std::make_tuple(
        field("name", &Persistence::name, Rule::Always, true),
        field("default", &Persistence::default_, Rule::Present));
    static Persistence reader_default() { return {}; }
};

template <>
struct Schema<Snat> {
    static constexpr std::string_view name = "Snat";
    static constexpr auto fields = std::make_tuple(
        field("type", &Snat::type_, Rule::Always, true),
        field("pool", &Snat::pool, Rule::NotBlank));
    static Snat reader_default() { return {}; }
};

template <>
struct Schema<Virtual> {
    static constexpr std::string_view name = "Virtual";
    static constexpr auto fields = std::make_tuple(
        field("name", &Virtual::name, Rule::Always, true),
        field("destination", &Virtual::destination, Rule::Always, true),
        field("description", &Virtual::description, Rule::NotBlank),
        field("partition", &Virtual::partition, Rule::NotBlank),
        field("ip-protocol", &Virtual::ip_protocol, Rule::Always, true),
        field("creation-time", &Virtual::creation_time, Rule::Present),
        field("last-modified-time", &Virtual::last_modified_time, Rule::Present),
        field("profiles", &Virtual::profiles, Rule::NonEmpty),
        field("persist", &Virtual::persist, Rule::Present),
        field("fallback-persistence", &Virtual::fallback_persistance, Rule::Present),
        field("mask", &Virtual::mask, Rule::Always, true),
        field("pool", &Virtual::pool, Rule::NotBlank),
        field("source-address-translation", &Virtual::snat, Rule::SnatNotBlank),
        field("translate_address", &Virtual::translate_address, Rule::Always),
        field("translate_port", &Virtual::translate_port, Rule::Always),
        field("vlans", &Virtual::vlans, Rule::NonEmpty),
        field("vlans_enabled", &Virtual::vlans_enabled, Rule::IfTrue),
        field("source", &Virtual::source, Rule::Always),
        field("disabled", &Virtual::disabled, Rule::IfTrue),
        field("rules", &Virtual::rules, Rule::NonEmpty),
        field("policies", &Virtual::policies, Rule::NonEmpty),
        field("fw_enforced_policy", &Virtual::fw_enforced_policy, Rule::Present),
        field("security_log_profiles", &Virtual::security_log_profiles, Rule::NonEmpty));
    static Virtual reader_default() { return {}; }
};

template <>
struct Schema<MemberFqdn> {
    static constexpr std::string_view name = "MemberFqdn";
    static constexpr auto fields = std::make_tuple(
        field("autopopulate", &MemberFqdn::autopopulate, Rule::Always),
        field("name", &MemberFqdn::name, Rule::Always));
    // A present "fqdn" starts from empty texts, not from the default
    // settings that a member read without one gets.
    static MemberFqdn reader_default() { return {"", ""}; }
};

template <>
struct Schema<PoolMember> {
    static constexpr std::string_view name = "PoolMember";
    static constexpr auto fields = std::make_tuple(
        field("name", &PoolMember::name, Rule::Always, true),
        field("destination", &PoolMember::destination, Rule::NotBlank),
        field("priority-group", &PoolMember::priority_group, Rule::NotZero),
        field("session", &PoolMember::session, Rule::NotBlank),
        field("state", &PoolMember::state, Rule::NotBlank),
        field("fqdn", &PoolMember::fqdn, Rule::NotDefault),
        field("monitor", &PoolMember::monitor, Rule::NotDefaultOrEmpty),
        field("ratio", &PoolMember::ratio, Rule::NotDefault));
    // The default member: what the writers leave out reads back unchanged.
    static PoolMember reader_default() { return {}; }
};

template <>
struct Schema<Pool> {
    static constexpr std::string_view name = "Pool";
    static constexpr auto fields = std::make_tuple(
        field("name", &Pool::name, Rule::Always, true),
        field("members", &Pool::members, Rule::NonEmpty),
        field("monitor", &Pool::monitor, Rule::NotBlank),
        field("description", &Pool::description, Rule::NotBlank),
        field("min-active-members", &Pool::min_active_members, Rule::NotZero),
        field("load-balancing-mode", &Pool::lb_mode, Rule::NotDefaultWord),
        field("partition", &Pool::partition, Rule::NotDefaultWord));
    // The default pool: the mode and partition that the writers leave out
    // read back unchanged.
    static Pool reader_default() { return {}; }
};

template <>
struct Schema<Partition> {
    static constexpr std::string_view name = "Partition";
    static constexpr auto fields = std::make_tuple(
        field("name", &Partition::name, Rule::Always, true),
        field("default-route-domain", &Partition::rd, Rule::Always),
        field("description", &Partition::description, Rule::NotBlank));
    static Partition reader_default() { return {}; }
};

template <>
struct Schema<DataGroup> {
    static constexpr std::string_view name = "DataGroup";
    static constexpr auto fields = std::make_tuple(
        field("name", &DataGroup::name, Rule::Always),
        field("records", &DataGroup::records, Rule::Always),
        field("description", &DataGroup::description, Rule::NotEmpty),
        field("type", &DataGroup::type, Rule::Always, true));
    static DataGroup reader_default() { return {}; }
};

template <>
struct Schema<SnatPool> {
    static constexpr std::string_view name = "SnatPool";
    static constexpr auto fields = std::make_tuple(
        field("name", &SnatPool::name, Rule::Always, true),
        field("members", &SnatPool::members, Rule::Always),
        field("partition", &SnatPool::partition, Rule::NotEmpty));
    static SnatPool reader_default() { return {}; }
};

template <>
struct Schema<LTM> {
    static constexpr std::string_view name = "LTM";
    static constexpr auto fields = std::make_tuple(
        field("partitions", &LTM::partitions, &LTM::set_partitions, Rule::Always, true),
        field("virtual_servers", &LTM::virtual_servers, &LTM::set_virtual_servers, Rule::Always, true),
        field("pools", &LTM::pools, &LTM::set_pools, Rule::Always, true),
        field("snat_pools", &LTM::snat_pools, &LTM::set_snat_pools, Rule::Always, true),
        field("data_groups", &LTM::data_groups, &LTM::set_data_groups, Rule::Always, true));
    static LTM reader_default() { return {}; }
};

// ---- walking the tables ---------------------------------------------------

template <class R>
inline constexpr std::size_t field_count = std::tuple_size_v<std::remove_cv_t<decltype(Schema<R>::fields)>>;

// Calls f(field) for each field in declaration order.
template <class R, class F>
constexpr void for_each_field(F&& f) {
    std::apply([&](const auto&... fs) { (f(fs), ...); }, Schema<R>::fields);
}

// Calls f(field) for the field at position i (0-based, i < field_count<R>).
template <class R, class F>
constexpr void visit_field(std::size_t i, F&& f) {
    std::size_t k = 0;
    for_each_field<R>([&](const auto& fd) {
        if (k++ == i) f(fd);
    });
}

// Position of `key` in the key list of R, or -1 for an unlisted key.
template <class R>
constexpr int match_key(std::string_view key) noexcept {
    int found = -1, k = 0;
    for_each_field<R>([&](const auto& fd) {
        if (found < 0 && fd.key.size() == key.size() && fd.key == key) found = k;
        ++k;
    });
    return found;
}

// Whether a writer writes this field of `rec`.
template <class Fd, class R = typename Fd::record_type>
bool is_written(const Fd& fd, const R& rec) {
    using T = typename Fd::value_type;
    const T& v = fd.get(rec);
    switch (fd.rule) {
        case Rule::Always: return true;
        case Rule::NotBlank:
            if constexpr (std::is_same_v<T, Text>) return !is_blank(v);
            break;
        case Rule::NotEmpty:
            if constexpr (std::is_same_v<T, Text>) return !v.empty();
            break;
        case Rule::Present:
            if constexpr (requires { v.has_value(); }) return v.has_value();
            break;
        case Rule::NonEmpty:
            if constexpr (requires { v.empty(); }) return !v.empty();
            break;
        case Rule::IfTrue:
            if constexpr (std::is_same_v<T, bool>) return v;
            break;
        case Rule::NotZero:
            if constexpr (std::is_same_v<T, std::uint16_t>) return v != 0;
            break;
        case Rule::SnatNotBlank:
            if constexpr (std::is_same_v<T, Snat>) return !snat_is_blank(v);
            break;
        case Rule::NotDefault:
            if constexpr (std::is_same_v<T, std::uint16_t> || std::is_same_v<T, MemberFqdn>)
                return !(v == fd.get(default_record<R>()));
            break;
        case Rule::NotDefaultWord:
            if constexpr (std::is_same_v<T, Text>) return !is_default_word(v, fd.get(default_record<R>()));
            break;
        case Rule::NotDefaultOrEmpty:
            if constexpr (std::is_same_v<T, Text>) return !is_default_or_empty(v, fd.get(default_record<R>()));
            break;
    }
    return true;
}

// A type with a field table.
template <class T>
concept Record = requires { Schema<T>::fields; };

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class F, class V, bool Opt>
void call_written(F& f, std::string_view key, const V& v, std::bool_constant<Opt> tag) {
    if constexpr (std::is_invocable_v<F&, std::string_view, const V&, std::bool_constant<Opt>>)
        f(key, v, tag);
    else
        f(key, v);
}
}  // namespace detail

// Calls f(key, value) for each field of `rec` that a writer writes, in key
// order. Every writer walks its records through this one function. An
// optional value reaches `f` unwrapped (a callback that takes a third
// argument learns so from std::true_type there); an absent one is never
// written, in any format.
template <class R, class F>
void for_each_written(const R& rec, F&& f) {
    for_each_field<R>([&](const auto& fd) {
        if (!is_written(fd, rec)) return;
        const auto& v = fd.get(rec);
        if constexpr (detail::IsOptional<std::remove_cvref_t<decltype(v)>>::value) {
            if (v) detail::call_written(f, fd.key, *v, std::true_type{});
        } else {
            detail::call_written(f, fd.key, v, std::false_type{});
        }
    });
}

// "struct Pool" and "struct Pool with 7 elements".
template <class R>
std::string expecting_struct() {
    return "struct " + std::string(Schema<R>::name);
}
template <class R>
std::string expecting_struct_with_elements() {
    return expecting_struct<R>() + " with " + std::to_string(field_count<R>) + " elements";
}

}  // namespace vantrel::schema
