// "ltm data-group internal" blocks.
#include "corvane/data_group.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

TEST(DataGroup, Reads) {
    auto r = DataGroup::parse("ltm data-group internal /Common/dg {\n"
                              "    records {\n"
                              "        a {\n"
                              "            data 1\n"
                              "        }\n"
                              "        \"k1\" {\n"
                              "            data \"two words\"\n"
                              "        }\n"
                              "        q { data \"one line\" }\n"
                              "    }\n"
                              "    type string\n"
                              "}\nnext");
    const DataGroup& d = parsed(r);
    EXPECT_EQ(d.name.text, "/Common/dg");
    EXPECT_EQ(d.type, "string");
    EXPECT_EQ(d.description, "");
    EXPECT_EQ(d.records, (DataGroupRecords{{"a", "1"}, {"k1", "two words"}, {"q", "one line"}}));
    EXPECT_EQ(r.rest(), "next");
}

TEST(DataGroup, QuotesDroppedFromTypeAndDescription) {
    const DataGroup& d = parsed(DataGroup::parse("ltm data-group internal dg {\n type \"ip\"\n description \"My list\"\n}"));
    EXPECT_EQ(d.type, "ip");
    EXPECT_EQ(d.description, "My list");
    EXPECT_TRUE(d.records.empty());
}

// Two kinds of replacement: in one records block a repeated key takes its later value but keeps
// its first place, so "a" stays before "b"; a second records block replaces the first one whole,
// with no merging, even when another property stands between them.
TEST(DataGroup, LaterRecordsReplace) {
    const DataGroup& dup = parsed(DataGroup::parse(
        "ltm data-group internal dg {\n records {\n  a {\n   data 1\n  }\n  b {\n   data 3\n  }\n  a {\n   data 2\n  }\n }\n}"));
    EXPECT_EQ(dup.records, (DataGroupRecords{{"a", "2"}, {"b", "3"}}));
    const DataGroup& blocks = parsed(DataGroup::parse("ltm data-group internal dg {\n"
                                                      " records {\n  a {\n   data 1\n  }\n }\n"
                                                      " description d\n"
                                                      " records {\n  b {\n   data 2\n  }\n }\n}"));
    EXPECT_EQ(blocks.records, (DataGroupRecords{{"b", "2"}}));
    EXPECT_EQ(blocks.description, "d");
    // An empty records block yields no records, not an error.
    EXPECT_TRUE(parsed(DataGroup::parse("ltm data-group internal dg {\n records { }\n}")).records.empty());
}

// Checks key order and last-value replacement over many records in one block, from sizes where
// every key is distinct to one where a single key repeats a thousand times.
TEST(DataGroup, ManyRecordsWithRepeatedKeysKeepFirstAppearanceOrder) {
    // (records, distinct keys): searched directly, through an index made at
    // once and grown several times, one key repeated throughout.
    const std::pair<int, int> cases[] = {{16, 5}, {17, 17}, {200, 50}, {600, 600}, {1000, 1}};
    for (const auto& [count, distinct] : cases) {
        SCOPED_TRACE(std::to_string(count) + " records, " + std::to_string(distinct) + " keys");
        std::string text = "ltm data-group internal dg {\n records {\n";
        // Record i gets key "k" followed by i % distinct and value "v" followed by i, so key k
        // first appears at record k and again every distinct records after that.
        for (int i = 0; i < count; ++i)
            text += "  k" + std::to_string(i % distinct) + " {\n   data v" + std::to_string(i) + "\n  }\n";
        text += " }\n}";
        const DataGroup& d = parsed(DataGroup::parse(text));
        // One entry per distinct key, however often the key repeats.
        ASSERT_EQ(d.records.size(), static_cast<std::size_t>(distinct));
        for (std::size_t k = 0; k < static_cast<std::size_t>(distinct); ++k) {
            // The last record index below count that is congruent to k modulo distinct; for
            // example count 16, distinct 5, k 2 gives 2 + (13 / 5) * 5 = 12, the last of records
            // 2, 7 and 12.
            const std::size_t last = k + (static_cast<std::size_t>(count) - 1 - k) / static_cast<std::size_t>(distinct) *
                                             static_cast<std::size_t>(distinct);
            // Entries stand in first-appearance order, so entry k holds key k.
            ASSERT_EQ(d.records[k].first.substr(1), std::to_string(k));
            // Each entry holds the value of that key's last record.
            ASSERT_EQ(d.records[k].second.substr(1), std::to_string(last));
            // The prefixes are checked separately because substr(1) alone would accept any first
            // character.
            ASSERT_EQ(d.records[k].first[0], 'k');
            ASSERT_EQ(d.records[k].second[0], 'v');
        }
    }
}

// The no-break space before the brace counts as white space and is trimmed, so its bytes do not
// end up in the name.
TEST(DataGroup, NameTrimmedOfUnicodeWhiteSpace) {
    EXPECT_EQ(parsed(DataGroup::parse("ltm data-group internal dg\u00a0 {\n type t\n}")).name.text, "dg");
}

// Each case gives a label, the input, the expected error kind and the text at which the error
// stands. A bad record fails the whole records property, so those errors stand at "records {". An
// empty body fails at "}", which shows the block needs at least one property.
TEST(DataGroup, Errors) {
    const ErrorCase cases[] = {
        {"another block", "ltm data-group external x { }", ErrorKind::Tag, "ltm data-group external x { }"},
        {"no white space after the keyword", "ltm data-group internalx {", ErrorKind::MultiSpace, "x {"},
        {"no name", "ltm data-group internal ", ErrorKind::IsNot, ""},
        {"no brace", "ltm data-group internal dg type x", ErrorKind::Tag, "type x"},
        {"empty body", "ltm data-group internal dg { }", ErrorKind::Tag, "}"},
        {"another property first", "ltm data-group internal dg {\n partition x\n}", ErrorKind::Tag, "partition x\n}"},
        // A first line that fails stands with the error of the last
        // alternative, "type".
        {"first line begins with type", "ltm data-group internal dg {\n typex y\n}", ErrorKind::IsA, "x y\n}"},
        {"first line is an empty quoted type", "ltm data-group internal dg {\n type \"\"\n}", ErrorKind::IsNot,
         "\n}"},
        {"another property later", "ltm data-group internal dg {\n type t\n partition x\n}", ErrorKind::Tag,
         "partition x\n}"},
        {"record without a data line", "ltm data-group internal dg {\n records {\n  k { }\n }\n}", ErrorKind::Tag,
         "records {\n  k { }\n }\n}"},
        // The value takes the brace; the records block's brace closes the
        // record and the block's brace the records block.
        {"one-line record with an unquoted value", "ltm data-group internal dg {\n records {\n  k { data v }\n }\n}",
         ErrorKind::Tag, ""},
        {"quoted key with a blank", "ltm data-group internal dg {\n records {\n  \"a b\" {\n   data v\n  }\n }\n}",
         ErrorKind::Tag, "records {\n  \"a b\" {\n   data v\n  }\n }\n}"},
        {"brace touching the key", "ltm data-group internal dg {\n records {\n  k{\n   data v\n  }\n }\n}",
         ErrorKind::Tag, "records {\n  k{\n   data v\n  }\n }\n}"},
    };
    expect_errors(cases, DataGroup::parse);
}

}  // namespace
}  // namespace corvane
