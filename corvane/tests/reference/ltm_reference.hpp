// The whole-configuration parser as it was before the line scanner: every
// top-level item tried in full, one after the other. The differential tests,
// the comparison tool and the fuzz harness check the library's parser against
// it; it is built into those alone, never into the library or the module.
#pragma once

#include <string_view>

#include "corvane/ltm.hpp"

namespace corvane::reference {

ParseResult<LTM> parse_ltm(std::string_view input);

}  // namespace corvane::reference
