// Compares the library's parsers with the reference on one text. For the
// whole-configuration parser: the records (operator== of corvane::LTM, list by list), the rest as a
// position in the text, and for an error its outcome, kind, count and
// position. Both overloads of LTM::parse are compared, the one with a sink
// only when `with_sink` is set.
#pragma once

#include <string>
#include <string_view>

namespace corvane::reference {

// The first difference, in words; empty when the parsers agree.
std::string ltm_difference(std::string_view text, bool with_sink = true);

// The same for the parsers of single objects (Virtual::parse, Pool::parse,
// PoolMember::parse, MemberFqdn::parse, SnatPool::parse, DataGroup::parse,
// Partition::parse), each on the whole of `text`.
std::string object_difference(std::string_view text);

}  // namespace corvane::reference
