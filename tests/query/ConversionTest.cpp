/*
 * Feeds dates, times, numbers and decimal texts to the conversion functions and compares the
 * results with expected values or error messages. Bad date and time text has two outcomes that
 * must stay apart: text of the wrong shape quietly gives 0, while text of the right shape with
 * impossible parts raises EConvertError. The text tests share one table type and one checker,
 * which receives the converter as a function pointer. Date values are doubles counting days from
 * 1899-12-30, with the time of day as the fraction.
 */
#include "DateTimeConv.h"
#include "Exception.h"
#include "NumericConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// A case without a day count must be refused. The table holds both ends of the range, years 1 and
// 9999, and the century rule: 2000-02-29 exists, 1900-02-29 does not.
TEST(EncodeDate, RealGregorianCalendar) {
  struct Case {
    int y, m, d;
    std::optional<double> days;
  } cases[] = {
      {1899, 12, 30, 0.0},  {1899, 12, 29, -1.0}, {1900, 1, 1, 2.0},   {2015, 3, 7, 42070.0},
      {2016, 2, 29, 42429.0}, {2015, 2, 29, {}},  {2015, 2, 30, {}},   {2000, 2, 29, 36585.0},
      {1900, 2, 29, {}},    {2015, 4, 31, {}},    {2015, 12, 31, 42369.0}, {1, 1, 1, -693593.0},
      {9999, 12, 31, 2958465.0}, {0, 1, 1, {}},   {10000, 1, 1, {}},   {2015, 0, 1, {}},
      {2015, 13, 1, {}},    {2015, 1, 0, {}},     {-5, 1, 1, {}},      {2015, 1, -1, {}},
  };
  for (const Case& c : cases) {
    // No case expects 12345, so a success that left the output unwritten would fail the comparison
    // below.
    double got = 12345;
    const bool ok = TryEncodeDate(c.y, c.m, c.d, got);
    EXPECT_EQ(ok, c.days.has_value()) << c.y << '-' << c.m << '-' << c.d;
    // If the two disagree, the check above has already reported it, and reading an empty optional
    // here would be undefined.
    if (ok && c.days) {
      EXPECT_EQ(got, *c.days) << c.y << "-" << c.m << "-" << c.d;
    }
  }
}

// The message matters only when there is no value, so the other cases leave it empty. The text is
// a std::string because one case is put together at run time.
struct TextCase {
  std::string text;
  std::optional<double> value;  // none: EConvertError with `message`
  const char* message;
};

// Turns milliseconds into a fraction of a day. For example 10:15:20 is 36920 seconds, so its cases
// expect Ms(36920000).
double Ms(double ms) { return ms / 86400000.0; }

// Runs one case through a converter that takes nothing but the text; converters with more
// parameters need a wrapper. Values are compared with EXPECT_DOUBLE_EQ, which tolerates a few
// rounding steps, so a test that needs the very same double must compare by itself.
void CheckText(double (*convert)(std::string_view), const TextCase& c) {
  if (c.value) {
    EXPECT_DOUBLE_EQ(convert(c.text), *c.value) << '"' << c.text << '"';
    return;
  }
  // Only EConvertError is caught. An exception of another type leaves this function and fails the
  // test that called it.
  try {
    convert(c.text);
    ADD_FAILURE() << '"' << c.text << "\" converted";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), c.message) << '"' << c.text << '"';
  }
}

// Three whole numbers joined by '-' make a date; any other shape counts as 0. Errors quote the
// parsed numbers, not the text, so "2015-02-30" is reported as 2015-2-30. The int limit decides
// between the outcomes: 2147483648 is no integer and gives 0, while 2147483647 is read and then
// refused as a year.
TEST(TextToDate, PartsBlankAndErrors) {
  const TextCase cases[] = {
      {"2015-03-07", 42070.0, ""},
      {"2015-3-7", 42070.0, ""},
      {"2015-03-07 anything", 42070.0, ""},  // the day ends at the first blank
      {"2015-03-07T10:00", 42070.0, ""},     // the engine's shape: the date of a date and time
      {"2015-03-07T", 42070.0, ""},
      {"2015-03-07 10:15:30.5  ", 42070.0, ""},
      {"10:15", 0.0, ""},                    // a time alone has no date
      {"2015-03", 0.0, ""},
      {"2015-03-07-01", 0.0, ""},
      {"-2015-03-07", 0.0, ""},
      {"+2015-03-07", 0.0, ""},
      {"2015-03-", 0.0, ""},
      {"", 0.0, ""},
      {" 2015-03-07", 0.0, ""},
      {"2015-03-7.5", 0.0, ""},
      {"2147483648-1-1", 0.0, ""},  // beyond int: no integer, no overflow
      {"99999999999999999999-99999999999999999999-1", 0.0, ""},
      {"2147483647-1-1", {}, "2147483647-1-1 is not a valid date specification"},
      {"2015-02-30", {}, "2015-2-30 is not a valid date specification"},
      {"2015-02-29", {}, "2015-2-29 is not a valid date specification"},
      {"0-0-0", {}, "0-0-0 is not a valid date specification"},
      {"0000-01-01", {}, "0-1-1 is not a valid date specification"},
      {"99999-1-1", {}, "99999-1-1 is not a valid date specification"},
      {"2015-00-10", {}, "2015-0-10 is not a valid date specification"},
  };
  for (const TextCase& c : cases) CheckText(TextToDate, c);
}

// Fits TextToTime to the one-argument pointer that CheckText takes. With false the hours must stay
// below 24.
double TimeOfDay(std::string_view s) { return TextToTime(s, false); }
// With true the hours may pass 24, so "25:30:00" is 25.5 / 24 days.
double Duration(std::string_view s) { return TextToTime(s, true); }

TEST(TextToTime, PartsMillisecondsAndErrors) {
  // The digits after the point have two meanings. In the engine's shape, with two-digit parts,
  // they are a fraction of a second: "10:00:00.1000" is 100 ms. In looser text they are a count of
  // milliseconds: "1:00:00.1000" means 1000 ms, which is out of range and raises. Rounding may
  // carry into the seconds, as the 500 nines do by turning 20.999... into 21.
  const TextCase ofDay[] = {
      {"10:15:20", Ms(36920000), ""},
      {"10:15:20.5", Ms(36920500), ""},  // the engine's shape: a fraction of a second
      {"10:15:20.05", Ms(36920050), ""},
      {"10:15:20.050", Ms(36920050), ""},
      {"10:15:20.0004", Ms(36920000), ""},
      {"10:15:20.0005", Ms(36920001), ""},
      {"10:15:20.5005", Ms(36920501), ""},  // half a millisecond rounds up, also after "500"
      {"10:15:20.0015", Ms(36920002), ""},
      {"10:15:20." + std::string(500, '9'), Ms(36921000), ""},
      {"1:2:3.5", Ms(3723005), ""},      // no engine shape: ".5" is 5 milliseconds
      {"0:0:0", 0.0, ""},
      {"23:59:59.999", Ms(86399999), ""},
      {"10:15", Ms(36900000), ""},
      {"2015-03-07 10:15", Ms(36900000), ""},
      {"2015-03-07", 0.0, ""},
      {"1:15", 0.0, ""},  // no engine shape, no seconds: the time counts as 0
      {"10:15:", 0.0, ""},
      {"10:15:20.", 0.0, ""},
      {"10:15:20.5x", 0.0, ""},
      {"10:15:20 \t", Ms(36920000), ""},
      {" 10:15:20", 0.0, ""},
      {"a:b:c", 0.0, ""},
      {"10:15:20:30", 0.0, ""},
      {"10:99999999999:0", 0.0, ""},
      {"24:00:00", {}, "24:0:0.0 is not a valid time specification"},
      {"10:60:00", {}, "10:60:0.0 is not a valid time specification"},
      {"10:00:60", {}, "10:0:60.0 is not a valid time specification"},
      {"10:00:00.1000", Ms(36000100), ""},
      {"1:00:00.1000", {}, "1:0:0.1000 is not a valid time specification"},
      {"24:00:00.5", {}, "24:0:0.500 is not a valid time specification"},
      {"25:61:61.9999", {}, "25:61:61.9999 is not a valid time specification"},
  };
  for (const TextCase& c : ofDay) CheckText(TimeOfDay, c);
  // Only the limit on hours is lifted for a duration. Minutes must still be below 60, so
  // "100:60:00" is refused.
  const TextCase duration[] = {
      {"25:30:00", 25.5 / 24, ""},
      {"2147483647:0:0", 2147483647.0 / 24, ""},
      {"100:60:00", {}, "100:60:0.0 is not a valid time specification"},
  };
  for (const TextCase& c : duration) CheckText(Duration, c);
}

// A time in the engine's shape is the very value its parts encode to, not
// within a few steps of it: views and comparisons take it as that moment.
TEST(TextToTime, EngineShapeEqualsEncodedParts) {
  struct Case {
    const char* text;
    int h, m, s, ms;
  };
  const Case cases[] = {
      {"00:01:37.005", 0, 1, 37, 5}, {"00:03:14.05", 0, 3, 14, 50}, {"00:06:28.123", 0, 6, 28, 123},
      {"10:15:20.5", 10, 15, 20, 500}, {"23:59:59.999", 23, 59, 59, 999},
  };
  for (const Case& c : cases) {
    double encoded = 0;
    // Stops the test on failure, since `encoded` would then be no value worth comparing with.
    ASSERT_TRUE(TryEncodeTime(c.h, c.m, c.s, c.ms, false, encoded));
    // Compared exactly, unlike in CheckText. The next line expects the same double for a duration,
    // because hours below 24 mean the same in both modes.
    EXPECT_EQ(TextToTime(c.text, false), encoded) << c.text;
    EXPECT_EQ(TextToTime(c.text, true), encoded) << c.text;
  }
}

// Date and time are converted apart and then joined. Before day 0 the time is subtracted:
// 1899-12-29 is -1 and 06:00 is 0.25, which gives -1.25, not -0.75. When both halves are
// impossible, the error names the date.
TEST(TextToDateTime, DateFirstBlankTime) {
  const TextCase cases[] = {
      {"2015-03-07 12:00:00", 42070.5, ""},
      {"2015-03-07 10:15", 42070.0 + Ms(36900000), ""},
      {"2015-03-07T10:15:30", 42070.0 + Ms(36930000), ""},
      {"2015-03-07 10:15:30Z", 42070.0, ""},  // a time zone is no shape read here: the old rule
      {"2015-03-07", 42070.0, ""},
      {"2015-03-07  12:00:00", 42070.5, ""},
      {"2015-03-07 12:00:00x", 42070.0, ""},  // no engine shape: the time starts after the first blank
      {"12:00:00", 0.5, ""},
      {"12:00", 0.5, ""},
      {"1899-12-29 06:00", -1.25, ""},
      {"2015-03-07 23:59:59.9999", 42071.0, ""},
      {"1899-12-29 06:00:00", -1.25, ""},  // before day 0 the time still runs forward
      {"1899-12-29 00:00:00", -1.0, ""},
      {"abc", 0.0, ""},
      {"", 0.0, ""},
      {"2015-02-30 25:61:61.9999", {}, "2015-2-30 is not a valid date specification"},
      {"2015-03-07 25:61:61.9999", {}, "25:61:61.9999 is not a valid time specification"},
      {"2015-03-07 24:00", {}, "24:0:0.0 is not a valid time specification"},
      {"0-0-0 10:00:00", {}, "0-0-0 is not a valid date specification"},
      {"25:00:00", {}, "25:0:0.0 is not a valid time specification"},
  };
  for (const TextCase& c : cases) CheckText(TextToDateTime, c);
}

// Large numbers are taken as Julian days and shifted by 2415018.5, so 2457088.5 becomes 42070. The
// cases place the switch above 1721059.5, which still comes back unchanged, as do infinity and
// NaN.
TEST(NumberToDateTime, DayCountOrJulianDay) {
  EXPECT_EQ(NumberToDateTime(42070.25), 42070.25);
  EXPECT_EQ(NumberToDateTime(1721059.5), 1721059.5);
  EXPECT_EQ(NumberToDateTime(-5), -5);
  EXPECT_EQ(NumberToDateTime(2457088.5), 42070.0);
  EXPECT_EQ(NumberToDateTime(2415018.5), 0.0);
  EXPECT_EQ(NumberToDateTime(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
  // NaN is unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(NumberToDateTime(std::nan(""))));
}

// Text goes to a double and back to its parts, which must survive to the millisecond at both ends
// of the calendar and before day 0.
TEST(DecodeDateTime, RoundTripsAndRejectsTheUnshowable) {
  struct Case {
    const char* text;
    DecodedDateTime expected;
  } cases[] = {
      {"2015-03-07 10:15:20.5", {2015, 3, 7, 10, 15, 20, 500}},
      {"2015-03-07 10:15:20.005", {2015, 3, 7, 10, 15, 20, 5}},
      {"1899-12-29 06:00:00", {1899, 12, 29, 6, 0, 0, 0}},
      {"0001-01-01 00:00:00", {1, 1, 1, 0, 0, 0, 0}},
      {"9999-12-31 23:59:59.999", {9999, 12, 31, 23, 59, 59, 999}},
      {"2016-02-29 12:00:00", {2016, 2, 29, 12, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    DecodedDateTime d;
    ASSERT_TRUE(DecodeDateTime(TextToDateTime(c.text), d)) << c.text;
    const auto& e = c.expected;
    EXPECT_EQ(std::tie(d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second, d.Millisecond),
              std::tie(e.Year, e.Month, e.Day, e.Hour, e.Minute, e.Second, e.Millisecond))
        << c.text;
  }
  DecodedDateTime d;
  // The missing 0.0000000001 day is less than 0.01 ms, so rounding to whole milliseconds carries
  // into the date and gives the 8th at hour 0.
  EXPECT_TRUE(DecodeDateTime(42070.9999999999, d));  // rounds up to the next midnight
  EXPECT_EQ(std::tie(d.Day, d.Hour, d.Millisecond), std::make_tuple(8, 0, 0));
  // The last two values lie one day outside the range: 9999-12-31 is 2958465 and 0001-01-01 is
  // -693593.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, 2958466.0, -693594.0}) {
    // The marker shows that a refused value leaves the year as it was.
    d.Year = -7;
    EXPECT_FALSE(DecodeDateTime(bad, d)) << bad;
    EXPECT_EQ(d.Year, -7);
  }
}

// The result is the value times 10000 as a 64-bit integer, so 12.345 becomes 123450. The largest
// such integer is 9223372036854775807, which is why 922337203685477.5 still fits and
// 922337203685478 does not.
TEST(DoubleToBCD, FourDecimalsAndRange) {
  EXPECT_EQ(DoubleToBCD(12.345), 123450);
  EXPECT_EQ(DoubleToBCD(-0.00005), -1);
  EXPECT_EQ(DoubleToBCD(0.00004), 0);
  EXPECT_EQ(DoubleToBCD(-922337203685477.0), -9223372036854770000);  // exact, not rounded to a double
  EXPECT_EQ(DoubleToBCD(922337203685477.5), 9223372036854775000);
  // 0.30915 is stored a little below its text; times 10000 in doubles it
  // would be 3091.5 and round away.
  EXPECT_EQ(DoubleToBCD(-0.30915), -3091);
  EXPECT_EQ(DoubleToBCD(0.30915), 3091);
  EXPECT_EQ(DoubleToBCD(0.03125), 313);  // a true half rounds away from zero
  const struct {
    double value;
    const char* message;
  } bad[] = {
      {std::nan(""), "nan is not a valid BCD value"},
      {std::numeric_limits<double>::infinity(), "inf is not a valid BCD value"},
      {-std::numeric_limits<double>::infinity(), "-inf is not a valid BCD value"},
      {922337203685478.0, "922337203685478 is not a valid BCD value"},
      {-922337203685477.625, "-922337203685477.6 is not a valid BCD value"},  // was clamped to -2^63
      {-1e300, "-1e+300 is not a valid BCD value"},
  };
  for (const auto& b : bad) {
    try {
      DoubleToBCD(b.value);
      ADD_FAILURE() << b.value;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), b.message);
    }
  }
}

// Up to 64 digits are kept on either side of the point: 1e63 and 1e-64 are written out, 1e64 and
// 1e-65 give "0". Text that is not wholly a number gives "0" too, without an error, and so does a
// negative zero.
TEST(NormalizeDecimalText, PlainFormOrZero) {
  // The case with a zero byte passes its length, since the string would otherwise end at that
  // byte. Its literal is split because "\02" would be read as a single character.
  const struct {
    std::string text, expected;
  } cases[] = {
      {"123.4500", "123.45"}, {"00012", "12"}, {"-0.50", "-0.5"}, {"+7", "7"}, {"-0", "0"},
      {"0.000", "0"}, {".5", "0.5"}, {"5.", "5"}, {" 42 ", "42"}, {"1.5e3", "1500"},
      {"1.0e+300", "0"}, {"1E-3", "0.001"}, {"12345e-2", "123.45"}, {"1e63", "1" + std::string(63, '0')},
      {"1e64", "0"}, {"1e-64", "0." + std::string(63, '0') + "1"}, {"1e-65", "0"},
      {"1e99999999999999999999", "0"}, {"", "0"}, {".", "0"}, {"-", "0"}, {"abc", "0"},
      {"1.2.3", "0"}, {"1e", "0"}, {"1e+", "0"}, {"12abc", "0"}, {"1,5", "0"},
      {std::string(64, '9'), std::string(64, '9')}, {"1" + std::string(64, '0'), "0"},
      {std::string("1\0" "2", 3), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDecimalText(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
