// The linear bound on every input (corvane/work.hpp): the whole-configuration
// parser and each single-object parser take at most work::kBound × (n + 1)
// steps for a text of n bytes, and no reading more than work::kReadingSteps
// of its own. On the input, and on a longer text made from it: its first byte
// chooses a head (an object's header or an inner block, or none), whether
// the rest stays as it is or goes on one line, and how many times the rest is
// repeated, up to 64 KB.
//
// Each bucket of steps a byte reached is a coverage feature of its own, so
// the fuzzer keeps the inputs that make the parsers work harder.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "corvane/data_group.hpp"
#include "corvane/ltm.hpp"
#include "corvane/partition.hpp"
#include "corvane/pool.hpp"
#include "corvane/snat_pool.hpp"
#include "corvane/virtual.hpp"
#include "corvane/work.hpp"
#include "fuzz_support.hpp"

namespace {

constexpr std::size_t kBuckets = 64;

template <std::size_t I>
[[gnu::noinline]] void reached() {
    static volatile std::size_t times = 0;
    times = times + 1;
}

template <std::size_t... I>
constexpr std::array<void (*)(), sizeof...(I)> table(std::index_sequence<I...>) {
    return {&reached<I>...};
}

constexpr auto kReached = table(std::make_index_sequence<2 * kBuckets>());

// The most steps a byte and the most steps of one reading seen, printed when
// the run ends (texts of 1 KB or more for the first: on a short text the
// steps of a parse's start weigh more than its bytes).
struct Largest {
    double steps_a_byte = 0;
    std::size_t at_size = 0;
    std::uint64_t reading = 0;
    ~Largest() {
        std::fprintf(stderr, "largest: %.2f steps a byte (a text of %zu bytes), %llu steps in one reading\n",
                     steps_a_byte, at_size, static_cast<unsigned long long>(reading));
    }
} g_largest;

template <class Parse>
void check(std::string_view text, Parse&& parse) {
    (void)corvane::work::take_largest_reading();
    const std::uint64_t before = corvane::work::steps();
    parse(text);
    const std::uint64_t steps = corvane::work::steps() - before;
    const std::uint64_t largest = corvane::work::take_largest_reading();
    if (steps > corvane::work::kBound * (text.size() + 1)) {
        std::fprintf(stderr, "%llu steps for %zu bytes\n", static_cast<unsigned long long>(steps), text.size());
        vantrel_fuzz::fail("a parse took more steps than the bound");
    }
    if (largest > corvane::work::kReadingSteps) {
        std::fprintf(stderr, "a reading took %llu steps\n", static_cast<unsigned long long>(largest));
        vantrel_fuzz::fail("a reading took more steps than its bound");
    }
    const double ratio = static_cast<double>(steps) / static_cast<double>(text.size() + 1);
    if (text.size() >= 1024 && ratio > g_largest.steps_a_byte) {
        g_largest.steps_a_byte = ratio;
        g_largest.at_size = text.size();
    }
    g_largest.reading = std::max(g_largest.reading, largest);
    // Steps a byte in quarters, and a reading's steps, as features.
    kReached[std::min<std::size_t>(kBuckets - 1, 4 * steps / (text.size() + 1))]();
    kReached[kBuckets + std::min<std::size_t>(kBuckets - 1, largest)]();
}

void check_all(std::string_view text) {
    using namespace corvane;
    check(text, [](std::string_view t) { (void)LTM::parse(t); });
    check(text, [](std::string_view t) { (void)Virtual::parse(t); });
    check(text, [](std::string_view t) { (void)Pool::parse(t); });
    check(text, [](std::string_view t) { (void)PoolMember::parse(t); });
    check(text, [](std::string_view t) { (void)MemberFqdn::parse(t); });
    check(text, [](std::string_view t) { (void)SnatPool::parse(t); });
    check(text, [](std::string_view t) { (void)DataGroup::parse(t); });
    check(text, [](std::string_view t) { (void)Partition::parse(t); });
}

constexpr std::string_view kHeads[] = {
    "",
    "ltm virtual v {\n",
    "ltm pool p {\n",
    "ltm snatpool s {\n",
    "ltm data-group internal d {\n",
    "auth partition a {\n",
    "ltm pool p {\n members {\n",
    "ltm virtual v {\n profiles {\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = vantrel_fuzz::as_text(data, size);
    check_all(text);
    if (size < 2) return 0;
    constexpr std::size_t kMaxText = 64 * 1024;
    const std::uint8_t mode = data[0];
    std::string unit(text.substr(1));
    if ((mode & 8) != 0) vantrel_fuzz::to_one_line(unit);
    std::string long_text(kHeads[mode & 7]);
    const std::size_t times = (mode >> 4) == 15 ? kMaxText : 4u << (mode >> 4);
    while (long_text.size() + unit.size() <= kMaxText && times * unit.size() > long_text.size()) long_text += unit;
    check_all(long_text);
    return 0;
}
