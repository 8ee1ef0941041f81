// corvane::DataGroup::parse on any text.
#include "record_checks.hpp"

// Hands every fuzz input, unchanged, to run_parser for the data-group parser.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel_fuzz::run_parser<corvane::DataGroup>(data, size);
    return 0;
}
