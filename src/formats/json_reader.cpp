// JSON text to records: a pull reader that reads each record straight from
// the text, with no tree in between. A JSON object is read in the keyed form
// and an array in the positional form of the shared record rules; the value
// readers below are chosen by the type of each field. Errors carry a byte
// index into the text, turned into " at line L column C" only at the end.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "corvane/unique_keys.hpp"
#include "formats/chars.hpp"
#include "formats/formats.hpp"
#include "formats/read_messages.hpp"
#include "formats/record_reader.hpp"
#include "formats/schema.hpp"
#include "formats/utf8.hpp"

namespace vantrel::formats {
namespace {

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
static_assert(std::size(syntax_text) == static_cast<std::size_t>(Syntax::Count_));

// Records, lists and maps may nest 127 deep; skipped values do not count.
constexpr int max_depth = 128;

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
constexpr StringStops string_stops;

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

// A floating-point number as the JSON reader describes it: the shortest
// digits that read back, in plain form for exponents up to 16 and down to
// -4, else as d.ddde±k.
[[gnu::cold]] std::string describe_json_float(double value) {
    std::string m = "floating point `";
    if (value == 0) {
        m += std::signbit(value) ? "-0.0`" : "0.0`";
        return m;
    }
    auto [negative, digits, k] = shortest_digits(value);  // the value lies in [10^(k-1), 10^k)
    if (negative) m += '-';
    const int n = static_cast<int>(digits.size());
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

struct Number {
    enum Kind : std::uint8_t { Unsigned, Negative, Float } kind = Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
};

[[gnu::cold]] std::string describe_number(const Number& n) {
    switch (n.kind) {
        case Number::Unsigned: return describe_unsigned(n.u);
        case Number::Negative: return describe_signed(n.i);
        case Number::Float: break;
    }
    return describe_json_float(n.f);
}

class JsonReader {
public:
    explicit JsonReader(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // The whole text: one record value, then only white space.
    template <RecordType R>
    bool read_json_document(R& out) {
        if (!read_json_record(out)) return false;
        skip_ws();
        if (p_ != end_) return fail(Syntax::TrailingCharacters, p_ + 1);
        return true;
    }

    [[gnu::cold]] std::string error_text() const {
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

private:
    class ObjectEntries;
    class ArrayElements;

    static constexpr std::size_t unplaced = static_cast<std::size_t>(-1);

    // ---- errors (cold) --------------------------------------------------

    // A syntax error, placed at the byte index of `at`.
    [[gnu::cold, gnu::noinline]] bool fail(Syntax s, const char* at) {
        message_ = syntax_text[static_cast<std::size_t>(s)];
        error_at_ = static_cast<std::size_t>(at - begin_);
        return false;
    }
    // An error of a value reader, placed where the reader stopped.
    [[gnu::cold, gnu::noinline]] bool fail_here(std::string message) {
        message_ = std::move(message);
        error_at_ = static_cast<std::size_t>(p_ - begin_);
        return false;
    }
    // An error of the record logic: the record places it after its closing
    // check.
    [[gnu::cold, gnu::noinline]] void fail_unplaced(std::string message) {
        message_ = std::move(message);
        error_at_ = unplaced;
    }
    // The value at p_ is not of kind T: describe it (reading it whole when it
    // is a scalar, so that its own syntax errors come first) and refuse it.
    template <class T>
    [[gnu::cold, gnu::noinline]] bool fail_type() {
        std::string found;
        if (!describe_value(found)) return false;
        return fail_here(invalid_type(found, expecting_for<T>()));
    }
    [[gnu::cold]] bool describe_value(std::string& found) {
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
        if (*p_ == '-' || is_digit(*p_)) {
            Number n;
            if (!parse_number(n)) return false;
            found = describe_number(n);
            return true;
        }
        return fail(Syntax::ExpectedValue, p_ + 1);
    }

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
    bool scan_number(bool& is_float) {
        if (*p_ == '-') {
            ++p_;
            if (p_ == end_) return fail(Syntax::EofValue, end_);
        }
        if (*p_ == '0') {
            ++p_;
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
    bool scan_digits() {
        if (p_ == end_) return fail(Syntax::EofValue, end_);
        if (!is_digit(*p_)) return fail(Syntax::InvalidNumber, p_ + 1);
        while (p_ != end_ && is_digit(*p_)) ++p_;
        return true;
    }

    // Reads a number and classifies it: an integer that fits 64 bits is
    // unsigned or negative; anything else (fraction, exponent, wider, -0)
    // is a float.
    bool parse_number(Number& n) {
        const char* start = p_;
        bool is_float = false;
        if (!scan_number(is_float)) return false;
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
        if (r.ec == std::errc::result_out_of_range) {
            if (too_large(start, p_)) return fail(Syntax::NumberOutOfRange, p_);
            n.f = *start == '-' ? -0.0 : 0.0;  // too small: it reads as zero
        }
        return true;
    }

    // Whether a number that does not fit a double is too large (rather than
    // too small): the decimal exponent of its first significant digit.
    static bool too_large(const char* s, const char* e) {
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
            for (; q != e; ++q) exp = std::min<std::int64_t>(exp * 10 + (*q - '0'), 1'000'000'000);
            if (neg) exp = -exp;
        }
        return lead + exp > 0;
    }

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

    bool parse_escape() {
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

    bool parse_hex4(char32_t& cp) {
        if (end_ - p_ < 4) return fail(Syntax::EofString, end_);
        for (int k = 0; k < 4; ++k) {
            int v = hex_value(*p_++);
            if (v < 0) return fail(Syntax::InvalidEscape, p_);
            cp = (cp << 4) | static_cast<char32_t>(v);
        }
        return true;
    }

    // A string that is only checked: escapes and control characters.
    bool skip_string() {
        ++p_;
        for (;;) {
            p_ = find_string_stop(p_, end_);
            if (p_ == end_) return fail(Syntax::EofString, end_);
            if (*p_ == '"') {
                ++p_;
                return true;
            }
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

    // Ends a record, list or map whose body returned `ok`. The closing check
    // runs after a failure of the record logic too: its own error gives way,
    // but what it consumes decides where that failure is placed.
    bool finish(bool ok, bool (JsonReader::*close)()) {
        if (ok) {
            if (!(this->*close)()) return false;
            ++depth_;
            return true;
        }
        if (error_at_ != unplaced) return false;
        std::string message = std::move(message_);
        (this->*close)();
        message_ = std::move(message);
        error_at_ = static_cast<std::size_t>(p_ - begin_);
        return false;
    }

    // Lowers the depth on entering a record, list or map at p_.
    bool enter() {
        if (--depth_ == 0) return fail(Syntax::RecursionLimit, p_ + 1);
        ++p_;
        return true;
    }

    // Skip white space; the text must go on with a value.
    bool at_value() {
        skip_ws();
        if (p_ == end_) return fail(Syntax::EofValue, end_);
        return true;
    }

public:
    // ---- value readers, one per kind ------------------------------------------

    // The reader of a field's or element's kind, chosen by its type.
    template <class T>
    bool read_value(T& out) {
        if constexpr (std::is_same_v<T, std::string>) {
            return read_json_text(out);
        } else if constexpr (std::is_same_v<T, std::uint16_t>) {
            return read_json_u16(out);
        } else if constexpr (std::is_same_v<T, bool>) {
            return read_json_flag(out);
        } else if constexpr (std::is_same_v<T, TextMap>) {
            return read_json_text_map(out);
        } else if constexpr (std::is_same_v<T, Policy>) {
            return read_json_pair(out);
        } else if constexpr (RecordType<T>) {
            return read_json_record(out);
        } else if constexpr (detail::is_optional<T>) {
            return read_json_optional(out);
        } else {
            static_assert(detail::is_vector<T>, "no JSON reader for this kind");
            return read_json_list(out);
        }
    }

    bool read_json_text(std::string& out) {
        if (!at_value()) return false;
        if (*p_ != '"') return fail_type<std::string>();
        std::string_view s;
        if (!parse_string(s)) return false;
        out.assign(s);
        return true;
    }

    bool read_json_u16(std::uint16_t& out) {
        if (!at_value()) return false;
        if (*p_ != '-' && !is_digit(*p_)) return fail_type<std::uint16_t>();
        Number n;
        if (!parse_number(n)) return false;
        if (n.kind == Number::Unsigned && n.u <= 0xFFFF) {
            out = static_cast<std::uint16_t>(n.u);
            return true;
        }
        return fail_u16(n);
    }
    [[gnu::cold, gnu::noinline]] bool fail_u16(const Number& n) {
        if (n.kind == Number::Float) return fail_here(invalid_type(describe_number(n), expecting::u16));
        return fail_here(invalid_value(describe_number(n), expecting::u16));
    }

    bool read_json_flag(bool& out) {
        if (!at_value()) return false;
        if (*p_ == 't') {
            out = true;
            return parse_ident("rue");
        }
        if (*p_ == 'f') {
            out = false;
            return parse_ident("alse");
        }
        return fail_type<bool>();
    }

    // null is no value; anything else is read by the inner reader.
    template <class T>
    bool read_json_optional(std::optional<T>& out) {
        skip_ws();
        if (p_ != end_ && *p_ == 'n') {
            out.reset();
            return parse_ident("ull");
        }
        out.emplace();
        return read_value(*out);
    }

    template <class T>
    bool read_json_list(std::vector<T>& out) {
        if (!at_value()) return false;
        if (*p_ != '[') return fail_type<std::vector<T>>();
        if (!enter()) return false;
        out.clear();
        ArrayElements elements(*this);
        for (;;) {
            out.emplace_back();
            ElementStep step = elements.next_element(out.back());
            if (step == ElementStep::Value) continue;
            if (step == ElementStep::Failed) return false;
            out.pop_back();
            break;
        }
        return finish(true, &JsonReader::close_array);
    }

    bool read_json_text_map(TextMap& out) {
        if (!at_value()) return false;
        if (*p_ != '{') return fail_type<TextMap>();
        if (!enter()) return false;
        corvane::UniqueKeyList map(out);
        ObjectEntries entries(*this);
        for (;;) {
            std::string_view k;
            KeyStep step = entries.next_key(k);
            if (step == KeyStep::End) break;
            if (step == KeyStep::Failed) return false;
            std::string key(k);  // the value may reuse the scratch buffer
            std::string value;
            if (!consume_colon() || !read_json_text(value)) return false;
            map.put(std::move(key), std::move(value));
        }
        return finish(true, &JsonReader::close_object);
    }

    // A policy: an array of its name and its lines, by place only.
    bool read_json_pair(Policy& out) {
        if (!at_value()) return false;
        if (*p_ != '[') return fail_type<Policy>();
        if (!enter()) return false;
        ArrayElements elements(*this);
        ElementStep step = elements.next_element(out.first);
        if (step == ElementStep::Failed) return false;
        if (step == ElementStep::Value) step = elements.next_element(out.second);
        if (step == ElementStep::Failed) return false;
        if (step == ElementStep::Ended) {
            fail_unplaced(invalid_length(elements.count(), expecting::pair));
            return finish(false, &JsonReader::close_array);
        }
        return finish(true, &JsonReader::close_array);
    }

    // A record (every record type's reader): an object in the keyed form, an
    // array in the positional form.
    template <RecordType R>
    bool read_json_record(R& out) {
        if (!at_value()) return false;
        if (*p_ == '{') {
            if (!enter()) return false;
            ObjectEntries entries(*this);
            return finish(read_keyed(entries, out), &JsonReader::close_object);
        }
        if (*p_ == '[') {
            if (!enter()) return false;
            ArrayElements elements(*this);
            return finish(read_positional(elements, out), &JsonReader::close_array);
        }
        return fail_type<R>();
    }

    // Consumes any well-formed value without building it. Nesting is kept on
    // an explicit stack, so any depth is safe.
    bool skip_json_value() {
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
                if (*p_ == (in_array ? ']' : '}')) return fail(Syntax::TrailingComma, p_ + 1);
                if (!in_array) {
                    if (*p_ != '"') return fail(Syntax::KeyMustBeString, p_ + 1);
                    if (!skip_string() || !consume_colon()) return false;
                }
                break;
            }
        }
    }

private:
    // The entries of an object whose "{" has been consumed.
    class ObjectEntries {
    public:
        explicit ObjectEntries(JsonReader& r) : r_(r) {}

        KeyStep next_key(std::string_view& key) {
            r_.skip_ws();
            if (r_.p_ == r_.end_) return failed(Syntax::EofObject, r_.end_);
            char c = *r_.p_;
            if (c == '}') return KeyStep::End;
            if (!first_) {
                if (c != ',') return failed(Syntax::ExpectedCommaOrBrace, r_.p_ + 1);
                ++r_.p_;
                r_.skip_ws();
                if (r_.p_ == r_.end_) return failed(Syntax::EofValue, r_.end_);
                if (*r_.p_ == '}') return failed(Syntax::TrailingComma, r_.p_ + 1);
            }
            if (*r_.p_ != '"') return failed(Syntax::KeyMustBeString, r_.p_ + 1);
            first_ = false;
            return r_.parse_string(key) ? KeyStep::Key : KeyStep::Failed;
        }
        template <class T>
        bool read_value(T& out) {
            return r_.consume_colon() && r_.read_value(out);
        }
        bool skip_value() { return r_.consume_colon() && r_.skip_json_value(); }
        void fail(std::string message) { r_.fail_unplaced(std::move(message)); }

    private:
        KeyStep failed(Syntax s, const char* at) {
            r_.fail(s, at);
            return KeyStep::Failed;
        }
        JsonReader& r_;
        bool first_ = true;
    };

    // The elements of an array whose "[" has been consumed. The "]" is left
    // for the closing check.
    class ArrayElements {
    public:
        explicit ArrayElements(JsonReader& r) : r_(r) {}

        template <class T>
        ElementStep next_element(T& out) {
            r_.skip_ws();
            if (r_.p_ == r_.end_) return failed(Syntax::EofList, r_.end_);
            if (*r_.p_ == ']') return ElementStep::Ended;
            if (count_ != 0) {
                if (*r_.p_ != ',') return failed(Syntax::ExpectedCommaOrBracket, r_.p_ + 1);
                ++r_.p_;
                r_.skip_ws();
                if (r_.p_ == r_.end_) return failed(Syntax::EofValue, r_.end_);
                if (*r_.p_ == ']') return failed(Syntax::TrailingComma, r_.p_ + 1);
            }
            ++count_;
            return r_.read_value(out) ? ElementStep::Value : ElementStep::Failed;
        }
        void fail(std::string message) { r_.fail_unplaced(std::move(message)); }
        std::size_t count() const { return count_; }

    private:
        ElementStep failed(Syntax s, const char* at) {
            r_.fail(s, at);
            return ElementStep::Failed;
        }
        JsonReader& r_;
        std::size_t count_ = 0;
    };

    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = max_depth;
    std::string scratch_;
    std::vector<char> skip_stack_;
    std::string message_;
    std::size_t error_at_ = unplaced;
};

}  // namespace

template <class R>
ReadResult<R> read_json_document(std::string_view text) {
    JsonReader reader(text);
    ReadResult<R> result;
    R record;
    if (reader.read_json_document(record)) {
        result.value.emplace(std::move(record));
    } else {
        result.error = reader.error_text();
    }
    return result;
}

#define VANTREL_INSTANTIATE(R) template ReadResult<R> read_json_document(std::string_view);
VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_INSTANTIATE)
#undef VANTREL_INSTANTIATE

}  // namespace vantrel::formats
