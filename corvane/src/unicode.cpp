// Decimal digits (category Nd) for the path pattern's \d. ICU is asked only
// for code points outside ASCII; White_Space and UTF-8 are in the public
// unicode.hpp.
#include <unicode/uchar.h>

#include "detail.hpp"

namespace corvane::detail {

bool is_decimal_digit(char32_t cp) noexcept {
    if (cp < 0x80) return cp >= '0' && cp <= '9';
    return u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER;
}

}  // namespace corvane::detail
