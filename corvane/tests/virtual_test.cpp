// "ltm virtual" blocks.
#include "corvane/virtual.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;
using Words = std::vector<std::string_view>;

// Every known property once, with trailing blanks on some lines, quoted values, nested blocks, and
// unknown lines and blocks at the end. A second object follows so the rest can be checked.
constexpr std::string_view kFull =
    "  ltm virtual /Common/vs_web \n"
    "{\n"
    "    creation-time 2023-01-02:03:04:05\n"
    "    description \"web front\"\n"
    "    destination /Common/10.0.0.1:443  \n"
    "    fallback-persistence /Common/source_addr\n"
    "    fw-enforced-policy /Common/fw1\n"
    "    ip-protocol tcp  \n"
    "    last-modified-time 2023-02-03:04:05:06\n"
    "    mask 255.255.255.255\n"
    "    partition Common\n"
    "    persist {\n"
    "        /Common/cookie {\n"
    "            default yes\n"
    "        }\n"
    "    }\n"
    "    policies {\n"
    "        /Common/p1 {\n"
    "            line one\n"
    "        }\n"
    "        /Common/p2 { }\n"
    "    }\n"
    "    pool /Common/web_pool \n"
    "    profiles {\n"
    "        /Common/http { }\n"
    "        /Common/clientssl {\n"
    "            context clientside\n"
    "        }\n"
    "    }\n"
    "    rules {\n"
    "        /Common/r1\n"
    "        \"/Common/r 2\"\n"
    "    }\n"
    "    security-log-profiles {\n"
    "        \"/Common/Log all\"\n"
    "    }\n"
    "    source 0.0.0.0/0\n"
    "    source-address-translation {\n"
    "        pool /Common/snat1\n"
    "        type snat\n"
    "    }\n"
    "    translate-address enabled\n"
    "    translate-port disabled\n"
    "    vlans {\n"
    "        /Common/external\n"
    "    }\n"
    "    vlans-enabled\n"
    "    disabled\n"
    "    unknown-line with words\n"
    "    unknown-block {\n"
    "        anything here\n"
    "    }\n"
    "}\n"
    "ltm pool next { }";

TEST(Virtual, EveryProperty) {
    auto r = Virtual::parse(kFull);
    const Virtual& v = parsed(r);
    // The rest begins at the next object.
    EXPECT_EQ(r.rest(), "ltm pool next { }");
    EXPECT_EQ(v.name.text, "/Common/vs_web");
    // Names and paths lose their trailing blanks. The description keeps its quotes and ip-protocol
    // keeps its trailing blanks, because those values are the rest of the line as written.
    EXPECT_EQ(v.destination.text, "/Common/10.0.0.1:443");
    EXPECT_EQ(v.description, "\"web front\"");
    EXPECT_EQ(v.partition, "Common");
    EXPECT_EQ(v.ip_protocol, "tcp  ");
    EXPECT_EQ(v.creation_time, sv("2023-01-02:03:04:05"));
    EXPECT_EQ(v.last_modified_time, sv("2023-02-03:04:05:06"));
    // A profile's context is optional, and persistence holds one entry with its default.
    EXPECT_EQ(v.profiles, (std::vector<Profile>{{"/Common/http", none}, {"/Common/clientssl", sv("clientside")}}));
    EXPECT_EQ(v.persist, (Persistence{"/Common/cookie", sv("yes")}));
    EXPECT_EQ(v.fallback_persistence, sv("/Common/source_addr"));
    EXPECT_EQ(v.mask, "255.255.255.255");
    EXPECT_EQ(v.pool.text, "/Common/web_pool");
    EXPECT_EQ(v.snat, (Snat{"snat", "/Common/snat1"}));
    EXPECT_EQ(v.translate_address, "enabled");
    EXPECT_EQ(v.translate_port, "disabled");
    EXPECT_EQ(v.vlans, Words{"/Common/external"});
    EXPECT_TRUE(v.vlans_enabled);
    EXPECT_EQ(v.source, "0.0.0.0/0");
    EXPECT_TRUE(v.disabled);
    // Quoted entries in word lists lose their quotes.
    EXPECT_EQ(v.rules, (Words{"/Common/r1", "/Common/r 2"}));
    EXPECT_EQ(v.policies, (std::vector<PolicyEntry>{{"/Common/p1", {"line one"}}, {"/Common/p2", {}}}));
    EXPECT_EQ(v.fw_enforced_policy, sv("/Common/fw1"));
    EXPECT_EQ(v.security_log_profiles, Words{"/Common/Log all"});
}

TEST(Virtual, Defaults) {
    // The body holds one line because an empty body is an error, as the Errors table shows.
    const Virtual& v = parsed(Virtual::parse("ltm virtual vs {\n    mask any\n}"));
    EXPECT_EQ(v.name.text, "vs");
    // Absent properties give empty views, none, false or empty lists. Source address translation
    // gives a pair of empty views, not an absent value.
    EXPECT_EQ(v.destination.text, "");
    EXPECT_EQ(v.creation_time, none);
    EXPECT_FALSE(v.persist.has_value());
    EXPECT_EQ(v.fallback_persistence, none);
    EXPECT_EQ(v.snat, (Snat{"", ""}));
    EXPECT_FALSE(v.vlans_enabled);
    EXPECT_FALSE(v.disabled);
    EXPECT_TRUE(v.profiles.empty() && v.rules.empty() && v.policies.empty() && v.vlans.empty());
}

// Builds a virtual-server block around the given body lines.
std::string_view block(std::string_view body) { return keep("ltm virtual vs {\n" + std::string(body) + "}\n"); }

// Later lines win for destination and replace whole word lists, but a bare "fallback-persistence
// none" leaves the earlier value.
TEST(Virtual, LaterPropertiesReplaceEarlierOnes) {
    const Virtual& v = parsed(Virtual::parse(block("destination 1.1.1.1:80\n"
                                                   "vlans {\n a\n b\n}\n"
                                                   "destination 2.2.2.2:80\n"
                                                   "vlans {\n c\n}\n"
                                                   "fallback-persistence /Common/p\n"
                                                   "fallback-persistence none\n")));
    EXPECT_EQ(v.destination.text, "2.2.2.2:80");
    EXPECT_EQ(v.vlans, Words{"c"});
    EXPECT_EQ(v.fallback_persistence, sv("/Common/p"));
}

TEST(Virtual, FallbackPersistenceNoneWithATrailingBlankIsStored) {
    // Only the exact word none is passed over; with a trailing blank the value is stored as
    // written.
    const Virtual& v = parsed(Virtual::parse(block("fallback-persistence none \n")));
    EXPECT_EQ(v.fallback_persistence, sv("none "));
}

TEST(Virtual, NamesAndPathsAreTrimmedOfUnicodeWhiteSpace) {
    // No-break and ideographic spaces count as white space when names and paths are trimmed, at
    // both ends.
    const Virtual& v = parsed(Virtual::parse(block("destination \u00a0/Common/d\u3000 \npool /Common/p \t\n")));
    EXPECT_EQ(v.destination.text, "/Common/d");
    EXPECT_EQ(v.pool.text, "/Common/p");
    EXPECT_EQ(parsed(Virtual::parse("ltm virtual \u00a0vs\u00a0 {\nmask m\n}")).name.text, "vs");
}

TEST(Virtual, OneLinePersistMakesPersistenceAbsent) {
    // A later "persist none" clears the persistence read from the block before it.
    const Virtual& v = parsed(Virtual::parse(block("persist {\n  c {\n    default yes\n  }\n}\npersist none\n")));
    EXPECT_FALSE(v.persist.has_value());
}

TEST(Virtual, PersistBlockThatTheBlockFormCannotReadEndsTheBodyEarly) {
    // The entry holds a line besides "default": the one-line form reads "{",
    // the entry is skipped as an unknown block, and the persist block's own
    // closing brace closes the virtual server.
    std::string_view text = block("persist {\n  c {\n    default yes\n    other x\n  }\n}\nmask m\n");
    // The parse still succeeds, but the rest begins at mask, so mask stays empty.
    auto r = Virtual::parse(text);
    const Virtual& v = parsed(r);
    EXPECT_FALSE(v.persist.has_value());
    EXPECT_EQ(v.mask, "");
    EXPECT_EQ(r.rest(), "mask m\n}\n");
}

TEST(Virtual, ProfilesEntriesAndContexts) {
    // With several context lines the last one wins, and an empty profiles block on one line gives
    // no profiles.
    const Virtual& v = parsed(Virtual::parse(block("profiles {\n  a { }\n  b {\n    context one\n    context two\n  }\n}\n")));
    EXPECT_EQ(v.profiles, (std::vector<Profile>{{"a", none}, {"b", sv("two")}}));
    EXPECT_TRUE(parsed(Virtual::parse(block("profiles { }\n"))).profiles.empty());
}

TEST(Virtual, ProfileWithAnotherLineIsSkippedAndEndsTheBody) {
    // An entry holding a line other than context is skipped as an unknown block. The profiles
    // block's own closing brace then closes the virtual server, leaving mask and the real closing
    // brace as the rest.
    std::string_view text = block("profiles {\n  a {\n    other x\n  }\n}\nmask m\n");
    auto r = Virtual::parse(text);
    const Virtual& v = parsed(r);
    EXPECT_TRUE(v.profiles.empty());
    EXPECT_EQ(r.rest(), "mask m\n}\n");
}

TEST(Virtual, UnknownNestedBlockIsSkippedOnlyToItsFirstClosingBrace) {
    // Skipping stops at the inner block's brace. The outer block's brace then closes the virtual
    // server, leaving mask unread.
    auto r = Virtual::parse(block("outer {\n  inner {\n    x\n  }\n}\nmask m\n"));
    EXPECT_EQ(parsed(r).mask, "");
    EXPECT_EQ(r.rest(), "mask m\n}\n");
}

TEST(Virtual, OneLineUnknownBlocks) {
    // Words with blanks before the closing brace: skipped as a line up to the
    // "{", then as a bare word list.
    EXPECT_EQ(parsed(Virtual::parse(block("metadata { a b }\nmask m\n"))).mask, "m");
    // The last word touching the brace: nothing reads the "{".
    expect_error(Virtual::parse(block("metadata { a b}\nmask m\n")), ErrorKind::Tag, "{ a b}\nmask m\n}\n");
    // A known word list behaves the same way: a last entry touching the brace is a Tag error at
    // the list's brace.
    expect_error(Virtual::parse(block("rules { /Common/r}\n")), ErrorKind::Tag, "{ /Common/r}\n}\n");
}

TEST(Virtual, WordListsFlagsAndSkippedLines) {
    // "rules none" gives an empty list, and "vlans-other" does not set vlans_enabled. A one-line
    // translation block gives its type with an empty pool.
    const Virtual& v = parsed(Virtual::parse(block("rules none\nvlans-other x\nsource-address-translation { type automap }\n")));
    EXPECT_TRUE(v.rules.empty());
    EXPECT_FALSE(v.vlans_enabled);
    EXPECT_EQ(v.snat, (Snat{"automap", ""}));
    // Unknown lines inside the translation block are skipped.
    const Virtual& w = parsed(Virtual::parse(block("source-address-translation {\n  kind x\n  type lsn\n}\n")));
    EXPECT_EQ(w.snat, (Snat{"lsn", ""}));
    // A flag keyword is matched as the beginning of the text.
    const Virtual& f = parsed(Virtual::parse(block("disabledfoo\n")));
    EXPECT_TRUE(f.disabled);
}

TEST(Virtual, PoliciesWithEmptyBlocks) {
    // An empty policy block may be written on one line or across two, and both give an entry with
    // no lines.
    const Virtual& v = parsed(Virtual::parse(block("policies {\n  a { }\n  b {\n  }\n}\n")));
    EXPECT_EQ(v.policies, (std::vector<PolicyEntry>{{"a", {}}, {"b", {}}}));
    EXPECT_TRUE(parsed(Virtual::parse(block("policies { }\n"))).policies.empty());
}

TEST(Virtual, Errors) {
    // Leading blanks are skipped before the Tag error. Unlike a snat pool, a virtual server needs
    // white space after its keyword, and input that stops early is an ordinary error, not a
    // request for more bytes. A brace glued to the name fails where a missing brace does, and a
    // body on the header's line is refused.
    const ErrorCase cases[] = {
        {"another block", "  ltm pool p { }", ErrorKind::Tag, "ltm pool p { }"},
        {"no white space after the keyword", "ltm virtualx {", ErrorKind::MultiSpace, "x {"},
        {"text ends after the keyword", "ltm virtual \n", ErrorKind::IsNot, ""},
        {"no brace after the name", "ltm virtual vs\n mask m\n}", ErrorKind::Tag, "mask m\n}"},
        {"brace touching the name", "ltm virtual vs{\n mask m\n}", ErrorKind::Tag, "mask m\n}"},
        {"empty body", "ltm virtual vs {\n  \n}", ErrorKind::IsNot, "}"},
        {"text ends after the brace", "ltm virtual vs {  ", ErrorKind::IsNot, ""},
        {"closing brace missing", "ltm virtual vs {\n mask m\n", ErrorKind::Tag, ""},
        {"whole block on one line", "ltm virtual vs { destination 1.1.1.1:80 }", ErrorKind::Tag, ""},
        // The brace ends the word list's word, longer than a scan's window,
        // where a scan for plain words would run on to the blank.
        {"a long word before a brace",
         "ltm virtual 9 {{c0cz.z1b91:0c//:9bc9zaz/a.b1.c1/1x..0az9b9bc.y99ycx9y1c/z.a9:xzx} }}", ErrorKind::IsNot,
         "{c0cz.z1b91:0c//:9bc9zaz/a.b1.c1/1x..0az9b9bc.y99ycx9y1c/z.a9:xzx} }}"},
    };
    // Each row goes through Virtual::parse and must give an ordinary error of its kind with
    // exactly the stated remaining text.
    expect_errors(cases, Virtual::parse);
}

}  // namespace
}  // namespace corvane
