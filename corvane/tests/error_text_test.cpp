// The text form of parse errors and the quoting of the remaining input.
#include <gtest/gtest.h>

#include <string>

#include "corvane/parse_result.hpp"

namespace corvane {
namespace {

TEST(ErrorKindNames, EveryKindHasItsName) {
    // The names are listed in enumerator order, and the static_assert ties the array's length to
    // kErrorKindCount, so adding a kind without a name fails to compile.
    const char* names[] = {"Tag", "IsA", "IsNot", "MultiSpace", "Char", "Digit", "SeparatedList", "Many0", "Many1"};
    static_assert(std::size(names) == kErrorKindCount);
    for (std::size_t i = 0; i < kErrorKindCount; ++i) {
        // Casting the index assumes the kinds are numbered from zero with no gaps.
        EXPECT_EQ(error_kind_name(static_cast<ErrorKind>(i)), names[i]);
    }
}

// Error and Failure print the quoted input and the kind's name. Incomplete ignores both, printing
// the needed count when it is known and "more data" otherwise.
TEST(ErrorText, Outcomes) {
    EXPECT_EQ(format_parse_error({ErrorOutcome::Error, ErrorKind::Tag, "foo bar\n}", {}}),
              "Parsing Error: Error { input: \"foo bar\\n}\", code: Tag }");
    EXPECT_EQ(format_parse_error({ErrorOutcome::Failure, ErrorKind::IsNot, "", {}}),
              "Parsing Failure: Error { input: \"\", code: IsNot }");
    EXPECT_EQ(format_parse_error({ErrorOutcome::Incomplete, ErrorKind::Tag, {}, 12}), "Parsing requires 12 bytes/chars");
    EXPECT_EQ(format_parse_error({ErrorOutcome::Incomplete, ErrorKind::Tag, {}, std::nullopt}),
              "Parsing requires more data");
}

TEST(ErrorText, Quoting) {
    struct Case {
        const char* name;
        std::string_view input;
        std::string_view quoted;
    };
    using namespace std::string_view_literals;
    // The sv suffix keeps the embedded NUL inside the view, since a plain literal converted to
    // string_view would end at it.
    const Case cases[] = {
        {"plain ASCII and single quote", "a 'b' {}", "\"a 'b' {}\""},
        {"backslash and double quote", "\\\"", "\"\\\\\\\"\""},
        {"tab, CR, LF, NUL", "\t\r\n\0"sv, "\"\\t\\r\\n\\0\""},
        {"other controls and DEL", "\x01\x1f\x7f", "\"\\u{1}\\u{1f}\\u{7f}\""},
        {"tab and combining acute accent", "\te\u0301", "\"\\te\\u{301}\""},
        {"printable non-ASCII stays", "caf\u00e9 \u65e5\u672c \U0001F600", "\"caf\u00e9 \u65e5\u672c \U0001F600\""},
        {"no-break space and em space (Zs)", "\u00a0\u2003", "\"\\u{a0}\\u{2003}\""},
        {"line and paragraph separators", "\u2028\u2029", "\"\\u{2028}\\u{2029}\""},
        {"format, private use, unassigned", "\u200b\ue000\u0378", "\"\\u{200b}\\u{e000}\\u{378}\""},
        {"C1 control", "\u0085", "\"\\u{85}\""},
        {"enclosing mark and variation selector", "\u20dd\ufe0f", "\"\\u{20dd}\\u{fe0f}\""},
        {"bytes that are not UTF-8", "a\xff\xc3", "\"a\\u{fffd}\\u{fffd}\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        write_quoted(out, c.input);
        EXPECT_EQ(out, c.quoted);
    }
}

// The output is not truncated: every 'x' needs no escape, so the text is exactly the input length
// plus the fixed frame around it.
TEST(ErrorText, RemainingInputIsWrittenInFull) {
    std::string long_input(100000, 'x');
    std::string text = format_parse_error({ErrorOutcome::Error, ErrorKind::IsNot, long_input, {}});
    EXPECT_EQ(text.size(), long_input.size() + std::string("Parsing Error: Error { input: \"\", code: IsNot }").size());
}

}  // namespace
}  // namespace corvane
