// Compares the library's whole-configuration parser with the reference on one
// text: the records (operator== of corvane::LTM, list by list), the rest as a
// position in the text, and for an error its outcome, kind, count and
// position. Both overloads of LTM::parse are compared, the one with a sink
// only when `with_sink` is set.
#pragma once

#include <string>
#include <string_view>

namespace corvane::reference {

// The first difference, in words; empty when the parsers agree.
std::string ltm_difference(std::string_view text, bool with_sink = true);

}  // namespace corvane::reference
