// The object-path matcher and the path accessors on any text.
#include "record_checks.hpp"

// Runs each input through match_ltm_path and LtmPath::make, aborting on a broken property: a match
// needs a nonempty name, never port and service together, and each capture within the input;
// service_port runs on those captures with its result discarded; the made path's text must lie
// within the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel_fuzz;
    std::string_view in = as_text(data, size);
    if (auto m = corvane::match_ltm_path(in)) {
        check(!m->name.empty(), "a match without a name");
        check(within(in, m->name), "name is not a slice of the text");
        check(!(m->port && m->svc), "both port and service captured");
        for (const auto* c : {&m->partition, &m->rd, &m->port, &m->svc})
            if (*c) check(within(in, **c), "capture is not a slice of the text");
        if (m->port) (void)corvane::service_port(*m->port);
        if (m->svc) (void)corvane::service_port(*m->svc);
    }
    auto p = corvane::LtmPath::make(in);
    check(within(in, p.text), "trimmed path is not a slice of the text");
    check_path(in, p);
    return 0;
}
