// "ltm snatpool" blocks, with their streaming header and braces.
#include "corvane/snat_pool.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;
using Words = std::vector<std::string_view>;

TEST(SnatPool, Reads) {
    // One block is read, and the rest starts at the next object with the newline after the closing
    // brace consumed.
    auto r = SnatPool::parse("ltm snatpool /Common/sp { members { /Common/10.0.0.1 /Common/10.0.0.2 } }\nltm pool p { }");
    const SnatPool& p = parsed(r);
    EXPECT_EQ(p.name.text, "/Common/sp");
    EXPECT_EQ(p.members, (Words{"/Common/10.0.0.1", "/Common/10.0.0.2"}));
    // With no partition line the partition is the empty view.
    EXPECT_EQ(p.partition, "");
    EXPECT_EQ(r.rest(), "ltm pool p { }");
}

// Each members block replaces the whole list instead of adding to it, and a member loses its
// quotes. The partition keeps its quotes and its trailing blank, as the rest of its line.
TEST(SnatPool, LaterItemsReplaceEarlierOnes) {
    const SnatPool& p = parsed(SnatPool::parse("ltm snatpool sp {\n"
                                               "    members {\n        a\n        b\n    }\n"
                                               "    partition Common\n"
                                               "    members {\n        \"c d\"\n    }\n"
                                               "    partition \"Other\" \n"
                                               "}"));
    EXPECT_EQ(p.members, Words{"c d"});
    EXPECT_EQ(p.partition, "\"Other\" ");
}

TEST(SnatPool, NameForms) {
    // A leading no-break space is trimmed from the name, and no white space is needed after the
    // keyword: "ltm snatpoolx" gives the name x.
    EXPECT_EQ(parsed(SnatPool::parse("ltm snatpool \u00a0sp {\n}")).name.text, "sp");
    EXPECT_EQ(parsed(SnatPool::parse("ltm snatpoolx {\n}")).name.text, "x");
}

TEST(SnatPool, StreamingOutcomes) {
    // The count is what the header still lacks. Empty or blank input needs all 12 characters of
    // "ltm snatpool", "ltm" needs 9 more, and "  ltm snatpoo" (leading blanks skipped) needs 1.
    // Past the header, an unfinished name line or body asks for 1.
    expect_incomplete(SnatPool::parse(""), 12);
    expect_incomplete(SnatPool::parse(" \n\t"), 12);
    expect_incomplete(SnatPool::parse("ltm"), 9);
    expect_incomplete(SnatPool::parse("  ltm snatpoo"), 1);
    expect_incomplete(SnatPool::parse("ltm snatpool sp\n"), 1);
    expect_incomplete(SnatPool::parse("ltm snatpool sp {\n members { a }\n"), 1);
    expect_incomplete(SnatPool::parse("ltm snatpool sp {"), 1);
    EXPECT_EQ(format_parse_error(SnatPool::parse("").error()), "Parsing requires 12 bytes/chars");
    EXPECT_EQ(format_parse_error(SnatPool::parse("ltm snatpool sp\n").error()), "Parsing requires 1 bytes/chars");
}

// A beginning that already differs ("lx") is an ordinary Tag error, not Incomplete. Lines other
// than members and partition are refused, not skipped.
TEST(SnatPool, Errors) {
    const ErrorCase cases[] = {
        {"another start", "ltm pool p { }", ErrorKind::Tag, "ltm pool p { }"},
        {"a differing beginning", "lx", ErrorKind::Tag, "lx"},
        {"keyword and white space only", "ltm snatpool \n", ErrorKind::IsNot, ""},
        {"no brace after the name", "ltm snatpool sp members", ErrorKind::Tag, "members"},
        {"another property", "ltm snatpool sp {\n    description x\n}", ErrorKind::Tag, "description x\n}"},
        {"members word touching the brace", "ltm snatpool sp {\n    members { a}\n}", ErrorKind::Tag,
         "members { a}\n}"},
    };
    expect_errors(cases, SnatPool::parse);
}

// As these cases show, a stored partition comes back over the default, except for a name without a
// path and no default, which gives none. With no partition line the default comes back as given.
TEST(SnatPool, PartitionOr) {
    auto partition_of = [](std::string_view text, std::optional<std::string_view> def) {
        auto r = SnatPool::parse(text);
        EXPECT_TRUE(r.ok());
        return r.value().partition_or(def);
    };
    EXPECT_EQ(partition_of("ltm snatpool /Common/sp {\n partition Common\n}", none), sv("Common"));
    EXPECT_EQ(partition_of("ltm snatpool sp {\n partition Common\n}", none), none);
    EXPECT_EQ(partition_of("ltm snatpool sp {\n partition Common\n}", sv("D")), sv("Common"));
    EXPECT_EQ(partition_of("ltm snatpool /Common/sp { }", none), none);
    EXPECT_EQ(partition_of("ltm snatpool /Common/sp { }", sv("D")), sv("D"));
}

}  // namespace
}  // namespace corvane
