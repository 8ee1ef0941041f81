// The parsers as they were before the whole-configuration parser learnt to
// pass over plain lines: a frozen copy of the library's grammar pieces, object
// parsers and whole-configuration parser, on the library's public record
// types. The differential tests, the comparison tool and the fuzz harness
// check the library against it; it is built into those alone, never into the
// library or the module.
#pragma once

#include <string_view>

#include "corvane/ltm.hpp"

namespace corvane::reference {

ParseResult<LTM> parse_ltm(std::string_view input);
ParseResult<Virtual> parse_virtual(std::string_view input);
ParseResult<Pool> parse_pool(std::string_view input);
ParseResult<PoolMember> parse_pool_member(std::string_view input);
ParseResult<MemberFqdn> parse_member_fqdn(std::string_view input);
ParseResult<SnatPool> parse_snat_pool(std::string_view input);
ParseResult<DataGroup> parse_data_group(std::string_view input);
ParseResult<Partition> parse_partition(std::string_view input);

}  // namespace corvane::reference
