#include "DateTimeConv.h"

#include "Exception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

constexpr std::int64_t kDayZero = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The day count of a date alone written as nearly every stored date is,
// "YYYY-MM-DD", when it is a real date; false for anything else, which the
// general reading below then judges. Straight-line: the general walk cost a
// loaded result a few percent.
bool ReadPlainDate(std::string_view s, double& result) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  const auto digit = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(s[k]) - '0'); };
  const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
  const unsigned m0 = digit(5), m1 = digit(6), d0 = digit(8), d1 = digit(9);
  if (((y0 > 9) | (y1 > 9) | (y2 > 9) | (y3 > 9) | (m0 > 9) | (m1 > 9) | (d0 > 9) | (d1 > 9)) != 0) return false;
  const unsigned year = y0 * 1000 + y1 * 100 + y2 * 10 + y3, month = m0 * 10 + m1, day = d0 * 10 + d1;
  static constexpr unsigned char kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year == 0 || month - 1 > 11 || day == 0) return false;
  if (day > kDays[month - 1] + (month == 2 && IsLeap(static_cast<int>(year)) ? 1u : 0u)) return false;
  result = static_cast<double>(DaysFromCivil(year, month, day) - kDayZero);
  return true;
}

// An ASCII decimal integer filling the whole of `s` and fitting an int.
bool ParseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits at the first `sep`; `rest` is empty (and false returned) without one.
bool SplitAt(std::string_view s, char sep, std::string_view& head, std::string_view& rest) {
  const auto p = s.find(sep);
  if (p == std::string_view::npos) return false;
  head = s.substr(0, p);
  rest = s.substr(p + 1);
  return true;
}

std::string Join(char sep, int a, int b, int c) {
  return std::to_string(a) + sep + std::to_string(b) + sep + std::to_string(c);
}

// A text in one of the shapes the engine's own date and time functions read:
// "YYYY-MM-DD", optionally followed by blanks or "T" and a time; or a time
// alone, "HH:MM", "HH:MM:SS" or "HH:MM:SS.F..." (any number of fraction
// digits); blanks may end the text. The digit counts and the ranges the
// engine checks while reading (month 1-12, day 1-31, hours 0-24, minutes and
// seconds 0-59) decide the shape; whether the date exists and the hours fit
// the kind is checked later, with the usual messages.
struct EngineForm {
  bool HasDate = false, HasTime = false;
  int Year = 0, Month = 0, Day = 0;
  int Hours = 0, Minutes = 0, Seconds = 0;
  int Milliseconds = 0;  // the fraction rounded to whole milliseconds; may be 1000
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The engine's own notion of white space.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Exactly `n` digits at `i`, their value within min..max.
bool FixedDigits(std::string_view s, std::size_t& i, int n, int min, int max, int& out) {
  if (s.size() - i < static_cast<std::size_t>(n)) return false;
  int v = 0;
  for (int k = 0; k < n; ++k) {
    const char c = s[i + static_cast<std::size_t>(k)];
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (v < min || v > max) return false;
  i += static_cast<std::size_t>(n);
  out = v;
  return true;
}

bool Expect(std::string_view s, std::size_t& i, char c) {
  if (i >= s.size() || s[i] != c) return false;
  ++i;
  return true;
}

bool ReadFormTime(std::string_view s, std::size_t& i, EngineForm& f) {
  if (!FixedDigits(s, i, 2, 0, 24, f.Hours) || !Expect(s, i, ':') || !FixedDigits(s, i, 2, 0, 59, f.Minutes))
    return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!FixedDigits(s, i, 2, 0, 59, f.Seconds)) return false;
    if (i + 1 < s.size() && s[i] == '.' && IsDigit(s[i + 1])) {
      ++i;
      // Rounded half up on the decimal digits themselves: the first three are
      // the milliseconds, the fourth rounds; a sum in doubles would take
      // ".5005" for 500 ms.
      const std::size_t first = i;
      while (i < s.size() && IsDigit(s[i])) ++i;
      const auto digit = [&](std::size_t k) { return first + k < i ? s[first + k] - '0' : 0; };
      f.Milliseconds = digit(0) * 100 + digit(1) * 10 + digit(2) + (digit(3) >= 5 ? 1 : 0);
    }
  }
  f.HasTime = true;
  return true;
}

bool ReadEngineForm(std::string_view s, EngineForm& f) {
  std::size_t i = 0;
  if (s.size() >= 5 && s[4] == '-') {
    if (!FixedDigits(s, i, 4, 0, 9999, f.Year) || !Expect(s, i, '-') || !FixedDigits(s, i, 2, 1, 12, f.Month) ||
        !Expect(s, i, '-') || !FixedDigits(s, i, 2, 1, 31, f.Day))
      return false;
    f.HasDate = true;
    while (i < s.size() && (IsSpace(s[i]) || s[i] == 'T')) ++i;
    if (i == s.size()) return true;
  }
  if (!ReadFormTime(s, i, f)) return false;
  while (i < s.size() && IsSpace(s[i])) ++i;
  return i == s.size();
}

double FormDate(const EngineForm& f) {
  double result = 0;
  if (f.HasDate && !TryEncodeDate(f.Year, f.Month, f.Day, result))
    throw EConvertError(Join('-', f.Year, f.Month, f.Day) + " is not a valid date specification");
  return result;
}

double FormTime(const EngineForm& f, bool hoursBeyondDay) {
  double result = 0;
  if (!f.HasTime) return result;
  if (!TryEncodeTime(f.Hours, f.Minutes, f.Seconds, 0, hoursBeyondDay, result))
    throw EConvertError(Join(':', f.Hours, f.Minutes, f.Seconds) + '.' + std::to_string(std::min(f.Milliseconds, 999)) +
                        " is not a valid time specification");
  // One division of the whole milliseconds, so that the value is the very one
  // TryEncodeTime gives for the same parts. A fraction that rounds up to a
  // whole second carries over, as in the engine.
  const std::int64_t ms = std::int64_t{f.Hours} * 3600000 + std::int64_t{f.Minutes} * 60000 +
                          std::int64_t{f.Seconds} * 1000 + f.Milliseconds;
  return static_cast<double>(ms) / kMsPerDay;
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, double& result) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  const int last = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
  if (day > last) return false;
  result = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                             static_cast<unsigned>(day)) -
                               kDayZero);
  return true;
}

bool TryEncodeTime(int hours, int minutes, int seconds, int milliseconds, bool hoursBeyondDay,
                   double& result) {
  if (hours < 0 || minutes < 0 || seconds < 0 || milliseconds < 0) return false;
  if ((!hoursBeyondDay && hours > 23) || minutes > 59 || seconds > 59 || milliseconds > 999)
    return false;
  const std::int64_t ms = std::int64_t{hours} * 3600000 + std::int64_t{minutes} * 60000 +
                          std::int64_t{seconds} * 1000 + milliseconds;
  result = static_cast<double>(ms) / kMsPerDay;
  return true;
}

double ComposeDateTime(double date, double time) { return date < 0 ? date - time : date + time; }

double TextToDate(std::string_view text) {
  if (double days; ReadPlainDate(text, days)) return days;
  if (EngineForm f; ReadEngineForm(text, f)) return FormDate(f);
  const auto blank = text.find(' ');
  if (blank != std::string_view::npos) text = text.substr(0, blank);
  std::string_view ys, rest, ms, ds;
  int y, m, d;
  if (!SplitAt(text, '-', ys, rest) || !SplitAt(rest, '-', ms, ds)) return 0;
  if (!ParseInt(ys, y) || !ParseInt(ms, m) || !ParseInt(ds, d)) return 0;
  double result;
  if (!TryEncodeDate(y, m, d, result))
    throw EConvertError(Join('-', y, m, d) + " is not a valid date specification");
  return result;
}

double TextToTime(std::string_view text, bool hoursBeyondDay) {
  if (EngineForm f; ReadEngineForm(text, f)) return FormTime(f, hoursBeyondDay);
  std::string_view hs, rest, mins, secs, msecs;
  int h, m, s, ms = 0;
  if (!SplitAt(text, ':', hs, rest) || !SplitAt(rest, ':', mins, secs)) return 0;
  const bool hasMs = SplitAt(secs, '.', secs, msecs);
  if (!ParseInt(hs, h) || !ParseInt(mins, m) || !ParseInt(secs, s)) return 0;
  if (hasMs && !ParseInt(msecs, ms)) return 0;
  double result;
  if (!TryEncodeTime(h, m, s, ms, hoursBeyondDay, result))
    throw EConvertError(Join(':', h, m, s) + '.' + std::to_string(ms) +
                        " is not a valid time specification");
  return result;
}

double TextToDateTime(std::string_view text) {
  if (double days; ReadPlainDate(text, days)) return days;
  if (EngineForm f; ReadEngineForm(text, f)) {
    const double date = FormDate(f);
    return ComposeDateTime(date, FormTime(f, false));
  }
  if (text.find('-') != std::string_view::npos) {
    const double date = TextToDate(text);
    const auto blank = text.find(' ');
    if (blank == std::string_view::npos) return date;
    return ComposeDateTime(date, TextToTime(text.substr(blank + 1), false));
  }
  if (text.find(':') != std::string_view::npos) return TextToTime(text, false);
  return TextToDate(text);
}

double NumberToDateTime(double value) {
  return value <= 1721059.5 ? value : value - 2415018.5;
}

bool DecodeDateTime(double value, DecodedDateTime& result) {
  // 1..9999 spans about ±2.9 million days; beyond that the cast below could overflow.
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return false;
  // Round to whole milliseconds first, so 0.99999999 is the next day's midnight.
  const double whole = std::trunc(value);
  double frac = std::fabs(value - whole);
  auto days = static_cast<std::int64_t>(whole);
  auto ms = static_cast<std::int64_t>(std::llround(frac * kMsPerDay));
  if (ms >= 86400000) {
    ms -= 86400000;
    ++days;  // the time runs forward from midnight on both sides of day 0
  }
  DecodedDateTime d;
  CivilFromDays(days + kDayZero, d.Year, d.Month, d.Day);
  if (d.Year < 1 || d.Year > 9999) return false;
  d.Hour = static_cast<int>(ms / 3600000);
  d.Minute = static_cast<int>(ms / 60000 % 60);
  d.Second = static_cast<int>(ms / 1000 % 60);
  d.Millisecond = static_cast<int>(ms % 1000);
  result = d;
  return true;
}
