// Owned records: the one vocabulary shared by the bindings, the writers and
// the readers. Plain values only; nothing here knows Python or the parser.
// Texts are `Text`: like std::string, except that the records of a
// configuration read from configuration text borrow their longer texts from
// the store of their LTM.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "records/record_text.hpp"

namespace vantrel {

struct Profile {
    Text name;
    std::optional<Text> context;
    bool operator==(const Profile&) const = default;
};

struct Persistence {
    Text name;
    std::optional<Text> default_;  // key "default"
    bool operator==(const Persistence&) const = default;
};

struct Snat {
    Text type_;  // key "type"
    Text pool;
    bool operator==(const Snat&) const = default;
};

// A policy of a virtual server: its name and its text lines.
using Policy = std::pair<Text, std::vector<Text>>;

struct Virtual {
    Text name;         // object path
    Text destination;  // object path
    Text description;
    Text partition;
    Text ip_protocol;
    std::optional<Text> creation_time;
    std::optional<Text> last_modified_time;
    std::vector<Profile> profiles;
    std::optional<Persistence> persist;
    std::optional<Text> fallback_persistance;  // key "fallback-persistence"
    Text mask;
    Text pool;  // object path
    Snat snat;         // key "source-address-translation"
    Text translate_address;
    Text translate_port;
    std::vector<Text> vlans;
    bool vlans_enabled = false;
    Text source;
    bool disabled = false;
    std::vector<Text> rules;
    std::vector<Policy> policies;
    std::optional<Text> fw_enforced_policy;
    std::vector<Text> security_log_profiles;
    bool operator==(const Virtual&) const = default;
};

// MemberFqdn{} is the default: the settings of a member that names no FQDN.
struct MemberFqdn {
    Text autopopulate = "disabled";
    Text name = "none";
    bool operator==(const MemberFqdn&) const = default;
};

// PoolMember{} is the default member (PoolMember(name) and new_default() in
// Python, the readers' start): its "fqdn", "monitor" and "ratio" are what
// the writers leave out, so a written member reads back unchanged.
struct PoolMember {
    Text name;  // object path
    Text destination;
    std::uint16_t priority_group = 0;
    Text session;
    Text state;
    MemberFqdn fqdn;
    Text monitor = "default";
    std::uint16_t ratio = 1;
    bool operator==(const PoolMember&) const = default;
};

// Pool{} holds the mode and partition that the writers leave out; its
// partition is also a pool's where nothing names one.
struct Pool {
    Text name;  // object path
    std::vector<PoolMember> members;
    Text monitor;
    Text description;
    std::uint16_t min_active_members = 0;
    Text lb_mode = "round-robin";  // key "load-balancing-mode"
    Text partition = "Common";
    bool operator==(const Pool&) const = default;
};

struct Partition {
    Text name;
    std::uint16_t rd = 0;  // key "default-route-domain"
    Text description;
    bool operator==(const Partition&) const = default;
};

// A data group's records: unique keys, kept in the order they were first
// inserted (configuration text order), so every writer is deterministic.
// Builders that may see a key twice replace the earlier value in place.
using TextMap = std::vector<std::pair<Text, Text>>;

struct DataGroup {
    Text name;  // object path
    TextMap records;
    Text description;
    Text type;
    bool operator==(const DataGroup&) const = default;
};

struct SnatPool {
    Text name;  // object path
    std::vector<Text> members;
    Text partition;
    bool operator==(const SnatPool&) const = default;
};

struct LTM {
    std::vector<Partition> partitions;
    std::vector<Virtual> virtual_servers;
    std::vector<Pool> pools;
    std::vector<SnatPool> snat_pools;
    std::vector<DataGroup> data_groups;
    // The bytes its borrowed texts point into; last, so that the lists go
    // first. Copies of the lists own their texts.
    TextStore text_store{};
    bool operator==(const LTM&) const = default;
};

// The default record of a type, made on first use: what the writers'
// leave-out rules and the fallbacks compare with, without making one each
// time.
template <class R>
const R& default_record() {
    static const R record{};
    return record;
}

}  // namespace vantrel
