// TOML numbers, dates and times: integers in four bases, floats, and the
// four date-time kinds, kept as written (members of the Parser in
// toml_parser.hpp).
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "formats/toml_parser.hpp"

namespace vantrel::toml::detail {

// ---- numbers and dates ---------------------------------------------------------------

bool Parser::parse_number_or_datetime(Item& out) {
    // A date starts with four digits and a dash and a time has a colon after two digits, so
    // "1979-05-27" and "07:32:00" go to parse_datetime while "1979", "12" or "1e3" go to
    // parse_number.
    if (is_digit(peek()) && is_digit(peek(1))) {
        if ((is_digit(peek(2)) && is_digit(peek(3)) && peek(4) == '-') || peek(2) == ':') return parse_datetime(out);
    }
    return parse_number(out);
}

// DIGIT *( DIGIT / "_" DIGIT ), the first digit already seen.
bool Parser::scan_digits(const char* label) {
    // The caller has already seen a digit here, so the first step passes over it unchecked.
    ++p_;
    for (;;) {
        int c = peek();
        if (is_digit(c)) {
            ++p_;
        } else if (c == '_') {
            // An underscore must stand between two digits: "1__2" and a trailing "1_" fail at the
            // byte after the underscore.
            ++p_;
            if (!is_digit(peek())) return fail(p_, label, {desc("digit")});
            ++p_;
        } else {
            return true;
        }
    }
}

// A number: inf and nan, a prefixed integer, or a decimal number, scanned
// first and then converted.
bool Parser::parse_number(Item& out) {
    std::size_t start = p_;
    bool sign = false, neg = false;
    // The sign is passed over here but kept out of the decimal scan: `neg` applies it after
    // conversion.
    if (peek() == '+' || peek() == '-') {
        sign = true;
        neg = peek() == '-';
        ++p_;
    }
    int c = peek();
    // After an optional sign, an 'i' or 'n' can only begin inf or nan; "info" or "nanx" fails at
    // the number's start because the word runs on into bare-key characters.
    if (c == 'i' || c == 'n') {
        bool inf = c == 'i';
        if (!consume_word(inf ? "inf" : "nan") || is_bare_key_char(peek()))
            return fail(start, "string", {ch('"'), ch('\'')});
        out.kind = Kind::Float;
        // The sign of nan is dropped, so "-nan", "+nan" and "nan" give the same quiet NaN; only
        // inf keeps its sign.
        out.number = inf ? (neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity())
                         : std::numeric_limits<double>::quiet_NaN();
        out.span = Span{start, p_};
        return true;
    }
    // Base prefixes are read only without a sign, so "+0x1f" goes to the decimal scan, which stops
    // after the 0.
    if (!sign && c == '0') {
        int base = peek(1) == 'x' ? 16 : peek(1) == 'o' ? 8 : peek(1) == 'b' ? 2 : 0;
        if (base == 16) return parse_prefixed_integer(out, 16, "hexadecimal integer");
        if (base == 8) return parse_prefixed_integer(out, 8, "octal integer");
        if (base == 2) return parse_prefixed_integer(out, 2, "binary integer");
    }
    DecimalScan n;
    n.start = start;
    n.neg = neg;
    if (!scan_decimal(n)) return false;
    out.span = Span{start, p_};
    // The span is set before conversion, so it covers the whole literal, sign and underscores
    // included.
    return n.is_float ? float_from_scan(out, n) : integer_from_scan(out, n);
}

// The decimal number at p_ (after its sign): integer part, fraction and
// exponent, checked and passed over.
bool Parser::scan_decimal(DecimalScan& n) {
    int c = peek();
    // ".5" and "_1" fail here with no label, before the check for a digit.
    if (c == '_' || c == '.') return fail(p_, nullptr, {desc("leading digit")});
    if (!is_digit(c)) return fail(p_, "integer", {desc("digit")});
    n.digits = p_;
    // A lone 0 may start a number, but "007" and "0_1" fail just after the zero; "0", "0.5" and
    // "0e3" pass.
    if (c == '0') {
        ++p_;
        if (is_digit(peek()) || peek() == '_') return fail(p_, "integer");  // no leading zeros
    } else if (!scan_digits("integer")) {
        return false;
    }
    n.int_end = p_;
    const char* flabel = "floating-point number";
    // A fraction needs a digit right after the dot, so "1." and "1.e5" fail.
    if (peek() == '.') {
        n.is_float = true;
        ++p_;
        if (!is_digit(peek())) return fail(p_, flabel, {desc("digit")});
        if (!scan_digits(flabel)) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
        n.is_float = true;
        // The 'e' always follows at least one digit, so its offset is never 0, and 0 can mean "no
        // exponent".
        n.exp_at = p_;
        ++p_;
        if (peek() == '+' || peek() == '-') ++p_;
        if (!is_digit(peek())) return fail(p_, flabel, {desc("digit")});
        if (!scan_digits(flabel)) return false;
    }
    return true;
}

// The value of a scanned integer, when a 64-bit signed integer holds it.
bool Parser::integer_from_scan(Item& out, const DecimalScan& n) {
    // Only the integer part is read, from `digits` to `int_end`, with underscores skipped; no
    // fraction or exponent reaches here.
    std::uint64_t v = 0;
    for (std::size_t i = n.digits; i < n.int_end; ++i) {
        char d = s_[i];
        if (d == '_') continue;
        auto dv = static_cast<std::uint64_t>(d - '0');
        // The check comes before the multiply: once another digit would pass 2^64-1, v is pinned
        // at that maximum, which fails both range tests below.
        if (v > (std::numeric_limits<std::uint64_t>::max() - dv) / 10) {
            v = std::numeric_limits<std::uint64_t>::max();
            break;
        }
        v = v * 10 + dv;
    }
    constexpr std::uint64_t max_pos = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Positive values may reach 9223372036854775807; negative ones one more in magnitude, so
    // "-9223372036854775808" is accepted and "9223372036854775808" is not.
    if (!n.neg && v > max_pos) return fail_reason(n.start, "integer", "number too large to fit in target type");
    if (n.neg && v > max_pos + 1) return fail_reason(n.start, "integer", "number too small to fit in target type");
    out.kind = Kind::Integer;
    // Negation is done in unsigned arithmetic so that a magnitude of 2^63 never needs a signed
    // negate that would overflow.
    out.integer = n.neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    return true;
}

// The value of a scanned float (p_ just past it).
bool Parser::float_from_scan(Item& out, const DecimalScan& n) {
    const char* flabel = "floating-point number";
    // The copy starts at the first digit, so the sign is never in the buffer; it is applied at the
    // end.
    std::string buf;
    buf.reserve(p_ - n.digits);
    for (std::size_t i = n.digits; i < p_; ++i)
        if (s_[i] != '_') buf.push_back(s_[i]);
    double d = 0;
    auto r = std::from_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::general);
    // Out of range covers both overflow and underflow; the code below estimates the decimal
    // magnitude, the count of digits before the point, to tell them apart.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the decimal magnitude tells
        // which. Too small rounds to zero; too large has no value a double
        // can hold (only the words inf and nan stand for the infinities).
        long long mag = 0;
        std::size_t i = 0;
        while (i < buf.size() && buf[i] == '0') ++i;
        std::size_t int_digits = 0;
        while (i < buf.size() && is_digit(buf[i])) ++i, ++int_digits;
        // With no integer digits, the leading zeros of the fraction count negatively:
        // "0.0001e-400" gives -3, then -403 with the exponent, so it underflows to zero.
        if (int_digits == 0 && i < buf.size() && buf[i] == '.') {
            ++i;
            long long zeros = 0;
            while (i < buf.size() && buf[i] == '0') ++i, ++zeros;
            mag = -zeros;
        } else {
            mag = static_cast<long long>(int_digits);
        }
        if (n.exp_at) {
            // The buffer holds no sign and no letters but the exponent's, so the first 'e' or 'E'
            // is the exponent.
            std::size_t e = buf.find_first_of("eE") + 1;
            bool eneg = buf[e] == '-';
            if (buf[e] == '+' || buf[e] == '-') ++e;
            long long ev = 0;
            // The exponent is capped at 10^12 so that a very long string of digits cannot overflow
            // `ev`.
            for (; e < buf.size(); ++e) ev = std::min<long long>(ev * 10 + (buf[e] - '0'), 1'000'000'000'000LL);
            mag += eneg ? -ev : ev;
        }
        // "123e400" has magnitude 3 + 400 = 403 and fails; a magnitude of 0 or below is an
        // underflow and becomes zero.
        if (mag > 0) return fail_reason(n.start, flabel, "value is out of range");
        d = 0.0;
    }
    out.kind = Kind::Float;
    // The sign goes on after the zero rounding, so "-1e-400" yields negative zero.
    out.number = n.neg ? -d : d;
    return true;
}

bool Parser::parse_prefixed_integer(Item& out, int base, const char* label) {
    std::size_t start = p_;
    // Passes over the "0x", "0o" or "0b" that parse_number has already checked.
    p_ += 2;
    // A hex value at or above the base is no digit, so '9' is not octal and '2' is not binary.
    auto digit = [base](int c) -> int {
        int v = hex_value(c);
        return v < base ? v : -1;
    };
    // At least one digit must follow the prefix: "0x" alone or "0x_1" fails.
    if (digit(peek()) < 0) return fail(p_, label, {desc("digit")});
    std::uint64_t v = 0;
    bool overflow = false;
    for (;;) {
        int dv = digit(peek());
        if (dv >= 0) {
            // On overflow the flag is set but scanning goes on, so the error is raised only once
            // the whole literal has been passed over, at its start.
            if (v > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(dv)) / static_cast<std::uint64_t>(base))
                overflow = true;
            else
                v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(dv);
            ++p_;
        } else if (peek() == '_') {
            ++p_;
            if (digit(peek()) < 0) return fail(p_, label, {desc("digit")});
        } else {
            break;
        }
    }
    // Prefixed integers have no sign, so the limit is INT64_MAX and "0x8000000000000000" is too
    // large.
    if (overflow || v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return fail_reason(start, label, "number too large to fit in target type");
    out.kind = Kind::Integer;
    out.integer = static_cast<std::int64_t>(v);
    out.span = Span{start, p_};
    return true;
}

bool Parser::consume_digits(int count, int& value) noexcept {
    value = 0;
    for (int k = 0; k < count; ++k) {
        int c = peek();
        // On a non-digit, p_ is left after the digits already read, and the caller's failure
        // offset points there.
        if (!is_digit(c)) return false;
        value = value * 10 + (c - '0');
        ++p_;
    }
    return true;
}

// HH:MM:SS[.fraction], appended to `text` as written.
bool Parser::parse_time(std::string& text) {
    const char* label = "time";
    std::size_t start = p_;
    int h, m, sec;
    // The failure lands wherever the first mismatch stopped, for example at the missing colon in
    // "12-30:00".
    if (!consume_digits(2, h) || !consume(':') || !consume_digits(2, m) || !consume(':') || !consume_digits(2, sec))
        return fail(p_, label);
    if (peek() == '.') {
        ++p_;
        // A fraction needs at least one digit; any number of digits is then taken and kept as
        // written.
        if (!is_digit(peek())) return fail(p_, label);
        while (is_digit(peek())) ++p_;
    }
    // Ranges are checked after the whole time is scanned. A second of 60 is allowed for a leap
    // second. The error points at the time's first digit.
    if (h > 23 || m > 59 || sec > 60) return fail_reason(start, label, "value is out of range");
    text.append(s_.data() + start, p_ - start);
    return true;
}

bool Parser::parse_datetime(Item& out) {
    const char* label = "date-time";
    std::size_t start = p_;
    out.kind = Kind::Datetime;
    // A date or a time stands as written; a date-time is written out again
    // with an upper-case T and Z, and kept in the arena.
    std::string& text = decoded_;
    // decoded_ is shared scratch space, also used for strings with escapes, so it is cleared
    // before each use.
    text.clear();
    // A time alone is kept as a view into the source; the buffer is only filled, not used.
    if (peek(2) == ':') {
        if (!parse_time(text)) return pass_label(label);
        out.text = s_.substr(start, p_ - start);
        out.datetime_kind = DatetimeKind::LocalTime;
        out.span = Span{start, p_};
        return true;
    }
    int y, mo, d;
    if (!consume_digits(4, y) || !consume('-') || !consume_digits(2, mo) || !consume('-') || !consume_digits(2, d))
        return fail(p_, label);
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap years: 2024-02-29 and 2000-02-29 pass, 2023-02-29 and 1900-02-29 fail.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] + (mo == 2 && leap ? 1 : 0))
        return fail_reason(start, label, "value is out of range");
    text.assign(s_.data() + start, p_ - start);
    int c = peek();
    // A space separates only when "HH:" follows it, so in "1979-05-27 # note" the space is left
    // and a local date is returned.
    bool has_time = c == 'T' || c == 't' || (c == ' ' && is_digit(peek(1)) && is_digit(peek(2)) && peek(3) == ':');
    if (!has_time) {
        out.text = s_.substr(start, p_ - start);
        out.datetime_kind = DatetimeKind::LocalDate;
        out.span = Span{start, p_};
        return true;
    }
    // Whichever separator was written, T, t or a space, the text gets an upper-case 'T'.
    ++p_;
    text.push_back('T');
    if (!parse_time(text)) return pass_label(label);
    c = peek();
    if (c == 'Z' || c == 'z') {
        ++p_;
        text.push_back('Z');
        out.datetime_kind = DatetimeKind::OffsetDateTime;
    } else if (c == '+' || c == '-') {
        const char* olabel = "time offset";
        std::size_t os = p_;
        ++p_;
        int oh, om;
        // An offset must be ±HH:MM; the failure points at the byte that broke the pattern.
        if (!consume_digits(2, oh) || !consume(':') || !consume_digits(2, om)) return fail(p_, olabel);
        if (oh > 23 || om > 59) return fail_reason(os, olabel, "value is out of range");
        text.append(s_.data() + os, p_ - os);
        out.datetime_kind = DatetimeKind::OffsetDateTime;
    } else {
        out.datetime_kind = DatetimeKind::LocalDateTime;
    }
    // The normalized text sits in the shared buffer, so it is copied out before the next string or
    // date reuses decoded_.
    out.text = keep_decoded();
    out.span = Span{start, p_};
    return true;
}

}  // namespace vantrel::toml::detail
