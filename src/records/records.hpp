// Owned records: the one vocabulary shared by the bindings, the writers and
// the readers. Plain values only; nothing here knows Python or the parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

struct Profile {
    std::string name;
    std::optional<std::string> context;
    bool operator==(const Profile&) const = default;
};

struct Persistence {
    std::string name;
    std::optional<std::string> default_;  // key "default"
    bool operator==(const Persistence&) const = default;
};

struct Snat {
    std::string type_;  // key "type"
    std::string pool;
    bool operator==(const Snat&) const = default;
};

// A policy of a virtual server: its name and its text lines.
using Policy = std::pair<std::string, std::vector<std::string>>;

struct Virtual {
    std::string name;         // object path
    std::string destination;  // object path
    std::string description;
    std::string partition;
    std::string ip_protocol;
    std::optional<std::string> creation_time;
    std::optional<std::string> last_modified_time;
    std::vector<Profile> profiles;
    std::optional<Persistence> persist;
    std::optional<std::string> fallback_persistance;  // key "fallback-persistence"
    std::string mask;
    std::string pool;  // object path
    Snat snat;         // key "source-address-translation"
    std::string translate_address;
    std::string translate_port;
    std::vector<std::string> vlans;
    bool vlans_enabled = false;
    std::string source;
    bool disabled = false;
    std::vector<std::string> rules;
    std::vector<Policy> policies;
    std::optional<std::string> fw_enforced_policy;
    std::vector<std::string> security_log_profiles;
    bool operator==(const Virtual&) const = default;
};

struct MemberFqdn {
    std::string autopopulate;
    std::string name;
    bool operator==(const MemberFqdn&) const = default;
};

struct PoolMember {
    std::string name;  // object path
    std::string destination;
    std::uint16_t priority_group = 0;
    std::string session;
    std::string state;
    MemberFqdn fqdn;
    std::string monitor;
    std::uint16_t ratio = 0;
    bool operator==(const PoolMember&) const = default;
};

// The "fqdn" of a member that names none; the writers leave it out.
inline MemberFqdn default_member_fqdn() { return MemberFqdn{"disabled", "none"}; }
inline bool is_default_member_fqdn(const MemberFqdn& f) noexcept {
    return f.autopopulate == "disabled" && f.name == "none";
}

// A member before any of its keys is read (the readers' start and
// PoolMember.new_default()): "fqdn", "monitor" and "ratio" hold the values
// the writers leave out, so a written member reads back unchanged.
inline PoolMember default_pool_member() {
    PoolMember m;
    m.fqdn = default_member_fqdn();
    m.monitor = "default";
    m.ratio = 1;
    return m;
}

struct Pool {
    std::string name;  // object path
    std::vector<PoolMember> members;
    std::string monitor;
    std::string description;
    std::uint16_t min_active_members = 0;
    std::string lb_mode;  // key "load-balancing-mode"
    std::string partition;
    bool operator==(const Pool&) const = default;
};

struct Partition {
    std::string name;
    std::uint16_t rd = 0;  // key "default-route-domain"
    std::string description;
    bool operator==(const Partition&) const = default;
};

// A data group's records: unique keys, kept in the order they were first
// inserted (configuration text order), so every writer is deterministic.
// Builders that may see a key twice replace the earlier value in place.
using TextMap = std::vector<std::pair<std::string, std::string>>;

struct DataGroup {
    std::string name;  // object path
    TextMap records;
    std::string description;
    std::string type;
    bool operator==(const DataGroup&) const = default;
};

struct SnatPool {
    std::string name;  // object path
    std::vector<std::string> members;
    std::string partition;
    bool operator==(const SnatPool&) const = default;
};

struct LTM {
    std::vector<Partition> partitions;
    std::vector<Virtual> virtual_servers;
    std::vector<Pool> pools;
    std::vector<SnatPool> snat_pools;
    std::vector<DataGroup> data_groups;
    bool operator==(const LTM&) const = default;
};

}  // namespace vantrel
