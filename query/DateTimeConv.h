#pragma once

#include <string_view>

// Date and time values as a day count since 30 December 1899 (day 0) with the
// time of day as its fraction. Before day 0 the fraction still counts forward
// from midnight: -1.25 is 29 December 1899, 06:00.
//
// A text in one of the shapes the engine's own date and time functions read
// ("YYYY-MM-DD", a blank or "T", "HH:MM", ":SS", ".F..." with any number of
// fraction digits; trailing blanks; no time zone) is read as they read it:
// "10:15" is 10:15:00, ".5" is 500 ms, ".05" 50 ms; the date must exist and
// the hours fit the kind, else the errors below. Any other text follows the
// rules below, which take every part as an ASCII decimal integer that fits a
// signed 32-bit int; anything else (a sign, a blank, an empty or too long
// part) makes the part "not an integer".

// The day count of a date of the proleptic Gregorian calendar; false when
// year is outside 1..9999, month outside 1..12 or day beyond its month.
bool TryEncodeDate(int year, int month, int day, double& result);
// The fraction of a day; false when minutes or seconds exceed 59,
// milliseconds exceed 999, or hours exceed 23 without `hoursBeyondDay`.
// `result` may be 1 or more only with `hoursBeyondDay`.
bool TryEncodeTime(int hours, int minutes, int seconds, int milliseconds, bool hoursBeyondDay,
                   double& result);
// Date plus time of day, also for dates before day 0.
double ComposeDateTime(double date, double time);

// The date of an engine-shaped text (0 for a time alone). Otherwise a date
// text "y-m-d", the day ending at the first blank or the end of the text. When a part is not an integer the result is 0. Throws EConvertError
// "y-m-d is not a valid date specification" when the parts are integers but
// no real date.
double TextToDate(std::string_view text);
// The time of an engine-shaped text (0 for a date alone). Otherwise a time
// text "h:m:s" or "h:m:s.ms" (there ".5" is 5 milliseconds). When hours,
// minutes, seconds or milliseconds are not integers the result is 0. Throws EConvertError "h:m:s.ms is not a valid time
// specification" when they are integers but out of range.
double TextToTime(std::string_view text, bool hoursBeyondDay);
// An engine-shaped text gives its date (day 0 when it has none) and its
// time. Otherwise a text with "-" is a date up to its first blank and, when it has a blank,
// a time after it (hours below 24); a text with ":" but no "-" is a time only;
// any other text is read as a date. Errors as above, the date checked first.
double TextToDateTime(std::string_view text);
// A number stored for a date or time: a day count when it is at most
// 1721059.5, else a Julian day number (2415018.5 is day 0).
double NumberToDateTime(double value);

// The calendar date and time of day of a day count, for views. False (and
// nothing written) when the value is not finite or its date leaves 1..9999.
struct DecodedDateTime {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
bool DecodeDateTime(double value, DecodedDateTime& result);
