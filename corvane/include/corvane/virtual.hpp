// "ltm virtual" blocks.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "corvane/ltm_path.hpp"
#include "corvane/parse_result.hpp"

namespace corvane {

// An entry of a "profiles" block.
struct Profile {
    std::string_view name;
    std::optional<std::string_view> context;  // the last "context" line
    bool operator==(const Profile&) const = default;
};

// The entry of a "persist" block.
struct Persistence {
    std::string_view name;
    std::optional<std::string_view> default_;  // the "default" line
    bool operator==(const Persistence&) const = default;
};

// A "source-address-translation" block.
struct Snat {
    std::string_view type;
    std::string_view pool;
    bool operator==(const Snat&) const = default;
};

// An entry of a "policies" block: its word and its lines.
struct PolicyEntry {
    std::string_view name;
    std::vector<std::string_view> lines;
    bool operator==(const PolicyEntry&) const = default;
};

struct Virtual {
    LtmPath name;         // trimmed
    LtmPath destination;  // trimmed
    std::string_view description;
    std::string_view partition;
    std::string_view ip_protocol;
    std::optional<std::string_view> creation_time;
    std::optional<std::string_view> last_modified_time;
    std::vector<Profile> profiles;
    std::optional<Persistence> persist;
    std::optional<std::string_view> fallback_persistence;
    std::string_view mask;
    LtmPath pool;  // trimmed
    Snat snat;
    std::string_view translate_address;
    std::string_view translate_port;
    std::vector<std::string_view> vlans;
    bool vlans_enabled = false;
    std::string_view source;
    bool disabled = false;
    std::vector<std::string_view> rules;
    std::vector<PolicyEntry> policies;
    std::optional<std::string_view> fw_enforced_policy;
    std::vector<std::string_view> security_log_profiles;

    bool operator==(const Virtual&) const = default;

    // One block from the start of `input` (leading white space allowed); the
    // rest starts after the closing brace and the white space after it.
    static ParseResult<Virtual> parse(std::string_view input);
};

}  // namespace corvane
