// The whole-configuration parser.
#include "corvane/ltm.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// Expected Common entry: empty description, route domain 0.
const Partition kCommon{"Common", "", 0};

// Only the names are compared, so the cases check order and membership without spelling out whole
// Partition values.
std::vector<std::string_view> partition_names(const LTM& ltm) {
    std::vector<std::string_view> names;
    for (const auto& p : ltm.partitions) names.push_back(p.name);
    return names;
}

// Blocks of other kinds and comment lines are passed over. The result is still a single Common
// partition, and the whole input is consumed, leaving an empty rest.
TEST(LTM, NothingKnownGivesOnlyCommon) {
    for (std::string_view text : {"", " \n\t\r\n", "sys global-settings {\n    hostname x\n}\n# comment\nnet vlan v { }\n"}) {
        SCOPED_TRACE(text);
        auto r = LTM::parse(text);
        const LTM& ltm = parsed(r);
        EXPECT_EQ(ltm.partitions, std::vector<Partition>{kCommon});
        EXPECT_TRUE(ltm.virtual_servers.empty() && ltm.pools.empty() && ltm.snat_pools.empty() && ltm.data_groups.empty());
        EXPECT_EQ(r.rest(), "");
    }
}

// A partition counts as Common only on an exact match, so "/Common" and "common" still get Common
// appended after them. A Common written in the text keeps its place and is not added a second
// time.
TEST(LTM, PartitionCommonAppendedOnlyWhenMissing) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> names;
    };
    const Case cases[] = {
        {"auth partition Common { }\nauth partition Other { }\n", {"Common", "Other"}},
        {"auth partition Other { }\nauth partition Common { }\n", {"Other", "Common"}},
        {"auth partition Other { }\n", {"Other", "Common"}},
        {"auth partition /Common { }\n", {"/Common", "Common"}},
        {"auth partition common { }\n", {"common", "Common"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(partition_names(parsed(LTM::parse(c.text))), c.names);
    }
}

// Virtual-address and rule blocks sit between the known kinds, and the rule body holds nested
// braces. The pools, virtuals, snatpools and data groups come back in text order, and Common is
// appended after the partition that was read.
TEST(LTM, EveryKindInTextOrderAmongSkippedBlocks) {
    constexpr std::string_view text =
        "ltm pool /Common/p1 {\n    members {\n        /Common/10.0.0.1:80 {\n            address 10.0.0.1\n        }\n    }\n}\n"
        "ltm virtual-address /Common/10.0.0.9 {\n    address 10.0.0.9\n    arp enabled\n    mask 255.255.255.255\n}\n"
        "ltm virtual /Common/vs1 {\n    destination /Common/10.0.0.9:80\n    pool /Common/p1\n}\n"
        "ltm rule /Common/r {\non request {\n    if { [x] } {\n        drop\n    }\n}\n}\n"
        "ltm snatpool /Common/s1 {\n    members {\n        /Common/10.9.9.9\n    }\n}\n"
        "ltm data-group internal /Common/dg {\n    records {\n        k {\n            data v\n        }\n    }\n    type string\n}\n"
        "auth partition Other {\n    default-route-domain 3\n}\n"
        "ltm pool /Common/p2 { }\n"
        "ltm virtual /Common/vs2 {\n    mask 255.255.255.255\n}\n";
    auto r = LTM::parse(text);
    const LTM& ltm = parsed(r);
    EXPECT_EQ(r.rest(), "");
    ASSERT_EQ(ltm.pools.size(), 2u);
    EXPECT_EQ(ltm.pools[0].name.text, "/Common/p1");
    EXPECT_EQ(ltm.pools[0].members.size(), 1u);
    EXPECT_EQ(ltm.pools[1].name.text, "/Common/p2");
    ASSERT_EQ(ltm.virtual_servers.size(), 2u);
    EXPECT_EQ(ltm.virtual_servers[0].pool.text, "/Common/p1");
    EXPECT_EQ(ltm.virtual_servers[1].name.text, "/Common/vs2");
    ASSERT_EQ(ltm.snat_pools.size(), 1u);
    EXPECT_EQ(ltm.snat_pools[0].members, std::vector<std::string_view>{"/Common/10.9.9.9"});
    ASSERT_EQ(ltm.data_groups.size(), 1u);
    EXPECT_EQ(ltm.data_groups[0].records, (DataGroupRecords{{"k", "v"}}));
    EXPECT_EQ(ltm.partitions, (std::vector<Partition>{{"Other", "", 3}, kCommon}));
}

// A block that holds a line its parser rejects is dropped as a whole, while later blocks of the
// same kind are still read. Here that means a one-line metadata block with content, a member
// written as "m { }", a partition line in a data group, and an app-service line in a partition.
TEST(LTM, BrokenBlocksAreDroppedAndLaterBlocksStillRead) {
    constexpr std::string_view text =
        "ltm virtual /Common/bad {\n    metadata { a b}\n    mask m\n}\n"
        "ltm pool /Common/bad { members {\n m { }\n}\n}\n"
        "ltm data-group internal /Common/bad {\n    partition x\n}\n"
        "auth partition Bad {\n    app-service none\n}\n"
        "ltm virtual /Common/good {\n    mask m\n}\n"
        "ltm pool /Common/good { }\n";
    const LTM& ltm = parsed(LTM::parse(text));
    ASSERT_EQ(ltm.virtual_servers.size(), 1u);
    EXPECT_EQ(ltm.virtual_servers[0].name.text, "/Common/good");
    ASSERT_EQ(ltm.pools.size(), 1u);
    EXPECT_EQ(ltm.pools[0].name.text, "/Common/good");
    EXPECT_TRUE(ltm.data_groups.empty());
    EXPECT_EQ(ltm.partitions, std::vector<Partition>{kCommon});
}

// A route domain that does not read only drops its partition block.
TEST(LTM, PartitionWithAnUnreadableRouteDomainIsSkipped) {
    // "x" is not a number and 70000 exceeds 16 bits, so partitions A and B are dropped. The pool
    // between them and partition C are still read.
    const LTM& ltm = parsed(LTM::parse("auth partition A {\n    default-route-domain x\n}\n"
                                       "auth partition B {\n    default-route-domain 70000\n}\n"
                                       "ltm pool p { }\n"
                                       "auth partition C {\n    default-route-domain 2\n}\n"));
    EXPECT_EQ(ltm.partitions, (std::vector<Partition>{{"C", "", 2}, kCommon}));
    EXPECT_EQ(ltm.pools.size(), 1u);
}

// When text ends inside a snatpool block or in the middle of a keyword, the parse still succeeds
// and keeps the pool read before it. The unread tail is left in rest with its leading white space
// removed, e.g. "  ltm snatpool /Common/s\n" leaves "ltm snatpool /Common/s\n".
TEST(LTM, TextEndingInsideOrAtTheBeginningOfASnatPool) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view rest;
    };
    const Case cases[] = {
        {"block without its closing brace", "ltm pool p { }\nltm snatpool /Common/s {\n    members {\n        a\n    }\n",
         "ltm snatpool /Common/s {\n    members {\n        a\n    }\n"},
        {"header without its brace", "ltm pool p { }\n  ltm snatpool /Common/s\n", "ltm snatpool /Common/s\n"},
        {"a beginning of the keyword", "ltm pool p { }\nltm", "ltm"},
        {"a longer beginning", "ltm pool p { }\n ltm snat", "ltm snat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = LTM::parse(c.text);
        const LTM& ltm = parsed(r);
        EXPECT_EQ(ltm.pools.size(), 1u);
        EXPECT_TRUE(ltm.snat_pools.empty());
        EXPECT_EQ(r.rest(), c.rest);
    }
}

TEST(LTM, SkippedLinesMayHoldKnownKeywords) {
    // A block skipped line by line offers each line to the object parsers.
    const LTM& ltm = parsed(LTM::parse("sys x y {\n    ltm pool inner { }\n}\n"));
    ASSERT_EQ(ltm.pools.size(), 1u);
    EXPECT_EQ(ltm.pools[0].name.text, "inner");
}

// The snatpool blocks fail, having read the server's rules among the words
// of their members: the rules list reaches a word whose list's end is known,
// and keeps its words all the same.
TEST(LTM, AListWhoseEndIsKnownKeepsItsWords) {
    const LTM& ltm =
        parsed(LTM::parse("ltm snatpools {members{\nltm snatpools {members{\nltm virtual v {rules{\ny }{}}"));
    ASSERT_EQ(ltm.virtual_servers.size(), 1u);
    EXPECT_EQ(ltm.virtual_servers[0].rules, std::vector<std::string_view>{"y"});
}

// The sv literal keeps its full length across the embedded NULs, where a plain char pointer would
// stop at the first one. So names and values that contain NUL are kept whole, and a line holding
// only a NUL does not end parsing.
TEST(LTM, NulIsAnOrdinaryCharacter) {
    using namespace std::string_view_literals;
    constexpr auto text = "ltm pool a\0b {\n    description x\0y\n}\n\0\nltm pool c { }\n"sv;
    const LTM& ltm = parsed(LTM::parse(text));
    ASSERT_EQ(ltm.pools.size(), 2u);
    EXPECT_EQ(ltm.pools[0].name.text, "a\0b"sv);
    EXPECT_EQ(ltm.pools[0].description, "x\0y"sv);
    EXPECT_EQ(ltm.pools[1].name.text, "c");
}

}  // namespace
}  // namespace corvane
