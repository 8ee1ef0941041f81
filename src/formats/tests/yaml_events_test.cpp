// The YAML event layer: documents, anchors, marks, the nesting bound and the
// composition of the parser's error texts; and the plain scalar rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/yaml_events.hpp"
#include "formats/yaml_scalar.hpp"

namespace vantrel::formats::yaml {
namespace {

using namespace std::string_literals;

std::string error_of(std::string_view text) {
    Document d = collect_first_document(text);
    return d.error ? d.error->render() : "<none>";
}

// Marks are zero-based {line, column}. A text with no node still yields exactly one Void event,
// placed after the last line break: "\n\n  # x\n" gives {3, 0}. A final comment gives {1, 0} with
// or without its line break.
TEST(YamlEvents, TextWithoutDocumentIsOneVoidEventAtTheEndOfTheStream) {
    struct Case {
        const char* text;
        Mark mark;
    } cases[] = {
        {"", {0, 0}},
        {"\n", {1, 0}},
        {"# none", {1, 0}},
        {"# none\n", {1, 0}},
        {"\n\n  # x\n", {3, 0}},
        {"\xef\xbb\xbf", {0, 0}},  // a byte order mark is no character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Document d = collect_first_document(c.text);
        ASSERT_EQ(d.events.size(), 1u);
        EXPECT_EQ(d.events[0].kind, EventKind::Void);
        EXPECT_EQ(d.events[0].mark, c.mark);
        EXPECT_FALSE(d.error);
        EXPECT_FALSE(d.further);
    }
}

// `further` is set only when a "---" marker follows the first document. This holds even when
// nothing comes after the marker, or when the text after it could not be parsed, since only the
// first document is collected. It is also set by content after "...", such as "@", but not by
// comments or blank lines there. A lone leading "---" opens the first document itself.
TEST(YamlEvents, FurtherDocuments) {
    struct Case {
        const char* text;
        bool further;
    } cases[] = {
        {"name: a\n", false},
        {"name: a\n...\n", false},
        {"name: a\n...\n# done\n\n", false},
        {"name: a\n---\nname: b\n", true},
        {"name: a\n---\n", true},
        {"name: a\n---", true},
        {"name: a\n...\n---\n", true},
        {"name: a\n---\n[unclosed\n", true},
        {"name: a\n...\n@\n", true},
        {"---\n", false},
        // A leading byte order mark neither indents the first line nor
        // turns "---" into text.
        {"\xef\xbb\xbfname: a\nb: c\n", false},
        {"\xef\xbb\xbf---\nname: a\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Document d = collect_first_document(c.text);
        EXPECT_FALSE(d.error);
        EXPECT_EQ(d.further, c.further);
    }
}

TEST(YamlEvents, EventsCarryTheStartOfTheirNodeAndDecodedTexts) {
    Document d = collect_first_document("a: &x !!int 5\nb:\n  - 'q\\'\n  - \"\\u00e9\\t\"\nc: {d: *x}\n\xc3\xa9: [e]\r\nf: |\n  l1\n  l2\n");
    ASSERT_FALSE(d.error);
    struct Want {
        EventKind kind;
        std::string text;
        Mark mark;
    } want[] = {
        {EventKind::MappingStart, "", {0, 0}},
        {EventKind::Scalar, "a", {0, 0}},
        {EventKind::Scalar, "5", {0, 3}},
        {EventKind::Scalar, "b", {1, 0}},
        {EventKind::SequenceStart, "", {2, 2}},
        {EventKind::Scalar, "q\\", {2, 4}},
        {EventKind::Scalar, "\xc3\xa9\t", {3, 4}},
        {EventKind::SequenceEnd, "", {4, 0}},
        {EventKind::Scalar, "c", {4, 0}},
        {EventKind::MappingStart, "", {4, 3}},
        {EventKind::Scalar, "d", {4, 4}},
        {EventKind::Alias, "", {4, 7}},
        {EventKind::MappingEnd, "", {4, 9}},
        {EventKind::Scalar, "\xc3\xa9", {5, 0}},  // one code point, one column
        {EventKind::SequenceStart, "", {5, 3}},
        {EventKind::Scalar, "e", {5, 4}},
        {EventKind::SequenceEnd, "", {5, 5}},
        {EventKind::Scalar, "f", {6, 0}},  // CR LF is one line break
        {EventKind::Scalar, "l1\nl2\n", {6, 3}},
        {EventKind::MappingEnd, "", {9, 0}},
    };
    ASSERT_EQ(d.events.size(), std::size(want));
    for (std::size_t i = 0; i < d.events.size(); ++i) {
        SCOPED_TRACE(i);
        const Event& e = d.events[i];
        EXPECT_EQ(e.kind, want[i].kind);
        EXPECT_EQ(e.mark, want[i].mark);
        if (e.kind == EventKind::Scalar) {
            EXPECT_EQ(d.text(e), want[i].text);
        }
    }
    EXPECT_EQ(d.events[2].tag, Tag::Int);
    EXPECT_EQ(d.events[5].style, Style::SingleQuoted);
    EXPECT_EQ(d.events[6].style, Style::DoubleQuoted);
    EXPECT_EQ(d.events[18].style, Style::Literal);
    // `first` holds the index of the anchored event for an alias, and the index of the matching
    // end event for a collection start. Here 19 is the closing MappingEnd and 7 the SequenceEnd of
    // the block sequence.
    EXPECT_EQ(d.events[11].first, 2u);   // the alias points at the anchored scalar
    EXPECT_EQ(d.events[0].first, 19u);   // a collection start knows its end
    EXPECT_EQ(d.events[4].first, 7u);
}

// More events than one block holds: indices and texts hold across blocks.
TEST(YamlEvents, LongDocument) {
    // Event k, for k from 2 to 3000, is the scalar "v(k-1)", because event 1 is "first". So index
    // 2500 holds "v2499".
    std::string text = "- &a first\n";
    for (int i = 1; i < 3000; ++i) text.append("- v").append(std::to_string(i)).append("\n");
    text += "- *a\n";
    Document d = collect_first_document(text);
    ASSERT_FALSE(d.error);
    ASSERT_EQ(d.events.size(), 3003u);  // the start, 3000 scalars, the alias, the end
    EXPECT_EQ(d.events[0].first, 3002u);
    EXPECT_EQ(d.text(d.events[1]), "first");
    EXPECT_EQ(d.text(d.events[2500]), "v2499");
    EXPECT_EQ(d.events[3001].kind, EventKind::Alias);
    EXPECT_EQ(d.events[3001].first, 1u);
    // Only scalars count toward text_bytes: "first" has 5 bytes, v1–v9 have 2 each, v10–v99 3,
    // v100–v999 4 and v1000–v2999 5. The alias adds nothing.
    EXPECT_EQ(d.text_bytes, 5u + 9u * 2u + 90u * 3u + 900u * 4u + 2000u * 5u);
}

// `!!str` and `!!map` both map to Other. `!local` and a bare `!` are both Local, and an untagged
// scalar is None. The verbatim `!<tag:yaml.org,2002:int>` resolves like `!!int`. Only scalar
// events are gathered, so the sequence start and end do not shift the list.
TEST(YamlEvents, Tags) {
    Document d = collect_first_document(
        "- !!int a\n- !!bool a\n- !!null a\n- !!float a\n- !!str a\n- !local a\n- ! a\n- a\n"
        "- !<tag:yaml.org,2002:int> a\n- !!map a\n");
    ASSERT_FALSE(d.error);
    std::vector<Tag> tags;
    for (std::size_t i = 0; i < d.events.size(); ++i)
        if (d.events[i].kind == EventKind::Scalar) tags.push_back(d.events[i].tag);
    std::vector<Tag> want = {Tag::Int, Tag::Bool, Tag::Null, Tag::Float, Tag::Other,
                             Tag::Local, Tag::Local, Tag::None, Tag::Int, Tag::Other};
    EXPECT_EQ(tags, want);
}

// The events are 0 `[`, 1 x, 2 *a, 3 y, 4 *a, 5 inner `[` anchored b, 6 *a, 7 `]`, 8 *b, 9 `]`.
// Each alias points at the anchor defined most recently before it, so *a inside the inner sequence
// reaches y (3), and *b reaches the collection start (5).
TEST(YamlEvents, AnchorsResolveToTheLatestDefinition) {
    Document d = collect_first_document("[&a x, *a, &a y, *a, &b [*a], *b]");
    ASSERT_FALSE(d.error);
    // [ x *a y *a [ *a ] *b ]
    ASSERT_EQ(d.events.size(), 10u);
    EXPECT_EQ(d.events[2].first, 1u);
    EXPECT_EQ(d.events[4].first, 3u);
    EXPECT_EQ(d.events[6].first, 3u);
    EXPECT_EQ(d.events[8].first, 5u);
}

// Rendered lines and columns are one-based, while "position" is a zero-based byte offset. In "a:
// \xc3(" the bad trailing byte is at offset 4. In every case here, a mark at the very start of the
// text is left out, as for "*a", "@" and "\x01". A context mark at the start is left out too
// ("while parsing a block mapping"). DEL, U+FFFE and the C1 control U+0080 are refused like C0
// controls.
TEST(YamlEvents, ErrorsThatEndTheDocument) {
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"*a", "unknown anchor"},
        {"a: [*b]", "unknown anchor at line 1 column 5"},
        {"a: *a", "unknown anchor at line 1 column 4"},
        {"x: 1\n  y: 2\n", "mapping values are not allowed in this context at line 2 column 4"},
        {"\na: 1\n- b\n", "did not find expected key at line 3 column 1, while parsing a block mapping at line 2 column 1"},
        {"a:\n  b: 1\n c: 2\n", "did not find expected key at line 3 column 2, while parsing a block mapping"},
        {"name: [a", "did not find expected ',' or ']' at line 2 column 1, while parsing a flow sequence at line 1 column 7"},
        {"{name: a}\n@\n", "found character that cannot start any token at line 2 column 1, while scanning for the next token"},
        {"@", "found character that cannot start any token, while scanning for the next token"},
        {"a: 'x", "found unexpected end of stream at line 1 column 6, while scanning a quoted scalar at line 1 column 4"},
        {"%YAML 1.3\n---\na\n", "found incompatible YAML document"},
        {"%YAML 1.1\n%YAML 1.1\n---\na\n", "found duplicate %YAML directive at line 2 column 1"},
        {"a: !e!x b", "found undefined tag handle at line 1 column 4, while parsing a node"},
        {"a: \"\\q\"", "found unknown escape character at line 1 column 5, while parsing a quoted scalar at line 1 column 4"},
        {"a\0b"s, "control characters are not allowed at position 1"},
        {"\x01", "control characters are not allowed"},
        {"a: \x7f", "control characters are not allowed at position 3"},
        {"a: \xef\xbf\xbe", "control characters are not allowed at position 3"},
        {"a: \xc2\x80", "control characters are not allowed at position 3"},
        {"a: \xff", "invalid leading UTF-8 octet at position 3"},
        {"a: \xc3(", "invalid trailing UTF-8 octet at position 4"},
        {"a: \xc3", "incomplete UTF-8 octet sequence at position 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(error_of(c.text), c.error);
    }
}

TEST(YamlEvents, ControlCharacterAnywhereInTheFirstStretchFailsFirst) {
    // A refused character among the first 16384 bytes is reported before a
    // syntax error that comes earlier in the text.
    std::string text = "a: ]\n" + std::string(100, ' ') + '\0';
    // "a: ]\n" is 5 bytes, plus 100 spaces, so the NUL sits at offset 105, after the stray `]`
    // that would otherwise fail first.
    EXPECT_EQ(error_of(text), "control characters are not allowed at position 105");
}

TEST(YamlEvents, NestingBeyondTheBoundStopsCollecting) {
    // Exactly max_collection_nesting levels parse. The column 1025 in the next check is the first
    // bracket past the bound, so this expectation only holds for a bound of 1024.
    std::string ok(max_collection_nesting, '[');
    ok += std::string(max_collection_nesting, ']');
    EXPECT_EQ(error_of(ok), "<none>");
    EXPECT_EQ(error_of(std::string(max_collection_nesting + 1, '[')), "recursion limit exceeded at line 1 column 1025");
    // A million levels are refused as quickly as a thousand: the scanner
    // never gets far past the bound.
    for (std::string_view unit : {"[", "{a: ", "- ", "? "}) {
        // The four units cover a flow sequence, a flow mapping, a block sequence and an explicit
        // block key. Whatever the input size, the events stay within 2 × bound + 1.
        SCOPED_TRACE(unit);
        std::string deep;
        for (int i = 0; i < 1'000'000; ++i) deep += unit;
        Document d = collect_first_document(deep);
        ASSERT_TRUE(d.error);
        EXPECT_EQ(d.error->kind, ErrorKind::RecursionLimit);
        EXPECT_LE(d.events.size(), 2 * max_collection_nesting + 1);
    }
}

// ---- scalar rules ---------------------------------------------------------

TEST(YamlScalar, Words) {
    // Only "~" and the three casings of "null" are null words. Booleans accept true/false only in
    // all-lowercase, capitalized or all-caps form, so "tRUE", "yes", "on" and "1" give nullopt.
    for (const char* w : {"~", "null", "Null", "NULL"}) EXPECT_TRUE(is_null_word(w)) << w;
    for (const char* w : {"", "nULL", "none", "Nil"}) EXPECT_FALSE(is_null_word(w)) << w;
    for (const char* w : {"true", "True", "TRUE"}) EXPECT_EQ(parse_bool_word(w), true) << w;
    for (const char* w : {"false", "False", "FALSE"}) EXPECT_EQ(parse_bool_word(w), false) << w;
    for (const char* w : {"yes", "on", "1", "tRUE", ""}) EXPECT_EQ(parse_bool_word(w), std::nullopt) << w;
}

// The accepted forms are an optional `+`, decimal with no leading zero, or a lowercase 0x/0o/0b
// prefix (hex digits in either case), up to the u64 maximum. A minus sign, even on zero, is
// refused, as are underscores, surrounding spaces, a sign after the prefix and digits outside the
// radix.
TEST(YamlScalar, UnsignedForms) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"0", 0}, {"+0", 0}, {"65535", 65535}, {"+7", 7}, {"0x10", 16}, {"0xFf", 255}, {"0o17", 15}, {"0b101", 5},
        {"+0x10", 16}, {"18446744073709551615", 18446744073709551615ull}, {"0xffffffffffffffff", 18446744073709551615ull},
        {"18446744073709551616", std::nullopt}, {"-1", std::nullopt}, {"-0", std::nullopt}, {"007", std::nullopt},
        {"+007", std::nullopt}, {"00", std::nullopt}, {"0X10", std::nullopt}, {"0x", std::nullopt}, {"0x-1", std::nullopt},
        {"0x+1", std::nullopt}, {"++1", std::nullopt}, {"+-1", std::nullopt}, {"1_000", std::nullopt}, {" 1", std::nullopt},
        {"1 ", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"0o8", std::nullopt}, {"0b2", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_unsigned(c.text), c.value);
    }
}

// Values inside i64 are described plainly, with "-0" shown as 0. Values below the i64 minimum get
// "as i128", and values above the u64 maximum get "as u128". Beyond the u128 maximum or below the
// i128 minimum there is no integer. Hex and binary are shown in decimal: 0x10000 is 65536.
TEST(YamlScalar, IntegerDescriptions) {
    struct Case {
        const char* text;
        const char* description;  // nullptr: no integer
    } cases[] = {
        {"5", "integer `5`"},
        {"-1", "integer `-1`"},
        {"-0", "integer `0`"},
        {"-0x10", "integer `-16`"},
        {"-0b11", "integer `-3`"},
        {"0x10000", "integer `65536`"},
        {"-9223372036854775808", "integer `-9223372036854775808`"},
        {"-9223372036854775809", "integer `-9223372036854775809` as i128"},
        {"18446744073709551616", "integer `18446744073709551616` as u128"},
        {"0x10000000000000000", "integer `18446744073709551616` as u128"},
        {"340282366920938463463374607431768211455", "integer `340282366920938463463374607431768211455` as u128"},
        {"340282366920938463463374607431768211456", nullptr},
        {"-170141183460469231731687303715884105728", "integer `-170141183460469231731687303715884105728` as i128"},
        {"-170141183460469231731687303715884105729", nullptr},
        {"-007", nullptr},
        {"--1", nullptr},
        {"-", nullptr},
        {"-0x-1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = parse_integer(c.text);
        if (c.description == nullptr) {
            EXPECT_FALSE(v);
        } else {
            ASSERT_TRUE(v);
            EXPECT_EQ(describe_integer_value(*v), c.description);
        }
    }
}

// A digit on either side of the point suffices. Underflow gives zero and keeps the sign (-1e-400),
// but overflow such as 1e400 is refused. Infinity and NaN are accepted only in the dotted
// spellings. `+` is allowed before .inf but not before .nan. Hex floats and underscores are
// refused.
TEST(YamlScalar, FloatForms) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1.5", 1.5}, {".5", 0.5}, {"5.", 5.0}, {"1e3", 1000.0}, {"-2.5E-3", -0.0025}, {"+1.5", 1.5}, {"1e+3", 1000.0},
        {"00.5", 0.5}, {"1e-400", 0.0}, {"340282366920938463463374607431768211456", 340282366920938463463374607431768211456.0},
        {"1e400", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"infinity", std::nullopt},
        {"+-1.5", std::nullopt}, {"++1.5", std::nullopt}, {".", std::nullopt}, {"e3", std::nullopt}, {"1e", std::nullopt},
        {"1.5.", std::nullopt}, {"1,5", std::nullopt}, {"0x1p3", std::nullopt}, {"", std::nullopt}, {"1_0.5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_float(c.text), c.value);
    }
    EXPECT_TRUE(std::signbit(*parse_float("-1e-400")));
    for (const char* t : {".inf", ".Inf", ".INF", "+.inf"}) EXPECT_EQ(parse_float(t), HUGE_VAL) << t;
    for (const char* t : {"-.inf", "-.Inf", "-.INF"}) EXPECT_EQ(parse_float(t), -HUGE_VAL) << t;
    for (const char* t : {".nan", ".NaN", ".NAN"}) EXPECT_TRUE(std::isnan(*parse_float(t))) << t;
    for (const char* t : {"+.nan", "-.nan", ".nAn", "..inf", "-+.inf"}) EXPECT_FALSE(parse_float(t)) << t;
}

// True only for an all-digit text, with an optional sign, that starts with a redundant zero. A
// single "0" or "-0" is a number, and "07a" has a non-digit.
TEST(YamlScalar, DigitsButNotNumber) {
    for (const char* t : {"00", "007", "-007", "+01"}) EXPECT_TRUE(digits_but_not_number(t)) << t;
    for (const char* t : {"0", "-0", "7", "0.7", "0x7", "07a", ""}) EXPECT_FALSE(digits_but_not_number(t)) << t;
}

// The order of the rules decides: a leading zero bars the float that 007
// would otherwise be, an integer beyond 128 bits is still a float, and a
// float beyond double is a text again. The YAML writer quotes by this too.
TEST(YamlScalar, PlainResolution) {
    using K = Plain::Kind;
    struct Case {
        const char* text;
        K kind;
    } cases[] = {
        {"", K::Null}, {"~", K::Null}, {"NULL", K::Null}, {"True", K::Bool}, {"false", K::Bool},
        {"-0", K::Integer}, {"+0x1F", K::Integer}, {"-0b1", K::Integer},
        {"007", K::Text}, {"-01", K::Text}, {"007.5", K::Float}, {"00e1", K::Float},
        {".5", K::Float}, {"-.Inf", K::Float}, {".NaN", K::Float}, {"1e-400", K::Float},
        {"340282366920938463463374607431768211456", K::Float}, {"1e400", K::Text}, {"-1e400", K::Text},
        {"yes", K::Text}, {"nulls", K::Text}, {"~~", K::Text}, {"0x", K::Text}, {"+-1", K::Text},
        {".", K::Text}, {"1_000", K::Text}, {"0X1F", K::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(resolve_plain(c.text).kind, c.kind);
        EXPECT_EQ(plain_is_text(c.text), c.kind == K::Text);
    }
    EXPECT_TRUE(resolve_plain("TRUE").boolean);
    // A resolved integer carries the same value `parse_integer` gives, so it has the same
    // description.
    EXPECT_EQ(describe_integer_value(resolve_plain("-0x10").integer), "integer `-16`");
    EXPECT_EQ(resolve_plain("6E-2").number, 0.06);
}

}  // namespace
}  // namespace vantrel::formats::yaml
