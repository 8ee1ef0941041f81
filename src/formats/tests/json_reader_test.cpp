// The JSON record reader: exact messages with their positions, accepted
// shapes, defaults, skipping of unknown values and hostile input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/formats.hpp"

namespace vantrel::formats {
namespace {

// Reads the text as an R and returns the reader's error, or "(read)" when a value came back, which
// is the marker run_cases expects for caret-free texts.
template <class R>
std::string error_of(std::string_view text) {
    auto r = read_json_document<R>(text);
    if (r.value) return "(read)";
    return r.error;
}

// Reads the text expecting success: on failure it records a non-fatal failure showing the text and
// the error, then returns a default-constructed R so the test goes on and its later comparisons
// fail instead of dereferencing an empty result.
template <class R>
R read_ok(std::string_view text) {
    auto r = read_json_document<R>(text);
    EXPECT_TRUE(r.value.has_value()) << text << "\n" << r.error;
    return r.value ? std::move(*r.value) : R{};
}

// A case's text marks with one "^" where its error is placed; the caret is
// taken out before reading. Texts without a caret must read.
struct Case {
    const char* name;
    std::string (*run)(std::string_view);
    std::string text;
    std::string message;
};

void run_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        std::string want = "(read)";
        // Only the first caret is removed. The column is a zero-based byte offset from the last
        // '\n', so a two-byte character before the caret counts as two. A lone '\r' does not start
        // a line, as the "carriage return is no line end" case relies on.
        std::size_t caret = text.find('^');
        if (caret != std::string::npos) {
            text.erase(caret, 1);
            std::size_t line = 1, line_start = 0;
            for (std::size_t i = 0; i < caret; ++i)
                if (text[i] == '\n') ++line, line_start = i + 1;
            want = c.message + " at line " + std::to_string(line) + " column " + std::to_string(caret - line_start);
        }
        // The output is compared with want, which is "(read)" unless a caret set a message.
        EXPECT_EQ(c.run(text), want) << text;
    }
}

// These are function pointers to the error_of instantiations, so each case table names its target
// record briefly. virtual is a keyword, hence the trailing underscore.
constexpr auto partition = error_of<Partition>;
constexpr auto member = error_of<PoolMember>;
constexpr auto virtual_ = error_of<Virtual>;

// These are the four Virtual fields the virtual cases start from, with no surrounding braces so
// that callers can add fields. With them alone the record reads, as VirtualShapes checks.
const std::string vs4 = R"("name":"n","destination":"d","ip-protocol":"tcp","mask":"m")";

// Top-level cases: empty or blank input reports EOF at its end. Whitespace after the value is
// allowed, but any other byte, even a comma, is "trailing characters". A scalar at the top is a
// type error naming struct Partition. The byte order mark and the no-break space are not blanks.
// The expected column lies just past the offending byte or value, so "x^" gives column 1 and "12^
// " gives column 2.
TEST(JsonReader, WholeTextMessages) {
    run_cases({
        {"empty", partition, "^", "EOF while parsing a value"},
        {"blanks", partition, "   ^", "EOF while parsing a value"},
        {"trailing blank lines", partition, "{\"name\":\"a\"} \n\t\r\n", ""},
        {"trailing x", partition, "{\"name\":\"a\"} x^", "trailing characters"},
        {"trailing comma", partition, "{\"name\":\"a\"},^", "trailing characters"},
        {"null", partition, "null^", "invalid type: null, expected struct Partition"},
        {"string", partition, "\"p\"^", "invalid type: string \"p\", expected struct Partition"},
        {"true", partition, " true^", "invalid type: boolean `true`, expected struct Partition"},
        {"number", partition, "12^ ", "invalid type: integer `12`, expected struct Partition"},
        {"no value", partition, "x^", "expected value"},
        {"byte order mark", partition, "\xEF^\xBB\xBF{}", "expected value"},
        {"no-break space", partition, "\xC2^\xA0{}", "expected value"},
        {"null cut short", partition, "nul^", "EOF while parsing a value"},
        {"misspelt null", partition, "nulx^", "expected ident"},
    });
}

TEST(JsonReader, SyntaxMessages) {
    run_cases({
        {"no colon", partition, R"({"name" "^a"})", "expected `:`"},
        {"no comma in object", partition, R"({"name":"a" "^x"})", "expected `,` or `}`"},
        {"comma first", partition, "{,^}", "key must be a string"},
        {"number key", partition, "{1^:2}", "key must be a string"},
        {"key after comma", partition, R"({"name":"a",1^})", "key must be a string"},
        {"trailing comma in object", partition, R"({"name":"a", }^)", "trailing comma"},
        {"eof after comma", partition, R"({"name":"a",^)", "EOF while parsing a value"},
        {"eof in object", partition, R"({"name":"a"^)", "EOF while parsing an object"},
        {"eof before colon", partition, R"({"name"^)", "EOF while parsing an object"},
        {"eof at start of object", partition, "{ ^", "EOF while parsing an object"},
        {"no comma in array", partition, R"(["a" 1^])", "expected `,` or `]`"},
        {"trailing comma in array", partition, R"(["a",]^)", "trailing comma"},
        {"eof after comma in array", partition, R"(["a",^)", "EOF while parsing a value"},
        {"eof in array", partition, R"(["a"^)", "EOF while parsing a list"},
        {"eof after bracket", partition, "[^", "EOF while parsing a list"},
        {"comma first in array", partition, "[,^]", "expected value"},
        {"misspelt null value", partition, R"({"name":nul}^)", "expected ident"},
        {"null cut short", partition, R"({"name":nu^)", "EOF while parsing a value"},
        {"bare word", partition, R"({"name":x^})", "expected value"},
        {"eof after colon", partition, R"({"name":^)", "EOF while parsing a value"},
        {"bad escape", partition, R"({"name":"a\q^"})", "invalid escape"},
        {"bad hex digit", partition, R"({"name":"\u12G^4"})", "invalid escape"},
        {"short hex", partition, R"({"name":"\u12^)", "EOF while parsing a string"},
        {"eof in string", partition, R"({"name":"a^)", "EOF while parsing a string"},
        {"eof after backslash", partition, R"({"name":"a\^)", "EOF while parsing a string"},
        {"tab in string", partition, "{\"name\":\"a\t^b\"}", "control character (\\u0000-\\u001F) found while parsing a string"},
        {"line feed in key", partition, "{\"na\n^me\":1}", "control character (\\u0000-\\u001F) found while parsing a string"},
        {"lone low surrogate", partition, R"({"name":"\udc00^"})", "lone leading surrogate in hex escape"},
        {"high then other escape", partition, R"({"name":"\ud800\u0041^"})", "lone leading surrogate in hex escape"},
        {"high then letter", partition, R"({"name":"\ud800x^"})", "unexpected end of hex escape"},
        {"high then quote", partition, R"({"name":"\ud800"^})", "unexpected end of hex escape"},
        {"high then newline escape", partition, R"({"name":"\ud800\n^"})", "unexpected end of hex escape"},
        {"high then eof", partition, R"({"name":"\ud800^)", "EOF while parsing a string"},
        {"leading zero", partition, R"({"name":"a","default-route-domain":01^})", "invalid number"},
        {"minus eof", partition, R"({"name":"a","default-route-domain":-^)", "EOF while parsing a value"},
        {"minus letter", partition, R"({"name":"a","default-route-domain":-x^})", "invalid number"},
        {"point brace", partition, R"({"name":"a","default-route-domain":1.}^)", "invalid number"},
        {"exponent brace", partition, R"({"name":"a","default-route-domain":1e+}^)", "invalid number"},
        {"exponent eof", partition, R"({"name":"a","default-route-domain":1e^)", "EOF while parsing a value"},
        {"out of range", partition, R"({"name":"a","default-route-domain":1e400^})", "number out of range"},
        {"long out of range", partition, "{\"name\":\"a\",\"default-route-domain\":1" + std::string(400, '0') + "^}",
         "number out of range"},
        {"tiny", partition, R"({"name":"a","default-route-domain":1e-400^})",
         "invalid type: floating point `0.0`, expected u16"},
        {"skipped bad number", partition, R"({"name":"a","x":[1,2.]^})", "invalid number"},
        {"skipped bad literal", partition, R"({"name":"a","x":{"y":[tru]^}})", "expected ident"},
        {"skipped trailing comma", partition, R"({"name":"a","x":{"y":1,}^})", "trailing comma"},
        {"skipped missing comma", partition, R"({"name":"a","x":[1 2^]})", "expected `,` or `]`"},
        {"skipped missing comma in object", partition, R"({"name":"a","x":{"a":1 "^b":2}})", "expected `,` or `}`"},
        {"skipped missing colon", partition, R"({"name":"a","x":{"a" 1^}})", "expected `:`"},
        {"skipped bad key", partition, R"({"name":"a","x":{1^:1}})", "key must be a string"},
        {"skipped eof in list", partition, R"({"name":"a","x":[[1]^)", "EOF while parsing a list"},
        {"skipped eof in object", partition, R"({"name":"a","x":{"a":1^)", "EOF while parsing an object"},
        {"skipped bad escape", partition, R"({"name":"a","x":["\x^"]})", "invalid escape"},
        {"skipped control character", partition, "{\"name\":\"a\",\"x\":[\"\x01^\"]}",
         "control character (\\u0000-\\u001F) found while parsing a string"},
        {"skipped bare word", partition, R"({"name":"a","x":[1,x^]})", "expected value"},
        {"unknown key eof", partition, R"({"name":"a","x"^)", "EOF while parsing an object"},
    });
}

// The JSON is well formed but does not fit the record. ratio accepts 0 to 65535, and -0 counts as
// a float. Integers past the u64 or i64 range become floats in the message, e.g.
// 18446744073709551616 prints as 1.8446744073709552e19. A duplicate key fails as soon as the key
// is read, before its value. A missing field is reported at the closing brace, and keys match
// case-sensitively ("Name" is unknown). The cases that start with "[" read a record from the array
// form.
TEST(JsonReader, ValueMessages) {
    run_cases({
        {"ratio max", member, R"({"name":"m","ratio":65535})", ""},
        {"ratio too big", member, R"({"name":"m","ratio":65536^})", "invalid value: integer `65536`, expected u16"},
        {"ratio negative", member, R"({"name":"m","ratio":-1^})", "invalid value: integer `-1`, expected u16"},
        {"ratio float", member, R"({"name":"m","ratio":1.0^})", "invalid type: floating point `1.0`, expected u16"},
        {"ratio minus zero", member, R"({"name":"m","ratio":-0^})", "invalid type: floating point `-0.0`, expected u16"},
        {"ratio string", member, R"({"name":"m","ratio":"5"^})", "invalid type: string \"5\", expected u16"},
        {"ratio escaped string", member, R"({"name":"m","ratio":"a\"\u0001\t"^})",
         "invalid type: string \"a\\\"\\u{1}\\t\", expected u16"},
        {"ratio null", member, R"({"name":"m","ratio":null^})", "invalid type: null, expected u16"},
        {"ratio false", member, R"({"name":"m","ratio":false^})", "invalid type: boolean `false`, expected u16"},
        {"ratio list", member, R"({"name":"m","ratio":^[1]})", "invalid type: sequence, expected u16"},
        {"ratio map", member, R"({"name":"m","ratio": ^{}})", "invalid type: map, expected u16"},
        {"ratio u64 max", member, R"({"name":"m","ratio":18446744073709551615^})",
         "invalid value: integer `18446744073709551615`, expected u16"},
        {"ratio i64 min", member, R"({"name":"m","ratio":-9223372036854775808^})",
         "invalid value: integer `-9223372036854775808`, expected u16"},
        {"ratio beyond u64", member, R"({"name":"m","ratio":18446744073709551616^})",
         "invalid type: floating point `1.8446744073709552e19`, expected u16"},
        {"ratio beyond i64", member, R"({"name":"m","ratio":-9223372036854775809^})",
         "invalid type: floating point `-9.223372036854776e18`, expected u16"},
        {"text null", member, R"({"name":"m","session":null^})", "invalid type: null, expected a string"},
        {"text number", member, R"({"name":"m","session":1.5^})", "invalid type: floating point `1.5`, expected a string"},
        {"fqdn null", member, R"({"name":"m","fqdn":null^})", "invalid type: null, expected struct MemberFqdn"},
        {"fqdn string", member, R"({"name":"m","fqdn":"x"^})", "invalid type: string \"x\", expected struct MemberFqdn"},
        {"name twice, bad second value", member, R"({"name":"m","name" ^:5})", "duplicate field `name`"},
        {"name twice, brace follows", member, R"({"name":"m","name" }^)", "duplicate field `name`"},
        {"missing name", member, R"({"ratio":2}^ )", "missing field `name`"},
        {"missing name after unlisted", member, R"({"Name":"m"}^)", "missing field `name`"},
        {"duplicate before missing", member, R"({"ratio":1,"ratio"^:2})", "duplicate field `ratio`"},
        {"records value number", error_of<DataGroup>, R"({"type":"string","records":{"a":5^}})",
         "invalid type: integer `5`, expected a string"},
        {"records as list", error_of<DataGroup>, R"({"type":"string","records":^[]})",
         "invalid type: sequence, expected a map"},
        {"records trailing comma", error_of<DataGroup>, R"({"type":"string","records":{"a":"b",}^})", "trailing comma"},
        {"members null", error_of<SnatPool>, R"({"name":"s","members":null^})", "invalid type: null, expected a sequence"},
        {"members element", error_of<SnatPool>, R"({"name":"s","members":["a",1^]})",
         "invalid type: integer `1`, expected a string"},
        {"pool member without name", error_of<Pool>, R"({"name":"p","members":[{"name":"a"},{}^, 5]})",
         "missing field `name`"},
        {"ltm virtual without mask", error_of<LTM>,
         R"({"partitions":[],"virtual_servers":[{"name":"n","destination":"d","ip-protocol":"t"}^ ],"pools":[]})",
         "missing field `mask`"},
        {"ltm missing", error_of<LTM>, R"({"data_groups":[],"pools":[]}^)", "missing field `partitions`"},
        {"ltm missing second", error_of<LTM>, R"({"data_groups":[],"pools":[],"partitions":[]}^)",
         "missing field `virtual_servers`"},
        {"partition array 4", partition, R"(["a",1,"d","^x"])", "trailing characters"},
        {"partition array comma", partition, R"(["a",1,"d",]^)", "trailing comma"},
        {"partition array comma eof", partition, R"(["a",1,"d", ^)", "trailing characters"},
        {"partition array junk", partition, R"(["a",1,"d" x^])", "trailing characters"},
        {"partition array eof", partition, R"(["a",1,"d" ^)", "EOF while parsing a list"},
        {"partition empty array", partition, "[ ]^ ", "invalid length 0, expected struct Partition with 3 elements"},
        {"datagroup empty object", error_of<DataGroup>, "{}^", "missing field `type`"},
        {"datagroup empty array", error_of<DataGroup>, "[]^", "invalid length 3, expected struct DataGroup with 4 elements"},
        {"fqdn three values", error_of<MemberFqdn>, R"(["a","b","^c"])", "trailing characters"},
        {"ltm two values", error_of<LTM>, "[[],[]]^", "invalid length 2, expected struct LTM with 5 elements"},
        {"multi-line", partition, "{\"name\":\"a\",\n\"description\":\"d\",\n\"\xC3\xA9\":1,\"default-route-domain\":x^}",
         "expected value"},
        {"carriage return is no line end", partition, "{\"name\":\"a\",\r\"x\":1,\r x^}", "key must be a string"},
    });
}

// Float values in type errors always show a fraction or an exponent. In these cases, magnitudes
// from 1e-5 up to 1e15 print as plain decimals, while 1.5e-7 and 1e16 take exponent form. -2.5E+20
// prints as -2.5e20, and 123.456e1 prints as 1234.56.
TEST(JsonReader, FloatDescriptions) {
    struct F {
        const char* number;
        const char* described;
    };
    const F cases[] = {
        {"100.0", "100.0"},  {"1e2", "100.0"},        {"12.25", "12.25"},         {"0.00001", "0.00001"},
        {"1e-5", "0.00001"}, {"1e16", "1e16"},        {"1e15", "1000000000000000.0"}, {"1.5e-7", "1.5e-7"},
        {"2.5e20", "2.5e20"}, {"-2.5E+20", "-2.5e20"}, {"0.0", "0.0"},            {"-0.0", "-0.0"},
        {"0.1", "0.1"},      {"123.456e1", "1234.56"}, {"1.7976931348623157e308", "1.7976931348623157e308"},
        {"5e-324", "5e-324"}, {"0.0001", "0.0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Each number is placed as the ratio, so the error is always the u16 type mismatch.
        std::string text = std::string(R"({"name":"m","ratio":)") + c.number + "}";
        // The column is that of the closing brace, just past the number. For "1e2" the 20-byte
        // prefix plus 3 digits puts it at 23.
        EXPECT_EQ(member(text), std::string("invalid type: floating point `") + c.described + "`, expected u16 at line 1 column " +
                                    std::to_string(text.size() - 1));
    }
}

// Cases for the Virtual record and its parts. description, vlans, vlans_enabled and
// source-address-translation refuse null, while creation-time and persist accept it (see
// VirtualShapes), yet a second creation-time after a null one is still a duplicate. Nested Snat
// and Persistence take an object or an array, and each policy must be a two-element array holding
// a name and a list of strings.
TEST(JsonReader, VirtualMessages) {
    // This is an unclosed object with the four base fields, so each case appends ",key:value}".
    const std::string v = "{" + vs4;
    run_cases({
        {"empty object", virtual_, "{}^", "missing field `name`"},
        {"no mask", virtual_, R"({"name":"n","destination":"d","ip-protocol":"tcp"}^)", "missing field `mask`"},
        {"name twice", virtual_, R"({"name":"n","name"^:5})", "duplicate field `name`"},
        {"creation-time null then string", virtual_, R"({"creation-time":null,"creation-time"^:"x"})",
         "duplicate field `creation-time`"},
        {"description null", virtual_, v + R"(,"description":null^})", "invalid type: null, expected a string"},
        {"vlans null", virtual_, v + R"(,"vlans":null^})", "invalid type: null, expected a sequence"},
        {"vlans_enabled null", virtual_, v + R"(,"vlans_enabled":null^})", "invalid type: null, expected a boolean"},
        {"vlans_enabled string", virtual_, v + R"(,"vlans_enabled":"true"^})",
         "invalid type: string \"true\", expected a boolean"},
        {"vlans_enabled one", virtual_, v + R"(,"vlans_enabled":1^})", "invalid type: integer `1`, expected a boolean"},
        {"vlans_enabled misspelt", virtual_, v + R"(,"vlans_enabled":tru ^})", "expected ident"},
        {"snat null", virtual_, v + R"(,"source-address-translation":null^})", "invalid type: null, expected struct Snat"},
        {"snat empty object", virtual_, v + R"(,"source-address-translation":{}^})", "missing field `type`"},
        {"snat empty array", virtual_, v + R"(,"source-address-translation":[]^})",
         "invalid length 0, expected struct Snat with 2 elements"},
        {"persist empty object", virtual_, v + R"(,"persist":{}^})", "missing field `name`"},
        {"persist empty array", virtual_, v + R"(,"persist":[]^})",
         "invalid length 0, expected struct Persistence with 2 elements"},
        {"persist three values", virtual_, v + R"(,"persist":["a","b","^c"]})", "trailing characters"},
        {"persist string", virtual_, v + R"(,"persist":"cookie"^})",
         "invalid type: string \"cookie\", expected struct Persistence"},
        {"persist misspelt null", virtual_, v + R"(,"persist":ni^l})", "expected ident"},
        {"vlans null element", virtual_, v + R"(,"vlans":[null^]})", "invalid type: null, expected a string"},
        {"profile null", virtual_, v + R"(,"profiles":[null^]})", "invalid type: null, expected struct Profile"},
        {"profile without name", virtual_, v + R"(,"profiles":[{"name":"a"},{"name":"b"},{"context":"c"}^ ,1]})",
         "missing field `name`"},
        {"policy empty", virtual_, v + R"(,"policies":[[ ]^ ]})", "invalid length 0, expected a tuple of size 2"},
        {"policy one value", virtual_, v + R"(,"policies":[["a"]^]})", "invalid length 1, expected a tuple of size 2"},
        {"policy three values", virtual_, v + R"(,"policies":[["a",[],"^x"]]})", "trailing characters"},
        {"policy trailing comma", virtual_, v + R"(,"policies":[["a",[],]^]})", "trailing comma"},
        {"policy object", virtual_, v + R"(,"policies":[^{}]})", "invalid type: map, expected a tuple of size 2"},
        {"policy null", virtual_, v + R"(,"policies":[null^]})", "invalid type: null, expected a tuple of size 2"},
        {"policy lines string", virtual_, v + R"(,"policies":[["a","b"^]]})",
         "invalid type: string \"b\", expected a sequence"},
        {"policy bad value", virtual_, v + R"(,"policies":[x^]})", "expected value"},
        {"array empty", virtual_, "[]^", "invalid length 0, expected struct Virtual with 23 elements"},
        {"array two", virtual_, R"(["n","d"]^)", "invalid length 4, expected struct Virtual with 23 elements"},
        {"array seven", virtual_, R"(["n","d","","","tcp",null,null]^)",
         "invalid length 10, expected struct Virtual with 23 elements"},
        {"array null at 2", virtual_, R"(["n","d",null^])", "invalid type: null, expected a string"},
        {"profile without name", error_of<Profile>, R"({"context":"x"}^)", "missing field `name`"},
        {"snat pool null", error_of<Snat>, R"({"type":"t","pool":null^})", "invalid type: null, expected a string"},
        {"snat null", error_of<Snat>, "null^", "invalid type: null, expected struct Snat"},
    });
}

// Fields left out take their defaults, but an explicit {} or [] for fqdn yields empty strings
// rather than the member default {"disabled","none"}. Names keep their blanks, and ratio 0 is
// accepted.
TEST(JsonReader, DefaultsAndShapes) {
    auto m = read_ok<PoolMember>(R"({"name":" m "})");
    EXPECT_EQ(m.name, " m ");
    EXPECT_EQ(m.ratio, 1);
    EXPECT_EQ(m.monitor, "default");
    EXPECT_EQ(m.fqdn, (MemberFqdn{"disabled", "none"}));
    EXPECT_EQ(read_ok<PoolMember>(R"({"name":"m","fqdn":{}})").fqdn, (MemberFqdn{"", ""}));
    EXPECT_EQ(read_ok<PoolMember>(R"({"name":"m","fqdn":[]})").fqdn, (MemberFqdn{"", ""}));
    EXPECT_EQ(read_ok<PoolMember>(R"({"name":"m","ratio":0})").ratio, 0);

    // The second member uses the array form, which here sets name, destination and priority group,
    // while ratio still defaults to 1.
    auto p = read_ok<Pool>(R"({"name":"p","members":[{"name":"a"},["b","10.0.0.1:80",3]]})");
    EXPECT_EQ(p.lb_mode, "round-robin");
    EXPECT_EQ(p.partition, "Common");
    ASSERT_EQ(p.members.size(), 2u);
    EXPECT_EQ(p.members[1].destination, "10.0.0.1:80");
    EXPECT_EQ(p.members[1].priority_group, 3);
    EXPECT_EQ(p.members[1].ratio, 1);

    EXPECT_EQ(read_ok<MemberFqdn>("[]"), (MemberFqdn{"", ""}));
    EXPECT_EQ(read_ok<MemberFqdn>(R"({"autopopulate":"enabled"})"), (MemberFqdn{"enabled", ""}));

    // An escaped letter in a key still matches.
    EXPECT_EQ(read_ok<Partition>(R"({"na\u006de":"x","default-route-domain":7})"), (Partition{"x", 7, ""}));
    // The array form of Partition follows name, default-route-domain, description.
    EXPECT_EQ(read_ok<Partition>(R"(["x",7,"d"])"), (Partition{"x", 7, "d"}));

    // When a records key repeats, the last value wins: "a" ends as "3", and the map holds two
    // entries.
    auto dg = read_ok<DataGroup>(R"({"type":"string","records":{"a":"1","b":"2","a":"3"}})");
    EXPECT_EQ(dg.records, (TextMap{{"a", "3"}, {"b", "2"}}));
    // A missing name reads as empty, whereas a missing type fails (see "datagroup empty object").
    EXPECT_EQ(dg.name, "");

    // With all five lists present and empty, the result equals a default-constructed LTM.
    auto ltm = read_ok<LTM>(R"({"partitions":[],"virtual_servers":[],"pools":[],"snat_pools":[],"data_groups":[]})");
    EXPECT_EQ(ltm, LTM{});

    // Strings: escapes decoded, surrogate pairs joined, non-ASCII kept.
    EXPECT_EQ(read_ok<Profile>(R"({"name":"a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00\u0000z"})").name,
              std::string("a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80", 15) + std::string(1, '\0') + "z");
    // U+2028 arrives as raw bytes and is kept unchanged.
    EXPECT_EQ(read_ok<Profile>("{\"name\":\"\xE2\x80\xA8\"}").name, "\xE2\x80\xA8");
}

// Virtual in object and array form: null and empty values that leave the defaults, nested records
// in either shape, and the positional order of all 23 values.
TEST(JsonReader, VirtualShapes) {
    Virtual want;
    want.name = "n";
    want.destination = "d";
    want.ip_protocol = "tcp";
    want.mask = "m";
    EXPECT_EQ(read_ok<Virtual>("{" + vs4 + "}"), want);
    // A null persist, an empty vlans list and the hyphenated "vlans-enabled" key leave the record
    // equal to the one holding only the base fields.
    EXPECT_EQ(read_ok<Virtual>("{" + vs4 + R"(,"persist":null,"vlans-enabled":true,"vlans":[]})"), want);

    // Profiles mix the object and array forms. persist ["p"] leaves the default null, and
    // source-address-translation ["t"] leaves the pool empty.
    auto v = read_ok<Virtual>("{" + vs4 +
                              R"(,"creation-time":null,"profiles":[{"name":"a"},["b","c"]],"persist":["p"],)"
                              R"("source-address-translation":["t"],"policies":[["p1",["x","y"]],["p2",[]]],)"
                              R"("vlans_enabled":true,"disabled":false,"fw_enforced_policy":""})");
    EXPECT_FALSE(v.creation_time.has_value());
    EXPECT_EQ(v.profiles, (std::vector<Profile>{{"a", std::nullopt}, {"b", "c"}}));
    EXPECT_EQ(v.persist, (Persistence{"p", std::nullopt}));
    EXPECT_EQ(v.snat, (Snat{"t", ""}));
    EXPECT_EQ(v.policies, (std::vector<Policy>{{"p1", {"x", "y"}}, {"p2", {}}}));
    EXPECT_TRUE(v.vlans_enabled);
    EXPECT_FALSE(v.disabled);
    EXPECT_EQ(v.fw_enforced_policy, "");

    // Positional: eleven values up to "mask"; null at an optional position.
    auto a = read_ok<Virtual>(R"(["n","d","","","tcp",null,"t",[],null,null,"m"])");
    EXPECT_EQ(a.mask, "m");
    // Index 6 holds last_modified_time.
    EXPECT_EQ(a.last_modified_time, "t");
    EXPECT_FALSE(a.persist.has_value());
    // All 23 values: the last is security_log_profiles, and index 17 holds a flag that reads back
    // as disabled.
    std::string full = R"(["n","d","de","pa","tcp","c","l",[{"name":"x"}],{"name":"p","default":null},"f","m","pool",)"
                       R"({"type":"automap"},"ta","tp",["v"],true,"s",true,["r"],[["p",["l"]]],"fw",["sec"]])";
    auto b = read_ok<Virtual>(full);
    EXPECT_EQ(b.security_log_profiles, std::vector<Text>{"sec"});
    EXPECT_EQ(b.snat.type_, "automap");
    EXPECT_TRUE(b.disabled);
    // A 24th value is refused. The expected column is that of the final ']', just past the
    // inserted 1.
    full.insert(full.size() - 1, ",1");
    EXPECT_EQ(error_of<Virtual>(full), "trailing characters at line 1 column " + std::to_string(full.size() - 1));
}

// Plain runs are scanned several bytes at a time: a stop byte at any offset
// of a run, among non-ASCII bytes, is found where it stands.
TEST(JsonReader, StopBytesAtEveryOffset) {
    // Runs of 0 to 19 units put each stop byte at every offset within a scanned block and across
    // block boundaries.
    for (std::size_t k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        std::string run;
        // Every third unit is the two-byte é, so a run has more bytes than units, and the scan
        // sees bytes at or above 0x80.
        for (std::size_t i = 0; i < k; ++i) run += (i % 3 == 0) ? "\xC3\xA9" : "a";
        EXPECT_EQ(read_ok<Profile>(R"({"name":")" + run + R"("})").name, run);
        // The run is followed by an escaped newline, the run again and an escaped quote, all
        // decoded.
        EXPECT_EQ(read_ok<Profile>(R"({"name":")" + run + R"(\n)" + run + R"(x\"y"})").name, run + "\n" + run + "x\"y");
        // 0x1F is a raw control byte, which is refused inside a string.
        std::string bad = R"({"name":")" + run + "\x1F" + run + R"("})";
        // The prefix {"name":" is 9 bytes, so the column just past the control byte is 9 + run +
        // 1.
        EXPECT_EQ(error_of<Profile>(bad), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                                              std::to_string(10 + run.size()));
        // This string sits in the unknown key "x". DEL (0x7F) is allowed, and then "\q" fails. The
        // prefix is 17 bytes, so the column after q is 17 + run + 1 + 2.
        std::string skipped = R"({"name":"a","x":")" + run + "\x7F\\q" + run + R"("})";
        EXPECT_EQ(error_of<Profile>(skipped), "invalid escape at line 1 column " + std::to_string(20 + run.size()));
    }
}

// Every byte offset of a valid document cut short gives an error, never a
// crash or a record.
TEST(JsonReader, TruncatedAtEveryOffset) {
    // The document exercises the escapes, an unknown key with a nested list, object and float,
    // every nested record shape, and all five LTM lists.
    const std::string doc =
        R"({"partitions":[{"name":"Common","default-route-domain":0,"description":"d\u00e9"}],)"
        R"("virtual_servers":[{"name":"/Common/v","destination":"/Common/1.1.1.1:80","ip-protocol":"tcp",)"
        R"("profiles":[{"name":"tcp","context":"all"}],"persist":{"name":"cookie"},"mask":"255.255.255.255",)"
        R"("policies":[["p",["a","b"]]],"vlans_enabled":true,"x":[1,-2.5e3,{"y":null}]}],)"
        R"("pools":[{"name":"p","members":[{"name":"m","ratio":3,"fqdn":{"autopopulate":"enabled","name":"f"}}]}],)"
        R"("snat_pools":[{"name":"s","members":["a"]}],"data_groups":[{"type":"string","records":{"k":"v"}}]})";
    // The full document must read; otherwise the failures of its prefixes would prove nothing.
    // ASSERT stops the test here.
    ASSERT_TRUE(read_json_document<LTM>(doc).value.has_value()) << read_json_document<LTM>(doc).error;
    // Every proper prefix, the empty one included, must fail with a non-empty error, since each
    // lacks at least the closing brace.
    for (std::size_t n = 0; n < doc.size(); ++n) {
        auto r = read_json_document<LTM>(std::string_view(doc).substr(0, n));
        EXPECT_FALSE(r.value.has_value()) << n;
        EXPECT_FALSE(r.error.empty()) << n;
    }
}

// Unknown values nested a million lists deep, or 100,000 objects deep, are expected to read. An
// unclosed list nested as deep must report EOF rather than crash.
TEST(JsonReader, DeepNestingInSkippedValue) {
    const std::size_t depth = 1'000'000;
    std::string text = R"({"name":"a","x":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_EQ(read_ok<Partition>(text).name, "a");
    std::string open = R"({"name":"a","x":)" + std::string(depth, '[');
    // The error lies at the end of the text, at a column equal to its length.
    EXPECT_EQ(error_of<Partition>(open), "EOF while parsing a list at line 1 column " + std::to_string(open.size()));
    std::string objects = R"({"name":"a","x":)";
    for (int i = 0; i < 100'000; ++i) objects += R"({"k":)";
    objects += '1';
    objects.append(100'000, '}').append("}");
    EXPECT_EQ(read_ok<Partition>(objects).name, "a");
}

// The public parsing cases: any accepted value is skipped as the value of an
// unknown key; any refused value is refused there too.
TEST(JsonReader, TestSuiteValuesSkipped) {
    namespace fs = std::filesystem;
    // VANTREL_SOURCE_DIR must be defined by the build. The suite is looked for in a directory
    // beside the source tree.
    const fs::path dir = fs::path(VANTREL_SOURCE_DIR) / ".." / "shared" / "data" / "json-test-suite" / "test_parsing";
    // When the directory is absent the test is skipped rather than failed.
    if (!fs::is_directory(dir)) GTEST_SKIP() << "JSON test suite not found at " << dir;
    int accepted = 0, refused = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Only the suite's "y" files, which must be accepted, and "n" files, which must be
        // refused, are used; every other file is passed over.
        if (name[0] != 'y' && name[0] != 'n') continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string value = ss.str();
        // Each file's bytes, trailing blanks included, become the value of an unknown key, so
        // acceptance depends on the skipping path alone.
        const std::string text = R"({"name":"a","unknown":)" + value + "}";
        auto r = read_json_document<Partition>(text);
        SCOPED_TRACE(name);
        if (name[0] == 'y') {
            EXPECT_TRUE(r.value.has_value()) << r.error;
            ++accepted;
        } else {
            EXPECT_FALSE(r.value.has_value());
            ++refused;
        }
    }
    // These lower bounds ensure the directory held enough cases, so a nearly empty suite does not
    // pass unnoticed.
    EXPECT_GT(accepted, 90);
    EXPECT_GT(refused, 150);
}

}  // namespace
}  // namespace vantrel::formats
