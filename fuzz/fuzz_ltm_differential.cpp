// The parsers against the reference (the earlier parsers, kept in
// corvane/tests/reference): the same records, rest and error on any text,
// for the whole configuration and for each single-object parser.
#include <cstdio>

#include "fuzz_support.hpp"
#include "ltm_compare.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel_fuzz;
    const std::string_view text = as_text(data, size);
    std::string difference = corvane::reference::ltm_difference(text);
    if (difference.empty()) difference = corvane::reference::object_difference(text);
    if (!difference.empty()) {
        std::fprintf(stderr, "%s\n", difference.c_str());
        fail("a parser differs from the reference");
    }
    return 0;
}
