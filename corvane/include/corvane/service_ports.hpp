// The built-in table of service names and their port numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvane {

// The port of the service named exactly `name` (case-sensitive, no
// trimming), or 65535 when there is none. No allocation.
std::uint16_t service_port(std::string_view name) noexcept;

}  // namespace corvane
