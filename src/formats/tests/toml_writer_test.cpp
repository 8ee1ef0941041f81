/*
 * Checks the TOML writer by comparing the whole text that `toml` returns for a configuration value
 * with an expected string. The document cases go through `samples::expect_writes`. The array,
 * string-form and record-key tests each loop over a case table, vary one field of an otherwise
 * default value and check the complete output. The expected texts fix the layout: plain key-value
 * lines come first, then table and array-of-tables sections, each after a blank line, and empty
 * lists stay inline as `key = []`. Shared constants and section helpers let the virtual server and
 * pool samples be checked both alone and nested in an LTM.
 */
#include <gtest/gtest.h>

#include <string>

#include "samples.hpp"

namespace vantrel {
namespace {

using samples::toml;

// Value lines of `samples::web_virtual()`, reused unchanged after the `[[virtual_servers]]` header
// in the LTM case. The single policy is written with the outer array and the policy's own array
// fused into `[[`, its two lines broken onto indented lines, and each inner closing bracket flush
// left.
const char* const kWebVirtualValues =
    "name = \"/Common/vs_web\"\n"
    "destination = \"/Common/10.1.10.20:443\"\n"
    "partition = \"Common\"\n"
    "ip-protocol = \"tcp\"\n"
    "creation-time = \"2023-01-10:08:00:00\"\n"
    "mask = \"255.255.255.255\"\n"
    "pool = \"/Common/web_pool\"\n"
    "translate_address = \"enabled\"\n"
    "translate_port = \"enabled\"\n"
    "vlans = [\"/Common/external\"]\n"
    "vlans_enabled = true\n"
    "source = \"0.0.0.0/0\"\n"
    "rules = [\"/Common/redirect\"]\n"
    "policies = [[\n"
    "    \"/Common/pol1\",\n"
    "    [\n"
    "    \"a\",\n"
    "    \"b\",\n"
    "],\n"
    "]]\n";

// The sections of the sample virtual server under `prefix` ("" or "x.").
std::string web_virtual_sections(const std::string& prefix) {
    // Every section opens with a blank line. `[[...profiles]]` repeats once per profile, while
    // persist and source-address-translation are single tables. With the prefix "virtual_servers."
    // they become subtables of the latest `[[virtual_servers]]` entry.
    return "\n[[" + prefix + "profiles]]\nname = \"/Common/tcp\"\n"
           "\n[[" + prefix + "profiles]]\nname = \"/Common/clientssl\"\ncontext = \"clientside\"\n"
           "\n[" + prefix + "persist]\nname = \"/Common/cookie\"\ndefault = \"yes\"\n"
           "\n[" + prefix + "source-address-translation]\ntype = \"automap\"\n";
}

// The fqdn table follows the second member as `members.fqdn`, so it belongs to that member alone;
// the first member has none. Numbers such as priority-group 2 and ratio 5 are written bare.
std::string web_pool_sections(const std::string& prefix) {
    return "\n[[" + prefix + "members]]\nname = \"10.1.1.1:80\"\ndestination = \"10.1.1.1\"\n"
           "session = \"monitor-enabled\"\nstate = \"up\"\n"
           "\n[[" + prefix + "members]]\nname = \"node-b:443\"\ndestination = \"node-b.example\"\n"
           "priority-group = 2\nmonitor = \"/Common/http\"\nratio = 5\n"
           "\n[" + prefix + "members.fqdn]\nautopopulate = \"enabled\"\nname = \"node-b.example\"\n";
}

// Value lines of `samples::web_pool()`; its section lines come from `web_pool_sections`.
const char* const kWebPoolValues =
    "name = \"/Common/web_pool\"\n"
    "monitor = \"/Common/http\"\n"
    "min-active-members = 1\n"
    "load-balancing-mode = \"least-connections-member\"\n";

// Which fields are left out depends on the type, as the cases show. A `std::nullopt` profile field
// gives no line, but empty MemberFqdn and Snat texts are still written as `""`. The third
// Partition field, even a tab, gives no line, and neither does an empty SnatPool partition. A
// DataGroup description of " " is written, while "" is not.
TEST(TomlWriter, Documents) {
    // The member case shows that empty texts and the zero in PoolMember's second through fifth
    // fields give no lines. The fqdn table then comes after all value lines. The records table is
    // written even when empty. In an LTM, empty lists stay as value lines ahead of every section,
    // so a non-empty partitions list moves from first place to a `[[partitions]]` section after
    // them. When no list is empty the output starts straight with a header, with no blank line.
    const samples::WriteCase<std::string> cases[] = {
        {"profile", [] { return toml(Profile{"tcp", std::nullopt}); }, "name = \"tcp\"\n"},
        {"snat", [] { return toml(Snat{"", "p"}); }, "type = \"\"\npool = \"p\"\n"},
        {"member fqdn with empty texts", [] { return toml(MemberFqdn{"", ""}); }, "autopopulate = \"\"\nname = \"\"\n"},
        {"partition with route domain 0", [] { return toml(Partition{"Common", 0, "\t"}); },
         "name = \"Common\"\ndefault-route-domain = 0\n"},
        {"virtual", [] { return toml(samples::web_virtual()); },
         kWebVirtualValues + web_virtual_sections("")},
        {"pool", [] { return toml(samples::web_pool()); }, kWebPoolValues + web_pool_sections("")},
        {"member: value lines before the fqdn section",
         [] { return toml(PoolMember{"m", "", 0, "", "", {"enabled", "h"}, "/Common/http", 5}); },
         "name = \"m\"\nmonitor = \"/Common/http\"\nratio = 5\n\n[fqdn]\nautopopulate = \"enabled\"\nname = \"h\"\n"},
        {"data group", [] { return toml(samples::hosts_group()); },
         "name = \"/Common/hosts\"\ntype = \"ip\"\n\n[records]\n\"10.0.0.0/8\" = \"\"\nweb = \"10.1.1.1\"\n"},
        {"data group without records", [] { return toml(DataGroup{"g", {}, " ", "t"}); },
         "name = \"g\"\ndescription = \" \"\ntype = \"t\"\n\n[records]\n"},
        {"snat pool of two members", [] { return toml(samples::snat_pool()); },
         "name = \"/Common/snat1\"\nmembers = [\n    \"/Common/10.2.0.1\",\n    \"/Common/10.2.0.2\",\n]\n"
         "partition = \"Common\"\n"},
        {"snat pool without members", [] { return toml(SnatPool{"s", {}, ""}); }, "name = \"s\"\nmembers = []\n"},
        {"empty ltm", [] { return toml(LTM{}); },
         "partitions = []\nvirtual_servers = []\npools = []\nsnat_pools = []\ndata_groups = []\n"},
        {"ltm with one partition: empty lists first",
         [] { return toml(LTM{{Partition{"Common", 0, ""}}, {}, {}, {}, {}}); },
         "virtual_servers = []\npools = []\nsnat_pools = []\ndata_groups = []\n\n[[partitions]]\nname = \"Common\"\n"
         "default-route-domain = 0\n"},
        {"ltm with every list: no empty line first",
         [] { return toml(samples::small_ltm()); },
         "[[partitions]]\nname = \"Common\"\ndefault-route-domain = 0\n\n[[virtual_servers]]\n" +
             std::string(kWebVirtualValues) + web_virtual_sections("virtual_servers.") + "\n[[pools]]\n" +
             kWebPoolValues + web_pool_sections("pools.") +
             "\n[[snat_pools]]\nname = \"/Common/snat1\"\nmembers = [\n    \"/Common/10.2.0.1\",\n"
             "    \"/Common/10.2.0.2\",\n]\npartition = \"Common\"\n"
             "\n[[data_groups]]\nname = \"/Common/hosts\"\ntype = \"ip\"\n\n[data_groups.records]\n"
             "\"10.0.0.0/8\" = \"\"\nweb = \"10.1.1.1\"\n"},
        {"ltm data group without records",
         [] { return toml(LTM{{}, {}, {}, {}, {DataGroup{"g", {}, "", "t"}}}); },
         "partitions = []\nvirtual_servers = []\npools = []\nsnat_pools = []\n\n[[data_groups]]\nname = \"g\"\n"
         "type = \"t\"\n\n[data_groups.records]\n"},
    };
    // Each case pairs a name, a builder lambda and the full expected text.
    samples::expect_writes(cases);
}

// A one-element array stays on one line, while two or more elements go on indented lines, each
// with a trailing comma. One policy fuses the brackets into `[[ ... ]]`, but two policies are
// written as `[` with each policy as an indented `[` block. A policy with no lines gives `[]`.
TEST(TomlWriter, ArraysAndPolicies) {
    struct Case {
        const char* name;
        std::vector<Policy> policies;
        std::vector<Text> vlans;
        std::string lines;
    };
    const Case cases[] = {
        {"one vlan", {}, {"a"}, "vlans = [\"a\"]\n"},
        {"two vlans", {}, {"a", "b"}, "vlans = [\n    \"a\",\n    \"b\",\n]\n"},
        {"policy of two lines", {{"p1", {"a", "b"}}}, {},
         "policies = [[\n    \"p1\",\n    [\n    \"a\",\n    \"b\",\n],\n]]\n"},
        {"policy without lines", {{"p", {}}}, {}, "policies = [[\n    \"p\",\n    [],\n]]\n"},
        {"policy of one line", {{"p", {"a"}}}, {}, "policies = [[\n    \"p\",\n    [\"a\"],\n]]\n"},
        {"two policies", {{"p1", {"a"}}, {"p2", {}}}, {},
         "policies = [\n    [\n    \"p1\",\n    [\"a\"],\n],\n    [\n    \"p2\",\n    [],\n],\n]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Virtual v;
        v.policies = c.policies;
        v.vlans = c.vlans;
        // The fields a default Virtual still writes as `""`; pool, partition, rules and the other
        // value fields give no line when empty.
        const std::string head =
            "name = \"\"\ndestination = \"\"\nip-protocol = \"\"\nmask = \"\"\ntranslate_address = \"\"\n"
            "translate_port = \"\"\n";
        // "vlans" stands before "source", "policies" after it.
        const std::string expected = c.vlans.empty() ? head + "source = \"\"\n" + c.lines
                                                     : head + c.lines + "source = \"\"\n";
        EXPECT_EQ(toml(v), expected);
    }
}

TEST(TomlWriter, StringForms) {
    struct Case {
        const char* name;
        std::string text;
        std::string form;
    };
    const Case cases[] = {
        {"plain", "a b", "\"a b\""},
        {"empty", "", "\"\""},
        {"backslash: literal", "C:\\dir", "'C:\\dir'"},
        {"backslash and apostrophe", "it's C:\\", "'''it's C:\\'''"},
        {"apostrophe first", "'a\\", "''''a\\'''"},
        {"ends with an apostrophe", "C:\\dir'", "\"C:\\\\dir'\""},
        {"three apostrophes", "a'''b\\", "\"a'''b\\\\\""},
        {"apostrophe without backslash", "it's", "\"it's\""},
        {"quotation mark", "a\"b", "\"a\\\"b\""},
        {"tab", "a\tb", "\"a\\tb\""},
        {"tab in a literal", "a\tb\\", "'a\tb\\'"},
        {"short escapes", "\b\f\r", "\"\\b\\f\\r\""},
        {"other controls", std::string("\x00\x01\x1b\x1f\x7f", 5), "\"\\u0000\\u0001\\u001B\\u001F\\u007F\""},
        {"control and backslash: basic", "\x01\\", "\"\\u0001\\\\\""},
        {"non-ASCII unchanged", "\xc3\xa9\xc2\x85\xe2\x80\xa8\xf0\x9f\x98\x80", "\"\xc3\xa9\xc2\x85\xe2\x80\xa8\xf0\x9f\x98\x80\""},
        {"line feed: multi-line basic", "a\nb", "\"\"\"\na\nb\"\"\""},
        {"CR LF: multi-line basic", "a\r\nb\"", "\"\"\"\na\\r\nb\\\"\"\"\""},
        {"line feed and backslash: multi-line literal", "a\\\nb", "'''\na\\\nb'''"},
        {"line feed, backslash, CR: multi-line basic", "a\\\r\nb", "\"\"\"\na\\\\\\r\nb\"\"\""},
        {"line feeds kept past sixteen bytes", "0123456789abcdef\n0123456789abcdef\n",
         "\"\"\"\n0123456789abcdef\n0123456789abcdef\n\"\"\""},
        {"DEL past sixteen bytes", "0123456789abcdefgh\x7f", "\"0123456789abcdefgh\\u007F\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text goes in as the autopopulate value, so each form is checked inside a whole line,
        // next to a fixed second line.
        EXPECT_EQ(toml(MemberFqdn{c.text, "n"}), "autopopulate = " + c.form + "\nname = \"n\"\n");
    }
}

// Keys stay bare only when made of ASCII letters, digits, `_` and `-`. Any other key, the empty
// key included, becomes a single-line quoted key. Unlike a value, a line feed in a key is escaped
// as `\n` and does not switch to a multi-line form.
TEST(TomlWriter, RecordsKeys) {
    struct Case {
        const char* name;
        std::string key;
        std::string form;
    };
    const Case cases[] = {
        {"bare", "Az_09-", "Az_09-"},
        {"dot and slash", "10.0.0.0/8", "\"10.0.0.0/8\""},
        {"blank", "a b", "\"a b\""},
        {"empty", "", "\"\""},
        {"line feed", "a\nb", "\"a\\nb\""},
        {"backslash and quote", "a\\\"", "\"a\\\\\\\"\""},
        {"non-ASCII", "\xc3\xa9", "\"\xc3\xa9\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toml(DataGroup{"g", {{c.key, "v"}}, "", "t"}),
                  "name = \"g\"\ntype = \"t\"\n\n[records]\n" + c.form + " = \"v\"\n");
    }
}

}  // namespace
}  // namespace vantrel
