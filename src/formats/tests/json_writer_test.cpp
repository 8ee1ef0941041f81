/*
 * Checks the JSON writer through samples::json, comparing the exact text written for each record
 * type. The cases show which fields are written. Required ones like name, destination, mask and
 * type always appear, even when empty. A blank-only partition description or snat pool, and a
 * default fqdn, are left out. A blank data-group description and a ratio of 0 are still written.
 * String escaping is covered separately: only the quote, the backslash and bytes below 0x20 are
 * escaped. The last test shows that formats::write_json appends to the caller's buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/formats.hpp"
#include "samples.hpp"

namespace vantrel {
namespace {

using samples::json;

TEST(JsonWriter, EveryRecordType) {
    // Each case pairs a label, a lambda that writes a record, and the exact text expected. The ltm
    // case builds its expectation from the sample records' own output.
    const samples::WriteCase<std::string> cases[] = {
        {"profile", [] { return json(Profile{"tcp", std::nullopt}); }, R"({"name":"tcp"})"},
        {"profile with context", [] { return json(Profile{"/Common/clientssl", "clientside"}); },
         R"({"name":"/Common/clientssl","context":"clientside"})"},
        {"snat with blank pool", [] { return json(Snat{"automap", " \t"}); }, R"({"type":"automap"})"},
        {"new snat", [] { return json(Snat{}); }, R"({"type":""})"},
        {"member fqdn", [] { return json(MemberFqdn{"disabled", "none"}); },
         R"({"autopopulate":"disabled","name":"none"})"},
        {"partition", [] { return json(Partition{"Common", 0, "   "}); },
         R"({"name":"Common","default-route-domain":0})"},
        {"partition with description", [] { return json(Partition{"P", 65535, " d "}); },
         R"({"name":"P","default-route-domain":65535,"description":" d "})"},
        {"virtual", [] { return json(samples::web_virtual()); },
         R"({"name":"/Common/vs_web","destination":"/Common/10.1.10.20:443","partition":"Common",)"
         R"("ip-protocol":"tcp","creation-time":"2023-01-10:08:00:00","profiles":[{"name":"/Common/tcp"},)"
         R"({"name":"/Common/clientssl","context":"clientside"}],"persist":{"name":"/Common/cookie",)"
         R"("default":"yes"},"mask":"255.255.255.255","pool":"/Common/web_pool",)"
         R"("source-address-translation":{"type":"automap"},"translate_address":"enabled",)"
         R"("translate_port":"enabled","vlans":["/Common/external"],"vlans_enabled":true,)"
         R"("source":"0.0.0.0/0","rules":["/Common/redirect"],"policies":[["/Common/pol1",["a","b"]]]})"},
        {"empty virtual", [] { return json(Virtual{}); },
         R"({"name":"","destination":"","ip-protocol":"","mask":"","translate_address":"",)"
         R"("translate_port":"","source":""})"},
        {"pool", [] { return json(samples::web_pool()); },
         R"({"name":"/Common/web_pool","members":[{"name":"10.1.1.1:80","destination":"10.1.1.1",)"
         R"("session":"monitor-enabled","state":"up"},{"name":"node-b:443","destination":"node-b.example",)"
         R"("priority-group":2,"fqdn":{"autopopulate":"enabled","name":"node-b.example"},)"
         R"("monitor":"/Common/http","ratio":5}],"monitor":"/Common/http","min-active-members":1,)"
         R"("load-balancing-mode":"least-connections-member"})"},
        {"member with ratio 0", [] { return json(PoolMember{"m", "", 0, "", "", {"disabled", "none"}, "", 0}); },
         R"({"name":"m","ratio":0})"},
        {"data group", [] { return json(samples::hosts_group()); },
         R"({"name":"/Common/hosts","records":{"10.0.0.0/8":"","web":"10.1.1.1"},"type":"ip"})"},
        {"data group without records", [] { return json(DataGroup{"g", {}, " ", "string"}); },
         R"({"name":"g","records":{},"description":" ","type":"string"})"},
        {"snat pool", [] { return json(samples::snat_pool()); },
         R"({"name":"/Common/snat1","members":["/Common/10.2.0.1","/Common/10.2.0.2"],"partition":"Common"})"},
        {"snat pool without members", [] { return json(SnatPool{"s", {}, ""}); }, R"({"name":"s","members":[]})"},
        {"empty ltm", [] { return json(LTM{}); },
         R"({"partitions":[],"virtual_servers":[],"pools":[],"snat_pools":[],"data_groups":[]})"},
        {"ltm", [] { return json(samples::small_ltm()); },
         R"({"partitions":[{"name":"Common","default-route-domain":0}],"virtual_servers":[)" +
             json(samples::web_virtual()) + R"(],"pools":[)" + json(samples::web_pool()) + R"(],"snat_pools":[)" +
             json(samples::snat_pool()) + R"(],"data_groups":[)" + json(samples::hosts_group()) + "]}"},
    };
    // expect_writes runs the whole table of cases.
    samples::expect_writes(cases);
}

TEST(JsonWriter, PolicyPairs) {
    Virtual v;
    v.policies = {{"p1", {"a", "b"}}, {"p2", {}}};
    // Policies are written as [name, [lines]] pairs, the same two-element shape the reader
    // requires. An empty list of lines stays as [].
    EXPECT_NE(json(v).find(R"("policies":[["p1",["a","b"]],["p2",[]]])"), std::string::npos) << json(v);
}

TEST(JsonWriter, StringEscapes) {
    struct Case {
        const char* name;
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"tab, line feed, carriage return", "\t\n\r", R"("\t\n\r")"},
        {"backspace and form feed", "\b\f", R"("\b\f")"},
        {"other controls", std::string("\x00\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")"},
        {"passed unchanged", "\x7f/\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80", "\"\x7f/\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80\""},
        {"blanks kept", " word ", R"(" word ")"},
        {"empty", "", R"("")"},
        // Past the first block of sixteen bytes, and in the last block,
        // which overlaps the one before.
        {"escapes after sixteen bytes", "0123456789abcdefg\"h\x01", R"("0123456789abcdefg\"h\u0001")"},
        {"escape as the last byte of 33", std::string(32, 'x') + "\\", std::string(1, '"').append(32, 'x').append(R"(\\")")},
        {"non-ASCII after an escape", "\"0123456789abcdef\xc3\xa9", "\"\\\"0123456789abcdef\xc3\xa9\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text is written as a Profile name, so the output is {"name":<escaped>}.
        EXPECT_EQ(json(Profile{c.text, std::nullopt}), R"({"name":)" + c.written + "}");
    }
}

TEST(JsonWriter, AppendsToTheBuffer) {
    std::string out = "x";
    // The record is appended after the existing "x"; the buffer is not cleared first.
    formats::write_json(Profile{"a", std::nullopt}, out);
    EXPECT_EQ(out, R"(x{"name":"a"})");
}

}  // namespace
}  // namespace vantrel
