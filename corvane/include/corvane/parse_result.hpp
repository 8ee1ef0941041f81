// Parse results and parse errors shared by every parser of the library.
// An error stores where and what, never text: the quoted text form is built
// only by format_parse_error, when an error leaves for a user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvane {

// Error kinds, in the order of their name table (error_kind_name).
enum class ErrorKind : std::uint8_t {
    Tag,            // a keyword or fixed text that is not there
    IsA,            // a run of characters from a set that is empty
    IsNot,          // a run of characters outside a set that is empty
    MultiSpace,     // required white space that is missing
    Char,           // a single required character that is missing
    Digit,          // required decimal digits missing, or a number that does not read
    SeparatedList,  // a separated list whose separator consumed nothing
    Many0,          // a zero-or-more item that consumed nothing
    Many1,          // a one-or-more item that consumed nothing
};
inline constexpr std::size_t kErrorKindCount = 9;

// The name under which the text form writes a kind ("Tag", "IsA", ...).
std::string_view error_kind_name(ErrorKind kind) noexcept;

enum class ErrorOutcome : std::uint8_t {
    Error,       // ordinary error: alternatives try their next choice
    Failure,     // unrecoverable: passes through every combinator
    Incomplete,  // the input ended before a piece could decide
};

struct ParseError {
    ErrorOutcome outcome = ErrorOutcome::Error;
    ErrorKind kind = ErrorKind::Tag;
    // The remaining input where the failing step was tried, to the end of the
    // text. Unused for Incomplete.
    std::string_view input;
    // Incomplete only: the number of further characters needed, when known.
    std::optional<std::size_t> needed;

    bool operator==(const ParseError&) const = default;
};

// The text form: "Parsing Error: Error { input: \"...\", code: Tag }",
// "Parsing Failure: ...", "Parsing requires N bytes/chars" or
// "Parsing requires more data". May throw std::bad_alloc.
std::string format_parse_error(const ParseError& error);
void write_parse_error(std::string& out, const ParseError& error);

// How write_quoted writes a byte that is not UTF-8: the parse errors escape
// it; the record readers' messages write the replacement character itself.
enum class MalformedByte : std::uint8_t { Escape, Replace };

// Appends `text` between double quotes with the escapes of the error text
// form (backslash, double quote, \t \r \n \0, and \u{...} for grapheme
// extenders and non-printable characters). A byte that is not UTF-8 is
// written as \u{fffd}, or as U+FFFD with MalformedByte::Replace.
void write_quoted(std::string& out, std::string_view text, MalformedByte malformed = MalformedByte::Escape);

// True for the characters that quoted texts write as \u{...}: grapheme
// extenders, controls, format and private-use characters, unassigned code
// points, surrogates, and every space separator but U+0020.
bool needs_unicode_escape(char32_t cp) noexcept;

// Either success (the unconsumed rest and a value) or a ParseError. The
// accessors of the side that is not held return default values, never UB.
template <class T>
class [[nodiscard]] ParseResult {
public:
    ParseResult(std::string_view rest, T value) : ok_(true), rest_(rest), value_(std::move(value)) {}
    ParseResult(const ParseError& error) : ok_(false), error_(error) {}  // NOLINT: implicit on purpose

    bool ok() const noexcept { return ok_; }
    explicit operator bool() const noexcept { return ok_; }

    std::string_view rest() const noexcept { return rest_; }
    T& value() & noexcept { return value_; }
    const T& value() const& noexcept { return value_; }
    T&& value() && noexcept { return std::move(value_); }
    const ParseError& error() const noexcept { return error_; }

private:
    bool ok_;
    std::string_view rest_;
    T value_{};
    ParseError error_{};
};

}  // namespace corvane
