// Service name to port number, from a constant table sorted by name.
#include "corvane/service_ports.hpp"

#include <algorithm>
#include <iterator>

namespace corvane {

namespace {

struct ServicePort {
    std::string_view name;
    std::uint16_t port;
};

// The rows come from an included generated file; the two checks below hold the table to a fixed
// row count and to strict order by name.
constexpr ServicePort kServicePorts[] = {
#include "service_ports_table.inc"
};

// Compares each name with the next, so a repeated name fails the check just as a misplaced one
// does; service_port's binary search depends on this order.
constexpr bool sorted_by_name() {
    for (std::size_t i = 1; i < std::size(kServicePorts); ++i) {
        if (!(kServicePorts[i - 1].name < kServicePorts[i].name)) return false;
    }
    return true;
}
static_assert(std::size(kServicePorts) == 4887);
static_assert(sorted_by_name(), "the generated table must be sorted by name, without duplicates");

}  // namespace

// lower_bound gives the first row whose name is not below `name`, and only an exact match yields
// its port; any other name gives 65535.
std::uint16_t service_port(std::string_view name) noexcept {
    auto it = std::lower_bound(std::begin(kServicePorts), std::end(kServicePorts), name,
                               [](const ServicePort& entry, std::string_view key) { return entry.name < key; });
    if (it != std::end(kServicePorts) && it->name == name) return it->port;
    return 65535;
}

}  // namespace corvane
