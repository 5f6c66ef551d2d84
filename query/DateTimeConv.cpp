#include "DateTimeConv.h"

#include "Exception.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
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

const std::int64_t kDayZero = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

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

bool DecodeDateTime(double value, TDecodedDateTime& result) {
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
  TDecodedDateTime d;
  CivilFromDays(days + kDayZero, d.Year, d.Month, d.Day);
  if (d.Year < 1 || d.Year > 9999) return false;
  d.Hour = static_cast<int>(ms / 3600000);
  d.Minute = static_cast<int>(ms / 60000 % 60);
  d.Second = static_cast<int>(ms / 1000 % 60);
  d.Millisecond = static_cast<int>(ms % 1000);
  result = d;
  return true;
}
