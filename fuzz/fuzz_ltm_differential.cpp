// The whole-configuration parser against the reference (the earlier parser,
// corvane/tests/reference): the same records, rest and error on any text.
#include <cstdio>

#include "fuzz_support.hpp"
#include "ltm_compare.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel_fuzz;
    const std::string difference = corvane::reference::ltm_difference(as_text(data, size));
    if (!difference.empty()) {
        std::fprintf(stderr, "%s\n", difference.c_str());
        fail("the whole-configuration parser differs from the reference");
    }
    return 0;
}
