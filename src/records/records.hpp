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

// A whole configuration. Its texts may borrow their bytes from its store,
// so the lists are handed out only as const references (a move from one
// copies, and copies own their texts) and are replaced whole, and the store
// moves only with the LTM: no list can leave while its texts point into the
// store.
class LTM {
public:
    LTM() = default;
    // Lists whose texts own their bytes.
    LTM(std::vector<Partition> partitions, std::vector<Virtual> virtual_servers, std::vector<Pool> pools,
        std::vector<SnatPool> snat_pools, std::vector<DataGroup> data_groups) noexcept
        : partitions_(std::move(partitions)),
          virtual_servers_(std::move(virtual_servers)),
          pools_(std::move(pools)),
          snat_pools_(std::move(snat_pools)),
          data_groups_(std::move(data_groups)) {}

    const std::vector<Partition>& partitions() const noexcept { return partitions_; }
    const std::vector<Virtual>& virtual_servers() const noexcept { return virtual_servers_; }
    const std::vector<Pool>& pools() const noexcept { return pools_; }
    const std::vector<SnatPool>& snat_pools() const noexcept { return snat_pools_; }
    const std::vector<DataGroup>& data_groups() const noexcept { return data_groups_; }

    // Each takes a whole list, whose texts own their bytes or borrow them
    // from this LTM's store.
    void set_partitions(std::vector<Partition> v) noexcept { partitions_ = std::move(v); }
    void set_virtual_servers(std::vector<Virtual> v) noexcept { virtual_servers_ = std::move(v); }
    void set_pools(std::vector<Pool> v) noexcept { pools_ = std::move(v); }
    void set_snat_pools(std::vector<SnatPool> v) noexcept { snat_pools_ = std::move(v); }
    void set_data_groups(std::vector<DataGroup> v) noexcept { data_groups_ = std::move(v); }

    // Where a builder (the conversion from configuration text, the TOML
    // reader) keeps the texts of the records it is to hand to this LTM.
    TextStore& text_store() noexcept { return text_store_; }

    bool operator==(const LTM&) const = default;

private:
    std::vector<Partition> partitions_;
    std::vector<Virtual> virtual_servers_;
    std::vector<Pool> pools_;
    std::vector<SnatPool> snat_pools_;
    std::vector<DataGroup> data_groups_;
    // Last, so that the lists go first.
    TextStore text_store_;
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
