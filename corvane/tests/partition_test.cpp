// "auth partition" blocks.
#include "corvane/partition.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// A repeated line of the same kind overwrites the earlier value. A description keeps everything
// after its key up to the line end, quotes and trailing blanks included. A route domain takes a
// leading plus sign and leading zeros, up to 65535. After a block, rest begins at the next block's
// keyword, with the white space before it skipped.
TEST(Partition, Reads) {
    struct Case {
        const char* name;
        std::string_view input;
        Partition partition;
        std::string_view rest;
    };
    const Case cases[] = {
        {"empty body", "auth partition Common { }", {"Common", "", 0}, ""},
        {"last line of each kind wins",
         "auth partition P {\n    default-route-domain 5\n    description Test partition\n    default-route-domain 7\n}\n",
         {"P", "Test partition", 7}, ""},
        {"quotes and trailing blanks kept", "auth partition P {\n description \"a b\" \n}", {"P", "\"a b\" ", 0}, ""},
        {"brace touching the name", "auth partition P1{\n}", {"P1", "", 0}, ""},
        {"plus sign and leading zeros", "auth partition P {\n default-route-domain +007\n}", {"P", "", 7}, ""},
        {"largest route domain", "auth partition P {\n default-route-domain 65535\n}", {"P", "", 65535}, ""},
        {"text after the block stays", "  auth partition A { }\n auth partition B { }", {"A", "", 0}, "auth partition B { }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Partition::parse(c.input);
        EXPECT_EQ(parsed(r), c.partition);
        EXPECT_EQ(r.rest(), c.rest);
    }
}

TEST(Partition, Errors) {
    // Each case gives the error kind and the input left where parsing stopped. In the one-line
    // form the description value runs to the line end and takes the brace with it, so the closing
    // brace is missing and the rest is empty.
    const ErrorCase cases[] = {
        {"another block", "ltm pool p { }", ErrorKind::Tag, "ltm pool p { }"},
        {"no white space after the keyword", "auth partitionX { }", ErrorKind::MultiSpace, "X { }"},
        {"text ends after the keyword", "auth partition", ErrorKind::MultiSpace, ""},
        {"no name", "auth partition {\n}", ErrorKind::IsNot, "{\n}"},
        {"no brace", "auth partition P\n description x\n}", ErrorKind::Tag, "description x\n}"},
        {"another property", "auth partition P {\n    app-service none\n}", ErrorKind::Tag, "app-service none\n}"},
        {"closing brace missing", "auth partition P {\n description x\n", ErrorKind::Tag, ""},
        {"one-line block: the value takes the brace", "auth partition P { description x }", ErrorKind::Tag, ""},
    };
    expect_errors(cases, Partition::parse);
}

// A route domain that is not an unsigned 16-bit decimal number makes its line
// unreadable, like any line the block does not know: an ordinary error, never
// anything that ends the call.
TEST(Partition, RouteDomainThatIsNotANumberIsAnOrdinaryError) {
    // Trailing blanks, a sign other than plus, values past 65535, a bare plus and digits that
    // overflow any integer all fail. In every case the remaining input begins at the key, so the
    // whole line is reported.
    const char* values[] = {"5 ", "-1", "65536", "x", "+", "5\t", "99999999999999999999"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        std::string text = "auth partition P {\n    default-route-domain " + std::string(value) + "\n}";
        std::string line = "default-route-domain " + std::string(value) + "\n}";
        auto r = Partition::parse(text);
        expect_error(r, ErrorKind::Tag, line);
        // The first 38 characters cover the fixed message prefix up to the start of the remaining
        // input, which shows the formatted error quotes the unread line.
        EXPECT_EQ(format_parse_error(r.error()).substr(0, 38), "Parsing Error: Error { input: \"default");
    }
    // The one-line form: the value runs to the end of the line.
    expect_error(Partition::parse("auth partition P { default-route-domain 5 }"), ErrorKind::Tag,
                 "default-route-domain 5 }");
}

}  // namespace
}  // namespace corvane
