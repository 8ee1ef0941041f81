// The call stack that message errors carry when VANTREL_BACKTRACE asks for it.
#pragma once

#include <string>

namespace vantrel::py::detail {

// Appends "\n\nStack backtrace:" and one line per frame of the caller's
// stack: the object file, the function and the offset into it, the address.
void append_backtrace(std::string& message);

}  // namespace vantrel::py::detail
