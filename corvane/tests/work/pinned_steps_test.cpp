// The exact steps that fixed texts take, counted (corvane/work.hpp), and the
// most that one reading took of its own. The bound tests check only
// ceilings, so work that stops being counted (a long scan's blocks, a
// top-level item, a failed reading's steps credited to its parent) would pass
// them: here any change in what is counted fails. A deliberate change to the
// counting updates this table; the failure message gives each new count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/work.hpp"
#include "counted.hpp"

namespace {

using namespace corvane;

static_assert(work::kCounted, "these tests link the counting library");

std::string repeated(std::string_view head, std::string_view unit, std::size_t times, std::string_view tail) {
    std::string out(head);
    for (std::size_t i = 0; i < times; ++i) out += unit;
    out += tail;
    return out;
}

constexpr std::string_view kVirtual =
    "ltm virtual /Common/vs_web {\n"
    "    description \"web front\"\n"
    "    destination /Common/10.0.0.1:443\n"
    "    ip-protocol tcp\n"
    "    mask 255.255.255.255\n"
    "    persist {\n        /Common/cookie {\n            default yes\n        }\n    }\n"
    "    policies {\n        /Common/p1 {\n            line one\n        }\n        /Common/p2 { }\n    }\n"
    "    pool /Common/web_pool\n"
    "    profiles {\n        /Common/http { }\n        /Common/clientssl {\n            context clientside\n"
    "        }\n    }\n"
    "    rules {\n        /Common/r1\n        \"/Common/r 2\"\n    }\n"
    "    source-address-translation {\n        pool /Common/snat1\n        type snat\n    }\n"
    "    translate-address enabled\n"
    "    vlans {\n        /Common/external\n    }\n"
    "    vlans-enabled\n"
    "    unknown-block {\n        anything here\n    }\n"
    "}\n";
constexpr std::string_view kMember =
    "/Common/10.0.0.1:80 {\n"
    "    address 10.0.0.1\n"
    "    priority-group 3\n"
    "    ratio 2\n"
    "    session monitor-enabled\n"
    "    state up\n"
    "}\n";
constexpr std::string_view kFqdn = "fqdn {\n    autopopulate enabled\n    name app.test\n}\n";
constexpr std::string_view kPool =
    "ltm pool /Common/web_pool {\n"
    "    load-balancing-mode least-connections-member\n"
    "    members {\n"
    "        /Common/10.0.0.1:80 {\n            address 10.0.0.1\n            ratio 2\n        }\n"
    "        /Common/app.test:443 {\n            fqdn {\n                autopopulate enabled\n"
    "                name app.test\n            }\n        }\n"
    "    }\n"
    "    min-active-members 2\n"
    "    monitor /Common/http\n"
    "}\n";
constexpr std::string_view kSnatPool =
    "ltm snatpool /Common/s1 {\n    members {\n        /Common/10.9.9.9\n        /Common/10.9.9.10\n    }\n}\n";
constexpr std::string_view kDataGroup =
    "ltm data-group internal /Common/dg {\n"
    "    records {\n        k1 {\n            data v1\n        }\n        k2 {\n            data \"two words\"\n       "
    " }\n    }\n"
    "    type string\n"
    "}\n";
constexpr std::string_view kPartition =
    "auth partition Tenant {\n    default-route-domain 5\n    description \"t\"\n}\n";

struct Pinned {
    const char* parser;  // its name in counted::parsers()
    const char* what;
    std::string text;
    bool reads;
    std::uint64_t steps;
    std::uint64_t largest_reading;
};

const std::vector<Pinned>& pinned() {
    static const std::vector<Pinned> all = {
        {"ltm", "every kind of object among skipped blocks",
         std::string(kPartition) + "sys global-settings {\n    hostname x\n}\n" + std::string(kVirtual) +
             std::string(kPool) + "ltm rule /Common/r {\nupon X {\n    drop\n}\n}\n" + std::string(kSnatPool) +
             std::string(kDataGroup) + "net vlan v { }\n",
         true, 576, 21},
        {"virtual", "a virtual server", std::string(kVirtual), true, 250, 21},
        {"pool", "a pool", std::string(kPool), true, 123, 17},
        {"member", "a pool member", std::string(kMember), true, 48, 15},
        {"fqdn", "a member's fqdn", std::string(kFqdn), true, 19, 10},
        {"snatpool", "a snat pool", std::string(kSnatPool), true, 36, 14},
        {"datagroup", "a data group", std::string(kDataGroup), true, 67, 14},
        {"partition", "a partition", std::string(kPartition), true, 27, 14},
        {"destination", "a destination", "/Common/10.0.0.1%3:443", true, 17, 17},
        // Each line's word list would read to the end of the text; the memo
        // stops it where the one before read.
        {"ltm", "one brace a line (the memo)", repeated("", "{\n", 2048, ""), true, 49803, 10},
        // The exact reading of a pool whose "members" tries go through the
        // memo.
        {"pool", "members keywords after blocks (exact reading)", repeated("ltm pool p {\n", "{}members\n", 400, "}"),
         true, 37898, 28},
        // Every item scans the one long word; the index reads it once.
        {"virtual", "items in one word (the index)", repeated("ltm virtual /Common/v {\n  ", "x{}y{}", 700, "\n}\n"),
         true, 35123, 19},
        // A pool of 1,500 members that fails at its end: its logged reading
        // outgrows the log, entered early while the members' chain runs.
        {"pool", "many members, then no closing brace (the log entered early)",
         repeated("ltm pool p {\n    members {\n", "        m {\n            ratio 1\n        }\n", 1500, "    }\n"),
         false, 87884, 20},
    };
    return all;
}

const counted::Parser* parser_named(std::string_view name) {
    for (const counted::Parser& p : counted::parsers()) {
        if (name == p.name) return &p;
    }
    return nullptr;
}

TEST(PinnedSteps, FixedTextsTakeTheirCountedSteps) {
    for (const Pinned& row : pinned()) {
        SCOPED_TRACE(std::string(row.parser) + " on " + row.what);
        const counted::Parser* p = parser_named(row.parser);
        ASSERT_NE(p, nullptr);
        (void)work::take_largest_reading();
        const std::uint64_t before = work::steps();
        EXPECT_EQ(p->parse(row.text), row.reads);
        EXPECT_EQ(work::steps() - before, row.steps);
        EXPECT_EQ(work::take_largest_reading(), row.largest_reading);
    }
}

TEST(PinnedSteps, EveryCountedParserHasATextPinned) {
    for (const counted::Parser& p : counted::parsers()) {
        bool found = false;
        for (const Pinned& row : pinned()) found = found || std::string_view(row.parser) == p.name;
        EXPECT_TRUE(found) << p.name;
    }
}

}  // namespace
