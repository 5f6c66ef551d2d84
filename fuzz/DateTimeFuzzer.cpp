// The date and time conversions. The first byte picks a mode:
//  0  the rest is raw text for the three text readers: each gives a finite
//     day count or throws EConvertError with its fixed message ending;
//  1  calendar parts (any integers, some out of range) written as a text
//     with leading zeros: the readers agree with TryEncodeDate and
//     TryEncodeTime (a time in the engine's shape with its digits after "."
//     as a fraction of a second), and a valid value decodes to the same parts;
//  2  raw double bits: a value that decodes gives back, encoded again, the
//     same value to the millisecond; stored numbers map to day counts.
#include "DateTimeConv.h"
#include "Exception.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr double kMsPerDay = 86400000.0;

// Runs a reader; nullopt when it refused the text with the given message ending.
template <typename Read>
std::optional<double> Reading(Read read, std::string_view messageEnd) {
  try {
    const double v = read();
    Check(std::isfinite(v));
    return v;
  } catch (const EConvertError& e) {
    Check(std::string_view(e.Message()).ends_with(messageEnd));
    return std::nullopt;
  }
}

constexpr std::string_view kBadDate = " is not a valid date specification";
constexpr std::string_view kBadTime = " is not a valid time specification";

void RawText(std::string_view text) {
  Reading([&] { return TextToDate(text); }, kBadDate);
  Reading([&] { return TextToTime(text, false); }, kBadTime);
  Reading([&] { return TextToTime(text, true); }, kBadTime);
  try {
    Check(std::isfinite(TextToDateTime(text)));
  } catch (const EConvertError& e) {
    const std::string_view m = e.Message();
    Check(m.ends_with(kBadDate) || m.ends_with(kBadTime));
  }
}

std::string Part(FuzzedDataProvider& in, int value) {
  return std::string(in.ConsumeIntegralInRange<std::size_t>(0, 3), '0') + std::to_string(value);
}

// The parts are digits only, so a time text is in the engine's shape when
// hours, minutes and seconds have two digits each, within 0..24 and 0..59.
bool EngineTime(const std::string& h, int hv, const std::string& mi, int miv, const std::string& s, int sv) {
  return h.size() == 2 && hv <= 24 && mi.size() == 2 && miv <= 59 && s.size() == 2 && sv <= 59;
}

// Digits after the "." as a fraction of a second, in whole milliseconds
// rounded half up.
int FractionMs(const std::string& digits) {
  const std::string four = (digits + "0000").substr(0, 4);
  return (four[0] - '0') * 100 + (four[1] - '0') * 10 + (four[2] - '0') + (four[3] >= '5' ? 1 : 0);
}

void Parts(FuzzedDataProvider& in) {
  // Mostly near the valid ranges, now and then anywhere a part may reach.
  const auto pick = [&](int lo, int hi) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange(lo, hi) : in.ConsumeIntegralInRange(0, 2147483647);
  };
  const int y = pick(0, 10001), mo = pick(0, 13), d = pick(0, 32);
  const int h = pick(0, 49), mi = pick(0, 60), s = pick(0, 60), ms = pick(0, 1000);
  const bool withMs = in.ConsumeBool();
  const std::string ys = Part(in, y), mos = Part(in, mo), ds = Part(in, d);
  const std::string hs = Part(in, h), mis = Part(in, mi), ss = Part(in, s), mss = Part(in, ms);
  const std::string date = ys + "-" + mos + "-" + ds;
  const std::string time = hs + ":" + mis + ":" + ss + (withMs ? "." + mss : "");

  double encodedDate = 0, encodedTime = 0, encodedLongTime = 0;
  const bool dateOk = TryEncodeDate(y, mo, d, encodedDate);
  const int msUsed = withMs ? ms : 0;
  const bool timeOk = TryEncodeTime(h, mi, s, msUsed, false, encodedTime);
  const bool longTimeOk = TryEncodeTime(h, mi, s, msUsed, true, encodedLongTime);
  Check(!timeOk || (longTimeOk && encodedTime == encodedLongTime && encodedTime < 1));
  Check(timeOk || !longTimeOk || h > 23);

  // How the readers take the time text: in the engine's shape the digits
  // after "." are a fraction of a second (which may round up to a whole
  // one) and only hours, minutes and seconds can be out of range; otherwise
  // they are whole milliseconds, as TryEncodeTime takes them. The value is
  // the whole milliseconds over a day's, as TryEncodeTime computes it.
  const bool engine = EngineTime(hs, h, mis, mi, ss, s);
  const int readMs = !withMs ? 0 : engine ? FractionMs(mss) : ms;
  double unused = 0;
  const bool readTimeOk = engine ? TryEncodeTime(h, mi, s, 0, false, unused) : timeOk;
  const bool readLongTimeOk = engine ? TryEncodeTime(h, mi, s, 0, true, unused) : longTimeOk;
  const std::int64_t totalMs = std::int64_t{h} * 3600000 + std::int64_t{mi} * 60000 + std::int64_t{s} * 1000 + readMs;
  const double expectedTime = static_cast<double>(totalMs) / kMsPerDay;
  if (!engine) Check(!timeOk || expectedTime == encodedTime);

  const auto readDate = Reading([&] { return TextToDate(date); }, kBadDate);
  Check(readDate.has_value() == dateOk);
  if (dateOk) Check(*readDate == encodedDate);
  const auto readTime = Reading([&] { return TextToTime(time, false); }, kBadTime);
  Check(readTime.has_value() == readTimeOk);
  if (readTimeOk) Check(*readTime == expectedTime);
  const auto readLongTime = Reading([&] { return TextToTime(time, true); }, kBadTime);
  Check(readLongTime.has_value() == readLongTimeOk);
  if (readLongTimeOk) Check(*readLongTime == expectedTime);

  std::optional<double> both;
  try {
    both = TextToDateTime(date + " " + time);
    Check(dateOk && readTimeOk);
  } catch (const EConvertError& e) {
    // The date is checked first.
    Check(std::string_view(e.Message()).ends_with(dateOk ? kBadTime : kBadDate));
    Check(!(dateOk && readTimeOk));
  }
  if (!both) return;
  Check(*both == ComposeDateTime(encodedDate, expectedTime));
  // A fraction rounded up to the next day's midnight is that moment; the
  // parts are compared below it.
  if (totalMs >= 86400000) return;
  DecodedDateTime back;
  Check(DecodeDateTime(*both, back));
  Check(back.Year == y && back.Month == mo && back.Day == d);
  Check(back.Hour * 3600000LL + back.Minute * 60000LL + back.Second * 1000LL + back.Millisecond == totalMs);
}

double Moment(double value) {
  const double whole = std::trunc(value);
  return whole + std::fabs(value - whole);
}

void Number(FuzzedDataProvider& in) {
  const auto bits = in.ConsumeIntegral<std::uint64_t>();
  double value;
  std::memcpy(&value, &bits, sizeof value);
  const double stored = NumberToDateTime(value);
  if (std::isfinite(value)) Check(value <= 1721059.5 ? stored == value : std::fabs(stored - (value - 2415018.5)) == 0);

  DecodedDateTime d{-1, -1, -1, -1, -1, -1, -1};
  const DecodedDateTime untouched = d;
  if (!DecodeDateTime(value, d)) {
    Check(std::memcmp(&d, &untouched, sizeof d) == 0);
    return;
  }
  Check(std::isfinite(value));
  double date, time;
  Check(TryEncodeDate(d.Year, d.Month, d.Day, date));
  Check(TryEncodeTime(d.Hour, d.Minute, d.Second, d.Millisecond, false, time));
  // Compared as moments on one time line: before day 0 the fraction counts
  // forward, so -0.25 and 0.25 are the same moment, and a time rounded up to
  // midnight belongs to the next day on both sides of day 0. Half a
  // millisecond of rounding, plus what the double itself cannot tell apart.
  const double again = ComposeDateTime(date, time);
  Check(std::fabs(Moment(again) - Moment(value)) <= 0.5 / kMsPerDay + std::fabs(value) * 1e-15);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzedDataProvider in(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: RawText(in.ConsumeRemainingBytesAsString()); break;
    case 1: Parts(in); break;
    default: Number(in); break;
  }
  return 0;
}
