// Message texts of the record readers (error paths only).
#include "formats/read_messages.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "corvane/parse_result.hpp"

namespace vantrel::formats {

namespace {

// Joins head, found, ", expected " and expecting; the 11 reserved bytes are the length of ",
// expected ".
std::string with_expecting(std::string_view head, std::string_view found, std::string_view expecting) {
    std::string m;
    m.reserve(head.size() + found.size() + 11 + expecting.size());
    m.append(head).append(found).append(", expected ").append(expecting);
    return m;
}

}  // namespace

std::string invalid_type(std::string_view found, std::string_view expecting) {
    return with_expecting("invalid type: ", found, expecting);
}

std::string invalid_value(std::string_view found, std::string_view expecting) {
    return with_expecting("invalid value: ", found, expecting);
}

// For example, a count of 2 gives "invalid length 2, expected " followed by the expecting text.
std::string invalid_length(std::size_t count, std::string_view expecting) {
    return "invalid length " + std::to_string(count) + ", expected " + std::string(expecting);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

// Goes through describe_integer so 64-bit values read the same as wider integers kept as text.
std::string describe_unsigned(std::uint64_t value) { return describe_integer(std::to_string(value)); }

std::string describe_signed(std::int64_t value) { return describe_integer(std::to_string(value)); }

std::string describe_integer(std::string_view decimal) { return "integer `" + std::string(decimal) + "`"; }

// Scientific to_chars with no precision writes the shortest digits that read back to the same
// double; those digits and the exponent are then split out of that text.
ShortestDigits shortest_digits(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    ShortestDigits d;
    if (sci.front() == '-') {
        d.negative = true;
        sci.remove_prefix(1);
    }
    auto e = sci.find('e');
    for (char c : sci.substr(0, e))
        if (c != '.') d.digits += c;
    std::string_view ex = sci.substr(e + 1);
    // from_chars does not accept a leading '+', so it is dropped before the exponent is read.
    if (ex.front() == '+') ex.remove_prefix(1);
    int exp10 = 0;
    std::from_chars(ex.data(), ex.data() + ex.size(), exp10);
    // The scientific form has one digit before its point, so point is exponent plus one: "5e-02"
    // gives digits "5", point -1, and "1e+23" gives digits "1", point 24.
    d.point = exp10 + 1;
    return d;
}

namespace {

// The shortest digits written without an exponent: 1e23 gives
// 100000000000000000000000.0, not the exact 99999999999999991611392.0 that a
// fixed-notation conversion would give.
std::string shortest_fixed(double value) {
    auto [negative, digits, point] = shortest_digits(value);
    std::string out = negative ? "-" : "";
    // Point -1 with digits "5" writes "0." then one zero, giving "0.05".
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

}  // namespace

std::string describe_float(double value) {
    std::string m = "floating point `";
    // NaN and the infinities are handled before shortest_fixed; any NaN, whatever its sign bit,
    // reads "NaN.0".
    if (std::isnan(value)) {
        m += "NaN.0";
    } else if (std::isinf(value)) {
        m += value < 0 ? "-inf.0" : "inf.0";
    } else {
        m += shortest_fixed(value);
    }
    m += '`';
    return m;
}

std::string describe_string(std::string_view text) {
    std::string m = "string ";
    // The extra two bytes are for the quotes; escapes may still grow the string.
    m.reserve(m.size() + text.size() + 2);
    corvane::write_quoted(m, text, corvane::MalformedByte::Replace);
    return m;
}

}  // namespace vantrel::formats
