// The TOML parser: document model (kinds, positions, order), syntax and
// document messages with their display, and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formats/toml_document.hpp"
#include "formats/toml_error.hpp"

namespace vantrel::toml {
namespace {

// The displayed error of a text that fails to parse, or "" when it parses.
std::string parse_failure(std::string_view text) {
    // Converts the raw error with to_toml_error using the same text, so line, column and excerpt
    // are computed against exactly what was parsed, and then renders it. A clean parse yields the
    // empty string.
    auto out = parse_toml(text);
    if (!out.error) return "";
    return format_toml_error(to_toml_error(*out.error, text));
}

// Only the message lines of a failure.
std::string parse_message(std::string_view text) {
    // The message field alone can still span two lines: a heading such as "invalid array" followed
    // by what was expected or wrong. It carries no position or excerpt.
    auto out = parse_toml(text);
    return out.error ? out.error->message : "";
}

// Returns the first match in stored order, or nullptr. Callers dereference the result directly, so
// each test asks only for keys it knows are present.
const Entry* entry(const Item& t, std::string_view key) {
    for (const Entry& e : t.entries)
        if (e.key == key) return &e;
    return nullptr;
}

// Reads keys through sorted_entries rather than entries. The order tests therefore see the order
// sorted_entries produces, which they expect to follow first definition in the text.
std::vector<std::string> keys(Item& t) {
    std::vector<std::string> ks;
    for (const Entry& e : t.sorted_entries()) ks.emplace_back(e.key);
    return ks;
}

// A dotted key of `parts` parts: k.k.k...
std::string dotted_key(int parts) {
    // For example, parts 3 gives "k.k.k". Any value of 1 or less gives a bare "k".
    std::string key = "k";
    for (int i = 1; i < parts; ++i) key += ".k";
    return key;
}

// `levels` inline tables, each the value of `key` in the one around it,
// the innermost holding 1.
std::string nested_inline_tables(std::size_t levels, const std::string& key = "b") {
    // For example, levels 2 gives "{b = {b = 1}}", with all closing braces appended in one run at
    // the end. levels 0 gives just "1".
    std::string s;
    for (std::size_t i = 0; i < levels; ++i) s.append("{").append(key).append(" = ");
    return s.append("1").append(levels, '}');
}

// ---- rendered syntax and document errors -----------------------------------------

struct DisplayCase {
    const char* name;
    std::string text;
    std::string shown;
};

class ParseDisplay : public testing::TestWithParam<DisplayCase> {};

// Compares the whole display. It has a header with line and column counted from 1, a gutter one
// space wider than the line number, and the line as written. The caret comes after as many spaces
// as the column, so it lands under that character of the excerpt.
TEST_P(ParseDisplay, RendersExactly) {
    EXPECT_EQ(parse_failure(GetParam().text), GetParam().shown);
}

// The two column cases share a prefix of eight characters taking nine bytes. With a byte above
// 0x7F at the error, the column is 10, counted in bytes; with an ASCII x it is 9, counted in
// characters. The byte order mark and the end-of-text case count their multi-byte runs as one
// column each. A tab is one column, and a CR before the newline stays in the excerpt.
INSTANTIATE_TEST_SUITE_P(
    Toml, ParseDisplay,
    testing::Values(
        DisplayCase{"bare_word_value", "name = abc",
                    "TOML parse error at line 1, column 8\n"
                    "  |\n"
                    "1 | name = abc\n"
                    "  |        ^\n"
                    "invalid string\n"
                    "expected `\"`, `'`\n"},
        DisplayCase{"duplicate_key_root", "a = 1\na = 2\n",
                    "TOML parse error at line 2, column 1\n"
                    "  |\n"
                    "2 | a = 2\n"
                    "  | ^\n"
                    "duplicate key `a` in document root\n"},
        DisplayCase{"crlf_kept_in_excerpt", "a = 1\r\nb = ?\r\n",
                    "TOML parse error at line 2, column 5\n"
                    "  |\n"
                    "2 | b = ?\r\n"
                    "  |     ^\n"
                    "invalid string\n"
                    "expected `\"`, `'`\n"},
        DisplayCase{"two_digit_line", std::string(9, '\n') + "x = 1 2",
                    "TOML parse error at line 10, column 7\n"
                    "   |\n"
                    "10 | x = 1 2\n"
                    "   |       ^\n"
                    "expected newline, `#`\n"},
        DisplayCase{"column_in_bytes_after_non_ascii", "a = \"\xC3\xA9\" \xC3\xA9",
                    "TOML parse error at line 1, column 10\n"
                    "  |\n"
                    "1 | a = \"\xC3\xA9\" \xC3\xA9\n"
                    "  |          ^\n"
                    "expected newline, `#`\n"},
        DisplayCase{"column_in_chars_on_ascii", "a = \"\xC3\xA9\" x",
                    "TOML parse error at line 1, column 9\n"
                    "  |\n"
                    "1 | a = \"\xC3\xA9\" x\n"
                    "  |         ^\n"
                    "expected newline, `#`\n"},
        DisplayCase{"at_end_of_text", "a = ",
                    "TOML parse error at line 1, column 5\n"
                    "  |\n"
                    "1 | a = \n"
                    "  |     ^\n"
                    "invalid string\n"
                    "expected `\"`, `'`\n"},
        DisplayCase{"byte_order_mark_counts", "\xEF\xBB\xBF" "a = ?",
                    "TOML parse error at line 1, column 6\n"
                    "  |\n"
                    "1 | \xEF\xBB\xBF" "a = ?\n"
                    "  |      ^\n"
                    "invalid string\n"
                    "expected `\"`, `'`\n"},
        DisplayCase{"header_cannot_be_added", "[a]\nx = 1\n[a]\n",
                    "TOML parse error at line 3, column 1\n"
                    "  |\n"
                    "3 | [a]\n"
                    "  | ^\n"
                    "invalid table header\n"
                    "duplicate key `a` in document root\n"},
        DisplayCase{"end_of_text_on_empty_line", "a = [\n\n",
                    "TOML parse error at line 2, column 2\n"
                    "  |\n"
                    "2 | \n"
                    "  |  ^\n"
                    "invalid array\n"
                    "expected `]`\n"},
        DisplayCase{"end_of_text_after_non_ascii", "a = '\xC3\xA9",
                    "TOML parse error at line 1, column 7\n"
                    "  |\n"
                    "1 | a = '\xC3\xA9\n"
                    "  |       ^\n"
                    "invalid literal string\n"},
        DisplayCase{"inside_multiline_string", "a = \"\"\"\nfoo\n\\q\"\"\"",
                    "TOML parse error at line 3, column 2\n"
                    "  |\n"
                    "3 | \\q\"\"\"\n"
                    "  |  ^\n"
                    "invalid escape sequence\n"
                    "expected `b`, `f`, `n`, `r`, `t`, `u`, `U`, `\\`, `\"`\n"},
        DisplayCase{"tab_is_one_column", "\ta = ?",
                    "TOML parse error at line 1, column 6\n"
                    "  |\n"
                    "1 | \ta = ?\n"
                    "  |      ^\n"
                    "invalid string\n"
                    "expected `\"`, `'`\n"},
        DisplayCase{"float_out_of_range", "a = -1e999",
                    "TOML parse error at line 1, column 5\n"
                    "  |\n"
                    "1 | a = -1e999\n"
                    "  |     ^\n"
                    "invalid floating-point number\n"
                    "value is out of range\n"}),
    [](const auto& row) { return std::string(row.param.name); });

struct MessageCase {
    const char* name;
    std::string text;
    std::string message;
};

class ParseMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(ParseMessage, IsExact) {
    EXPECT_EQ(parse_message(GetParam().text), GetParam().message);
}

// Shared second line of every depth-limit failure. The first line names the construct or key that
// went too deep.
const std::string recursion = "recursion limit exceeded";

// Each expected value is the message only, with heading and detail joined by a newline. Integers
// fail one past either end of the signed 64-bit range, and hex obeys the same maximum. Extending a
// non-table names the full dotted key and the kind it met. The last three cases put arrays, inline
// tables and key parts at 128, the first depth that fails.
INSTANTIATE_TEST_SUITE_P(
    Toml, ParseMessage,
    testing::Values(
        MessageCase{"key_then_no_equals", "a b = 1", "expected `.`, `=`"},
        MessageCase{"line_goes_on", "a = 1 2", "expected newline, `#`"},
        MessageCase{"leading_point", "a = .5", "expected leading digit"},
        MessageCase{"leading_underscore", "a = _5", "expected leading digit"},
        MessageCase{"word_like_true", "a = truely", "invalid string\nexpected `\"`, `'`"},
        MessageCase{"array_missing_comma", "a = [1 2]", "invalid array\nexpected `]`"},
        MessageCase{"array_unclosed", "a = [1,", "invalid array\nexpected `]`"},
        MessageCase{"inline_unclosed", "a = {b = 1", "invalid inline table\nexpected `}`"},
        MessageCase{"inline_separator", "a = {b 1}", "invalid inline table\nexpected `.`, `=`"},
        MessageCase{"header_unclosed", "[a b]", "expected `.`, `]`"},
        MessageCase{"aot_header_unclosed", "[[a]", "expected `.`, `]]`"},
        MessageCase{"empty_key", "= 1", "invalid key"},
        MessageCase{"hex_without_digit", "a = 0x", "invalid hexadecimal integer\nexpected digit"},
        MessageCase{"octal_bad_digit", "a = 0o8", "invalid octal integer\nexpected digit"},
        MessageCase{"binary_double_underscore", "a = 0b1__0", "invalid binary integer\nexpected digit"},
        MessageCase{"decimal_trailing_underscore", "a = 1_", "invalid integer\nexpected digit"},
        MessageCase{"fraction_missing", "a = 1.", "invalid floating-point number\nexpected digit"},
        MessageCase{"exponent_missing", "a = 1e+", "invalid floating-point number\nexpected digit"},
        MessageCase{"unterminated_basic", "a = \"abc", "invalid basic string"},
        MessageCase{"unterminated_literal", "a = 'abc", "invalid literal string"},
        MessageCase{"unterminated_ml_basic", "a = \"\"\"abc", "invalid multiline basic string"},
        MessageCase{"unterminated_ml_literal", "a = '''abc", "invalid multiline literal string"},
        MessageCase{"bad_escape", "a = \"\\q\"",
                    "invalid escape sequence\nexpected `b`, `f`, `n`, `r`, `t`, `u`, `U`, `\\`, `\"`"},
        MessageCase{"short_unicode", "a = \"\\u12\"", "invalid unicode 4-digit hex code"},
        MessageCase{"surrogate_escape", "a = \"\\uD800\"", "invalid unicode 4-digit hex code\nvalue is out of range"},
        MessageCase{"beyond_unicode", "a = \"\\U00110000\"", "invalid unicode 8-digit hex code\nvalue is out of range"},
        MessageCase{"bad_month", "a = 2024-13-01", "invalid date-time\nvalue is out of range"},
        MessageCase{"not_a_leap_day", "a = 2023-02-29", "invalid date-time\nvalue is out of range"},
        MessageCase{"bad_hour", "a = 24:00:00", "invalid time\nvalue is out of range"},
        MessageCase{"missing_seconds", "a = 2024-01-01T10:00", "invalid time"},
        MessageCase{"bad_offset", "a = 2024-01-01T10:00:00+24:00", "invalid time offset\nvalue is out of range"},
        MessageCase{"integer_too_large", "a = 9223372036854775808",
                    "invalid integer\nnumber too large to fit in target type"},
        MessageCase{"integer_too_small", "a = -9223372036854775809",
                    "invalid integer\nnumber too small to fit in target type"},
        MessageCase{"hex_too_large", "a = 0x8000000000000000",
                    "invalid hexadecimal integer\nnumber too large to fit in target type"},
        MessageCase{"duplicate_in_table", "[t]\nk = 1\nk = 2", "duplicate key `k` in table `t`"},
        MessageCase{"duplicate_dotted", "a.b = 1\na.b = 2", "duplicate key `b` in table `a`"},
        MessageCase{"duplicate_in_inline", "a = {x = 1, x = 2}", "invalid inline table\nduplicate key `x`"},
        MessageCase{"dotted_into_integer", "a = 1\na.b.c = 2",
                    "dotted key `a.b.c` attempted to extend non-table type (integer)"},
        MessageCase{"dotted_into_inline", "a = {}\na.b = 2",
                    "dotted key `a.b` attempted to extend non-table type (inline table)"},
        MessageCase{"dotted_into_array", "a = []\na.b = 2",
                    "dotted key `a.b` attempted to extend non-table type (array)"},
        MessageCase{"header_over_value", "a = 'x'\n[a.b]",
                    "invalid table header\ndotted key `a.b` attempted to extend non-table type (string)"},
        MessageCase{"aot_over_static_array", "a = []\n[[a]]", "invalid table header\nduplicate key `a` in document root"},
        MessageCase{"header_over_dotted_table", "a.b = 1\n[a]", "invalid table header\nduplicate key `a` in document root"},
        MessageCase{"dotted_into_header_table", "[a.b]\n[a]\nb.c = 1", "duplicate key `b` in table `a`"},
        MessageCase{"arrays_128_deep", "a = " + std::string(128, '[') + std::string(128, ']'),
                    "invalid array\n" + recursion},
        MessageCase{"inline_tables_128_deep", "a = " + nested_inline_tables(128), "invalid inline table\n" + recursion},
        MessageCase{"dotted_key_128_parts", dotted_key(128) + " = 1", "invalid key\n" + recursion}),
    [](const auto& row) { return std::string(row.param.name); });

// Each limit admits 127 and rejects 128. Both ends of the signed 64-bit range read: the minimum
// written in decimal, the maximum in hex.
TEST(TomlParser, LimitsStopJustBelow) {
    EXPECT_EQ(parse_message("a = " + std::string(127, '[') + std::string(127, ']')), "");
    EXPECT_EQ(parse_message("a = " + nested_inline_tables(127)), "");
    EXPECT_EQ(parse_message(dotted_key(127) + " = 1"), "");
    EXPECT_EQ(parse_message("a = -9223372036854775808\nb = 0x7FFFFFFFFFFFFFFF"), "");
}

// ---- the document model ---------------------------------------------------------------

TEST(TomlParser, KindsValuesAndPositions) {
    std::string text =
        "s = \"a\\tb\"\n"         // 0..10
        "i = 0x1_0\n"            // 11..
        "f = -1e2\n"
        "b = true\n"
        "d = 1979-05-27 07:32:00z\n"
        "a = [1, 'x']\n"
        "t = { x = 1 }\n";
    auto out = parse_toml(text);
    ASSERT_FALSE(out.error) << out.error->message;
    Item& root = out.root;
    EXPECT_EQ(root.kind, Kind::Table);
    // The root's span is present but empty at offset 0. span_text dereferences span unchecked, so
    // it is applied only to values written in the text.
    EXPECT_EQ(root.span, (Span{0, 0}));
    auto span_text = [&](const Item& it) { return text.substr(it.span->start, it.span->end - it.span->start); };
    const Item& s = entry(root, "s")->value;
    EXPECT_EQ(s.kind, Kind::String);
    // text holds the decoded string with a real tab, while the span covers the literal as written,
    // quotes and backslash escape included.
    EXPECT_EQ(s.text, "a\tb");
    EXPECT_EQ(span_text(s), "\"a\\tb\"");
    const Item& i = entry(root, "i")->value;
    // Underscores between hex digits are dropped: 0x1_0 is 0x10, which is 16.
    EXPECT_EQ(i.integer, 16);
    EXPECT_EQ(span_text(i), "0x1_0");
    EXPECT_EQ(entry(root, "f")->value.number, -100.0);
    EXPECT_TRUE(entry(root, "b")->value.boolean);
    const Item& d = entry(root, "d")->value;
    EXPECT_EQ(d.kind, Kind::Datetime);
    EXPECT_EQ(d.datetime_kind, DatetimeKind::OffsetDateTime);
    // The date-time text is normalised to an upper-case T and Z in place of the space and
    // lower-case z, while its span keeps the source spelling.
    EXPECT_EQ(d.text, "1979-05-27T07:32:00Z");
    EXPECT_EQ(span_text(d), "1979-05-27 07:32:00z");
    const Item& a = entry(root, "a")->value;
    EXPECT_EQ(a.kind, Kind::Array);
    EXPECT_EQ(span_text(a), "[1, 'x']");
    EXPECT_EQ(span_text(a.elements[1]), "'x'");
    const Item& t = entry(root, "t")->value;
    EXPECT_EQ(t.kind, Kind::InlineTable);
    EXPECT_EQ(span_text(t), "{ x = 1 }");
    // key_span is separate from the value span and starts at the key itself.
    EXPECT_EQ(text.substr(entry(root, "t")->key_span.start, 1), "t");
}

TEST(TomlParser, TablesAndArraysOfTables) {
    std::string text =
        "[a.b]\n"
        "x = 1\n"
        "[[p]]\n"
        "n = 1\n"
        "[[p]]\n"
        "n = 2\n";
    auto out = parse_toml(text);
    ASSERT_FALSE(out.error) << out.error->message;
    const Item& a = entry(out.root, "a")->value;
    EXPECT_EQ(a.kind, Kind::Table);
    EXPECT_FALSE(a.span) << "an implicit table has no position";
    const Item& b = entry(a, "b")->value;
    // A header-defined table spans only its header, without the newline or its key lines: "[a.b]"
    // is bytes 0..5. The second "[[p]]" starts at byte 24, after the first header at 12 and two
    // six-byte lines. Its element therefore ends at 29, and the whole array's span ends there too.
    EXPECT_EQ(b.span, (Span{0, 5}));
    const Item& p = entry(out.root, "p")->value;
    EXPECT_EQ(p.kind, Kind::ArrayOfTables);
    EXPECT_EQ(p.span, (Span{12, 29})) << "from the first header to the end of the last";
    ASSERT_EQ(p.elements.size(), 2u);
    EXPECT_EQ(p.elements[1].span, (Span{24, 29}));
    EXPECT_EQ(entry(p.elements[1], "n")->value.integer, 2);
}

TEST(TomlParser, EntriesInFirstDefinitionOrder) {
    auto out = parse_toml(
        "z = 1\n"
        "y.q = 2\n"
        "[b.c]\n"
        "[a]\n"
        "[b]\n"  // b now stands where its own header stands
        "[[m]]\n");
    ASSERT_FALSE(out.error) << out.error->message;
    // z and y stay where they were first written. a comes before b although [b.c] created b
    // earlier, and m, from an array-of-tables header, comes last.
    EXPECT_EQ(keys(out.root), (std::vector<std::string>{"z", "y", "a", "b", "m"}));
}

// Headers that define many implicit tables out of order: each entry moves
// to where its header stands, the others keep their places.
TEST(TomlParser, ManyHeadersRestoreDocumentOrder) {
    // Forty headers [t.kN.x] create t and k0..k39 implicitly in ascending order. Headers for every
    // third key from k39 down, 14 in all, then move those keys to the end in header order: k39,
    // k36, ..., k0. The other 26 keys keep ascending order.
    auto key = [](int i) { return std::string("k").append(std::to_string(i)); };
    std::string text;
    for (int i = 0; i < 40; ++i) text.append("[t.").append(key(i)).append(".x]\n");
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i)
        if (i % 3 != 0) expected.push_back(key(i));
    for (int i = 39; i >= 0; i -= 3) {
        text.append("[t.").append(key(i)).append("]\n");
        expected.push_back(key(i));
    }
    auto out = parse_toml(text);
    ASSERT_FALSE(out.error) << out.error->message;
    // front() is t, the only root entry.
    EXPECT_EQ(keys(out.root.entries.front().value), expected);
}

// Texts as the readers see them: escapes decoded, date-times with an
// upper-case T and Z, everything else as written.
struct TextCase {
    const char* name;
    std::string value;
    std::string text;
};

class DecodedText : public testing::TestWithParam<TextCase> {};

// Each value sits on its own line after "v = ". The check is on the decoded text field, not on the
// span.
TEST_P(DecodedText, IsExact) {
    std::string doc = "v = " + GetParam().value + "\n";
    auto out = parse_toml(doc);
    ASSERT_FALSE(out.error) << out.error->message;
    EXPECT_EQ(entry(out.root, "v")->value.text, GetParam().text);
}

// In the multiline cases, a newline right after the opening delimiter is dropped. A backslash at
// line end removes the newline and the indentation after it, and four closing quotes leave one
// quote in the text. Local date-times gain an upper-case T; dates, times and offsets stay as
// written.
INSTANTIATE_TEST_SUITE_P(
    Toml, DecodedText,
    testing::Values(TextCase{"basic", "\"plain text\"", "plain text"},
                    TextCase{"basic_empty", "\"\"", ""},
                    TextCase{"basic_escapes", "\"q\\\"x\\\\\\u00e9\\U0001F600\"", "q\"x\\\xC3\xA9\xF0\x9F\x98\x80"},
                    TextCase{"basic_non_ascii", "\"\xC3\xA9t\xC3\xA9\"", "\xC3\xA9t\xC3\xA9"},
                    TextCase{"literal", "'c:\\x\\\"'", "c:\\x\\\""},
                    TextCase{"multiline_basic", "\"\"\"\nl1\\\n   l2 \"\"\"\"", "l1l2 \""},
                    TextCase{"multiline_literal", "'''\nraw\n'''", "raw\n"},
                    TextCase{"local_date", "1979-05-27", "1979-05-27"},
                    TextCase{"local_time", "07:32:00.5", "07:32:00.5"},
                    TextCase{"local_date_time", "1979-05-27 07:32:00", "1979-05-27T07:32:00"},
                    TextCase{"offset_date_time", "1979-05-27t07:32:00z", "1979-05-27T07:32:00Z"},
                    TextCase{"offset_with_hours", "1979-05-27T07:32:00-08:00", "1979-05-27T07:32:00-08:00"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TomlParser, QuotedKeysAreDecoded) {
    std::string text = "\"a\\u0062\" = 1\n'c.d' = 2\n\"e\" = 3\n[\"t\\tu\"]\n";
    auto out = parse_toml(text);
    ASSERT_FALSE(out.error) << out.error->message;
    EXPECT_EQ(keys(out.root), (std::vector<std::string>{"ab", "c.d", "e", "t\tu"}));
}

// A table made by a header path is open to a header of its own, or to dotted
// keys, which then define it: a header cannot define it after them.
TEST(TomlParser, ImplicitTableIsDefinedOnce) {
    auto by_header = parse_toml("[a.b.c]\n[a.b]\ne = 2\n");
    ASSERT_FALSE(by_header.error) << by_header.error->message;
    // [a.b.c] creates b implicitly, b.d under [a] defines it by dotted key, and a later [a.b.x]
    // still adds beneath it. b thus holds c, d and x, with d at index 1.
    auto dotted = parse_toml("[a.b.c]\n[a]\nb.d = 1\n[a.b.x]\n");
    ASSERT_FALSE(dotted.error) << dotted.error->message;
    const Item& b = entry(entry(dotted.root, "a")->value, "b")->value;
    ASSERT_EQ(b.entries.size(), 3u);
    EXPECT_EQ(b.entries[1].value.integer, 1);
    // The same text with a header for a.b itself in place of [a.b.x] is rejected as a duplicate of
    // b.
    EXPECT_EQ(parse_message("[a.b.c]\n[a]\nb.d = 1\n[a.b]\n"), "invalid table header\nduplicate key `b` in table `a`");
}

TEST(TomlParser, LargeTableKeepsKeysDistinct) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text.append("k").append(std::to_string(i)).append(" = 1\n");
    auto out = parse_toml(text);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.root.entries.size(), 5000u);
    // A repeat of k4321 after 5000 distinct keys must still be found and reported as a duplicate.
    EXPECT_EQ(parse_message(text + "k4321 = 0\n"), "duplicate key `k4321` in document root");
}

// ---- hostile input ----------------------------------------------------------------------

TEST(TomlParser, HostileNestingFailsQuickly) {
    // A hundred thousand unclosed brackets stop at the depth limit rather than failing with a
    // missing `]` at the end of the text.
    EXPECT_EQ(parse_message("a = " + std::string(100000, '[')), "invalid array\n" + recursion);
    std::string inl = "a = ";
    for (int i = 0; i < 20000; ++i) inl += "{b=";
    EXPECT_EQ(parse_message(inl), "invalid inline table\n" + recursion);
    std::string mixed = "a = ";
    for (int i = 0; i < 20000; ++i) mixed += "[{b=";
    // If arrays and inline tables share one depth count, the 128th opening in this [{ pattern is a
    // brace, which fits the inline-table message expected here.
    EXPECT_EQ(parse_message(mixed), "invalid inline table\n" + recursion);
}

TEST(TomlParser, TenThousandPartDottedKeys) {
    std::string key = dotted_key(10000);
    // The key depth limit applies to a 10000-part key on a key/value line, in a header and inside
    // an inline table alike.
    EXPECT_EQ(parse_message(key + " = 1"), "invalid key\n" + recursion);
    EXPECT_EQ(parse_message("[" + key + "]"), "invalid key\n" + recursion);
    EXPECT_EQ(parse_message("a = {" + key + " = 1}"), "invalid key\n" + recursion);
}

// The deepest tree the limits allow (inline tables in inline tables, each
// under a long dotted key) is built and released without deep recursion.
TEST(TomlParser, DeepestAllowedTreeIsReleased) {
    // Each inline level sits under a 127-part key, adding 126 dotted tables plus the inline table
    // itself. The tree therefore holds 127 × 127 = 16,129 nested tables.
    auto out = parse_toml("a = " + nested_inline_tables(127, dotted_key(127)));
    EXPECT_FALSE(out.error);
}

TEST(TomlParser, HugeNumbers) {
    std::string digits(100000, '7');
    // A hundred thousand digits report too large or too small according to sign, and a hex run of
    // the same length reports too large.
    EXPECT_EQ(parse_message("a = " + digits), "invalid integer\nnumber too large to fit in target type");
    EXPECT_EQ(parse_message("a = -" + digits), "invalid integer\nnumber too small to fit in target type");
    EXPECT_EQ(parse_message("a = 0x" + std::string(100000, 'f')),
              "invalid hexadecimal integer\nnumber too large to fit in target type");
    // A float beyond the largest double has no value to read; one below the
    // smallest rounds to zero.
    const std::string out_of_range = "invalid floating-point number\nvalue is out of range";
    // A 100000-digit integer part gives a float beyond the largest double, so it is out of range
    // too.
    EXPECT_EQ(parse_message("a = " + digits + ".5"), out_of_range);
    EXPECT_EQ(parse_message("a = 1e999999999999999999"), out_of_range);
    // This value rounds above the largest double. 0.0001e309, by contrast, is 1e305 and reads.
    EXPECT_EQ(parse_message("a = -1.7976931348623159e308"), out_of_range);
    EXPECT_EQ(parse_message("a = 0.0001e309"), "");
    std::string small_text = "a = 1.7976931348623157e308\nc = -1e-999999999\nd = 0." + std::string(5000, '0') + "1";
    auto small = parse_toml(small_text);  // the document's keys are views into its text
    ASSERT_FALSE(small.error) << small.error->message;
    // 1.7976931348623157e308 reads as exactly the largest double.
    EXPECT_EQ(entry(small.root, "a")->value.number, std::numeric_limits<double>::max());
    EXPECT_EQ(entry(small.root, "c")->value.number, 0.0);
    // -1e-999999999 underflows to zero but keeps its negative sign, and a 1 after 5000 zeros also
    // rounds to zero.
    EXPECT_TRUE(std::signbit(entry(small.root, "c")->value.number));
    EXPECT_EQ(entry(small.root, "d")->value.number, 0.0);
}

TEST(TomlParser, TruncatedAtEveryOffset) {
    const std::string doc =
        "# config\n"
        "title = \"T\\u00e9st \\\"q\\\"\"\n"
        "ml = \"\"\"\nline \\\n  joined\"\"\"\n"
        "lit = '''\nraw ''x'''\n"
        "num = [0x1F, 0o17, 0b1, -1_000, 6.02e+23, inf, -nan, 1979-05-27T07:32:00.5-08:00, 07:32:00]\n"
        "inl = { a.b = 1, \"q k\" = [ { c = 'd' } ] }\n"
        "[srv.\"x y\"]\n"
        "ip = \"10.0.0.1\"\r\n"
        "[[p.m]]\n"
        "n = 1\n"
        "[[p.m]]\n"
        "n = 2 # end\n";
    // The whole document must parse, so any error in the loop comes only from a cut. Cuts fall
    // inside escapes, multiline strings, arrays, inline tables, headers and the CRLF line.
    ASSERT_FALSE(parse_toml(doc).error) << parse_toml(doc).error->message;
    for (std::size_t n = 0; n <= doc.size(); ++n) {
        std::string cut = doc.substr(0, n);  // own buffer, so ASan sees any overread
        auto out = parse_toml(cut);
        if (out.error) {
            // An error may sit at cut.size() itself, one past the last byte, when the text ends
            // early. Every such error must still render a non-empty display.
            EXPECT_LE(out.error->offset, cut.size());
            EXPECT_FALSE(format_toml_error(to_toml_error(*out.error, cut)).empty());
        }
    }
}

TEST(TomlParser, RejectsMalformedUtf8AndControls) {
    // These all fail: a lone lead byte and a rejected three-byte run inside strings, a 0xFF byte
    // in a comment, an embedded NUL, and a CR not followed by LF. The NUL case passes length 7
    // explicitly so the literal is not cut at the NUL.
    EXPECT_EQ(parse_message("a = \"\xC3\""), "invalid basic string");
    EXPECT_EQ(parse_message("a = '\xED\xA0\x80'"), "invalid literal string");
    EXPECT_EQ(parse_message("# \xFF\n"), "expected newline, `#`");
    EXPECT_EQ(parse_message(std::string("a = \"\0\"", 7)), "invalid basic string");
    EXPECT_EQ(parse_message("a = 1\rb = 2"), "expected newline, `#`");
}

}  // namespace
}  // namespace vantrel::toml
