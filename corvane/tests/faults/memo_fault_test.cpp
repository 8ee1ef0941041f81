// Faults of the memo, forced (src/faults.hpp) into the copy of the library
// built to force them, where a reading before the fault read the same
// stretch, so that it can be told. Where a reading of an object went wrong, a release
// build lets the memo go and reads the object once more without it: the
// parse gives what an ordinary one gives, the objects after it read without
// the memo too. A counting build stops at the fault, so that the tests and
// the fuzzers see it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/ltm.hpp"
#include "faults.hpp"
#include "work_count.hpp"

namespace corvane {
namespace {

using detail::fault::Fault;

std::string repeated(std::string_view unit, std::size_t n) {
    std::string out;
    out.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

// Configurations whose objects go through the logged and exact readings:
// their lists outgrow what a first reading keeps, or a failed object before
// them read their text. Each has a second such object, which is read
// without the memo once the first let it go.
struct Text {
    const char* name;
    std::string text;
    std::size_t objects;  // read by an ordinary parse, "Common" included
};

const Text& text(std::string_view name) {
    static const std::vector<Text> all = {
        {"virtual servers",
         "auth partition T {\n}\nltm virtual /T/v {\n    destination /T/10.0.0.1:80\n    vlans { " +
             repeated("a ", 4097) + "}\n}\nltm virtual /T/w {\n    profiles {\n" + repeated("        p { }\n", 2000) +
             "    }\n}\nltm pool /T/p {\n    members {\n        m:80 {\n            address 10.0.0.2\n        }\n"
             "    }\n}\n",
         5},
        {"pools",
         "ltm pool /T/p {\n    members {\n" +
             repeated("        m:80 {\n            address 10.0.0.2\n        }\n", 600) +
             "    }\n    monitor http\n}\nltm pool /T/q {\n    members {\n" +
             repeated("        n:443 {\n            ratio 2\n        }\n", 600) + "    }\n}\n",
         3},
        {"data groups",
         "ltm data-group internal /T/d {\n    records {\n" +
             repeated("        k {\n            data v\n        }\n", 3000) +
             "    }\n    type string\n}\nltm data-group internal /T/e {\n    records {\n" +
             repeated("        j {\n            data w\n        }\n", 3000) + "    }\n}\n",
         3},
        // A second list of a kind in one object: were the first list's
        // pending elements left so, the second's end would settle them.
        {"two lists of a kind",
         "ltm virtual /T/v {\n    vlans { " + repeated("word ", 1200) + "}\n    vlans { a }\n}\n" +
             "ltm virtual /T/w {\n    rules { " + repeated("r ", 4097) + "}\n}\n",
         3},
        // The snatpool fails having read the virtual server's lists as its
        // words: the server's first readings meet what the memo knows.
        {"snatpool over a virtual server",
         "ltm snatpool A {\n members { a\nltm virtual B {\n vlans { " + repeated("w ", 4097) +
             "}\n rules { r }\n}\nltm pool /T/q {\n    members {\n" + repeated("        m:80 {\n        }\n", 900) +
             "    }\n}\n",
         3},
    };
    for (const Text& t : all) {
        if (t.name == name) return t;
    }
    ADD_FAILURE() << "no text " << name;
    return all.front();
}

struct Case {
    Fault fault;
    const char* what;   // the fault
    const char* stops;  // what a counting build stops with
    std::vector<const char*> texts;
};

const std::vector<Case>& cases() {
    static const std::vector<const char*> kAll = {"virtual servers", "pools", "data groups",
                                                  "snatpool over a virtual server"};
    // Those whose first logged reading follows a quick one that read (the
    // snatpool's stopped).
    static const std::vector<const char*> kReadQuickly = {"virtual servers", "pools", "data groups"};
    static const std::vector<Case> all = {
        // At the body's chain, which fails the object.
        {Fault::WrongAnswerExact, "the memo answers a failure to an exact reading",
         "the exact reading of an object that read failed", kAll},
        // At a word list, which an alternative then reads past (as a skipped
        // block): the object still reads, to the same end, but the exact
        // reading meets elements that the logged one did not.
        {Fault::WrongAnswerWords, "the memo answers a failure to a word list's exact reading",
         "an exact reading of an element that nothing is known of",
         {"virtual servers", "snatpool over a virtual server"}},
        {Fault::LoggedReadingFails, "a logged reading fails after a quick one read",
         "the logged reading of an object that read quickly read otherwise", kReadQuickly},
        {Fault::CutFailurePair, "a failure logged without the first half of its pair", "a failure entry cut in two",
         kAll},
        {Fault::SecondOutcome, "an element entered with a second outcome", "two outcomes at one position", kAll},
        {Fault::UnendedChain, "a chain that never tells its end", "a chain that never ended", kAll},
        // The vlans outgrow the log, entered early while they run, and no
        // chain of their kind ends after them in their object.
        {Fault::UnsettledPending,
         "elements left pending to the end of their object",
         "an object read with a chain still pending",
         {"virtual servers"}},
        {Fault::UnsettledPending, "elements left pending to the next list of their kind",
         "a chain begun with elements of its kind pending", {"two lists of a kind"}},
        {Fault::ErrorInputOutside, "an error encoded with an input outside the text",
         "an error whose input does not run to the end of the text", kAll},
    };
    return all;
}

void arm(const Case& c) {
    detail::fault::g_state = {};
    detail::fault::g_state.armed = c.fault;
}

std::size_t objects(const LTM& ltm) {
    return ltm.partitions.size() + ltm.virtual_servers.size() + ltm.pools.size() + ltm.snat_pools.size() +
           ltm.data_groups.size();
}

TEST(MemoFaults, ReleaseBuildsReadTheObjectAgainWithoutTheMemo) {
    if (work::detail::kChecked) GTEST_SKIP() << "a counting build stops instead";
    for (const Case& c : cases()) {
        for (const char* name : c.texts) {
            SCOPED_TRACE(std::string(c.what) + " in " + name);
            const Text& t = text(name);
            detail::fault::g_state = {};
            const auto ordinary = LTM::parse(t.text);
            ASSERT_TRUE(ordinary.ok());
            EXPECT_EQ(objects(ordinary.value()), t.objects);
            arm(c);
            const auto faulty = LTM::parse(t.text);
            EXPECT_EQ(detail::fault::g_state.struck, 1u);
            EXPECT_GE(detail::fault::g_state.breaches, 1u) << "the memo was not let go";
            ASSERT_TRUE(faulty.ok());
            EXPECT_TRUE(faulty.value() == ordinary.value());
            EXPECT_EQ(faulty.rest(), ordinary.rest());
        }
    }
    detail::fault::g_state = {};
}

TEST(MemoFaultsDeathTest, CountingBuildsStop) {
    if (!work::detail::kChecked) GTEST_SKIP() << "a release build reads on";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases()) {
        for (const char* name : c.texts) {
            SCOPED_TRACE(std::string(c.what) + " in " + name);
            const Text& t = text(name);
            EXPECT_DEATH(
                {
                    arm(c);
                    (void)LTM::parse(t.text);
                },
                std::string("corvane: ") + c.stops);
        }
    }
}

}  // namespace
}  // namespace corvane
