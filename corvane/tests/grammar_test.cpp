// The grammar pieces: values, rests, error kinds and error positions.
#include "corvane/grammar.hpp"
#include "corvane/ltm.hpp"

#include <gtest/gtest.h>

#include "detail.hpp"
#include "test_support.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;
using Words = std::vector<std::string_view>;

// read_u16 accepts an optional leading '+', then ASCII digits with any number of leading zeros, up
// to 65535. "65536" and the eleven-digit text must give nullopt rather than a wrapped value. A
// leading blank, a minus sign or a non-ASCII digit also yields nullopt.
TEST(ReadU16, OptionalPlusThenAsciiDigits) {
    const struct {
        const char* name;
        std::string_view text;
        std::optional<std::uint16_t> value;
    } cases[] = {
        {"digits", "80", 80},
        {"leading zeros", "0080", 80},
        {"plus sign", "+443", 443},
        {"largest", "65535", 65535},
        {"one past the largest", "65536", std::nullopt},
        {"far too large", "99999999999", std::nullopt},
        {"empty", "", std::nullopt},
        {"plus alone", "+", std::nullopt},
        {"minus sign", "-1", std::nullopt},
        {"white space", " 1", std::nullopt},
        {"digit outside ASCII", "\u0663", std::nullopt},
    };
    // SCOPED_TRACE puts the row's name into any failure message, so a failing row can be found in
    // the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_u16(c.text), c.value);
    }
}

// One row type serves both key_value and quoted_key_value_line. A value of nullopt makes the row
// expect a failure.
struct KeyValueCase {
    const char* name;
    std::string_view input;
    std::string_view keyword;
    std::optional<std::string_view> value;  // nullopt: an error
    // Holds the rest after a success, or the input the error points at after a failure.
    std::string_view rest_or_remaining;
    // Rows that expect success leave this at its default.
    ErrorKind kind = ErrorKind::Tag;
};

TEST(KeyValue, Table) {
    const KeyValueCase cases[] = {
        {"value runs to line end, braces and blanks kept", "description foo }  \nx", "description", sv("foo }  "), "\nx"},
        {"quotes kept", "description \"a b\"", "description", sv("\"a b\""), ""},
        {"tab separates", "mask\t255.0.0.0\r\n", "mask", sv("255.0.0.0"), "\r\n"},
        {"line end right after keyword", "description\n}", "description", none, "\n}", ErrorKind::IsA},
        {"only blanks before line end", "description   \n}", "description", none, "\n}", ErrorKind::IsNot},
        {"keyword is a prefix of a longer word", "pools x", "pool", none, "s x", ErrorKind::IsA},
        {"other keyword", "monitor x", "description", none, "monitor x", ErrorKind::Tag},
        {"text shorter than keyword", "desc", "description", none, "desc", ErrorKind::Tag},
        {"no leading white space allowed", " mask x", "mask", none, " mask x", ErrorKind::Tag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = key_value(c.input, c.keyword);
        expect_outcome(r, c.value, c.rest_or_remaining, c.kind);
    }
}

// This reader first skips leading white space. It drops quotes on either side of the value, even a
// run of two, and it consumes the white space and line end after the value. That is why "  \n  }"
// leaves "}". Text after a closing quote stays in the rest, and an empty quoted value fails IsNot
// at "\n".
TEST(QuotedKeyValueLine, Table) {
    const KeyValueCase cases[] = {
        {"quoted value, white space after it consumed", "  type \"string\"  \n  }", "type", sv("string"), "}"},
        {"quote only before", "type \"abc\n", "type", sv("abc"), ""},
        {"quote only after", "type abc\"\n", "type", sv("abc"), ""},
        {"runs of two quotes", "type \"\"abc\"\"\n", "type", sv("abc"), ""},
        {"unquoted keeps trailing blanks", "type abc  \n x", "type", sv("abc  "), "x"},
        {"text after the closing quote stays", "type \"a b\" c\n", "type", sv("a b"), "c\n"},
        {"empty quoted value", "type \"\"\n", "type", none, "\n", ErrorKind::IsNot},
        {"no blank after keyword", "type\n", "type", none, "\n", ErrorKind::IsA},
        {"other keyword after white space", "  data x", "type", none, "data x", ErrorKind::Tag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = quoted_key_value_line(c.input, c.keyword);
        expect_outcome(r, c.value, c.rest_or_remaining, c.kind);
    }
}

// words is nullopt for rows that expect word_list_block to fail.
struct WordListCase {
    const char* name;
    std::string_view input;
    std::optional<Words> words;
    std::string_view rest_or_remaining;
    ErrorKind kind = ErrorKind::Tag;
};

// Words split at white space, and a bare word may hold quotes and braces. An unclosed quote falls
// back to a bare word. The closing brace needs white space before it: "{ a}" fails SeparatedList
// at "}". After success the trailing white space is consumed, so "\n next" leaves "next".
TEST(WordListBlock, Table) {
    const WordListCase cases[] = {
        {"bare and quoted words", "{ /Common/a \"b c\" }\n next", Words{"/Common/a", "b c"}, "next"},
        {"multi-line", "  {\n    a\n    b\n  }", Words{"a", "b"}, ""},
        {"empty", "{}", Words{}, ""},
        {"empty with blank", "{ }", Words{}, ""},
        {"bare word may hold quotes and braces", "{ a{b c\"d }", Words{"a{b", "c\"d"}, ""},
        {"unclosed quote falls back to a bare word", "{ \"a }", Words{"\"a"}, ""},
        {"empty quotes are a bare word", "{ \"\" }", Words{"\"\""}, ""},
        {"word touching the closing brace", "{ a}", std::nullopt, "}", ErrorKind::SeparatedList},
        {"quoted word touching the closing brace", "{ \"a\"}", std::nullopt, "}", ErrorKind::SeparatedList},
        {"text ends after a word", "{ a", std::nullopt, "", ErrorKind::SeparatedList},
        {"text ends after white space", "{ a ", std::nullopt, "", ErrorKind::Tag},
        {"no opening brace", "  a }", std::nullopt, "a }", ErrorKind::Tag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = word_list_block(c.input);
        expect_outcome(r, c.words, c.rest_or_remaining, c.kind);
    }
}

// The inner "bar {" is kept as a plain line and its "}" closes the outer block. The rest starts
// right after that brace, with the line end not consumed.
TEST(SkipBlock, StopsAtTheFirstClosingBrace) {
    auto r = skip_block("foo {\n  bar {\n  }\n}");
    EXPECT_EQ(parsed(r), (SkippedBlock{"foo", {"bar {"}}));
    EXPECT_EQ(r.rest(), "\n}");
}

// A block needs exactly one name word before "{". In "a b {" the error points at "b {\n}". Inner
// lines lose their leading white space but keep inner and trailing blanks, and a tab splits a line
// into two items.
TEST(SkipBlock, Table) {
    struct Case {
        const char* name;
        std::string_view input;
        std::optional<SkippedBlock> block;
        std::string_view rest_or_remaining;
        ErrorKind kind = ErrorKind::Tag;
    };
    const Case cases[] = {
        {"empty one-line block", " name { } x", SkippedBlock{"name", {}}, " x"},
        {"lines keep inner and trailing blanks", "w {\n a b  \n c\n}", SkippedBlock{"w", {"a b  ", "c"}}, ""},
        {"a tab splits a line", "w {\n a\tb\n}", SkippedBlock{"w", {"a", "b"}}, ""},
        {"word may hold a brace", "w} {\n}", SkippedBlock{"w}", {}}, ""},
        {"line touching the closing brace", "foo { bar }", std::nullopt, "}", ErrorKind::SeparatedList},
        {"text ends after a line", "foo {\n bar", std::nullopt, "", ErrorKind::SeparatedList},
        {"no closing brace", "foo {\n bar\n", std::nullopt, "", ErrorKind::Tag},
        {"two words before the brace", "a b {\n}", std::nullopt, "b {\n}", ErrorKind::Tag},
        {"nothing but white space", " \n ", std::nullopt, "", ErrorKind::IsNot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = skip_block(c.input);
        expect_outcome(r, c.block, c.rest_or_remaining, c.kind);
    }
}

// Unlike word_list_block, the closing brace here may touch the last value, as in "automap}".
TEST(KeyValueBlock, PairsWithOrWithoutBlankBeforeTheBrace) {
    for (std::string_view body : {"{ type automap}", "{ type automap }", "{\n  type automap\n}"}) {
        SCOPED_TRACE(body);
        std::string input = "source-address-translation " + std::string(body);
        auto r = key_value_block(input, "source-address-translation");
        EXPECT_EQ(parsed(r), (KeyValuePairs{{"type", "automap"}}));
        EXPECT_EQ(r.rest(), "");
    }
}

// Pairs stay in text order and a repeated key is kept twice. The white space after the closing
// brace is not consumed, so " z" remains. A leading blank before the keyword fails at the whole
// input.
TEST(KeyValueBlock, EveryPairInOrderAndErrors) {
    auto r = key_value_block("fqdn {\n name a.test\n x y\n name b.test\n} z", "fqdn");
    EXPECT_EQ(parsed(r), (KeyValuePairs{{"name", "a.test"}, {"x", "y"}, {"name", "b.test"}}));
    EXPECT_EQ(r.rest(), " z");
    EXPECT_EQ(parsed(key_value_block("fqdn { }", "fqdn")), KeyValuePairs{});
    expect_error(key_value_block(" fqdn { }", "fqdn"), ErrorKind::Tag, " fqdn { }");
    expect_error(key_value_block("fqdn x", "fqdn"), ErrorKind::Tag, "x");
    // A key without a value ends the pairs; the brace is then missing.
    expect_error(key_value_block("fqdn { name\n}", "fqdn"), ErrorKind::Tag, "name\n}");
}

// Blocks must be separated by white space. The separator after the last block stays in the rest,
// and a "}" that is not a block ends the list without an error.
TEST(NamedBlockList, BlocksSeparatedByWhiteSpace) {
    auto r = named_block_list("a {\n x\n}\nb { }\n}");
    EXPECT_EQ(parsed(r), (std::vector<SkippedBlock>{{"a", {"x"}}, {"b", {}}}));
    EXPECT_EQ(r.rest(), "\n}");
    auto empty = named_block_list("}");
    EXPECT_TRUE(parsed(empty).empty());
    EXPECT_EQ(empty.rest(), "}");
    // No white space after a block ends the list there.
    auto touching = named_block_list("a { }b { }");
    EXPECT_EQ(parsed(touching).size(), 1u);
    EXPECT_EQ(touching.rest(), "b { }");
}

// skip_line skips leading white space and the words of a line, stopping before "{". On a line with
// no brace it consumes the line end and the next line's indent, leaving "c". A line that starts
// with "}", or holds only white space, fails IsNot.
TEST(SkipLine, StopsAtBraces) {
    auto r = skip_line("  name value {\n}");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.rest(), "{\n}");
    auto line = skip_line("a b\n  c");
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.rest(), "c");
    expect_error(skip_line("  }"), ErrorKind::IsNot, "}");
    expect_error(skip_line(" \n "), ErrorKind::IsNot, "");
}

// skip_line_item first skips blank lines, then skips the whole line, braces included. It stops
// before "\r\n".
TEST(SkipLineItem, TakesTheWholeLineWithItsBraces) {
    auto r = LTM::skip_line_item(" \n  a { b } \r\nc");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.rest(), "\r\nc");
    expect_error(LTM::skip_line_item(" \r\n\t"), ErrorKind::IsNot, "");
}

// keyword_open skips white space before the keyword, between it and the opener, and after the
// opener, including the line end.
TEST(OpenersAndClosers, WhiteSpaceAndErrors) {
    auto open = keyword_open("  members  {\n  a", "members", "{");
    ASSERT_TRUE(open.ok());
    EXPECT_EQ(open.rest(), "a");
    expect_error(keyword_open("  members x", "members", "{"), ErrorKind::Tag, "x");
    // "member" is not a whole match for "members", so the Tag error points at the word's start
    // after the tab.
    expect_error(keyword_open("\tmember {", "members", "{"), ErrorKind::Tag, "member {");
    // block_end returns the closer and consumes the white space after it, through the line end.
    auto end = block_end(" } \n x", "}");
    EXPECT_EQ(parsed(end), "}");
    EXPECT_EQ(end.rest(), "x");
    expect_error(tag_padded("\n x", "}"), ErrorKind::Tag, "x");
}

// If an item succeeds without consuming input, repeat fails instead of looping forever. In "  x"
// the first try eats the blanks and the second consumes nothing at "x", so the error points at
// "x". The boolean selects Many1 over Many0.
TEST(Repetition, AnItemThatConsumesNothingIsAnError) {
    detail::Ctx c("  x");
    std::string_view s = "  x";
    auto optional_space = [&](std::string_view& u) { return detail::space0(c, u); };
    EXPECT_FALSE(detail::repeat(c, s, nullptr, false, optional_space));
    EXPECT_EQ(c.err.kind, ErrorKind::Many0);
    EXPECT_EQ(c.err.input, "x");  // the input before the try that consumed nothing
    std::string_view t = "x";
    EXPECT_FALSE(detail::repeat(c, t, nullptr, true, optional_space));
    EXPECT_EQ(c.err.kind, ErrorKind::Many1);
    EXPECT_EQ(c.err.input, "x");
}

// For one-or-more, a failing first item passes on its own error (Tag at "y", after the item
// skipped the blanks). For zero-or-more, the same failure is a success that leaves s as it was
// before the try.
TEST(Repetition, OneOrMoreGivesTheFirstItemsOwnError) {
    std::string_view s = "  y";
    detail::Ctx c(s);
    auto x = [&](std::string_view& u) {
        u = detail::skip_ws(c, u);
        return detail::tag(c, u, "x");
    };
    EXPECT_FALSE(detail::repeat(c, s, nullptr, true, x));
    EXPECT_EQ(c.err.kind, ErrorKind::Tag);
    EXPECT_EQ(c.err.input, "y");
    EXPECT_TRUE(detail::repeat(c, s, nullptr, false, x));
    EXPECT_EQ(s, "  y");
}

}  // namespace
}  // namespace corvane
