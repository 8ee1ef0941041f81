// The JSON scanner: white space, literals, numbers, strings and their
// escapes, the closing checks of objects and arrays, and whole values passed
// over, with the error slot they fill. The record reader (json_reader.cpp)
// builds on it; what every value passes through is inline here, the rest is
// in json_scanner.cpp.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::formats::json {

// Messages of the JSON syntax.
enum class Syntax : std::uint8_t {
    EofValue,
    EofObject,
    EofList,
    EofString,
    ExpectedColon,
    ExpectedCommaOrBracket,
    ExpectedCommaOrBrace,
    ExpectedIdent,
    ExpectedValue,
    InvalidEscape,
    InvalidNumber,
    NumberOutOfRange,
    ControlCharacter,
    KeyMustBeString,
    LoneLeadingSurrogate,
    UnexpectedEndOfHexEscape,
    TrailingComma,
    TrailingCharacters,
    RecursionLimit,
    Count_
};

// White space between JSON tokens: the grammar's four, not Unicode White_Space.
constexpr bool is_ws(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that end the plain run of a string: the quote, the backslash and
// the control characters.
struct StringStops {
    bool stop[256] = {};
    constexpr StringStops() {
        for (int c = 0; c < 0x20; ++c) stop[c] = true;
        stop[static_cast<unsigned char>('"')] = true;
        stop[static_cast<unsigned char>('\\')] = true;
    }
};
inline constexpr StringStops string_stops;

// The first byte at or after p that ends a plain run of a string, or end.
// Eight bytes at a time: a byte below 0x20, a quote or a backslash.
inline const char* find_string_stop(const char* p, const char* end) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        std::uint64_t quote = w ^ (ones * '"'), backslash = w ^ (ones * '\\');
        // Per mask, the lowest flagged byte is exact (a borrow only flags
        // bytes above a true hit), so the lowest bit of all three is.
        std::uint64_t hits = (((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
        if (hits) {
            if constexpr (std::endian::native == std::endian::little) return p + (std::countr_zero(hits) >> 3);
            break;
        }
        p += 8;
    }
    while (p != end && !string_stops.stop[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

struct Number {
    enum Kind : std::uint8_t { Unsigned, Negative, Float } kind = Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
};

[[gnu::cold]] std::string describe_number(const Number& n);

class JsonScanner {
public:
    explicit JsonScanner(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    [[gnu::cold]] std::string error_text() const;

protected:
    static constexpr std::size_t unplaced = static_cast<std::size_t>(-1);

    // ---- errors (cold) --------------------------------------------------

    // A syntax error, placed at the byte index of `at`.
    [[gnu::cold, gnu::noinline]] bool fail(Syntax s, const char* at);
    // An error of a value reader, placed where the reader stopped.
    [[gnu::cold, gnu::noinline]] bool fail_here(std::string message);
    // An error of the record logic: the record places it after its closing
    // check.
    [[gnu::cold, gnu::noinline]] void fail_unplaced(std::string message);
    [[gnu::cold]] bool describe_value(std::string& found);

    // ---- lexical pieces -------------------------------------------------

    void skip_ws() noexcept {
        while (p_ != end_ && is_ws(*p_)) ++p_;
    }

    // After the first letter of null, true or false: the rest must follow.
    bool parse_ident(const char* rest) {
        ++p_;
        for (; *rest; ++rest) {
            if (p_ == end_) return fail(Syntax::EofValue, end_);
            if (*p_ != *rest) return fail(Syntax::ExpectedIdent, p_ + 1);
            ++p_;
        }
        return true;
    }

    bool consume_colon() {
        skip_ws();
        if (p_ == end_) return fail(Syntax::EofObject, end_);
        if (*p_ != ':') return fail(Syntax::ExpectedColon, p_ + 1);
        ++p_;
        return true;
    }

    // Checks the number grammar from p_ ('-' or a digit) and moves past it.
    bool scan_number(bool& is_float);
    bool scan_digits();

    // Reads a number and classifies it: an integer that fits 64 bits is
    // unsigned or negative; anything else (fraction, exponent, wider, -0)
    // is a float.
    bool parse_number(Number& n);

    // Whether a number that does not fit a double is too large (rather than
    // too small): the decimal exponent of its first significant digit.
    static bool too_large(const char* s, const char* e);

    // Reads a string at p_ (the opening quote). `out` views the input when
    // the string has no escapes, else the decoded text in scratch_.
    bool parse_string(std::string_view& out) {
        const char* start = ++p_;
        p_ = find_string_stop(p_, end_);
        if (p_ == end_) return fail(Syntax::EofString, end_);
        if (*p_ == '"') {
            out = std::string_view(start, static_cast<std::size_t>(p_ - start));
            ++p_;
            return true;
        }
        if (*p_ != '\\') return fail(Syntax::ControlCharacter, p_ + 1);
        scratch_.assign(start, p_);
        for (;;) {
            // p_ is at a backslash.
            if (!parse_escape()) return false;
            const char* run = p_;
            p_ = find_string_stop(p_, end_);
            scratch_.append(run, p_);
            if (p_ == end_) return fail(Syntax::EofString, end_);
            if (*p_ == '"') break;
            if (*p_ != '\\') return fail(Syntax::ControlCharacter, p_ + 1);
        }
        ++p_;
        out = scratch_;
        return true;
    }

    bool parse_escape();
    bool parse_hex4(char32_t& cp);

    // A string that is only checked: escapes and control characters.
    bool skip_string();

    // ---- closing checks ---------------------------------------------------

    bool close_object() {
        skip_ws();
        if (p_ == end_) return fail(Syntax::EofObject, end_);
        if (*p_ == '}') {
            ++p_;
            return true;
        }
        return fail(*p_ == ',' ? Syntax::TrailingComma : Syntax::TrailingCharacters, p_ + 1);
    }

    bool close_array() {
        skip_ws();
        if (p_ == end_) return fail(Syntax::EofList, end_);
        if (*p_ == ']') {
            ++p_;
            return true;
        }
        if (*p_ == ',') {
            ++p_;
            skip_ws();
            if (p_ == end_) return fail(Syntax::TrailingCharacters, end_);
            if (*p_ == ']') return fail(Syntax::TrailingComma, p_ + 1);
        }
        return fail(Syntax::TrailingCharacters, p_ + 1);
    }

    // Skip white space; the text must go on with a value.
    bool at_value() {
        skip_ws();
        if (p_ == end_) return fail(Syntax::EofValue, end_);
        return true;
    }

    // Consumes any well-formed value without building it. Nesting is kept on
    // an explicit stack, so any depth is safe.
    bool skip_json_value();

    const char* begin_;
    const char* p_;
    const char* end_;
    std::string scratch_;
    std::vector<char> skip_stack_;
    std::string message_;
    std::size_t error_at_ = unplaced;
};

}  // namespace vantrel::formats::json
