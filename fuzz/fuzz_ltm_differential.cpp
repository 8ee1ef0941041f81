// The parsers against the reference (the earlier parsers, kept in
// corvane/tests/reference): the same records, rest and error on any text,
// for the whole configuration and for each single-object parser. Also on the
// input read as a repeat count (its first byte) and a unit repeated that many
// times, on its lines or on one, the shape of text that makes a parser read
// the same stretch again: the memo that keeps the parsers linear must not
// change what they read.
#include <algorithm>
#include <cstdio>
#include <string>

#include "fuzz_support.hpp"
#include "ltm_compare.hpp"

namespace {

void compare(std::string_view text) {
    std::string difference = corvane::reference::ltm_difference(text);
    if (difference.empty()) difference = corvane::reference::object_difference(text);
    if (!difference.empty()) {
        std::fprintf(stderr, "%s\n", difference.c_str());
        vantrel_fuzz::fail("a parser differs from the reference");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel_fuzz;
    const std::string_view text = as_text(data, size);
    compare(text);
    if (size >= 2) {
        // The reference takes time in the square of such texts: they stay
        // short.
        constexpr std::size_t kMaxRepeated = 16 * 1024;
        // With the first byte's high bit, the unit on one line.
        std::string unit(text.substr(1));
        if ((data[0] & 0x80) != 0) vantrel_fuzz::to_one_line(unit);
        std::size_t times = 2 + (data[0] & 0x7F) % 48;
        if (times * unit.size() > kMaxRepeated) times = std::max<std::size_t>(2, kMaxRepeated / unit.size());
        if (times * unit.size() <= 2 * kMaxRepeated) {
            std::string repeated;
            repeated.reserve(times * unit.size());
            for (std::size_t i = 0; i < times; ++i) repeated += unit;
            compare(repeated);
        }
    }
    return 0;
}
