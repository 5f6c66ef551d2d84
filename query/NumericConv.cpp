#include "NumericConv.h"

#include "Exception.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr std::size_t kMaxDecimalText = 64;
constexpr long long kMaxDigits = 64;

std::string ShortestText(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// fraction × 10000 (|fraction| < 1) rounded half away from zero, exactly.
// The product in doubles may itself round onto a half ("-0.30915" gives
// -3091.5 though it is a little less in magnitude); the product's own
// rounding error, exact through fma, tells which side of the half it is.
double RoundedTenThousandths(double fraction) {
  const double product = fraction * 10000.0;
  const double error = std::fma(fraction, 10000.0, -product);
  const double whole = std::trunc(product);
  if (std::fabs(product - whole) == 0.5 && error != 0 && (error < 0) != (product < 0)) return whole;
  return std::round(product);
}

}  // namespace

std::int64_t DoubleToBCD(double value) {
  // value × 10000 as a double rounds to steps of 1024 near the bound, so
  // -922337203685477.625 would pass as -2^63. The whole part and the four
  // decimals are scaled apart instead, each exactly, and the sum is checked
  // in integers.
  const double whole = std::trunc(value);
  constexpr std::int64_t kMaxWhole = std::numeric_limits<std::int64_t>::max() / 10000;
  // The negation of the comparison also catches NaN.
  if (!(std::fabs(whole) <= static_cast<double>(kMaxWhole)))
    throw EConvertError(ShortestText(value) + " is not a valid BCD value");
  const auto decimals = static_cast<std::int64_t>(RoundedTenThousandths(value - whole));
  const std::int64_t scaledWhole = static_cast<std::int64_t>(whole) * 10000;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max(), kMin = std::numeric_limits<std::int64_t>::min();
  if (decimals > 0 ? scaledWhole > kMax - decimals : scaledWhole < kMin - decimals)
    throw EConvertError(ShortestText(value) + " is not a valid BCD value");
  return scaledWhole + decimals;
}

std::string NormalizeDecimalText(std::string_view text) {
  if (text.empty() || text.size() > kMaxDecimalText) return "0";
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;  // mantissa digits, the decimal point removed
  long long pointAt = -1;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      digits += text[i];
    } else if (text[i] == '.' && pointAt < 0) {
      pointAt = static_cast<long long>(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return "0";
  if (pointAt < 0) pointAt = static_cast<long long>(digits.size());
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    if (i == text.size()) return "0";
    long long exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');  // saturates harmlessly
    pointAt += expNegative ? -exponent : exponent;
  }
  if (i != text.size()) return "0";

  // Trim to the significant digits, keeping track of where the point sits.
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  const auto last = digits.find_last_not_of('0');
  pointAt -= static_cast<long long>(first);
  digits = digits.substr(first, last - first + 1);
  const auto n = static_cast<long long>(digits.size());

  // Digits the plain form needs: integer part and fraction part.
  const long long intDigits = pointAt > 0 ? pointAt : 0;
  const long long fracDigits = n - pointAt > 0 ? n - pointAt : 0;
  if (intDigits + fracDigits > kMaxDigits) return "0";

  std::string out;
  if (negative) out += '-';
  if (pointAt <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-pointAt), '0');
    out += digits;
  } else if (pointAt >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(pointAt - n), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(pointAt));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(pointAt));
  }
  return out;
}
