// "ltm pool" blocks and their members.
#include "corvane/pool.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// Values run to the line end, so the description and the load-balancing mode keep their trailing
// blanks. "+2" reads as 2. Member b holds only an fqdn block, so its other fields keep their
// defaults: monitor "default", ratio 1, priority group 0 and an empty address. Member a has no
// fqdn block, so it gets disabled/none.
TEST(Pool, PropertiesAndMembers) {
    constexpr std::string_view text =
        "ltm pool /Common/web_pool {\n"
        "    description \"Web servers\"  \n"
        "    load-balancing-mode least-connections-member \n"
        "    members {\n"
        "        /Common/10.0.0.1:80 {\n"
        "            address 10.0.0.1\n"
        "            priority-group 3\n"
        "            ratio 0\n"
        "            session monitor-enabled\n"
        "            state up\n"
        "            monitor /Common/http\n"
        "            dynamic-ratio 1\n"
        "        }\n"
        "        /Common/app.test:443 {\n"
        "            fqdn {\n"
        "                autopopulate enabled\n"
        "                name app.test\n"
        "            }\n"
        "        }\n"
        "    }\n"
        "    min-active-members +2\n"
        "    monitor /Common/http and /Common/tcp\n"
        "    partition Other\n"
        "    service-down-action reset\n"
        "}\n"
        "ltm pool next { }";
    auto r = Pool::parse(text);
    const Pool& p = parsed(r);
    EXPECT_EQ(r.rest(), "ltm pool next { }");
    EXPECT_EQ(p.name.text, "/Common/web_pool");
    EXPECT_EQ(p.description, "\"Web servers\"  ");
    EXPECT_EQ(p.load_balancing_mode, "least-connections-member ");
    EXPECT_EQ(p.min_active_members, 2);
    EXPECT_EQ(p.monitor, "/Common/http and /Common/tcp");
    EXPECT_EQ(p.partition, "Other");
    ASSERT_EQ(p.members.size(), 2u);
    const PoolMember& a = p.members[0];
    EXPECT_EQ(a.name.text, "/Common/10.0.0.1:80");
    EXPECT_EQ(a.address, "10.0.0.1");
    EXPECT_EQ(a.priority_group, 3);
    EXPECT_EQ(a.ratio, 0);
    EXPECT_EQ(a.session, "monitor-enabled");
    EXPECT_EQ(a.state, "up");
    EXPECT_EQ(a.monitor, "/Common/http");
    EXPECT_EQ(a.fqdn, (MemberFqdn{"disabled", "none"}));
    const PoolMember& b = p.members[1];
    EXPECT_EQ(b.fqdn, (MemberFqdn{"enabled", "app.test"}));
    EXPECT_EQ(b.monitor, "default");
    EXPECT_EQ(b.ratio, 1);
    EXPECT_EQ(b.priority_group, 0);
    EXPECT_EQ(b.address, "");
}

TEST(Pool, EmptyBodyGivesDefaults) {
    // The last text shows that a pool needs no white space between the keyword and its name: "ltm
    // poolp" still names the pool p.
    for (std::string_view text : {"ltm pool p { }", "ltm pool p {}", "ltm poolp {\n}"}) {
        SCOPED_TRACE(text);
        const Pool& p = parsed(Pool::parse(text));
        EXPECT_EQ(p.name.text, "p");
        EXPECT_TRUE(p.members.empty());
        EXPECT_EQ(p.monitor, "");
        EXPECT_EQ(p.description, "");
        EXPECT_EQ(p.min_active_members, 0);
        EXPECT_EQ(p.load_balancing_mode, "round-robin");
        EXPECT_EQ(p.partition, "Common");
    }
}

// Wraps body lines in a pool named p and passes the built string through keep, rather than
// returning a view of the temporary directly.
std::string_view pool(std::string_view body) { return keep("ltm pool p {\n" + std::string(body) + "}\n"); }

// A number accepts at most one plus sign and leading zeros, up to 65535. Any other form leaves the
// default 0 and does not fail the pool, unlike a bad route domain in a partition block.
TEST(Pool, NumberLines) {
    struct Case {
        const char* line;
        std::uint16_t value;
    };
    const Case cases[] = {
        {"min-active-members 2\n", 2},      {"min-active-members +2\n", 2},    {"min-active-members 007\n", 7},
        {"min-active-members 65535\n", 65535}, {"min-active-members 2 \n", 0}, {"min-active-members -2\n", 0},
        {"min-active-members 65536\n", 0},  {"min-active-members +\n", 0},     {"min-active-members 2x\n", 0},
        {"min-active-members ++2\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parsed(Pool::parse(pool(c.line))).min_active_members, c.value);
    }
    // A line that does not read keeps the earlier value.
    EXPECT_EQ(parsed(Pool::parse(pool("min-active-members 4\nmin-active-members x\n"))).min_active_members, 4);
}

TEST(PoolMember, NumberLinesAndFqdn) {
    // Builds a pool with the single member m. If the parse failed, it returns a default PoolMember
    // so the caller can still read fields.
    auto member = [](std::string_view body) {
        auto r = Pool::parse(pool("members {\n m {\n" + std::string(body) + " }\n}\n"));
        EXPECT_EQ(parsed(r).members.size(), 1u);
        return r.ok() && !r.value().members.empty() ? r.value().members[0] : PoolMember{};
    };
    EXPECT_EQ(member("ratio 0\n").ratio, 0);
    // 65536 does not fit in 16 bits, so ratio keeps its default of 1.
    EXPECT_EQ(member("ratio 65536\n").ratio, 1);
    EXPECT_EQ(member("ratio 5\nratio x\n").ratio, 5);
    EXPECT_EQ(member("priority-group 65535\n").priority_group, 65535);
    EXPECT_EQ(member("fqdn {\n autopopulate enabled\n}\n").fqdn, (MemberFqdn{"enabled", "none"}));
    // In the one-line fqdn form, the unknown "other x" pair is passed over and name is still read,
    // while autopopulate stays disabled.
    EXPECT_EQ(member("fqdn { other x name n.test }\n").fqdn, (MemberFqdn{"disabled", "n.test"}));
    // A body holding only a line no member alternative knows is valid.
    PoolMember defaults;
    defaults.name = LtmPath{"m"};
    EXPECT_EQ(member("unknown thing\n"), defaults);
}

// A later members block replaces the whole list rather than adding to it, and an empty members
// block leaves no members.
TEST(Pool, SecondMembersBlockReplacesTheFirst) {
    const Pool& p = parsed(Pool::parse(pool("members {\n a {\n  address 1\n }\n b {\n  address 2\n }\n}\n"
                                            "members {\n c {\n  address 3\n }\n}\n")));
    ASSERT_EQ(p.members.size(), 1u);
    EXPECT_EQ(p.members[0].name.text, "c");
    EXPECT_TRUE(parsed(Pool::parse(pool("members { }\n"))).members.empty());
}

// A member written as "m { }" on one line fails the whole pool with Tag, and the remaining input
// starts at the members block's opening brace.
TEST(Pool, EmptyMemberWrittenOnOneLineFailsThePool) {
    expect_error(Pool::parse(pool("members {\n m { }\n}\nmonitor x\n")), ErrorKind::Tag,
                 "{\n m { }\n}\nmonitor x\n}\n");
}

// The pool still reads as complete with no members. Its monitor line and closing brace are left
// unread in rest, so monitor keeps its empty default.
TEST(Pool, EmptyMemberOnSeveralLinesEndsThePoolBodyEarly) {
    auto r = Pool::parse(pool("members {\n m {\n }\n n {\n  address 1\n }\n}\nmonitor x\n"));
    const Pool& p = parsed(r);
    EXPECT_TRUE(p.members.empty());
    EXPECT_EQ(p.monitor, "");
    EXPECT_EQ(r.rest(), "monitor x\n}\n");
}

// A one-line unknown block with content fails the pool, while an empty one like "metadata { }" is
// skipped and the lines after it are read.
TEST(Pool, OneLineUnknownBlocks) {
    expect_error(Pool::parse(pool("metadata { a b }\nmonitor x\n")), ErrorKind::Tag, "{ a b }\nmonitor x\n}\n");
    EXPECT_EQ(parsed(Pool::parse(pool("metadata { }\nmonitor x\n"))).monitor, "x");
    // Inside a member, the same block fails the member, and the members block
    // cannot be skipped either.
    expect_error(Pool::parse(pool("members {\n m {\n  metadata { a b }\n }\n}\n")), ErrorKind::Tag,
                 "{\n m {\n  metadata { a b }\n }\n}\n}\n");
}

TEST(Pool, NamesAndPartitionAccessors) {
    // The no-break spaces around the pool name are trimmed away. name_part and partition_or read
    // the trimmed path, and the member's name_part drops its route domain and port.
    const Pool& p = parsed(Pool::parse("ltm pool \u00a0/Part/web\u00a0 {\n members {\n  /Common/10.1.1.1%2:80 {\n   address a\n  }\n }\n}"));
    EXPECT_EQ(p.name.text, "/Part/web");
    EXPECT_EQ(p.name_part(), sv("web"));
    EXPECT_EQ(p.partition_or(sv("Common")), sv("Part"));
    EXPECT_EQ(p.partition_or(none), sv("Part"));
    ASSERT_EQ(p.members.size(), 1u);
    EXPECT_EQ(p.members[0].name_part(), sv("10.1.1.1"));

    const Pool& q = parsed(Pool::parse("ltm pool web { }"));
    EXPECT_EQ(q.partition_or(sv("Common")), sv("Common"));
    EXPECT_EQ(q.partition_or(none), none);
    // A "//x" name has no name part, so partition_or falls back to its default.
    const Pool& bad = parsed(Pool::parse("ltm pool //x { }"));
    EXPECT_EQ(bad.name_part(), none);
    EXPECT_EQ(bad.partition_or(sv("D")), sv("D"));
}

// Leading white space before another block is skipped, so the error's rest starts at "ltm
// virtual". Unlike a partition block, a brace touching the pool name fails here, with the rest
// left at the closing brace.
TEST(Pool, Errors) {
    const ErrorCase cases[] = {
        {"another block", "\n ltm virtual v {", ErrorKind::Tag, "ltm virtual v {"},
        {"text ends after the keyword", "ltm pool  ", ErrorKind::IsNot, ""},
        {"no brace after the name", "ltm pool p\nmonitor x\n}", ErrorKind::Tag, "monitor x\n}"},
        {"brace touching the name", "ltm pool p{\n}", ErrorKind::Tag, "}"},
        {"closing brace missing", "ltm pool p {\n monitor x\n", ErrorKind::Tag, ""},
    };
    expect_errors(cases, Pool::parse);
}

TEST(PoolMember, ParsedOnItsOwn) {
    // Leading blanks are skipped, and parsing stops after the member's closing brace and the white
    // space that follows, leaving "rest".
    auto r = PoolMember::parse("  m:80 {\n address 1.2.3.4\n }\n rest");
    EXPECT_EQ(parsed(r).address, "1.2.3.4");
    EXPECT_EQ(r.rest(), "rest");
    // A member body must hold at least one line.
    expect_error(PoolMember::parse("m {\n}"), ErrorKind::IsNot, "}");
    // A one-line fqdn block that sets only name leaves autopopulate at "disabled".
    auto f = MemberFqdn::parse(" fqdn { name x }");
    EXPECT_EQ(parsed(f), (MemberFqdn{"disabled", "x"}));
}

}  // namespace
}  // namespace corvane
