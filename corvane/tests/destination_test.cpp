// Pool-member destinations.
#include "corvane/destination.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// The partition is optional and may be written with one or two leading slashes or none, and it may
// contain a blank.
TEST(Destination, Reads) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> partition;
        std::string_view address;
        std::optional<std::uint16_t> rd;
        std::string_view port;
        std::string_view rest;
    };
    // Route domains above 65535 come out as 65535, not as an error. The address digits are not
    // range-checked, as in 999.01.0.0010. White space is accepted before the partition and around
    // the address, and the port runs up to white space, so it can keep extra colons.
    const Case cases[] = {
        {"/Common/10.1.1.1%2:80", "Common", "10.1.1.1", 2, "80", ""},
        {"10.1.1.1:80", none, "10.1.1.1", std::nullopt, "80", ""},
        {"Common/10.1.1.1:http", "Common", "10.1.1.1", std::nullopt, "http", ""},
        {"//Common/10.1.1.1:80", "Common", "10.1.1.1", std::nullopt, "80", ""},
        {" \t/Common/ 10.1.1.1 :80 extra", "Common", "10.1.1.1", std::nullopt, "80", "extra"},
        {"1.2.3.4%99999:0", none, "1.2.3.4", 65535, "0", ""},
        {"1.2.3.4%0:1", none, "1.2.3.4", 0, "1", ""},
        {"1.2.3.4%65535:1", none, "1.2.3.4", 65535, "1", ""},
        {"1.2.3.4%65536:1", none, "1.2.3.4", 65535, "1", ""},
        {"/Common/999.01.0.0010:80", "Common", "999.01.0.0010", std::nullopt, "80", ""},
        {"/Common/1.2.3.4:80:90", "Common", "1.2.3.4", std::nullopt, "80:90", ""},
        {"a b/1.2.3.4:80", "a b", "1.2.3.4", std::nullopt, "80", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parse_destination(c.text);
        const Destination& d = parsed(r);
        EXPECT_EQ(d.partition, c.partition);
        EXPECT_EQ(d.address, c.address);
        EXPECT_EQ(d.rd, c.rd);
        EXPECT_EQ(d.port, c.port);
        // The white space before "extra" is consumed, so the rest begins at the word.
        EXPECT_EQ(r.rest(), c.rest);
    }
}

// The address must be four dot-separated runs of ASCII digits, and the port must follow the colon
// directly. When a leading slash is not followed by a partition, the parse falls back to reading
// the address from the start, so the error stands at the whole input.
TEST(Destination, Errors) {
    const ErrorCase cases[] = {
        {"no partition, and an address cannot begin with a slash", "/1.2.3.4:80", ErrorKind::Digit, "/1.2.3.4:80"},
        {"second slash after the partition", "/Common//1.2.3.4:80", ErrorKind::Digit, "/1.2.3.4:80"},
        {"three digit runs", "/Common/1.2.3:80", ErrorKind::Char, ":80"},
        {"no colon", "/Common/1.2.3.4", ErrorKind::Tag, ""},
        {"percent without digits", "/Common/1.2.3.4%:80", ErrorKind::Tag, "%:80"},
        {"five digit runs", "/Common/1.2.3.4.5:80", ErrorKind::Tag, ".5:80"},
        {"no port", "/Common/1.2.3.4:", ErrorKind::IsNot, ""},
        {"white space before the port", "1.2.3.4: 80", ErrorKind::IsNot, " 80"},
        {"IPv6", "/Common/2001:db8::1.80", ErrorKind::Char, ":db8::1.80"},
        {"host name", "server1:80", ErrorKind::Digit, "server1:80"},
        {"empty", "", ErrorKind::Digit, ""},
        {"white space only", " \n ", ErrorKind::Digit, ""},
        {"non-ASCII digit", "\u0661.2.3.4:80", ErrorKind::Digit, "\u0661.2.3.4:80"},
    };
    expect_errors(cases, parse_destination);
}

}  // namespace
}  // namespace corvane
