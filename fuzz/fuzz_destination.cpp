// The pool-member destination parser on any text.
#include "record_checks.hpp"

// Parses each input as a destination; check aborts unless the rest or error ends the input and, on
// success, the address holds only digits and dots and the partition and port lie within the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel_fuzz;
    std::string_view in = as_text(data, size);
    auto r = corvane::parse_destination(in);
    check_result(in, r);
    if (r.ok()) {
        const auto& d = r.value();
        for (char c : d.address) check((c >= '0' && c <= '9') || c == '.', "address holds other than digits and dots");
        if (d.partition) check(within(in, *d.partition), "partition is not a slice of the text");
        check(within(in, d.port), "port is not a slice of the text");
    }
    return 0;
}
