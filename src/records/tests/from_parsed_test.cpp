// Conversions of parser records: what a block leaves unset arrives as the
// default record's value, so the parser's defaults and the records' agree.
#include <gtest/gtest.h>

#include "records/from_parsed.hpp"

namespace vantrel {
namespace {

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

}  // namespace
}  // namespace vantrel
