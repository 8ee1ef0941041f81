// The whole-configuration parser on any text: it always succeeds and lists
// the partition "Common".
#include "record_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel_fuzz;
    std::string_view in = as_text(data, size);
    auto r = corvane::LTM::parse(in);
    check(r.ok(), "the whole-configuration parser failed");
    check_result(in, r);
    check_record(in, r.value());
    return 0;
}
