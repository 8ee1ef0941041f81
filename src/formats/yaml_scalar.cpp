// Resolution of plain YAML scalars: null and boolean words, integers, floats.
#include "formats/yaml_scalar.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "formats/chars.hpp"

namespace vantrel::formats::yaml {

namespace {

using u128 = unsigned __int128;

bool starts_with_sign(std::string_view s) noexcept { return !s.empty() && (s[0] == '+' || s[0] == '-'); }

// One or more digits of `radix`, nothing else, at most `max`.
std::optional<u128> parse_digits(std::string_view s, int radix, u128 max) noexcept {
    if (s.empty()) return std::nullopt;
    u128 v = 0;
    for (char c : s) {
        int d = hex_value(c);  // every radix here is at most 16
        if (d < 0 || d >= radix) return std::nullopt;
        // v * radix + d, refused past `max` (the checks spare a 128-bit division)
        if (__builtin_mul_overflow(v, static_cast<u128>(radix), &v) ||
            __builtin_add_overflow(v, static_cast<u128>(d), &v) || v > max)
            return std::nullopt;
    }
    return v;
}

// The radix that a 0x, 0o or 0b prefix of `s` names, or 0 for none.
int prefix_radix(std::string_view s) noexcept {
    if (s.size() < 2 || s[0] != '0') return 0;
    switch (s[1]) {
        case 'x': return 16;
        case 'o': return 8;
        case 'b': return 2;
        default: return 0;
    }
}

std::optional<u128> unsigned_up_to(std::string_view s, u128 max) noexcept {
    std::string_view unpositive = s;
    if (!s.empty() && s[0] == '+') {
        unpositive = s.substr(1);
        if (starts_with_sign(unpositive)) return std::nullopt;
    }
    if (int radix = prefix_radix(unpositive)) {
        std::string_view rest = unpositive.substr(2);
        if (starts_with_sign(rest)) return std::nullopt;
        if (auto v = parse_digits(rest, radix, max)) return v;
    }
    if (starts_with_sign(unpositive)) return std::nullopt;
    if (digits_but_not_number(s)) return std::nullopt;
    return parse_digits(unpositive, 10, max);
}

// Magnitude of a negative integer of at most `max_magnitude`.
std::optional<u128> negative_up_to(std::string_view s, u128 max_magnitude) noexcept {
    if (s.empty() || s[0] != '-') return std::nullopt;
    std::string_view rest = s.substr(1);
    if (int radix = prefix_radix(rest)) {
        if (auto v = parse_digits(rest.substr(2), radix, max_magnitude)) return v;
    }
    if (digits_but_not_number(s)) return std::nullopt;
    return parse_digits(rest, 10, max_magnitude);
}

// Whether `s` has the form of a decimal floating-point number: an optional
// sign, digits with an optional point (at least one digit), an optional
// exponent.
bool is_decimal_float_form(std::string_view s) noexcept {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && is_digit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && is_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < n && is_digit(s[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == n;
}

// For a well-formed decimal out of the range of double: whether it is too
// large (rather than too small) in magnitude.
bool overflows(std::string_view s) noexcept {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    // Decimal exponent of the first non-zero digit, relative to the point.
    long long lead = 0;
    bool seen = false;
    long long int_digits = 0;
    for (; i < n && is_digit(s[i]); ++i) {
        if (seen || s[i] != '0') {
            seen = true;
            ++int_digits;
        }
    }
    if (seen) {
        lead = int_digits - 1;
    } else if (i < n && s[i] == '.') {
        long long zeros = 0;
        for (++i; i < n && s[i] == '0'; ++i) ++zeros;
        lead = -(zeros + 1);
    }
    if (i < n && s[i] == '.') ++i;
    while (i < n && is_digit(s[i])) ++i;
    long long exp = 0;
    bool exp_negative = false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
        for (; i < n; ++i) {
            if (exp < 1'000'000'000) exp = exp * 10 + (s[i] - '0');
        }
    }
    if (exp_negative) exp = -exp;
    return lead + exp > 0;
}

std::string u128_decimal(u128 v) {
    char buf[40];
    char* end = buf + sizeof buf;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    return std::string(p, end);
}

}  // namespace

bool is_null_word(std::string_view s) noexcept { return s == "~" || s == "null" || s == "Null" || s == "NULL"; }

std::optional<bool> parse_bool_word(std::string_view s) noexcept {
    if (s == "true" || s == "True" || s == "TRUE") return true;
    if (s == "false" || s == "False" || s == "FALSE") return false;
    return std::nullopt;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view s) noexcept {
    auto v = unsigned_up_to(s, std::numeric_limits<std::uint64_t>::max());
    if (!v) return std::nullopt;
    return static_cast<std::uint64_t>(*v);
}

// The rules in their order: unsigned within 64 bits, negative within 64
// bits, unsigned within 128, negative within 128. A text that a rule reads at
// the narrow bound it reads at the wide one too, with the same value, and no
// text is both unsigned and negative: one reading of each kind at the wide
// bound settles all four.
std::optional<Integer> parse_integer(std::string_view s) noexcept {
    constexpr u128 u64_max = std::numeric_limits<std::uint64_t>::max();
    constexpr u128 i64_min_magnitude = u128{1} << 63;
    constexpr u128 u128_max = ~u128{0};
    constexpr u128 i128_min_magnitude = u128{1} << 127;
    if (auto v = unsigned_up_to(s, u128_max)) return Integer{*v, false, *v > u64_max};
    if (auto v = negative_up_to(s, i128_min_magnitude)) return Integer{*v, *v != 0, *v > i64_min_magnitude};
    return std::nullopt;
}

std::string describe_integer_value(const Integer& v) {
    std::string s = "integer `";
    if (v.negative) s += '-';
    s += u128_decimal(v.magnitude);
    s += '`';
    if (v.wide) s += v.negative ? " as i128" : " as u128";
    return s;
}

std::optional<double> parse_float(std::string_view s) noexcept {
    std::string_view unpositive = s;
    if (!s.empty() && s[0] == '+') {
        unpositive = s.substr(1);
        if (starts_with_sign(unpositive)) return std::nullopt;
    }
    if (unpositive == ".inf" || unpositive == ".Inf" || unpositive == ".INF")
        return std::numeric_limits<double>::infinity();
    if (s == "-.inf" || s == "-.Inf" || s == "-.INF") return -std::numeric_limits<double>::infinity();
    if (s == ".nan" || s == ".NaN" || s == ".NAN") return std::numeric_limits<double>::quiet_NaN();
    if (!is_decimal_float_form(unpositive)) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(unpositive.data(), unpositive.data() + unpositive.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        if (overflows(unpositive)) return std::nullopt;  // infinite: no float
        return unpositive[0] == '-' ? -0.0 : 0.0;
    }
    if (r.ec != std::errc() || r.ptr != unpositive.data() + unpositive.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

Plain resolve_plain(std::string_view s) noexcept {
    Plain r;
    if (s.empty()) {
        r.kind = Plain::Kind::Null;
    } else if (may_begin_word(s[0])) {
        if (is_null_word(s)) {
            r.kind = Plain::Kind::Null;
        } else if (auto b = parse_bool_word(s)) {
            r.kind = Plain::Kind::Bool;
            r.boolean = *b;
        }
    } else if (may_begin_number(s[0])) {
        if (auto i = parse_integer(s)) {
            r.kind = Plain::Kind::Integer;
            r.integer = *i;
        } else if (!digits_but_not_number(s)) {
            if (auto f = parse_float(s)) {
                r.kind = Plain::Kind::Float;
                r.number = *f;
            }
        }
    }
    return r;
}

}  // namespace vantrel::formats::yaml
