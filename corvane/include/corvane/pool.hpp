// "ltm pool" blocks and their members.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "corvane/ltm_path.hpp"
#include "corvane/parse_result.hpp"

namespace corvane {

struct MemberFqdn {
    std::string_view autopopulate = "disabled";
    std::string_view name = "none";
    bool operator==(const MemberFqdn&) const = default;

    static ParseResult<MemberFqdn> parse(std::string_view input);
};

struct PoolMember {
    LtmPath name;  // trimmed
    std::string_view address;
    std::uint16_t priority_group = 0;
    std::string_view session;
    std::string_view state;
    MemberFqdn fqdn;
    std::string_view monitor = "default";
    std::uint16_t ratio = 1;

    bool operator==(const PoolMember&) const = default;

    static ParseResult<PoolMember> parse(std::string_view input);
    // The name capture of the member's path; nullopt when the path does not
    // match the object-path pattern.
    std::optional<std::string_view> name_part() const noexcept { return name.name(); }
};

struct Pool {
    LtmPath name;  // trimmed
    std::vector<PoolMember> members;
    std::string_view monitor;
    std::string_view description;
    std::uint16_t min_active_members = 0;
    std::string_view load_balancing_mode = "round-robin";
    std::string_view partition = "Common";  // the block's own "partition" line

    bool operator==(const Pool&) const = default;

    static ParseResult<Pool> parse(std::string_view input);
    // The name capture of the pool's path; nullopt when it does not match.
    std::optional<std::string_view> name_part() const noexcept { return name.name(); }
    // The partition capture of the pool's path, else `def`. Never fails.
    std::optional<std::string_view> partition_or(std::optional<std::string_view> def) const noexcept {
        return name.partition_or(def);
    }
};

}  // namespace corvane
