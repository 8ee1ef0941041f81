// Reading records from YAML: every message with its path and position,
// defaults, aliases, documents, and hostile input.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "formats/formats.hpp"

namespace vantrel::formats {
namespace {

using namespace std::string_literals;

// Reads `text` as `R` and folds the result into one string: "ok" when a value came back, otherwise
// the reader's error message. Success and every failure can then be checked with a single string
// comparison, as the message table does.
template <class R>
std::string outcome(std::string_view text) {
    ReadResult<R> r = read_yaml<R>(text);
    if (r.value) return "ok";
    return r.error;
}

// Reads `text` and expects it to succeed, printing the reader's message when it fails. On failure
// it returns a default-constructed `R`, so the test goes on and its later comparisons fail against
// defaults instead of dereferencing an empty result.
template <class R>
R read_ok(std::string_view text) {
    ReadResult<R> r = read_yaml<R>(text);
    EXPECT_TRUE(r.value) << r.error;
    return r.value ? *r.value : R{};
}

// One row of the message table. `read` is a function pointer so rows for different record types
// (`outcome<Pool>`, `outcome<LTM>`, ...) can share one array. `message` is compared whole, and
// `id` becomes the test's name through `case_name`.
struct MessageCase {
    const char* id;
    std::string (*read)(std::string_view);
    std::string text;
    std::string message;
};

const std::string kVirtual = "name: v\ndestination: d\nip-protocol: tcp\nmask: m\n";

const MessageCase message_cases[] = {
    // documents and empty nodes
    {"empty text pool", outcome<Pool>, "", "missing field `name`"},
    {"empty text ltm", outcome<LTM>, "", "missing field `partitions`"},
    {"empty text data group", outcome<DataGroup>, "", "missing field `type`"},
    {"empty text snat", outcome<Snat>, "", "missing field `type`"},
    {"empty text virtual", outcome<Virtual>, "", "missing field `name`"},
    {"line break", outcome<Partition>, "\n", "missing field `name` at line 2 column 1"},
    {"comment only", outcome<Partition>, "# none", "missing field `name` at line 2 column 1"},
    {"document start alone", outcome<Virtual>, "---", "missing field `name` at line 2 column 1"},
    {"tilde", outcome<Pool>, "--- ~", "invalid type: unit value, expected struct Pool at line 1 column 5"},
    {"tilde alone", outcome<Pool>, "~", "invalid type: unit value, expected struct Pool"},
    {"sequence", outcome<Pool>, "- a", "invalid type: sequence, expected struct Pool"},
    {"plain text", outcome<Pool>, "abc", "invalid type: string \"abc\", expected struct Pool"},
    {"integer", outcome<Pool>, "5", "invalid type: integer `5`, expected struct Pool"},
    {"quoted empty", outcome<Pool>, "''", "invalid type: string \"\", expected struct Pool"},
    {"two documents", outcome<Partition>, "name: a\n---\nname: b\n",
     "deserializing from YAML containing more than one document is not supported"},
    {"trailing document start", outcome<Partition>, "name: a\n---\n",
     "deserializing from YAML containing more than one document is not supported"},
    {"malformed second document", outcome<Partition>, "name: a\n---\n[x\n",
     "deserializing from YAML containing more than one document is not supported"},
    {"syntax error after record", outcome<Partition>, "{name: a}\n@\n",
     "found character that cannot start any token at line 2 column 1, while scanning for the next token"},
    {"unclosed text value", outcome<Pool>, "name: [a", "name: invalid type: sequence, expected a string at line 1 column 7"},
    {"unclosed list", outcome<SnatPool>, "members: [a",
     "did not find expected ',' or ']' at line 2 column 1, while parsing a flow sequence at line 1 column 10"},
    {"error before syntax error", outcome<Pool>, "members:\n- {}\n- [\n", "members[0]: missing field `name` at line 2 column 3"},
    // record logic
    {"missing mask", outcome<Virtual>, "name: v\ndestination: d\nip-protocol: tcp\n", "missing field `mask`"},
    {"missing mask after document start", outcome<Virtual>, "---\nname: v\ndestination: d\nip-protocol: tcp\n",
     "missing field `mask` at line 2 column 1"},
    {"duplicate name", outcome<Pool>, "name: a\nname: [x]\n", "duplicate field `name`"},
    {"duplicate nested", outcome<Pool>, "name: p\nmembers:\n  - name: m\n    name: n\n", "members[0]: duplicate field `name` at line 3 column 5"},
    {"duplicate before missing", outcome<Virtual>, "name: v\nname: w\n", "duplicate field `name`"},
    {"key as sequence", outcome<Pool>, "[a]: 1\n", "invalid type: sequence, expected field identifier"},
    {"key as map", outcome<Pool>, "name: a\n{a: b}: 1\n", "invalid type: map, expected field identifier at line 2 column 1"},
    {"unlisted keys", outcome<Pool>, "Name: a\n'name ': b\n<<: {name: c}\nName: [x]\n", "missing field `name`"},
    // texts
    {"text from map", outcome<Pool>, "name: {a: 1}", "name: invalid type: map, expected a string at line 1 column 7"},
    {"text from flow sequence", outcome<Pool>, "name: [a]", "name: invalid type: sequence, expected a string at line 1 column 7"},
    // u16
    {"u16 too large", outcome<PoolMember>, "name: m\nratio: 65536", "ratio: invalid value: integer `65536`, expected u16 at line 2 column 8"},
    {"u16 hex too large", outcome<PoolMember>, "name: m\nratio: 0x10000", "ratio: invalid value: integer `65536`, expected u16 at line 2 column 8"},
    {"u16 negative", outcome<PoolMember>, "name: m\nratio: -1", "ratio: invalid type: integer `-1`, expected u16 at line 2 column 8"},
    {"u16 negative zero", outcome<PoolMember>, "name: m\nratio: -0", "ratio: invalid type: integer `0`, expected u16 at line 2 column 8"},
    {"u16 leading zero", outcome<PoolMember>, "name: m\nratio: 007", "ratio: invalid type: string \"007\", expected u16 at line 2 column 8"},
    {"u16 quoted", outcome<PoolMember>, "name: m\nratio: '5'", "ratio: invalid type: string \"5\", expected u16 at line 2 column 8"},
    {"u16 float", outcome<PoolMember>, "name: m\nratio: 1.5", "ratio: invalid type: floating point `1.5`, expected u16 at line 2 column 8"},
    {"u16 inf", outcome<PoolMember>, "name: m\nratio: .inf", "ratio: invalid type: floating point `inf.0`, expected u16 at line 2 column 8"},
    {"u16 nan", outcome<PoolMember>, "name: m\nratio: .NaN", "ratio: invalid type: floating point `NaN.0`, expected u16 at line 2 column 8"},
    {"u16 big float", outcome<PoolMember>, "name: m\nratio: 1e20", "ratio: invalid type: floating point `100000000000000000000.0`, expected u16 at line 2 column 8"},
    {"u16 empty", outcome<PoolMember>, "name: m\nratio:", "ratio: invalid type: unit value, expected u16 at line 2 column 7"},
    {"u16 null", outcome<PoolMember>, "name: m\nratio: null", "ratio: invalid type: unit value, expected u16 at line 2 column 8"},
    {"u16 bool", outcome<PoolMember>, "name: m\nratio: true", "ratio: invalid type: boolean `true`, expected u16 at line 2 column 8"},
    {"u16 u128", outcome<PoolMember>, "name: m\nratio: 18446744073709551616", "ratio: invalid type: integer `18446744073709551616` as u128, expected u16 at line 2 column 8"},
    {"u16 i128", outcome<PoolMember>, "name: m\nratio: -9223372036854775809", "ratio: invalid type: integer `-9223372036854775809` as i128, expected u16 at line 2 column 8"},
    {"u16 text", outcome<PoolMember>, "name: m\nratio: x\"y\\z\t", "ratio: invalid type: string \"x\\\"y\\\\z\", expected u16 at line 2 column 8"},
    {"u16 escapes", outcome<PoolMember>, "name: m\nratio: \"a\\tb\\nc\\0\\x7f\\u00e9\\u200b\"", "ratio: invalid type: string \"a\\tb\\nc\\0\\u{7f}\xc3\xa9\\u{200b}\", expected u16 at line 2 column 8"},
    {"u16 sequence", outcome<PoolMember>, "name: m\nratio: []", "ratio: invalid type: sequence, expected u16 at line 2 column 8"},
    {"u16 int tag text", outcome<PoolMember>, "name: m\nratio: !!int x", "ratio: invalid value: string \"x\", expected an integer at line 2 column 8"},
    {"u16 int tag quoted", outcome<PoolMember>, "name: m\nratio: !!int '5'", "ratio: invalid type: integer `5`, expected u16 at line 2 column 8"},
    {"u16 bool tag", outcome<PoolMember>, "name: m\nratio: !!bool x", "ratio: invalid value: string \"x\", expected a boolean at line 2 column 8"},
    {"u16 null tag", outcome<PoolMember>, "name: m\nratio: !!null", "ratio: invalid value: string \"\", expected null at line 2 column 8"},
    {"u16 float tag", outcome<PoolMember>, "name: m\nratio: !!float '5'", "ratio: invalid type: floating point `5.0`, expected u16 at line 2 column 8"},
    {"u16 float tag text", outcome<PoolMember>, "name: m\nratio: !!float x", "ratio: invalid value: string \"x\", expected a float at line 2 column 8"},
    {"u16 str tag", outcome<PoolMember>, "name: m\nratio: !!str x", "ratio: invalid type: string \"x\", expected u16 at line 2 column 8"},
    {"u16 local tag", outcome<PoolMember>, "name: m\nratio: !x true", "ratio: invalid type: boolean `true`, expected u16 at line 2 column 8"},
    {"u16 literal", outcome<PoolMember>, "name: m\nratio: |\n  5\n", "ratio: invalid type: string \"5\\n\", expected u16 at line 2 column 8"},
    // nested records and lists
    {"fqdn null", outcome<PoolMember>, "name: m\nfqdn: null", "fqdn: invalid type: unit value, expected struct MemberFqdn at line 2 column 7"},
    {"fqdn sequence", outcome<Pool>, "name: p\nmembers:\n- name: m\n  fqdn: [a]\n", "members[0].fqdn: invalid type: sequence, expected struct MemberFqdn at line 4 column 9"},
    {"member without name", outcome<Pool>, "name: p\nmembers:\n- name: a\n- ratio: 1\n", "members[1]: missing field `name` at line 4 column 3"},
    {"members tilde", outcome<SnatPool>, "name: s\nmembers: ~", "members: invalid type: unit value, expected a sequence at line 2 column 10"},
    {"members text", outcome<SnatPool>, "name: s\nmembers: a", "members: invalid type: string \"a\", expected a sequence at line 2 column 10"},
    {"members map", outcome<SnatPool>, "name: s\nmembers: {}", "members: invalid type: map, expected a sequence at line 2 column 10"},
    {"member element sequence", outcome<SnatPool>, "name: s\nmembers: [[a]]", "members[0]: invalid type: sequence, expected a string at line 2 column 11"},
    {"ltm flow pool", outcome<LTM>, "pools: [{}]", "pools[0]: missing field `name` at line 1 column 9"},
    {"ltm empty partition", outcome<LTM>, "partitions:\n-\n", "partitions[0]: missing field `name` at line 2 column 2"},
    {"ltm virtual without mask", outcome<LTM>, "virtual_servers:\n  - name: v\n    destination: d\n    ip-protocol: tcp\n",
     "virtual_servers[0]: missing field `mask` at line 2 column 5"},
    {"ltm only two lists", outcome<LTM>, "data_groups: []\npools: []\n", "missing field `partitions`"},
    {"ltm missing virtual servers", outcome<LTM>, "partitions: []\npools: []\nsnat_pools:\ndata_groups: []\n", "missing field `virtual_servers`"},
    {"records value map", outcome<DataGroup>, "type: t\nrecords:\n  10.1.1.1: {a: b}\n", "records.10.1.1.1: invalid type: map, expected a string at line 3 column 13"},
    {"records key sequence", outcome<DataGroup>, "type: t\nrecords:\n  [a]: b\n", "records: invalid type: sequence, expected a string at line 3 column 3"},
    {"records text", outcome<DataGroup>, "type: t\nrecords: x\n", "records: invalid type: string \"x\", expected a map at line 2 column 10"},
    {"alias key value", outcome<Pool>, "x: &k name\n*k : [a]\n", "?: invalid type: sequence, expected a string at line 2 column 6"},
    {"alias key nested", outcome<LTM>, "x: &k name\npools:\n- *k : [a]\n", "pools[0].?: invalid type: sequence, expected a string at line 3 column 8"},
    {"alias to anchored pool", outcome<LTM>,
     "skip: &p {members: [{ratio: 1}]}\npartitions: []\nvirtual_servers: []\npools: [*p]\nsnat_pools: []\ndata_groups: []\n",
     "pools[0].members[0]: missing field `name` at line 1 column 21"},
    {"alias to anchored value", outcome<LTM>,
     "skip: &p {name: a, members: [{name: m, ratio: x}]}\npartitions: []\nvirtual_servers: []\npools: [*p]\nsnat_pools: []\ndata_groups: []\n",
     "pools[0].members[0].ratio: invalid type: string \"x\", expected u16 at line 1 column 47"},
    {"unknown anchor in skipped value", outcome<Pool>, "x: [*nope]\nname: a\n", "unknown anchor at line 1 column 5"},
    {"unknown anchor after record", outcome<Pool>, "name: a\nx: *nope\n", "unknown anchor at line 2 column 4"},
    {"unknown anchor as value", outcome<Pool>, "name: *nope", "unknown anchor at line 1 column 7"},
    {"skipped value unclosed", outcome<Pool>, "name: a\nx: [a, {b: c\n",
     "did not find expected ',' or '}' at line 3 column 1, while parsing a flow mapping at line 2 column 8"},
    {"alias cycle", outcome<Virtual>, kVirtual + "x: &a [*a]\npolicies: *a\n", "policies[0][0]: invalid type: sequence, expected a string at line 5 column 4"},
    {"nesting bound", outcome<Pool>, "name: a\nx: " + std::string(1025, '['), "recursion limit exceeded at line 2 column 1027"},
    {"nesting bound reported after record", outcome<Pool>, "- " + std::string(1100, '['), "invalid type: sequence, expected struct Pool"},
    {"control character", outcome<Pool>, "name: a\0b"s, "control characters are not allowed at position 7"},
    // virtual-server records
    {"virtual mapping without mask", outcome<Virtual>, "name: v\ndestination: d\nip-protocol: tcp\n", "missing field `mask`"},
    {"creation time sequence", outcome<Virtual>, kVirtual + "creation-time: [a]\n", "creation-time: invalid type: sequence, expected a string at line 5 column 16"},
    {"creation time null tag", outcome<Virtual>, kVirtual + "creation-time: !!null\n", "invalid value: string \"\", expected null"},
    {"creation time null tag text", outcome<Virtual>, "---\n" + kVirtual + "creation-time: !!null x\n", "invalid value: string \"x\", expected null at line 2 column 1"},
    {"creation time null tag nested", outcome<LTM>, "virtual_servers:\n- creation-time: !!null x\n", "virtual_servers[0]: invalid value: string \"x\", expected null at line 2 column 3"},
    {"creation time twice", outcome<Virtual>, kVirtual + "creation-time: ~\ncreation-time: x\n", "duplicate field `creation-time`"},
    {"flag quoted", outcome<Virtual>, kVirtual + "vlans_enabled: 'true'\n", "vlans_enabled: invalid type: string \"true\", expected a boolean at line 5 column 16"},
    {"flag yes", outcome<Virtual>, kVirtual + "vlans_enabled: yes\n", "vlans_enabled: invalid type: string \"yes\", expected a boolean at line 5 column 16"},
    {"flag one", outcome<Virtual>, kVirtual + "vlans_enabled: 1\n", "vlans_enabled: invalid type: integer `1`, expected a boolean at line 5 column 16"},
    {"flag empty", outcome<Virtual>, kVirtual + "vlans_enabled:\n", "vlans_enabled: invalid type: unit value, expected a boolean at line 5 column 15"},
    {"flag bool tag", outcome<Virtual>, kVirtual + "disabled: !!bool yes\n", "disabled: invalid value: string \"yes\", expected a boolean at line 5 column 11"},
    {"vlans tilde", outcome<Virtual>, kVirtual + "vlans: ~\n", "vlans: invalid type: unit value, expected a sequence at line 5 column 8"},
    {"vlans text", outcome<Virtual>, kVirtual + "vlans: a\n", "vlans: invalid type: string \"a\", expected a sequence at line 5 column 8"},
    {"vlans element sequence", outcome<Virtual>, kVirtual + "vlans: [[a]]\n", "vlans[0]: invalid type: sequence, expected a string at line 5 column 9"},
    {"profile bare name", outcome<Virtual>, kVirtual + "profiles: [tcp]\n", "profiles[0]: invalid type: string \"tcp\", expected struct Profile at line 5 column 12"},
    {"profile empty element", outcome<Virtual>, kVirtual + "profiles:\n-\n", "profiles[0]: missing field `name` at line 6 column 2"},
    {"profile empty mapping", outcome<Virtual>, kVirtual + "profiles: [{}]\n", "profiles[0]: missing field `name` at line 5 column 12"},
    {"profile context twice", outcome<Virtual>, kVirtual + "profiles:\n- name: a\n  context: x\n  context: y\n", "profiles[0]: duplicate field `context` at line 6 column 3"},
    {"third profile", outcome<Virtual>, kVirtual + "profiles: [{name: a}, {name: b}, {context: c}]\n", "profiles[2]: missing field `name` at line 5 column 34"},
    {"persist bare name", outcome<Virtual>, kVirtual + "persist: cookie\n", "persist: invalid type: string \"cookie\", expected struct Persistence at line 5 column 10"},
    {"persist quoted empty", outcome<Virtual>, kVirtual + "persist: ''\n", "persist: invalid type: string \"\", expected struct Persistence at line 5 column 10"},
    {"persist empty mapping", outcome<Virtual>, kVirtual + "persist: {}\n", "persist: missing field `name` at line 5 column 10"},
    {"persist local tag empty", outcome<Virtual>, kVirtual + "persist: !x\n", "persist: missing field `name` at line 5 column 10"},
    {"snat empty", outcome<Virtual>, kVirtual + "source-address-translation:\n", "source-address-translation: missing field `type` at line 5 column 28"},
    {"snat tilde", outcome<Virtual>, kVirtual + "source-address-translation: ~\n", "source-address-translation: invalid type: unit value, expected struct Snat at line 5 column 29"},
    {"policy missing lines", outcome<Virtual>, kVirtual + "policies:\n- [p]\n", "policies[0]: invalid length 1, expected a tuple of size 2 at line 6 column 3"},
    {"policy empty element", outcome<Virtual>, kVirtual + "policies:\n-\n", "policies[0]: invalid length 0, expected a tuple of size 2 at line 6 column 2"},
    {"policy empty sequence", outcome<Virtual>, kVirtual + "policies: [[]]\n", "policies[0]: invalid length 0, expected a tuple of size 2 at line 5 column 12"},
    {"policy three nodes", outcome<Virtual>, kVirtual + "policies: [[p, [a], x]]\n", "policies[0]: invalid length 3, expected sequence of 2 elements at line 5 column 12"},
    {"policy mapping", outcome<Virtual>, kVirtual + "policies: [{a: b}]\n", "policies[0]: invalid type: map, expected a tuple of size 2 at line 5 column 12"},
    {"policy text", outcome<Virtual>, kVirtual + "policies: [p]\n", "policies[0]: invalid type: string \"p\", expected a tuple of size 2 at line 5 column 12"},
    {"policy lines text", outcome<Virtual>, kVirtual + "policies: [[p, x]]\n", "policies[0][1]: invalid type: string \"x\", expected a sequence at line 5 column 16"},
    {"policy name sequence", outcome<Virtual>, kVirtual + "policies: [[[p], []]]\n", "policies[0][0]: invalid type: sequence, expected a string at line 5 column 13"},
    {"profile from word", outcome<Profile>, "tcp", "invalid type: string \"tcp\", expected struct Profile"},
    {"profile context only", outcome<Profile>, "context: c", "missing field `name`"},
};

// An empty parameterised fixture: each row of `message_cases` becomes one test.
class YamlMessages : public testing::TestWithParam<MessageCase> {};

// Compares the whole message exactly, so any change in wording, path or position fails the row.
TEST_P(YamlMessages, Message) {
    const MessageCase& c = GetParam();
    EXPECT_EQ(c.read(c.text), c.message);
}

// A case's id as a test name.
template <class Case>
std::string case_name(const testing::TestParamInfo<Case>& row) {
    // Test names may hold only letters, digits and underscores, so every other character becomes
    // '_'. "empty text pool" becomes "empty_text_pool", and "data-group records" becomes
    // "data_group_records".
    std::string id = row.param.id;
    for (char& ch : id)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return id;
}

// `case_name` is a template so the same naming serves both this table and `built_cases`.
INSTANTIATE_TEST_SUITE_P(Cases, YamlMessages, testing::ValuesIn(message_cases), case_name<MessageCase>);


// ---- values and defaults --------------------------------------------------

TEST(YamlRead, VirtualWithOnlyRequiredKeysTakesReaderDefaults) {
    // Only the four keys are given. Comparing against a default-constructed `Virtual` with just
    // those four fields set checks that every other field keeps its default value.
    Virtual v = read_ok<Virtual>("name: /Common/v\ndestination: d\nip-protocol: tcp\nmask: m\n");
    Virtual want;
    want.name = "/Common/v";
    want.destination = "d";
    want.ip_protocol = "tcp";
    want.mask = "m";
    EXPECT_EQ(v, want);
    EXPECT_EQ(v.partition, "");  // never derived from the name
}

// Plain scalars stay as the text that was written rather than being resolved to YAML types:
// numbers, `~`, `null` and `0x10` all come back verbatim.
TEST(YamlRead, PlainScalarsAreTextsAsWritten) {
    Virtual v = read_ok<Virtual>(
        "name: 80\ndestination: ~\nip-protocol: 6\nmask: 255.255.255.0\ndescription:\npartition: null\n"
        "pool: '  spaced '\nsource: \"a\\tb\"\ntranslate_address: |\n  x\n  y\ntranslate_port: >-\n  p\n  q\n"
        "vlans: [1, true, ~, '', 0x10]\n");
    EXPECT_EQ(v.name, "80");
    // For a required text, `~` is kept as the text "~", unlike the optional `creation_time`, where
    // it means absent.
    EXPECT_EQ(v.destination, "~");
    EXPECT_EQ(v.ip_protocol, "6");
    EXPECT_EQ(v.mask, "255.255.255.0");
    // An empty value gives the empty text rather than failing.
    EXPECT_EQ(v.description, "");
    EXPECT_EQ(v.partition, "null");
    EXPECT_EQ(v.pool, "  spaced ");
    EXPECT_EQ(v.source, "a\tb");
    // The literal block keeps its final line break. The folded `>-` block below joins its lines
    // with a space and drops the final break.
    EXPECT_EQ(v.translate_address, "x\ny\n");
    EXPECT_EQ(v.translate_port, "p q");
    EXPECT_EQ(v.vlans, (std::vector<Text>{"1", "true", "~", "", "0x10"}));
}

// For the optional `creation_time`: an empty value, `~`, `null` in three spellings, and `!!null`
// on `~` or `NULL` all read as absent. Quoted texts, `!!str`, a local tag (`!x ~` gives "~") and a
// literal block keep their text, and a time-like scalar stays a plain text.
TEST(YamlRead, OptionalTexts) {
    struct Case {
        const char* value;
        std::optional<std::string> want;
    } cases[] = {
        {"", std::nullopt},           {" ~", std::nullopt},       {" null", std::nullopt},
        {" NULL", std::nullopt},      {" Null", std::nullopt},    {" !!null ~", std::nullopt},
        {" !!null NULL", std::nullopt}, {" ''", ""},              {" 'null'", "null"},
        {" !!str", ""},               {" !x ~", "~"},             {" 2023-01-10:08:00:00", "2023-01-10:08:00:00"},
        {" |\n  ~\n", "~\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is appended directly after the colon, so the empty case reads
        // "creation-time:\n" and the others carry their own leading space.
        Virtual v = read_ok<Virtual>(kVirtual + "creation-time:" + c.value + "\n");
        EXPECT_EQ(v.creation_time, c.want);
    }
}

// Only the three spellings of true and of false are accepted as flags. `!!str true` still reads as
// true, so the word is matched whatever the tag.
TEST(YamlRead, Flags) {
    struct Case {
        const char* value;
        bool want;
    } cases[] = {{"true", true},   {"True", true},   {"TRUE", true},     {"false", false},
                 {"False", false}, {"FALSE", false}, {"!!str true", true}, {"!!bool |\n  true", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // For this row the `want` field is unused. The literal block under `!!bool` is checked for
        // its error message instead.
        if (std::string_view(c.value).starts_with("!!bool |")) {
            // A literal scalar under the boolean tag keeps its line break, so
            // it is no boolean word.
            EXPECT_EQ(outcome<Virtual>(kVirtual + "vlans_enabled: " + c.value + "\n"),
                      "vlans_enabled: invalid value: string \"true\\n\", expected a boolean at line 5 column 16");
            continue;
        }
        Virtual v = read_ok<Virtual>(kVirtual + "vlans_enabled: " + c.value + "\n");
        EXPECT_EQ(v.vlans_enabled, c.want);
    }
    // `|-` strips the final line break, so the tagged literal "TRUE" is a boolean word and reads
    // as true.
    EXPECT_TRUE(read_ok<Virtual>(kVirtual + "disabled: !!bool |-\n  TRUE\n").disabled);
    // The hyphenated key is not the underscored field, so it is ignored and the flag keeps its
    // default of false.
    EXPECT_FALSE(read_ok<Virtual>(kVirtual + "vlans-enabled: true\n").vlans_enabled);  // unlisted key
}

// One virtual server that uses every nested kind. Profiles come as block or flow mappings with an
// optional context, and policies come as two-element sequences of a name and a list of lines.
// Empty `rules` and `security_log_profiles` lists are accepted.
TEST(YamlRead, VirtualNestedKinds) {
    Virtual v = read_ok<Virtual>(kVirtual +
                                 "profiles:\n- name: tcp\n- {name: http, context: clientside}\n"
                                 "persist: {name: cookie, default: ~}\n"
                                 "source-address-translation: {type: automap, pool: ~}\n"
                                 "policies:\n- [p1, [l1, l2]]\n- [p2, []]\n- - p3\n  -\n"
                                 "rules: []\nsecurity_log_profiles:\n");
    ASSERT_EQ(v.profiles.size(), 2u);
    EXPECT_EQ(v.profiles[0], (Profile{"tcp", std::nullopt}));
    EXPECT_EQ(v.profiles[1], (Profile{"http", "clientside"}));
    EXPECT_EQ(v.persist, (Persistence{"cookie", std::nullopt}));
    // The SNAT pool's `~` is kept as the text "~", while `persist`'s `default: ~` reads as absent.
    EXPECT_EQ(v.snat, (Snat{"automap", "~"}));
    ASSERT_EQ(v.policies.size(), 3u);
    EXPECT_EQ(v.policies[0], (Policy{"p1", {"l1", "l2"}}));
    EXPECT_EQ(v.policies[1], (Policy{"p2", {}}));
    // The block sequence `- - p3` with an empty second element gives a policy with no lines.
    EXPECT_EQ(v.policies[2], (Policy{"p3", {}}));
    // An empty, `~` or `null` persist leaves the record absent. In the message table, `~` for
    // `source-address-translation` is refused instead.
    for (const char* absent : {"persist:", "persist: ~", "persist: null"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(read_ok<Virtual>(kVirtual + absent + "\n").persist);
    }
    // An omitted SNAT pool reads as the empty text.
    EXPECT_EQ(read_ok<Virtual>(kVirtual + "source-address-translation: {type: t}\n").snat, (Snat{"t", ""}));
    // Profile and Snat records also read on their own at the top level, with the same defaults as
    // when nested.
    EXPECT_EQ(read_ok<Profile>("name: a"), (Profile{"a", std::nullopt}));
    EXPECT_EQ(read_ok<Snat>("type: t"), (Snat{"t", ""}));
}

// Defaults for a member that gives only its name: `fqdn` takes {"disabled", "none"} when its key
// is missing. An empty or `{}` value instead gives two empty texts, so a present key replaces the
// whole default.
TEST(YamlRead, PoolMemberDefaultsAndIntegers) {
    PoolMember m = read_ok<PoolMember>("name: m\n");
    EXPECT_EQ(m.fqdn, (MemberFqdn{"disabled", "none"}));
    EXPECT_EQ(m.monitor, "default");
    EXPECT_EQ(m.ratio, 1);
    EXPECT_EQ(read_ok<PoolMember>("name: m\nfqdn:\n").fqdn, (MemberFqdn{"", ""}));
    EXPECT_EQ(read_ok<PoolMember>("name: m\nfqdn: {}\n").fqdn, (MemberFqdn{"", ""}));
    // Accepted integer forms include hex, `0o` octal, `0b` binary, a leading `+`, and texts
    // retagged as integers. `!!str 9` reads as 9, while the quoted `'5'` in the message table is
    // refused.
    struct Case {
        const char* text;
        std::uint16_t want;
    } cases[] = {{"65535", 65535}, {"0x10", 16}, {"0o17", 15}, {"0b101", 5}, {"+7", 7}, {"0", 0},
                 {"!!str 9", 9},   {"!!int |-\n  12", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_ok<PoolMember>("name: m\nratio: "s + c.text + "\n").ratio, c.want);
    }
    // An empty text reads as a MemberFqdn with empty fields, so none of its keys is required.
    EXPECT_EQ(read_ok<MemberFqdn>(""), (MemberFqdn{"", ""}));
    EXPECT_EQ(read_ok<MemberFqdn>("{}"), (MemberFqdn{"", ""}));
}

// A quoted name keeps its leading space, and an empty `members` value gives an empty list. Unlike
// Virtual, whose `partition` defaults to the empty text, a Pool's defaults to "Common".
TEST(YamlRead, PoolDefaultsAndMembers) {
    Pool p = read_ok<Pool>("name: ' p'\nmembers:\n");
    EXPECT_EQ(p.name, " p");
    EXPECT_TRUE(p.members.empty());
    EXPECT_EQ(p.lb_mode, "round-robin");
    EXPECT_EQ(p.partition, "Common");
    EXPECT_EQ(read_ok<SnatPool>("name: s\nmembers:\n").members.size(), 0u);
}

// Within `records`, a repeated key keeps its last value (`a` ends as "3"), unlike a repeated
// record field, which is refused. An explicit key `? c` with no value maps to the empty text.
TEST(YamlRead, DataGroupRecords) {
    DataGroup g = read_ok<DataGroup>("type: ip\nrecords:\n  a: 1\n  b: x\n  a: 3\n  ? c\n");
    EXPECT_EQ(g.records, (TextMap{{"a", "3"}, {"b", "x"}, {"c", ""}}));
    EXPECT_TRUE(read_ok<DataGroup>("type: ip\nrecords:\n").records.empty());
}

// Keys are compared after decoding, so an escaped, quoted, tagged or aliased spelling of `name`
// all fill the field.
TEST(YamlRead, KeysMatchOnTheirDecodedText) {
    EXPECT_EQ(read_ok<Partition>("\"n\\x61me\": a\n").name, "a");
    EXPECT_EQ(read_ok<Partition>("'name': a\n").name, "a");
    EXPECT_EQ(read_ok<Partition>("!!str name: a\n").name, "a");
    EXPECT_EQ(read_ok<Partition>("x: &k name\n*k : a\n").name, "a");
    // Keys that only differ in case, non-text keys and `<<` merge keys are all ignored. They are
    // not checked for duplicates or value types, and the merge is not applied, so `name` stays
    // "a".
    EXPECT_EQ(read_ok<Partition>("name: a\nName: [b]\n5: {}\n<<: {name: c}\nName: d\n").name, "a");
}

// Five empty lists read as equal to a default-constructed LTM.
TEST(YamlRead, LtmHoldsExactlyTheListsGiven) {
    LTM l = read_ok<LTM>("partitions:\nvirtual_servers:\npools:\nsnat_pools:\ndata_groups:\n");
    EXPECT_EQ(l, LTM{});
}

// An alias reads its anchored node again wherever it is used. The second pool equals the first,
// and the aliased member carries the anchored member's ratio of 3.
TEST(YamlRead, AliasesReadTheAnchoredNodeInPlace) {
    LTM l = read_ok<LTM>(
        "partitions: []\nvirtual_servers: []\nsnat_pools: []\ndata_groups: []\n"
        "pools:\n- &p {name: a, members: [&m {name: m, ratio: 3}, *m]}\n- *p\n");
    ASSERT_EQ(l.pools().size(), 2u);
    EXPECT_EQ(l.pools()[0], l.pools()[1]);
    ASSERT_EQ(l.pools()[0].members.size(), 2u);
    EXPECT_EQ(l.pools()[0].members[1].ratio, 3);
    // A node anchored under a skipped key is read where an alias uses it.
    LTM k = read_ok<LTM>(
        "x: &p {name: b}\npartitions: []\nvirtual_servers: []\npools: [*p]\nsnat_pools: []\ndata_groups: []\n");
    ASSERT_EQ(k.pools().size(), 1u);
    EXPECT_EQ(k.pools()[0].name, "b");
}

// A document end marker with a trailing comment, and a `%YAML` directive before the start marker,
// are both accepted around a single document.
TEST(YamlRead, DocumentMarkers) {
    EXPECT_EQ(read_ok<Partition>("---\nname: a\n...\n# end\n").name, "a");
    EXPECT_EQ(read_ok<Partition>("%YAML 1.2\n---\nname: a\n").name, "a");
}

// ---- hostile input --------------------------------------------------------

std::string many(std::string_view unit, std::size_t n) {
    // Returns `unit` repeated `n` times; `n` of 0 gives the empty text. Reserving the final size
    // first avoids growing the string on every append.
    std::string s;
    s.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
}

// There are 1,000 aliases to the pool `s`, each of whose 1,000 members is an alias to `t`. Read in
// full, that is a million member texts. The failure message carries neither path nor position.
TEST(YamlHostile, NestedAliasesExhaustTheBudget) {
    // A thousand aliases to a SNAT pool whose members are a thousand aliases
    // to one text.
    std::string text = "x: &t m\ny: &s {name: s, members: [" + many("*t, ", 999) + "*t]}\n" +
                       "partitions: []\nvirtual_servers: []\npools: []\ndata_groups: []\nsnat_pools: [" +
                       many("*s, ", 999) + "*s]\n";
    EXPECT_EQ(outcome<LTM>(text), "repetition limit exceeded");
}

TEST(YamlHostile, ManyAliasesToOneLargeNodeAreBounded) {
    // Each alias is followed once only but replays twenty thousand elements:
    // the replayed events count against the budget, so a couple of hundred
    // aliases already exhaust it.
    std::string text = "x: &big [" + many("a, ", 19'999) + "a]\n" +
                       "partitions: []\nvirtual_servers: []\npools: []\ndata_groups: []\nsnat_pools:\n" +
                       many("- {name: s, members: *big}\n", 200);
    EXPECT_EQ(outcome<LTM>(text), "repetition limit exceeded");
    // Fewer stay within it.
    std::string fewer = text.substr(0, text.size() - 150 * std::string_view("- {name: s, members: *big}\n").size());
    EXPECT_EQ(outcome<LTM>(fewer), "ok");
}

// There are 20,001 aliases, each copying a 1,000,000-byte text: about 20 GB of replayed text from
// roughly 1 MB of input.
TEST(YamlHostile, ManyAliasesToOneLongTextAreBounded) {
    // Few events, but every alias copies a long text: the replayed bytes
    // count too.
    std::string text = "x: &t " + std::string(1'000'000, 'a') + "\nname: s\nmembers: [" + many("*t, ", 20'000) + "*t]\n";
    EXPECT_EQ(outcome<SnatPool>(text), "repetition limit exceeded");
}

// Texts whose aliases build records of hundreds of bytes from a few bytes of
// scalar each, at two counts of aliases: one that would build hundreds of MB
// and one that builds tens of MB. Counting the replayed events and scalar
// bytes alone, both would read.
struct BuiltCase {
    const char* id;
    // Builds the whole input for a given number of aliases.
    std::string (*text)(std::size_t aliases);
    // `too_many` must be refused with the repetition message, and `fewer` must read successfully.
    // Between them they bracket the limit for each row.
    std::size_t too_many;
    std::size_t fewer;
    // Makes the test framework print a row by its id instead of dumping the struct's bytes,
    // including its function pointer.
    friend void PrintTo(const BuiltCase& c, std::ostream* os) { *os << c.id; }
};

// "[item, item, ...]" with n items.
std::string flow_list(std::string_view item, std::size_t n) {
    // For example, `flow_list("*p", 2)` gives "[*p, *p]", and `n` of 0 gives "[]".
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i != 0) s += ", ";
        s += item;
    }
    s += ']';
    return s;
}

// Writes all five LTM list keys, one per line, so none is reported missing. `key` gets `value` and
// the others get "[]". For example, `lists_with("pools", "[*p]")` gives "partitions:
// []\nvirtual_servers: []\npools: [*p]\nsnat_pools: []\ndata_groups: []\n".
std::string lists_with(std::string_view key, const std::string& value) {
    std::string text;
    for (std::string_view k : {"partitions", "virtual_servers", "pools", "snat_pools", "data_groups"})
        text += std::string(k) + ": " + (k == key ? value : "[]") + "\n";
    return text;
}

const BuiltCase built_cases[] = {
    // One pool of 20,000 members, anchored under an unlisted key.
    {"pool of many members",
     [](std::size_t n) {
         // Each alias builds a pool of 20,000 members. So 99 aliases make 1,980,000 members and 5
         // make 100,000.
         return "x: &p {name: p, members: " + flow_list("{name: a}", 20'000) + "}\n" +
                lists_with("pools", flow_list("*p", n));
     },
     99, 5},
    // Every element of a list is an alias to one virtual server.
    {"virtual servers",
     [](std::size_t n) {
         // The anchored mapping is small, so only large counts reach the limit: 100,000 aliases
         // are refused and 10,000 read.
         return "x: &v {name: v, destination: d, ip-protocol: tcp, mask: m}\n" +
                lists_with("virtual_servers", flow_list("*v", n));
     },
     100'000, 10'000},
    // Data groups whose records are all one anchored mapping.
    {"data-group records",
     [](std::size_t n) {
         // Builds "k0: v, k1: v, ..., k19999: v", so each aliased data group holds 20,000 records:
         // 99 groups are refused and 10 read.
         std::string records = "k0: v";
         for (int i = 1; i < 20'000; ++i) records += ", k" + std::to_string(i) + ": v";
         return "x: &r {" + records + "}\n" + lists_with("data_groups", flow_list("{type: string, records: *r}", n));
     },
     99, 10},
};

class YamlBuiltByAliases : public testing::TestWithParam<BuiltCase> {};

// The same text builder runs at both counts, so the only difference between the two reads is how
// many aliases there are.
TEST_P(YamlBuiltByAliases, CountAgainstTheByteBudget) {
    const BuiltCase& c = GetParam();
    EXPECT_EQ(outcome<LTM>(c.text(c.too_many)), "repetition limit exceeded");
    EXPECT_EQ(outcome<LTM>(c.text(c.fewer)), "ok");
}

INSTANTIATE_TEST_SUITE_P(Cases, YamlBuiltByAliases, testing::ValuesIn(built_cases), case_name<BuiltCase>);

// A million opening brackets at the top level are refused as soon as the first node is not a
// mapping. As a record's text value, they fail at the first bracket. Under an unlisted key they
// are skipped until column 1027. Since "x: " takes columns 1 to 3, that is the 1024th bracket.
TEST(YamlHostile, DeepNestingIsRefusedWithoutGoingDeep) {
    const std::string deep = many("[", 1'000'000);
    EXPECT_EQ(outcome<Pool>(deep), "invalid type: sequence, expected struct Pool");
    EXPECT_EQ(outcome<Pool>("name: a\nx: " + deep), "recursion limit exceeded at line 2 column 1027");
    EXPECT_EQ(outcome<Pool>("name: " + deep), "name: invalid type: sequence, expected a string at line 1 column 7");
    // The same depth built from flow mappings, block sequences, explicit keys and mixed nesting.
    // Only a refusal is required, not any particular message.
    for (std::string_view unit : {"{a: ", "- ", "? ", "[{a: "}) {
        SCOPED_TRACE(unit);
        std::string text = many(unit, 1'000'000);
        EXPECT_NE(outcome<Pool>(text), "ok");
        EXPECT_NE(outcome<Pool>("name: a\nx:\n " + text), "ok");
    }
}

// Reads every prefix of a document that uses directives, anchors, escapes, tags, block texts and
// an end marker, starting from the empty text. Each prefix must give either a value or a non-empty
// message, never neither.
TEST(YamlHostile, EveryTruncationIsReadOrRefused) {
    const std::string text =
        "%YAML 1.1\n---\npartitions:\n- {name: Common, default-route-domain: 0x0}\nvirtual_servers:\n"
        "- name: /Common/v\n  destination: /Common/1.1.1.1:80\n  ip-protocol: tcp\n  mask: 255.255.255.255\n"
        "  profiles: [{name: tcp, context: all}]\n  persist: &per {name: cookie, default: !!null ~}\n"
        "  policies: [[p, [\"l\\u00e9\", 'q''r']]]\n  vlans_enabled: true\n  description: |\n    multi\n    line\n"
        "pools: [&pool {name: p, members: [{name: m, fqdn: {autopopulate: enabled}}]}, *pool]\n"
        "snat_pools: [{name: s, members: [a, b]}]\ndata_groups:\n- type: ip\n  records: {? a, b: c}\n...\n";
    // The whole text must read first, so every failure below can only come from a prefix being cut
    // short.
    ASSERT_EQ(outcome<LTM>(text), "ok");
    for (std::size_t n = 0; n < text.size(); ++n) {
        ReadResult<LTM> r = read_yaml<LTM>(std::string_view(text).substr(0, n));
        EXPECT_TRUE(r.value || !r.error.empty()) << n;
    }
}

// Each entry of `bad` is inserted at every offset from 0 to the end inclusive of an otherwise
// valid pool. Every resulting text must fail with a non-empty message.
TEST(YamlHostile, ControlCharactersAndMalformedUtf8AreRefused) {
    const std::string base = "name: p\nmembers:\n- name: m\n  ratio: 7\n";
    const std::string bad[] = {"\0"s, "\x01", "\x1b", "\x7f", "\xc2\x80", "\xef\xbf\xbe", "\xef\xbf\xbf",
                               "\xff", "\xc3", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xaf"};
    for (const std::string& b : bad) {
        for (std::size_t at = 0; at <= base.size(); ++at) {
            std::string text = base.substr(0, at) + b + base.substr(at);
            ReadResult<Pool> r = read_yaml<Pool>(text);
            EXPECT_FALSE(r.value) << at;
            EXPECT_FALSE(r.error.empty());
        }
    }
    // The position is a zero-based byte offset: "name: p\n" is 8 bytes, and after the 20,000
    // spaces the control character sits at offset 20008.
    EXPECT_EQ(outcome<Pool>("name: p\n" + std::string(20000, ' ') + "\x01"),
              "control characters are not allowed at position 20008");
}

}  // namespace
}  // namespace vantrel::formats
