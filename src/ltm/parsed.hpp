// What the classes take from the parser library: the constructors that read
// configuration text, and the quoting of texts in error and text forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ltm/records.hpp"

namespace vantrel::py {

// Each reads one block (or, for parse_ltm, a whole configuration) from the
// start of `text` and converts it into an owned record; a parse error is
// thrown as a MessageError carrying its text.
Virtual parse_virtual(std::string_view text);
Pool parse_pool(std::string_view text);
Partition parse_partition(std::string_view text);
SnatPool parse_snat_pool(std::string_view text);
LTM parse_ltm(std::string_view text);

// Appends `text` between double quotes, escaped as parse errors show it.
void write_quoted(std::string_view text, std::string& out);

// The captures of the object-path pattern; nullopt when the text does not
// match (then no name either).
struct PathCaptures {
    std::optional<std::string_view> partition, name, rd, port, svc;
};
std::optional<PathCaptures> match_path(std::string_view text);

// The port of a service name, 65535 for a name not in the table.
std::uint16_t service_port(std::string_view name);

// The IPv4 address of a pool member's destination, or "".
std::string destination_ip(std::string_view destination);

}  // namespace vantrel::py
