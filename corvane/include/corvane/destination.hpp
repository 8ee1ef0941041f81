// Pool-member destinations: [/partition/]a.b.c.d[%rd]:port
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/parse_result.hpp"

namespace corvane {

struct Destination {
    std::string address;  // the four digit runs joined by "."
    std::optional<std::string_view> partition;
    std::optional<std::uint16_t> rd;  // above 65535 reads as 65535
    std::string_view port;            // not interpreted

    bool operator==(const Destination&) const = default;
};

ParseResult<Destination> parse_destination(std::string_view text);

}  // namespace corvane
