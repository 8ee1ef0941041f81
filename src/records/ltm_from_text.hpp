// A whole configuration read straight into owned records.
#pragma once

#include <string_view>

#include "corvane/corvane.hpp"
#include "records/records.hpp"

namespace vantrel {

// Each object is converted as the parser hands it over, while its text is
// still in the cache, straight into the storage it keeps; the longer texts
// are copied into the LTM's text store and borrowed from there, so that no
// text needs an allocation of its own. Fails only where the whole-
// configuration parser does.
corvane::ParseResult<LTM> ltm_from_text(std::string_view text);

}  // namespace vantrel
