/*
 * Checks the YAML writer's output byte for byte and checks that libyaml reads each text back
 * unchanged. Whole records are compared against expected documents, then policies, record keys and
 * single scalars are checked separately for layout and quoting style. `scalar_cases` feeds two
 * tests: one compares the exact written form, the other reads the text back. For read-back,
 * `ltm_holding` puts one text into many positions of an LTM, and `expect_reads_back` loads the
 * writer's output with `load_yaml` and pulls the text out of each position again.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "samples.hpp"
#include "yaml_tree.hpp"

namespace vantrel {
namespace {

using testing::load_yaml;
using testing::YamlNode;

using samples::yaml;

// The lines of `text` as a sequence item: the first after "- ", the others
// two columns further right.
std::string as_item(const std::string& text) {
    // std::getline drops each line break and the loop adds one back after every line, so a text
    // without a final line break gains one; an empty text gives "". For example, "a: 1\n\nb: 2\n"
    // becomes "- a: 1\n\n  b: 2\n".
    std::istringstream in(text);
    std::string line, out;
    bool first = true;
    while (std::getline(in, line)) {
        // An empty line gets no indent, so the result never has lines made only of blanks.
        out += first ? "- " : (line.empty() ? "" : "  ");
        out += line + "\n";
        first = false;
    }
    return out;
}

// The expected text for samples::web_virtual(). The "ltm" case reuses it, shifted right by
// as_item, under virtual_servers. Its last lines show a policy as a sequence that holds a name and
// a nested sequence.
const char* const kWebVirtualYaml =
    "name: /Common/vs_web\n"
    "destination: /Common/10.1.10.20:443\n"
    "partition: Common\n"
    "ip-protocol: tcp\n"
    "creation-time: 2023-01-10:08:00:00\n"
    "profiles:\n"
    "- name: /Common/tcp\n"
    "- name: /Common/clientssl\n"
    "  context: clientside\n"
    "persist:\n"
    "  name: /Common/cookie\n"
    "  default: yes\n"
    "mask: 255.255.255.255\n"
    "pool: /Common/web_pool\n"
    "source-address-translation:\n"
    "  type: automap\n"
    "translate_address: enabled\n"
    "translate_port: enabled\n"
    "vlans:\n"
    "- /Common/external\n"
    "vlans_enabled: true\n"
    "source: 0.0.0.0/0\n"
    "rules:\n"
    "- /Common/redirect\n"
    "policies:\n"
    "- - /Common/pol1\n"
    "  - - a\n"
    "    - b\n";

const char* const kWebPoolYaml =
    "name: /Common/web_pool\n"
    "members:\n"
    "- name: 10.1.1.1:80\n"
    "  destination: 10.1.1.1\n"
    "  session: monitor-enabled\n"
    "  state: up\n"
    "- name: node-b:443\n"
    "  destination: node-b.example\n"
    "  priority-group: 2\n"
    "  fqdn:\n"
    "    autopopulate: enabled\n"
    "    name: node-b.example\n"
    "  monitor: /Common/http\n"
    "  ratio: 5\n"
    "monitor: /Common/http\n"
    "min-active-members: 1\n"
    "load-balancing-mode: least-connections-member\n";

const char* const kHostsYaml =
    "name: /Common/hosts\n"
    "records:\n"
    "  10.0.0.0/8: ''\n"
    "  web: 10.1.1.1\n"
    "type: ip\n";

const char* const kSnatPoolYaml =
    "name: /Common/snat1\n"
    "members:\n"
    "- /Common/10.2.0.1\n"
    "- /Common/10.2.0.2\n"
    "partition: Common\n";

TEST(YamlWriter, Documents) {
    // Besides the sample records, these cases fix which empty fields are still written (as '', []
    // or {}) and which are left out altogether.
    const samples::WriteCase<std::string> cases[] = {
        {"virtual", [] { return yaml(samples::web_virtual()); }, kWebVirtualYaml},
        {"empty virtual", [] { return yaml(Virtual{}); },
         "name: ''\ndestination: ''\nip-protocol: ''\nmask: ''\ntranslate_address: ''\ntranslate_port: ''\n"
         "source: ''\n"},
        {"profile", [] { return yaml(Profile{"tcp", std::nullopt}); }, "name: tcp\n"},
        {"snat", [] { return yaml(Snat{"snat", "/Common/sp"}); }, "type: snat\npool: /Common/sp\n"},
        {"pool", [] { return yaml(samples::web_pool()); }, kWebPoolYaml},
        {"member with fqdn",
         [] { return yaml(PoolMember{"m", "", 0, "", "", {"enabled", ""}, "default", 65535}); },
         "name: m\nfqdn:\n  autopopulate: enabled\n  name: ''\nratio: 65535\n"},
        {"partition", [] { return yaml(Partition{"Common", 0, " "}); }, "name: Common\ndefault-route-domain: 0\n"},
        {"data group", [] { return yaml(samples::hosts_group()); }, kHostsYaml},
        {"data group without records", [] { return yaml(DataGroup{"g", {}, "", "string"}); },
         "name: g\nrecords: {}\ntype: string\n"},
        {"snat pool", [] { return yaml(samples::snat_pool()); }, kSnatPoolYaml},
        {"snat pool without members", [] { return yaml(SnatPool{"s", {}, " "}); },
         "name: s\nmembers: []\npartition: ' '\n"},
        {"empty ltm", [] { return yaml(LTM{}); },
         "partitions: []\nvirtual_servers: []\npools: []\nsnat_pools: []\ndata_groups: []\n"},
        {"ltm with the Common partition", [] { return yaml(LTM{{Partition{"Common", 0, ""}}, {}, {}, {}, {}}); },
         "partitions:\n- name: Common\n  default-route-domain: 0\nvirtual_servers: []\npools: []\nsnat_pools: []\n"
         "data_groups: []\n"},
        {"ltm", [] { return yaml(samples::small_ltm()); },
         "partitions:\n- name: Common\n  default-route-domain: 0\nvirtual_servers:\n" + as_item(kWebVirtualYaml) +
             "pools:\n" + as_item(kWebPoolYaml) + "snat_pools:\n" + as_item(kSnatPoolYaml) + "data_groups:\n" +
             as_item(kHostsYaml)},
    };
    samples::expect_writes(cases);
}

// Each policy is written as a two-item sequence: the name, then the list of its lines, where an
// empty list becomes [].
TEST(YamlWriter, PolicyLayout) {
    Virtual v;
    v.policies = {{"p1", {"a", "b"}}, {"p2", {}}, {"p3", {"c"}}};
    const std::string tail =
        "policies:\n"
        "- - p1\n"
        "  - - a\n"
        "    - b\n"
        "- - p2\n"
        "  - []\n"
        "- - p3\n"
        "  - - c\n";
    const std::string doc = yaml(v);
    // Without this check, the subtraction below would wrap around when the document is shorter
    // than the tail, and substr would throw instead of the test failing.
    ASSERT_GE(doc.size(), tail.size());
    EXPECT_EQ(doc.substr(doc.size() - tail.size()), tail);
    // Inside an LTM every line moves two columns right.
    const std::string in_ltm = yaml(LTM{{}, {v}, {}, {}, {}});
    // Inside an LTM the virtual server is a sequence item, so every policy line gains two more
    // columns of indent.
    EXPECT_NE(in_ltm.find("  policies:\n  - - p1\n    - - a\n      - b\n  - - p2\n    - []\n"), std::string::npos)
        << in_ltm;
}

// The key length and the key's characters decide between a simple "key: v" entry and an explicit
// "? key" / ": v" pair. The switch happens between 128 and 129 bytes.
TEST(YamlWriter, RecordsMapKeys) {
    const std::string k128(128, 'k'), k129(129, 'k'), k200(200, 'x');
    struct Case {
        const char* name;
        std::string key;
        std::string entry;
    };
    const Case cases[] = {
        {"128 bytes: simple key", k128, "  " + k128 + ": v\n"},
        {"129 bytes: explicit", k129, "  ? " + k129 + "\n  : v\n"},
        {"200 bytes: explicit", k200, "  ? " + k200 + "\n  : v\n"},
        {"line feed: explicit literal", "a\nb", "  ? |-\n    a\n    b\n  : v\n"},
        {"line separator: explicit quoted", "a\u2028b", "  ? 'a\u2028    b'\n  : v\n"},
        {"reserved key quoted", "true", "  'true': v\n"},
        {"empty key", "", "  '': v\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(yaml(DataGroup{"g", {{c.key, "v"}}, "", "t"}), "name: g\nrecords:\n" + c.entry + "type: t\n");
    }
}

struct ScalarCase {
    const char* name;
    std::string text;
    std::string form;  // what follows "key: ", up to and including the line end
};

// Each case pairs a text with its exact expected form. The same list feeds the read-back test, so
// every form here must also load back unchanged.
std::vector<ScalarCase> scalar_cases() {
    const std::string q = "'";
    std::vector<ScalarCase> cases;
    // quoted() just wraps the text in apostrophes, so it is only used for texts that contain no
    // apostrophe. Texts with one are listed separately below, with the apostrophes doubled.
    auto quoted = [&](const char* name, std::vector<std::string> texts) {
        for (auto& t : texts) cases.push_back({name, t, q + t + q + "\n"});
    };
    auto plain = [&](const char* name, std::vector<std::string> texts) {
        for (auto& t : texts) cases.push_back({name, t, t + "\n"});
    };
    // Texts a loader could resolve to null, a boolean or a number must be quoted to stay strings.
    // The "not numbers" group, including yes, 0X1F and 1e400, is expected plain.
    quoted("null and booleans", {"", "~", "null", "Null", "NULL", "true", "True", "TRUE", "false", "False", "FALSE"});
    quoted("integers", {"0", "80", "-1", "+5", "+0", "-0", "0x1F", "0x1f", "-0x10", "+0x0", "0o17", "0b101", "-0b1"});
    quoted("leading zeros", {"007", "-01", "00", "+00"});
    quoted("floats", {"1.5", "1.", "-2.0", ".5", "+.5", "1e3", "6E-2", "1.e5", "1e-400", "1.7976931348623157e308",
                      "007.5", ".inf", ".Inf", ".INF", "+.inf", "-.Inf", "-.INF", ".nan", ".NaN", ".NAN"});
    // 0x followed by 32 f's and the decimal 340282366920938463463374607431768211455 are both
    // 2^128-1, and -0x8 followed by 31 zeros is -2^127. The decimal 2^128 is still expected
    // quoted.
    quoted("128-bit bounds", {"0x" + std::string(32, 'f'), "-0x8" + std::string(31, '0'),
                              "0b" + std::string(128, '1'), "340282366920938463463374607431768211455",
                              "340282366920938463463374607431768211456"});
    plain("not numbers", {"yes", "no", "on", "off", "none", "inf", "NaN", "infinity", "nan", "Infinity", "1e400",
                          "-1e400", "0x", "0X1F", "0o8", "0b102", "0x-1", "1_000", "1.2.3", "255.255.255.255",
                          "10.0.0.1:80", "+-1", "++1", "e3", "1e", "1e+", ".", "-.", "nulls", "truE"});
    // These hex and binary texts lie one past the 128-bit range (2^128 and -(2^127+1)), and the
    // test expects them plain.
    plain("beyond 128 bits", {"0x1" + std::string(32, '0'), "-0x8" + std::string(30, '0') + "1",
                              "0b1" + std::string(128, '0')});
    quoted("first-character indicators",
           {"#x", ",x", "[x", "]x", "{x", "}x", "&x", "*x", "!x", "|x", ">x", "%x", "@x", "`x", "\"q\""});
    cases.push_back({"apostrophe first", "'", "''''\n"});
    cases.push_back({"apostrophe first and inside", "'a'b", "'''a''b'\n"});
    quoted("dash, question mark, colon", {"-", "?", ":", "- a", "? a", ": a", "a:", "a: b", "a #b", "---x", "...x",
                                          "---", "..."});
    plain("indicators further in", {"a#b", "x[1]", "a,b", "it's", "-x", "?x", ":x", "a:b", "a?b", "a{b}", "--x",
                                    "..x", "a-", "a?", "a!"});
    quoted("blanks at an end", {" a", "a ", "   ", " "});
    plain("inner blank and non-ASCII", {"a b", "\xc3\xa9", "\xc2\xa0", "\xf0\x9f\x98\x80", "\xe2\x80\x90",
                                         "\xc2\xa0x\xc2\xa0"});
    cases.push_back({"tab", "a\tb", "\"a\\tb\"\n"});
    cases.push_back({"carriage return", "\r", "\"\\r\"\n"});
    cases.push_back({"CR LF", "a\r\nb", "\"a\\r\\nb\"\n"});
    cases.push_back({"C0 escapes", std::string("\x00\x07\x08\x0b\x0c\x1b", 6), "\"\\0\\a\\b\\v\\f\\e\"\n"});
    // U+009F is two bytes, \xc2\x9f, but a single \x9F escape, with the hex digits in upper case.
    cases.push_back({"hex escapes", "\x01\x7f\xc2\x9f", "\"\\x01\\x7F\\x9F\"\n"});
    cases.push_back({"next line", "\xc2\x85", "\"\\N\"\n"});
    cases.push_back({"BOM and non-characters", "\xef\xbb\xbf\xef\xbf\xbe\xef\xbf\xbf", "\"\\uFEFF\\uFFFE\\uFFFF\"\n"});
    cases.push_back({"quote and backslash escaped", "\t\"\\", "\"\\t\\\"\\\\\"\n"});
    // A line separator stays inside single quotes and is followed by a two-column continuation
    // indent.
    cases.push_back({"line separator", "a\u2028b", "'a\u2028  b'\n"});
    cases.push_back({"line separators at the end", "a\u2029\u2028", "'a\u2029\u2028  '\n"});
    // A blank next to a line or paragraph separator makes the text double-quoted, using the \L and
    // \P escapes.
    cases.push_back({"blank before a line separator", "a \u2028b", "\"a \\Lb\"\n"});
    cases.push_back({"blank after a paragraph separator", "a\u2029 b", "\"a\\P b\"\n"});
    // Literal blocks pick their chomping from the final line breaks: - for none, nothing for one,
    // + for two or more.
    cases.push_back({"two lines", "a\nb", "|-\n  a\n  b\n"});
    cases.push_back({"final line break", "a\nb\n", "|\n  a\n  b\n"});
    cases.push_back({"two final line breaks", "a\nb\n\n", "|+\n  a\n  b\n\n"});
    // The indent indicator 2 appears when the first line is empty or starts with a blank, because
    // the loader could not infer the indent from it.
    cases.push_back({"a line break alone", "\n", "|2+\n\n"});
    cases.push_back({"leading blank", " a\nb", "|2-\n   a\n  b\n"});
    cases.push_back({"leading line break", "\na", "|2-\n\n  a\n"});
    cases.push_back({"empty inner line", "a\n\nb", "|-\n  a\n\n  b\n"});
    cases.push_back({"blank after a line break", "a\n b", "|-\n  a\n   b\n"});
    cases.push_back({"reserved first line", "null\n", "|\n  null\n"});
    cases.push_back({"line separator in a block", "a\u2028b\nc", "|-\n  a\u2028  b\n  c\n"});
    // A blank before a line break, a trailing blank or a tab rules out a literal block, so double
    // quotes are used.
    cases.push_back({"blank before a line break", "a \nb", "\"a \\nb\"\n"});
    cases.push_back({"trailing blank", "a\nb ", "\"a\\nb \"\n"});
    cases.push_back({"tab in two lines", "a\tb\nc", "\"a\\tb\\nc\"\n"});
    return cases;
}

TEST(YamlWriter, ScalarStyles) {
    for (const auto& c : scalar_cases()) {
        SCOPED_TRACE(std::string(c.name) + ": [" + c.text + "]");
        // The case text goes in MemberFqdn's first field, so its form follows "autopopulate: " on
        // the first line.
        EXPECT_EQ(yaml(MemberFqdn{c.text, "n"}), "autopopulate: " + c.form + "name: n\n");
    }
}

// The same text "true" is quoted as a description but written plain for the flag fields.
TEST(YamlWriter, NumbersAndFlagsArePlain) {
    Virtual v;
    v.vlans_enabled = true;
    v.disabled = true;
    v.description = "true";
    const std::string doc = yaml(v);
    EXPECT_NE(doc.find("description: 'true'\n"), std::string::npos);
    EXPECT_NE(doc.find("vlans_enabled: true\n"), std::string::npos);
    EXPECT_NE(doc.find("disabled: true\n"), std::string::npos);
}

// Puts `t` into every place a text can stand: a top-level value, list
// items at several depths, a policy name and line, a records key and value.
LTM ltm_holding(const std::string& t) {
    Virtual v;
    v.name = t;
    v.description = t;
    v.profiles = {Profile{t, t}};
    v.persist = Persistence{t, t};
    v.vlans = {t, t};
    v.policies = {{t, {t}}, {t, {t, t}}};
    Pool p;
    p.name = t;
    p.members = {PoolMember{t, "", 0, "", "", {"enabled", t}, "", 0}};
    // Profile, Persistence and the pool member's fqdn carry `t` in their second field, which
    // expect_reads_back reads as context, default and name.
    return LTM{{Partition{t, 0, ""}}, {v}, {p}, {SnatPool{t, {t}, ""}}, {DataGroup{t, {{t, t}}, t, t}}};
}

void expect_reads_back(const std::string& t) {
    const std::string doc = yaml(ltm_holding(t));
    auto loaded = load_yaml(doc);
    // ASSERT stops the test here when loading failed, so the lookups below only run on a loaded
    // tree; the message shows libyaml's error next to the document.
    ASSERT_TRUE(loaded.root) << loaded.error << "\n" << doc;
    const YamlNode& root = *loaded.root;
    const YamlNode& v = root.get("virtual_servers")->items.at(0);
    const YamlNode& dg = root.get("data_groups")->items.at(0);
    // The indexes pick out the second vlan, then the first policy's name and first line, then the
    // second policy's second line.
    const std::string found[] = {
        root.get("partitions")->items.at(0).get("name")->text,
        v.get("name")->text,
        v.get("profiles")->items.at(0).get("context")->text,
        v.get("persist")->get("default")->text,
        v.get("vlans")->items.at(1).text,
        v.get("policies")->items.at(0).items.at(0).text,
        v.get("policies")->items.at(0).items.at(1).items.at(0).text,
        v.get("policies")->items.at(1).items.at(1).items.at(1).text,
        root.get("pools")->items.at(0).get("members")->items.at(0).get("fqdn")->get("name")->text,
        root.get("snat_pools")->items.at(0).get("members")->items.at(0).text,
        dg.get("records")->entries.at(0).key.text,
        dg.get("records")->entries.at(0).value.text,
        dg.get("type")->text,
    };
    for (const auto& f : found) EXPECT_EQ(f, t) << doc;
}

TEST(YamlWriter, EveryScalarReadsBackWithLibyaml) {
    for (const auto& c : scalar_cases()) {
        SCOPED_TRACE(std::string(c.name) + ": [" + c.text + "]");
        expect_reads_back(c.text);
    }
}

// Short texts drawn from the characters that decide styles; each must read
// back unchanged from every position.
TEST(YamlWriter, MixedTextsReadBackWithLibyaml) {
    const std::vector<std::string> pieces = {
        " ", "\n", "\t", "\r", "'", "\"", "\\", "#", ":", "-", "?", ",", "[", "|", ">", "!", "&", "*", "a", "0",
        "1", ".", "e", "x", "~", "\xc2\x85", "\xc2\xa0", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xef\xbb\xbf",
        "\xf0\x9f\x98\x80", "\xc3\xa9", std::string(1, '\0'), "\x7f", "true", "null", "---", "...", "0x"};
    // The fixed seed makes the 1500 drawn texts the same on every run, so a failure can be
    // repeated.
    std::mt19937 rng(20240611);
    // A length of 0 pieces is possible, so the empty text is drawn as well.
    std::uniform_int_distribution<std::size_t> len(0, 6), pick(0, pieces.size() - 1);
    for (int i = 0; i < 1500; ++i) {
        std::string t;
        for (std::size_t n = len(rng); n > 0; --n) t += pieces[pick(rng)];
        SCOPED_TRACE("[" + t + "]");
        expect_reads_back(t);
        // The loop stops at the first failure, so one bad text does not produce hundreds of
        // reports.
        if (HasFatalFailure() || HasNonfatalFailure()) break;
    }
}

TEST(YamlWriter, SameRecordSameText) {
    const LTM l = samples::small_ltm();
    // Writing the same LTM twice must give identical text, so the output depends on nothing but
    // the record.
    EXPECT_EQ(yaml(l), yaml(l));
}

}  // namespace
}  // namespace vantrel
