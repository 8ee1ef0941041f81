// Out of line for record texts: only what needs the stream headers.
#include "records/record_text.hpp"

#include <ostream>

namespace vantrel {

void PrintTo(const Text& t, std::ostream* os) { *os << t.view(); }

}  // namespace vantrel
