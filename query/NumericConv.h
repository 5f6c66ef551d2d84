#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The fixed-point value with four decimals of `value`, as value × 10000
// rounded half away from zero. Throws EConvertError "<value> is not a valid
// BCD value" for NaN, infinities and values beyond the 64-bit range.
std::int64_t DoubleToBCD(double value);

// A decimal number text in its plain form: an optional "-", the integer digits
// without leading zeros ("0" when none), and when the fraction is not zero a
// "." and its digits without trailing zeros; an exponent ("1.5e3") is worked
// in. Blanks around the number are ignored. The text must be 1 to 64 bytes
// and the value must fit 64 digits; else, or when it is no number, "0".
std::string NormalizeDecimalText(std::string_view text);
