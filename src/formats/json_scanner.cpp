// The JSON scanner's out-of-line pieces: the syntax messages, the error
// text, number and escape reading, and whole values passed over.
#include "formats/json_scanner.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "formats/chars.hpp"
#include "formats/read_messages.hpp"
#include "formats/utf8.hpp"

namespace vantrel::formats::json {

namespace {

// The message of each Syntax, in its order.
constexpr std::string_view syntax_text[] = {
    "EOF while parsing a value",
    "EOF while parsing an object",
    "EOF while parsing a list",
    "EOF while parsing a string",
    "expected `:`",
    "expected `,` or `]`",
    "expected `,` or `}`",
    "expected ident",
    "expected value",
    "invalid escape",
    "invalid number",
    "number out of range",
    "control character (\\u0000-\\u001F) found while parsing a string",
    "key must be a string",
    "lone leading surrogate in hex escape",
    "unexpected end of hex escape",
    "trailing comma",
    "trailing characters",
    "recursion limit exceeded",
};
// Ties the table's length to Syntax::Count_, so a Syntax added without its message, or a message
// without its Syntax, stops the build; fail indexes this table by the enumerator's value.
static_assert(std::size(syntax_text) == static_cast<std::size_t>(Syntax::Count_));

// A floating-point number as the JSON reader describes it: the shortest
// digits that read back, in plain form for exponents up to 16 and down to
// -4, else as d.ddde±k.
[[gnu::cold]] std::string describe_json_float(double value) {
    std::string m = "floating point `";
    // Zero is handled before any digits are asked for, and keeps its sign: negative zero is
    // described as "floating point `-0.0`".
    if (value == 0) {
        m += std::signbit(value) ? "-0.0`" : "0.0`";
        return m;
    }
    auto [negative, digits, k] = shortest_digits(value);  // the value lies in [10^(k-1), 10^k)
    if (negative) m += '-';
    const int n = static_cast<int>(digits.size());
    // Four layouts, picked by n digits and exponent k. Digits "15" with k = 3 give "150.0". Digits
    // "125" with k = 1 give "1.25". Digits "5" with k = -2 give "0.005". Digits "12" with k = 20
    // give "1.2e19", the printed exponent being k - 1.
    if (n <= k && k <= 16) {
        m += digits;
        m.append(static_cast<std::size_t>(k - n), '0');
        m += ".0";
    } else if (k >= 1 && k <= 16) {
        m.append(digits, 0, static_cast<std::size_t>(k));
        m += '.';
        m.append(digits, static_cast<std::size_t>(k));
    } else if (k >= -4 && k <= 0) {
        m += "0.";
        m.append(static_cast<std::size_t>(-k), '0');
        m += digits;
    } else {
        m += digits[0];
        if (n > 1) {
            m += '.';
            m.append(digits, 1);
        }
        m += 'e';
        m += std::to_string(k - 1);
    }
    m += '`';
    return m;
}

}  // namespace

[[gnu::cold]] std::string describe_number(const Number& n) {
    switch (n.kind) {
        // Unsigned and Negative are integers that fit their 64-bit fields; every other number
        // arrives here as a double.
        case Number::Unsigned: return describe_unsigned(n.u);
        case Number::Negative: return describe_signed(n.i);
        case Number::Float: break;
    }
    return describe_json_float(n.f);
}

std::string JsonScanner::error_text() const {
    std::size_t at = error_at_ == unplaced ? static_cast<std::size_t>(p_ - begin_) : error_at_;
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (begin_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return message_ + " at line " + std::to_string(line) + " column " + std::to_string(at - line_start);
}

// Returns false so callers can write "return fail(...)".
bool JsonScanner::fail(Syntax s, const char* at) {
    message_ = syntax_text[static_cast<std::size_t>(s)];
    error_at_ = static_cast<std::size_t>(at - begin_);
    return false;
}

bool JsonScanner::fail_here(std::string message) {
    message_ = std::move(message);
    error_at_ = static_cast<std::size_t>(p_ - begin_);
    return false;
}

// The position is left open: the reader's finish sets it after its closing check has consumed
// input, or error_text uses p_ at the end.
void JsonScanner::fail_unplaced(std::string message) {
    message_ = std::move(message);
    error_at_ = unplaced;
}

// A scalar is read whole, so a malformed one reports its own syntax error before any type error.
// For "[" and "{" nothing is consumed.
bool JsonScanner::describe_value(std::string& found) {
    switch (*p_) {
        case '"': {
            std::string_view s;
            if (!parse_string(s)) return false;
            found = describe_string(s);
            return true;
        }
        case 't':
        case 'f': {
            bool b = *p_ == 't';
            if (!parse_ident(b ? "rue" : "alse")) return false;
            found = describe_bool(b);
            return true;
        }
        case 'n':
            if (!parse_ident("ull")) return false;
            found = "null";
            return true;
        case '[': found = found::sequence; return true;
        case '{': found = found::map; return true;
        default: break;
    }
    // Only a minus sign or a digit can start a number; any other byte is not a value at all.
    if (*p_ == '-' || is_digit(*p_)) {
        Number n;
        if (!parse_number(n)) return false;
        found = describe_number(n);
        return true;
    }
    return fail(Syntax::ExpectedValue, p_ + 1);
}

// Callers reach this only with p_ on '-' or a digit. It checks the JSON number grammar and leaves
// p_ past the number. is_float is set as soon as a fraction or an exponent appears.
bool JsonScanner::scan_number(bool& is_float) {
    if (*p_ == '-') {
        ++p_;
        if (p_ == end_) return fail(Syntax::EofValue, end_);
    }
    if (*p_ == '0') {
        ++p_;
        // A leading zero may not be followed by a digit: "012" fails at the '1'.
        if (p_ != end_ && is_digit(*p_)) return fail(Syntax::InvalidNumber, p_ + 1);
    } else if (is_digit(*p_)) {
        while (p_ != end_ && is_digit(*p_)) ++p_;
    } else {
        return fail(Syntax::InvalidNumber, p_ + 1);
    }
    is_float = false;
    if (p_ != end_ && *p_ == '.') {
        ++p_;
        if (!scan_digits()) return false;
        is_float = true;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (!scan_digits()) return false;
        is_float = true;
    }
    return true;
}

// At least one digit is required: "1." at the end of the text is EofValue, and "1.x" is
// InvalidNumber.
bool JsonScanner::scan_digits() {
    if (p_ == end_) return fail(Syntax::EofValue, end_);
    if (!is_digit(*p_)) return fail(Syntax::InvalidNumber, p_ + 1);
    while (p_ != end_ && is_digit(*p_)) ++p_;
    return true;
}

bool JsonScanner::parse_number(Number& n) {
    const char* start = p_;
    bool is_float = false;
    if (!scan_number(is_float)) return false;
    // Integers go to u or i. If from_chars overflows, for example on a 21-digit integer, they fall
    // through to the double path.
    if (!is_float) {
        if (*start != '-') {
            if (std::from_chars(start, p_, n.u).ec == std::errc{}) {
                n.kind = Number::Unsigned;
                return true;
            }
        } else if (!(p_ - start == 2 && start[1] == '0')) {
            if (std::from_chars(start, p_, n.i).ec == std::errc{}) {
                n.kind = Number::Negative;
                return true;
            }
        }
    }
    n.kind = Number::Float;
    auto r = std::from_chars(start, p_, n.f);
    // from_chars leaves n.f untouched on a range error. too_large tells overflow, which fails at
    // the number's end, from underflow, which is set to a signed zero here.
    if (r.ec == std::errc::result_out_of_range) {
        if (too_large(start, p_)) return fail(Syntax::NumberOutOfRange, p_);
        n.f = *start == '-' ? -0.0 : 0.0;  // too small: it reads as zero
    }
    return true;
}

// Finds the decimal exponent of the first non-zero digit and adds the written exponent. A sum
// above zero means a magnitude of at least 10, so a range error there must be overflow. For
// "123e400", lead is 2 and exp is 400, which is too large. For "0.00012e-400", lead is -4, which
// is not.
bool JsonScanner::too_large(const char* s, const char* e) {
    if (*s == '-') ++s;
    std::int64_t lead = 0;  // exponent of the first non-zero digit
    bool seen = false, in_fraction = false;
    std::int64_t int_digits = 0, frac_pos = 0;
    const char* q = s;
    for (; q != e && *q != 'e' && *q != 'E'; ++q) {
        if (*q == '.') {
            in_fraction = true;
            continue;
        }
        if (in_fraction) ++frac_pos;
        else ++int_digits;
        if (!seen && *q != '0') {
            seen = true;
            // Fraction positions start at 1, so lead is never 0 from a fraction. Zero here
            // therefore always means the digit was in the integer part.
            lead = in_fraction ? -frac_pos : 0;
        }
    }
    if (!seen) return false;
    if (lead == 0) lead = int_digits - 1;  // counted from the integer part
    std::int64_t exp = 0;
    if (q != e) {
        ++q;
        bool neg = false;
        if (*q == '+' || *q == '-') neg = *q++ == '-';
        // The exponent saturates at one billion, so a very long exponent cannot overflow the
        // accumulation.
        for (; q != e; ++q) exp = std::min<std::int64_t>(exp * 10 + (*q - '0'), 1'000'000'000);
        if (neg) exp = -exp;
    }
    return lead + exp > 0;
}

// p_ is on the backslash. The decoded character is appended to scratch_, and errors are placed
// just past the escape letter or the hex digits.
bool JsonScanner::parse_escape() {
    ++p_;
    if (p_ == end_) return fail(Syntax::EofString, end_);
    char c = *p_++;
    switch (c) {
        case '"': scratch_ += '"'; return true;
        case '\\': scratch_ += '\\'; return true;
        case '/': scratch_ += '/'; return true;
        case 'b': scratch_ += '\b'; return true;
        case 'f': scratch_ += '\f'; return true;
        case 'n': scratch_ += '\n'; return true;
        case 'r': scratch_ += '\r'; return true;
        case 't': scratch_ += '\t'; return true;
        case 'u': break;
        default: return fail(Syntax::InvalidEscape, p_);
    }
    char32_t cp = 0;
    if (!parse_hex4(cp)) return false;
    // A low surrogate with no high one before it is refused.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(Syntax::LoneLeadingSurrogate, p_);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        // A high surrogate must be followed by the escape of a low one.
        for (char want : {'\\', 'u'}) {
            if (p_ == end_) return fail(Syntax::EofString, end_);
            if (*p_++ != want) return fail(Syntax::UnexpectedEndOfHexEscape, p_);
        }
        char32_t low = 0;
        if (!parse_hex4(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail(Syntax::LoneLeadingSurrogate, p_);
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(scratch_, cp);
    return true;
}

bool JsonScanner::parse_hex4(char32_t& cp) {
    // Four bytes must remain, or the string is reported as ending early. Each digit shifts cp by
    // four bits, so callers start cp at 0: "00e9" gives 0xE9.
    if (end_ - p_ < 4) return fail(Syntax::EofString, end_);
    for (int k = 0; k < 4; ++k) {
        int v = hex_value(*p_++);
        if (v < 0) return fail(Syntax::InvalidEscape, p_);
        cp = (cp << 4) | static_cast<char32_t>(v);
    }
    return true;
}

bool JsonScanner::skip_string() {
    ++p_;
    for (;;) {
        p_ = find_string_stop(p_, end_);
        if (p_ == end_) return fail(Syntax::EofString, end_);
        if (*p_ == '"') {
            ++p_;
            return true;
        }
        // A stop that is neither the quotation mark nor a backslash is reported as a control
        // character.
        if (*p_ != '\\') return fail(Syntax::ControlCharacter, p_ + 1);
        ++p_;
        if (p_ == end_) return fail(Syntax::EofString, end_);
        switch (*p_++) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
            case 'u': {
                char32_t ignored = 0;
                if (!parse_hex4(ignored)) return false;
                break;
            }
            default: return fail(Syntax::InvalidEscape, p_);
        }
    }
}

// Skips one value of any depth without recursion. skip_stack_ holds one byte per open container,
// and skipped values do not count toward the reader's depth. Empty containers close at once
// without being pushed. For an object, the first key and colon are consumed before pushing, so the
// next pass reads that key's value.
bool JsonScanner::skip_json_value() {
    skip_stack_.clear();
    for (;;) {
        // A value begins here.
        if (!at_value()) return false;
        switch (*p_) {
            case '"':
                if (!skip_string()) return false;
                break;
            case 't':
                if (!parse_ident("rue")) return false;
                break;
            case 'f':
                if (!parse_ident("alse")) return false;
                break;
            case 'n':
                if (!parse_ident("ull")) return false;
                break;
            case '[':
                ++p_;
                skip_ws();
                if (p_ == end_) return fail(Syntax::EofList, end_);
                if (*p_ == ']') {
                    ++p_;
                    break;
                }
                skip_stack_.push_back('[');
                continue;
            case '{':
                ++p_;
                skip_ws();
                if (p_ == end_) return fail(Syntax::EofObject, end_);
                if (*p_ == '}') {
                    ++p_;
                    break;
                }
                if (*p_ != '"') return fail(Syntax::KeyMustBeString, p_ + 1);
                if (!skip_string() || !consume_colon()) return false;
                skip_stack_.push_back('{');
                continue;
            default: {
                if (*p_ != '-' && !is_digit(*p_)) return fail(Syntax::ExpectedValue, p_ + 1);
                bool is_float = false;
                if (!scan_number(is_float)) return false;
                break;
            }
        }
        // A value has ended: close the containers that end with it, up
        // to the next value.
        for (;;) {
            // An empty stack means the outermost value has ended, with p_ just past it. Skipping
            // [1,[2]] pushes '[', passes 1, takes ',', pushes '[', passes 2, then pops twice and
            // returns here.
            if (skip_stack_.empty()) return true;
            const bool in_array = skip_stack_.back() == '[';
            skip_ws();
            if (p_ == end_) return fail(in_array ? Syntax::EofList : Syntax::EofObject, end_);
            if (*p_ == (in_array ? ']' : '}')) {
                ++p_;
                skip_stack_.pop_back();
                continue;
            }
            if (*p_ != ',')
                return fail(in_array ? Syntax::ExpectedCommaOrBracket : Syntax::ExpectedCommaOrBrace, p_ + 1);
            ++p_;
            skip_ws();
            if (p_ == end_) return fail(Syntax::EofValue, end_);
            // A comma directly before the closing bracket or brace fails, as it does when the
            // reader's entries and elements are read.
            if (*p_ == (in_array ? ']' : '}')) return fail(Syntax::TrailingComma, p_ + 1);
            // In an object, the next key and its colon are consumed here, so the outer loop starts
            // on that key's value.
            if (!in_array) {
                if (*p_ != '"') return fail(Syntax::KeyMustBeString, p_ + 1);
                if (!skip_string() || !consume_colon()) return false;
            }
            break;
        }
    }
}

}  // namespace vantrel::formats::json
