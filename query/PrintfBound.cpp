#include "PrintfBound.h"

#include <algorithm>
#include <cmath>

namespace {

// The engine's largest precision for a real, and what its working buffer
// takes at least beyond the precision and width (the integer digits of a
// fixed-point number come on top).
constexpr int kRealPrecisionCap = 100'000'000;
constexpr std::int64_t kRealBufferExtra = 15;

enum class Conversion { Integer, Real, Character, Text, Percent, Count, Stop };

// The engine's conversion characters in SQL-function mode. %T and %S take
// internal pointers that an SQL call cannot give: the engine ends the output
// there, as it does at a character it does not know.
Conversion Kind(int c) {
  switch (c) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'p': case 'r':
      return Conversion::Integer;
    case 'f': case 'e': case 'E': case 'g': case 'G':
      return Conversion::Real;
    case 'c':
      return Conversion::Character;
    case 's': case 'z': case 'q': case 'Q': case 'w':
      return Conversion::Text;
    case '%':
      return Conversion::Percent;
    case 'n':
      return Conversion::Count;
    default:
      return Conversion::Stop;
  }
}

// A negative `*` value turns into its magnitude, except the one without one:
// the width then becomes 0 (and left-justified), the precision the default.
int Magnitude(int value, int ofMostNegative) { return value >= -2147483647 ? -value : ofMostNegative; }

}  // namespace

std::int64_t PrintfLeastBytes(const char* format, const PrintfArguments& arguments, std::int64_t stopAt) noexcept {
  int used = 0;
  // An argument past the last reads as 0, as in the engine.
  const auto take = [&](PrintfUse use) {
    if (used >= arguments.Count) return false;
    if (arguments.Uses != nullptr) arguments.Uses[used] = use;
    ++used;
    return true;
  };
  const auto next = [&]() -> std::int64_t {
    return take(PrintfUse::Integer) ? arguments.Value(arguments.Context, used - 1) : 0;
  };
  std::int64_t total = 0;
  const char* fmt = format;
  for (; *fmt != '\0'; ++fmt) {
    if (*fmt != '%') {
      const char* text = fmt;
      while (*fmt != '\0' && *fmt != '%') ++fmt;
      total += fmt - text;
      if (total >= stopAt || *fmt == '\0') return total;
    }
    int c = static_cast<unsigned char>(*++fmt);
    if (c == '\0') return total + 1;  // a lone '%' at the end is written as it is
    // The engine's loop over flags, width and precision, step by step: where
    // `fmt` ends up decides which character is the conversion.
    int width = 0;
    int precision = -1;
    bool done = false;
    do {
      switch (c) {
        case '-': case '+': case ' ': case '#': case '!': case '0': case ',':
          break;
        default:
          done = true;
          break;
        case 'l':
          c = static_cast<unsigned char>(*++fmt);
          if (c == 'l') c = static_cast<unsigned char>(*++fmt);
          done = true;
          break;
        case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
          // Unsigned arithmetic wraps as the engine's does; the top bit is dropped.
          unsigned wx = static_cast<unsigned>(c - '0');
          while ((c = static_cast<unsigned char>(*++fmt)) >= '0' && c <= '9')
            wx = wx * 10 + static_cast<unsigned>(c - '0');
          width = static_cast<int>(wx & 0x7fffffffu);
          if (c != '.' && c != 'l')
            done = true;
          else
            --fmt;
          break;
        }
        case '*': {
          width = static_cast<int>(next());  // the engine keeps the low 32 bits
          if (width < 0) width = Magnitude(width, 0);
          if ((c = static_cast<unsigned char>(fmt[1])) != '.' && c != 'l') {
            c = static_cast<unsigned char>(*++fmt);
            done = true;
          }
          break;
        }
        case '.': {
          c = static_cast<unsigned char>(*++fmt);
          if (c == '*') {
            precision = static_cast<int>(next());
            if (precision < 0) precision = Magnitude(precision, -1);
            c = static_cast<unsigned char>(*++fmt);
          } else {
            unsigned px = 0;
            while (c >= '0' && c <= '9') {
              px = px * 10 + static_cast<unsigned>(c - '0');
              c = static_cast<unsigned char>(*++fmt);
            }
            precision = static_cast<int>(px & 0x7fffffffu);
          }
          if (c == 'l')
            --fmt;
          else
            done = true;
          break;
        }
      }
    } while (!done && (c = static_cast<unsigned char>(*++fmt)) != '\0');

    // Every conversion but %n is padded to its width. The digits of an
    // integer fill its precision; %c repeats its character (one byte at
    // least, a NUL for a NULL) precision times. A real may come out as
    // "NaN" or "Inf" whatever its precision, a text empty.
    std::int64_t least = 0;
    switch (Kind(c)) {
      case Conversion::Integer:
        take(PrintfUse::Integer);
        least = std::max({width, precision, 1});
        break;
      case Conversion::Character:
        take(PrintfUse::Text);
        least = std::max({width, precision, 1});
        break;
      case Conversion::Real: {
        const bool given = take(PrintfUse::Real);
        least = std::max(width, 1);
        if (arguments.RealDigits == nullptr) break;
        // The engine's default and cap of the precision; %g writes one digit fewer.
        std::int64_t digits = precision < 0 ? 6 : std::min(precision, kRealPrecisionCap);
        if ((c == 'g' || c == 'G') && digits > 0) --digits;
        // An infinite value is written as "Inf" before any digit, and a
        // working buffer longer than the limit ends the engine's output.
        const double value = given && arguments.Real != nullptr ? arguments.Real(arguments.Context, used - 1) : 0.0;
        if (std::isfinite(value) && digits + width + kRealBufferExtra <= stopAt) *arguments.RealDigits += digits;
        break;
      }
      case Conversion::Text:
        take(PrintfUse::Text);
        least = width;
        break;
      case Conversion::Percent:
        least = std::max(width, 1);
        break;
      case Conversion::Count:
        break;
      case Conversion::Stop:
        return total;
    }
    total += least;
    if (total >= stopAt) return total;
  }
  return total;
}
