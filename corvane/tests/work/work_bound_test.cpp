// The linear bound, counted (corvane/work.hpp) and judged by growth: on texts
// built to make a parser read the same stretch again and again (counted.hpp),
// every parser's counted steps a byte stay flat from a size to four times it
// and to sixteen times it, within work::bound(n), and no reading takes more
// than work::kReadingSteps of its own. A counting build also checks the argument's premises on every
// parse, and stops at one that does not hold. Without the chain memo the
// steps grow with the square of the text, and without the scan index a
// reading's own steps grow. The whole catalogue of bench/hostile.py is
// checked the same way by linear_work_check.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "corvane/work.hpp"
#include "counted.hpp"

namespace {

using namespace corvane;
using counted::Family;
using counted::Parser;

// The most that steps a byte may grow from one size to four times it, and
// again to sixteen times it: a parse that reads a stretch again for every
// unit grows about fourfold each time. An object whose values outgrow their
// allowance is read again, in other modes, which raises its steps a byte
// once, at the size where it happens: growth must not go on.
constexpr double kGrowth = 1.25;

#if defined(CORVANE_WORK_TESTS_SANITIZED)
// Under the sanitizers the parsers run several times slower.
constexpr std::size_t kSmall = 2 << 10;
#else
constexpr std::size_t kSmall = 4 << 10;
#endif
constexpr std::size_t kBig = 16 * kSmall;

struct Count {
    std::uint64_t steps;
    std::uint64_t largest_reading;
    double per_byte;
};

Count count(const Parser& p, std::string_view text) {
    (void)work::take_report();
    const std::uint64_t before = work::steps();
    (void)p.parse(text);
    const std::uint64_t steps = work::steps() - before;
    return Count{steps, work::take_report().largest_reading,
                 static_cast<double>(steps) / static_cast<double>(text.size() + 1)};
}

// How steps a byte grow from `small` to four times it and to sixteen times
// it: the smaller of the two steps.
double growth(const Parser& p, const Family& f, std::size_t small) {
    const Count a = count(p, p.head + f.text(small));
    const Count b = count(p, p.head + f.text(4 * small));
    const Count c = count(p, p.head + f.text(16 * small));
    return std::min(b.per_byte / a.per_byte, c.per_byte / b.per_byte);
}

const Parser& parser(std::string_view name) {
    for (const Parser& p : counted::parsers()) {
        if (name == p.name) return p;
    }
    throw std::invalid_argument("no such parser");
}

const Family& family(std::string_view name) {
    for (const Family& f : counted::families()) {
        if (name == f.name) return f;
    }
    throw std::invalid_argument("no such family");
}

class Families : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Families, EveryParserGrowsLinearly) {
    const Family& f = counted::families()[GetParam()];
    for (const Parser& p : counted::parsers()) {
        const std::string small = p.head + f.text(kSmall);
        const std::string middle = p.head + f.text(4 * kSmall);
        const std::string big = p.head + f.text(kBig);
        SCOPED_TRACE(std::string(p.name) + " on " + f.name + ", " + std::to_string(small.size()) + " to " +
                     std::to_string(big.size()) + " bytes");
        const Count a = count(p, small);
        const Count b = count(p, middle);
        const Count c = count(p, big);
        EXPECT_LE(std::min(b.per_byte / a.per_byte, c.per_byte / b.per_byte), kGrowth)
            << a.per_byte << ", " << b.per_byte << " and " << c.per_byte << " steps a byte";
        EXPECT_LE(c.steps, work::bound(big.size()));
        EXPECT_LE(std::max({a.largest_reading, b.largest_reading, c.largest_reading}), work::kReadingSteps);
    }
}

INSTANTIATE_TEST_SUITE_P(Work, Families, ::testing::Range(std::size_t{0}, counted::families().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             std::string name = counted::families()[param.param].name;
                             for (char& ch : name) {
                                 if (ch == ' ' || ch == '-') ch = '_';
                             }
                             return name;
                         });

// Turns the memo or the index off for one test, and on again.
class Without {
public:
    Without(bool memo, bool index) {
        work::set_memo(!memo);
        work::set_index(!index);
    }
    ~Without() {
        work::set_memo(true);
        work::set_index(true);
    }
};

// Without the memo, the growth check sees the shapes that read a stretch
// again for every unit: each line's word list reads to the end of the text;
// each "members" keyword reads a member's items to the end; each pool
// reaches the long blank name again. Small sizes: these take the square of
// their length.
TEST(Work, WithoutTheMemoTheGrowthIsQuadratic) {
    struct Case {
        const char* parser;
        const char* family;
    };
    for (const Case& c : {Case{"ltm", "one brace a line"}, Case{"pool", "members keywords after blocks"},
                          Case{"ltm", "a long blank name after open members"}}) {
        SCOPED_TRACE(std::string(c.parser) + " on " + c.family);
        const Parser& p = parser(c.parser);
        const Family& f = family(c.family);
        EXPECT_LE(growth(p, f, 1 << 10), kGrowth);
        Without memo(true, false);
        EXPECT_GT(growth(p, f, 1 << 10), 2.0);
    }
}

// Every item of the word scans it to its end; only the index stops the next
// item's scan where the one before it went.
TEST(Work, WithoutTheIndexAReadingTakesTooLong) {
    const std::string text = family("items in one word").text(kBig);
    const Parser& virtual_server = parser("virtual");
    EXPECT_LE(count(virtual_server, text).largest_reading, work::kReadingSteps);
    Without index(false, true);
    EXPECT_GT(count(virtual_server, text).largest_reading, work::kReadingSteps);
}

}  // namespace
