// The linear bound, counted (corvane/work.hpp): on texts built to make a
// parser read the same stretch again and again, every parser takes at most
// work::kBound × (n + 1) steps for a text of n bytes, and no reading takes
// more than work::kReadingSteps of its own. Without the chain memo the bound
// breaks; without the scan index, a reading's own steps do. The whole
// catalogue of bench/hostile.py is checked by linear_work_check.py.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/data_group.hpp"
#include "corvane/ltm.hpp"
#include "corvane/partition.hpp"
#include "corvane/pool.hpp"
#include "corvane/snat_pool.hpp"
#include "corvane/virtual.hpp"
#include "corvane/work.hpp"

namespace {

using namespace corvane;

struct Parser {
    const char* name;
    const char* head;  // what makes it read past its first line
    std::function<void(std::string_view)> parse;
};

const std::vector<Parser>& parsers() {
    static const std::vector<Parser> all = {
        {"LTM", "", [](std::string_view t) { (void)LTM::parse(t); }},
        {"Virtual", "ltm virtual /Common/v {\n", [](std::string_view t) { (void)Virtual::parse(t); }},
        {"Pool", "ltm pool /Common/p {\n", [](std::string_view t) { (void)Pool::parse(t); }},
        {"PoolMember", "/Common/m:80 {\n", [](std::string_view t) { (void)PoolMember::parse(t); }},
        {"SnatPool", "ltm snatpool /Common/s {\n", [](std::string_view t) { (void)SnatPool::parse(t); }},
        {"DataGroup", "ltm data-group internal /Common/d {\n", [](std::string_view t) { (void)DataGroup::parse(t); }},
        {"Partition", "auth partition p {\n", [](std::string_view t) { (void)Partition::parse(t); }},
    };
    return all;
}

// A head, a unit repeated up to a size, a tail; with `fill`, the unit takes
// half the size and the fill, after the tail, the other half.
struct Family {
    const char* name;
    std::string head, unit, tail, fill;

    std::string text(std::size_t size) const {
        const std::size_t units = fill.empty() ? size : size / 2;
        std::string out = head;
        while (out.size() + unit.size() + tail.size() <= units || out.size() == head.size()) out += unit;
        out += tail;
        if (!fill.empty()) {
            while (out.size() < size) out += fill;
            out += "\n";
        }
        return out;
    }
};

// The texts that took time in the square of their length before the parsers
// counted their work, and a few of the catalogue's shapes.
const std::vector<Family>& families() {
    static const std::vector<Family> all = {
        {"numbers on one line", "", "ltm pool p { min-active-members x } ", "\n", ""},
        {"member ratios on one line", "ltm pool p {\n members {\n", "m { ratio x } ", "\n }\n}\n", ""},
        {"member ratios too large", "ltm pool p {\n members {\n", "m { ratio 70000 } ", "\n", ""},
        {"profile contexts on one line", "ltm virtual v {\n profiles {\n", "p { context x } ", "\n", ""},
        {"items in one word", "ltm virtual /Common/v {\n  ", "x{}y{}", "\n}\n", ""},
        {"member names in one word", "ltm pool p {\n members {\n", "m{}", "\n", ""},
        {"data-group keys in one word", "ltm data-group internal d {\n records {\n", "k{}", "\n", ""},
        {"word lists in one word", "", "{}", "\n", ""},
        {"a failing element after lists", "", "ltm virtual v {\nrules {\n", "ltm virtual v {\nrules { a }\n{", "x"},
        {"a failing element after blanks", "", "ltm virtual v {\nprofiles {\n",
         "ltm virtual v {\nprofiles { a { } }\n{", " "},
        {"unclosed headers", "", "ltm virtual a {\n", "}\n", ""},
        {"unclosed word lists", "", "ltm virtual a { vlans {\n", "}\n", ""},
        {"one brace a line", "", "{\n", "", ""},
        {"all kinds in turn", "",
         "ltm virtual a {\nltm pool a {\nltm snatpool a {\nltm data-group internal a {\nauth partition a { x {\n",
         "}\n", ""},
        {"members of members", "", "ltm pool a {\n members {\n m {\n", "}\n", ""},
        {"records left open", "", "ltm data-group internal a {\n records {\n k {\n", "}\n", ""},
    };
    return all;
}

struct Count {
    std::uint64_t steps;
    std::uint64_t largest_reading;
};

Count count(const Parser& p, std::string_view text) {
    (void)work::take_largest_reading();
    const std::uint64_t before = work::steps();
    p.parse(text);
    return Count{work::steps() - before, work::take_largest_reading()};
}

class Families : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Families, EveryParserStaysWithinTheBound) {
    const Family& f = families()[GetParam()];
    for (const Parser& p : parsers()) {
        for (std::size_t size : {std::size_t{4} << 10, std::size_t{16} << 10, std::size_t{64} << 10}) {
            const std::string text = p.head + f.text(size);
            SCOPED_TRACE(std::string(p.name) + " on " + f.name + ", " + std::to_string(text.size()) + " bytes");
            const Count c = count(p, text);
            EXPECT_LE(c.steps, work::kBound * (text.size() + 1));
            EXPECT_LE(c.largest_reading, work::kReadingSteps);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Work, Families, ::testing::Range(std::size_t{0}, families().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             std::string name = families()[param.param].name;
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

#if defined(CORVANE_WORK_TESTS_SANITIZED)
#define CORVANE_UNSANITIZED(name) DISABLED_##name
#else
#define CORVANE_UNSANITIZED(name) name
#endif

// Each line's word list reads to the end of the text; only the memo stops
// the next line's at what the one before it read.
TEST(Work, CORVANE_UNSANITIZED(WithoutTheMemoTheBoundBreaks)) {
    const std::string text = Family{"", "", "{\n", "", ""}.text(16 << 10);
    const Parser& ltm = parsers()[0];
    EXPECT_LE(count(ltm, text).steps, work::kBound * (text.size() + 1));
    Without memo(true, false);
    EXPECT_GT(count(ltm, text).steps, work::kBound * (text.size() + 1));
}

// Every item of the word scans it to its end; only the index stops the next
// item's scan where the one before it went.
TEST(Work, CORVANE_UNSANITIZED(WithoutTheIndexAReadingTakesTooLong)) {
    const std::string text = families()[4].text(64 << 10);  // items in one word
    const Parser& virtual_server = parsers()[1];
    EXPECT_LE(count(virtual_server, text).largest_reading, work::kReadingSteps);
    Without index(false, true);
    EXPECT_GT(count(virtual_server, text).largest_reading, work::kReadingSteps);
}

}  // namespace
