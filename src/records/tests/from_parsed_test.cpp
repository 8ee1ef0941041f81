// Conversions of parser records: what a block leaves unset arrives as the
// default record's value, so the parser's defaults and the records' agree.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "records/from_parsed.hpp"

namespace vantrel {
namespace {

// `unit` n times, each "{}" in it replaced with the count.
std::string repeated(std::string_view unit, int n) {
    std::string out;
    const std::size_t at = unit.find("{}");
    for (int i = 0; i < n; ++i) {
        out += unit.substr(0, at);
        if (at != std::string_view::npos) out += std::to_string(i) + std::string(unit.substr(at + 2));
    }
    return out;
}

// Lists of many pages each, in every list field: a record handed over hands
// their pages back as they are read.
std::string long_lists_virtual() {
    return "ltm virtual v {\n    vlans {\n" + repeated("        a{}\n", 20000) + "    }\n    rules {\n" +
           repeated("        r{}\n", 20000) + "    }\n    profiles {\n" +
           repeated("        p{} {\n            context all\n        }\n", 20000) + "    }\n    policies {\n" +
           repeated("        q{} { }\n", 20000) + "        q {\n" + repeated("            line {}\n", 20000) +
           "        }\n    }\n    security-log-profiles {\n" + repeated("        s{}\n", 20000) + "    }\n}\n";
}

// The record converted from a parser record handed over, and from one kept.
template <class Parsed>
auto handed_over_and_kept(const std::string& text) {
    auto kept = Parsed::parse(text);
    auto handed = Parsed::parse(text);
    EXPECT_TRUE(kept.ok() && handed.ok());
    auto want = from_parsed(kept.value());
    return std::pair(from_parsed(std::move(handed).value()), std::move(want));
}

TEST(FromParsed, UnsetKeysGiveTheDefaultRecords) {
    auto parsed = corvane::Pool::parse(
        "ltm pool web {\n    members {\n        node-a:80 {\n            address 10.0.0.1\n        }\n    }\n}\n");
    ASSERT_TRUE(parsed.ok());
    PoolMember member;
    member.name = "node-a:80";
    member.destination = "10.0.0.1";
    Pool want;
    want.name = "web";
    want.members = {member};
    EXPECT_EQ(from_parsed(parsed.value()), want);
}

TEST(FromParsed, RecordHandedOverConvertsAsOneKept) {
    const auto [v, v_kept] = handed_over_and_kept<corvane::Virtual>(long_lists_virtual());
    EXPECT_EQ(v, v_kept);
    EXPECT_EQ(v.vlans.size() + v.rules.size() + v.profiles.size() + v.security_log_profiles.size(), 80000u);
    ASSERT_EQ(v.policies.size(), 20001u);
    EXPECT_EQ(v.policies.back().second.size(), 20000u);

    const auto [p, p_kept] = handed_over_and_kept<corvane::Pool>(
        "ltm pool p {\n    members {\n" + repeated("        m{}:1 {\n            ratio 2\n        }\n", 20000) +
        "    }\n}\n");
    EXPECT_EQ(p, p_kept);
    EXPECT_EQ(p.members.size(), 20000u);

    const auto [s, s_kept] = handed_over_and_kept<corvane::SnatPool>("ltm snatpool s {\n    members {\n" +
                                                                     repeated("        a{}\n", 40000) + "    }\n}\n");
    EXPECT_EQ(s, s_kept);
    EXPECT_EQ(s.members.size(), 40000u);

    const auto [d, d_kept] = handed_over_and_kept<corvane::DataGroup>(
        "ltm data-group internal d {\n    records {\n" +
        repeated("        k{} {\n            data v\n        }\n", 20000) + "    }\n    type string\n}\n");
    EXPECT_EQ(d, d_kept);
    EXPECT_EQ(d.records.size(), 20000u);
}

}  // namespace
}  // namespace vantrel
