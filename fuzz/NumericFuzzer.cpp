// The number conversions. The first byte picks a mode:
//  0  the rest is a decimal text: the plain form is "0" or an optional "-",
//     integer digits without leading zeros and a fraction without trailing
//     zeros; it stands for exactly the value of the text (both read back to
//     the same double), and a plain form that fits the length is a fixed point;
//  1  raw double bits to BCD: the fixed-point value is the exact value times
//     10000 rounded half away from zero, or, when that leaves the 64-bit
//     range, EConvertError whose message names the value so that it reads
//     back to the same double.
#include "Exception.h"
#include "NumericConv.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsPlainForm(std::string_view s) {
  if (s == "0") return true;
  if (s.starts_with('-')) s.remove_prefix(1);
  const std::size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  if (whole.empty() || (whole.size() > 1 && whole.front() == '0')) return false;
  for (char c : whole)
    if (!IsDigit(c)) return false;
  if (point == std::string_view::npos) return whole != "0";
  const std::string_view fraction = s.substr(point + 1);
  if (fraction.empty() || fraction.back() == '0') return false;
  for (char c : fraction)
    if (!IsDigit(c)) return false;
  return true;
}

void DecimalText(std::string_view text) {
  const std::string plain = NormalizeDecimalText(text);
  Check(IsPlainForm(plain));
  if (plain.size() <= 64) Check(NormalizeDecimalText(plain) == plain);
  if (plain == "0") return;
  // Accepted, so the text is a decimal number between blanks.
  const std::string input(text);
  char* end = nullptr;
  const double a = std::strtod(input.c_str(), &end);
  while (*end == ' ') ++end;
  Check(*end == '\0');
  Check(a == std::strtod(plain.c_str(), nullptr));
}

// value × 10000 rounded half away from zero, worked out exactly from the
// double's own integer mantissa and exponent; false when it leaves the
// 64-bit range (or the value is not finite).
bool ExactBcd(double value, std::int64_t& result) {
  if (!std::isfinite(value)) return false;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  const auto mantissa = static_cast<__int128>(std::ldexp(fraction, 53));  // value = mantissa × 2^(exponent-53)
  const __int128 scaled = mantissa * 10000;                               // below 2^67
  const int shift = exponent - 53;
  __int128 magnitude;
  if (shift >= 0) {
    if (shift > 60) return false;
    magnitude = scaled << shift;
  } else if (-shift >= 100) {
    magnitude = 0;
  } else {
    magnitude = (scaled + (static_cast<__int128>(1) << (-shift - 1))) >> -shift;
  }
  const __int128 signedValue = value < 0 ? -magnitude : magnitude;
  if (signedValue < INT64_MIN || signedValue > INT64_MAX) return false;
  result = static_cast<std::int64_t>(signedValue);
  return true;
}

void Bcd(const std::uint8_t* data, std::size_t size) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  std::int64_t expected = 0;
  const bool fits = ExactBcd(value, expected);
  try {
    const std::int64_t bcd = DoubleToBCD(value);
    Check(fits && bcd == expected);
  } catch (const EConvertError& e) {
    Check(!fits);
    const std::string& m = e.Message();
    constexpr std::string_view kEnd = " is not a valid BCD value";
    Check(std::string_view(m).ends_with(kEnd));
    const std::string named = m.substr(0, m.size() - kEnd.size());
    if (std::isnan(value)) {
      Check(named.find("nan") != std::string::npos);
    } else {
      char* end = nullptr;
      Check(std::strtod(named.c_str(), &end) == value && *end == '\0');
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0)
    DecimalText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  else
    Bcd(data + 1, size - 1);
  return 0;
}
