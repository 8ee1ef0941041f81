// Object paths: the pattern's captures and the path value's accessors. The
// generated comparison with a backtracking engine is ltm_path_re_check.py.
#include "corvane/ltm_path.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

struct PathCase {
    std::string_view text;
    std::optional<std::string_view> partition, name, rd, port, svc;
};

TEST(LtmPathPattern, WorkedResults) {
    const PathCase cases[] = {
        {"/Common/pool1", "Common", "pool1", none, none, none},
        {"pool1", none, "pool1", none, none, none},
        {"Common/pool1", "Common", "pool1", none, none, none},
        {"/Common/10.0.0.1:80", "Common", "10.0.0.1", none, "80", none},
        {"/Common/10.0.0.1%2:80", "Common", "10.0.0.1", "2", "80", none},
        {"10.1.1.1%10", none, "10.1.1.1", "10", none, none},
        {"a%1:", none, "a", "1", none, none},
        {"/Common/vs:http", "Common", "vs", none, none, "http"},
        {"/P/n:0080", "P", "n", none, "0080", none},
        {"/Common/1.2.3.4:99999", "Common", "1.2.3.4", none, "99999", none},
        {"/P/n:+80", "P", "n", none, none, "+80"},
        {"vs:80:90", none, "vs", none, none, "80:90"},
        {"name:", none, "name", none, none, ":"},
        {"/Common/a/b", "Common", "a", none, none, "/b"},
        {"p/q/r/s", "p", "q", none, none, "/r/s"},
        {"/Common/Common/x", "Common", "Common", none, none, "/x"},
        {"/Common/", none, "Common", none, none, "/"},
        {"/Common/pool%abc", "Common", "pool", none, none, "%abc"},
        {"/p/n%1%2", "p", "n", "1", none, "%2"},
        {"/Common/2001:db8::1", "Common", "2001", none, none, "db8::1"},
        {"/Common//x", "Common", "x", none, none, none},
        {"ab:cd/ef", none, "ab", none, none, "cd/ef"},
        {"name::80", none, "name", none, none, ":80"},
        {"/P/n:\u0663", "P", "n", none, "\u0663", none},  // a non-ASCII decimal digit
        {"a%1::", none, "a", "1", none, ":"},
    };
    // ASSERT_TRUE returns from the whole test function, so one text that fails to match stops
    // every later row from being checked; SCOPED_TRACE names the text that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto caps = match_ltm_path(c.text);
        ASSERT_TRUE(caps.has_value());
        EXPECT_EQ(caps->partition, c.partition);
        EXPECT_EQ(sv(caps->name), c.name);
        EXPECT_EQ(caps->rd, c.rd);
        EXPECT_EQ(caps->port, c.port);
        EXPECT_EQ(caps->svc, c.svc);
    }
}

// Rejected texts include empty text, a lone slash, a text that begins with a colon or percent
// sign, and any text holding white space or control characters, including the no-break and
// ideographic spaces.
TEST(LtmPathPattern, TextsThatDoNotMatch) {
    for (std::string_view text : {"", "/", ":80", "%1", "::1", "//Common//pool", "a b", "\\a", "p\n", "/Common/p\u00a0x",
                                  "\u3000p", "/:a/b"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(match_ltm_path(text).has_value());
    }
    // A one-character name still matches, in contrast to the rejected lone slash.
    EXPECT_TRUE(match_ltm_path("p").has_value());
}

// make trims Unicode white space from both ends: ASCII blanks, no-break space, em space,
// ideographic space and NEL. Input that is all white space becomes empty text. fmt gives back the
// trimmed text.
TEST(LtmPath, MakeTrimsUnicodeWhiteSpace) {
    EXPECT_EQ(LtmPath::make("  /Common/p \n").text, "/Common/p");
    EXPECT_EQ(LtmPath::make("\u00a0\u2003/Common/p\u3000\u0085").text, "/Common/p");
    EXPECT_EQ(LtmPath::make(" \t\u00a0 ").text, "");
    EXPECT_EQ(LtmPath::make("a\u200bb").text, "a\u200bb");  // a zero-width space is not white space
    EXPECT_EQ(LtmPath::make("/Common/p").fmt(), "/Common/p");
}

// name() is unset for text the pattern rejects, such as the empty path. partition_or returns the
// path's own partition when one is captured, and otherwise the given default, which may itself be
// none.
TEST(LtmPath, NameAndPartitionOr) {
    EXPECT_EQ(LtmPath{"/Common/a/b"}.name(), sv("a"));
    EXPECT_EQ(LtmPath{"/Common/"}.name(), sv("Common"));
    EXPECT_EQ(LtmPath{""}.name(), none);
    EXPECT_EQ(LtmPath{"pool1"}.partition_or(none), none);
    EXPECT_EQ(LtmPath{"pool1"}.partition_or(sv("Common")), sv("Common"));
    EXPECT_EQ(LtmPath{"Common/pool1"}.partition_or(sv("Other")), sv("Common"));
    EXPECT_EQ(LtmPath{"//x"}.partition_or(sv("D")), sv("D"));
}

}  // namespace
}  // namespace corvane
