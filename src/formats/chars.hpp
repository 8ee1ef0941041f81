// ASCII character tests that the text readers share.
#pragma once

namespace vantrel::formats {

// A character as a byte value (0 to 255), a plain char, or -1 for the end of
// the text: any of them may be asked about.
constexpr bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit (either case), or -1 for anything else.
constexpr int hex_value(int c) noexcept {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace vantrel::formats
