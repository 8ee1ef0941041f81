// "auth partition" blocks.
#pragma once

#include <cstdint>
#include <string_view>

#include "corvane/parse_result.hpp"

namespace corvane {

struct Partition {
    std::string_view name;  // as written
    std::string_view description;
    std::uint16_t default_route_domain = 0;

    bool operator==(const Partition&) const = default;

    // A "default-route-domain" value that is not an unsigned 16-bit decimal
    // number is an ordinary parse error like any other line the block cannot
    // read.
    static ParseResult<Partition> parse(std::string_view input);
};

}  // namespace corvane
