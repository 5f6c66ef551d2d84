#include "GridRules.h"

#include "DateTimeConv.h"

#include <QFontMetrics>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace GridRules {

namespace {

QString Utf8(std::string_view bytes) {
  // Invalid sequences become U+FFFD; a cut inside a multi-byte character is
  // expected for strings limited by their size.
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString Utf16(std::string_view bytes) {
  // Native byte order; an odd trailing byte cannot be a character and is dropped.
  // An empty value may come without any bytes (a null pointer), which
  // memcpy must not be handed even for a length of 0.
  if (bytes.size() < 2) return QString();
  QString s(static_cast<qsizetype>(bytes.size() / 2), Qt::Uninitialized);
  std::memcpy(s.data(), bytes.data(), static_cast<std::size_t>(s.size()) * 2);
  return s;
}

// Digits stay ASCII, only the decimal separator is the locale's, as the
// general number format of the desktop does.
QString WithDecimalPoint(QString number, const QLocale& locale) {
  const qsizetype dot = number.indexOf(u'.');
  if (dot >= 0) number.replace(dot, 1, locale.decimalPoint());
  return number;
}

QString GeneralFloat(double value, const QLocale& locale) {
  return WithDecimalPoint(QString::number(value, 'G', 15), locale);
}

// A fixed-point value with four decimals (value * 10000), exact, without
// trailing zeros.
QString GeneralBcd(std::int64_t scaled, const QLocale& locale) {
  const bool negative = scaled < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(scaled) + 1 : static_cast<std::uint64_t>(scaled);
  QString text = QString::number(magnitude / 10000);
  std::uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    QString digits = QString::number(fraction).rightJustified(4, u'0');
    while (digits.endsWith(u'0')) digits.chop(1);
    text += locale.decimalPoint() + digits;
  }
  return negative ? u'-' + text : text;
}

// The locale's long time format without the time zone: a time of day has none.
QString LongTimeFormat(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString result;
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == u't') continue;
    result += c;
  }
  return result.trimmed();
}

QString ShortDate(const QDate& date, const QLocale& locale) {
  return locale.toString(date, FourDigitYears(locale.dateFormat(QLocale::ShortFormat)));
}

QString LongTime(const QTime& time, const QLocale& locale) { return locale.toString(time, LongTimeFormat(locale)); }

// The text of a non-NULL value where display and clipboard agree; empty for
// the kinds they treat apart (memos, blobs, booleans, currency) and unknown ones.
QString CommonText(TFieldType kind, const TFieldValue& value, const QLocale& locale) {
  switch (kind) {
    case ftString:
    case ftFixedChar:
      return Utf8(value.Bytes);
    case ftWideString:
    case ftFixedWideChar:
      return Utf16(value.Bytes);
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftLargeint:
      return QString::number(value.Int);
    case ftFloat:
      return GeneralFloat(value.Float, locale);
    case ftBCD:
      return GeneralBcd(value.Int, locale);
    case ftFMTBcd:
      return WithDecimalPoint(Utf8(value.Bytes), locale);
    case ftDate:
      return ShortDate(FromDayCount(value.Float).Date, locale);
    case ftTime:
      return LongTime(FromDayCount(value.Float).Time, locale);
    case ftDateTime: {
      const SplitDateTime dt = FromDayCount(value.Float);
      if (!dt.Date.isValid()) return QString();
      const QString date = ShortDate(dt.Date, locale);
      return dt.Time == QTime(0, 0) ? date : date + u' ' + LongTime(dt.Time, locale);
    }
    case ftBytes:
    case ftVarBytes:
      return Utf8(value.Bytes);
    default:
      return QString();
  }
}

// The first bytes of a value that hold more than its first kShownLength
// UTF-16 code units, and whether they are all of it. In UTF-8 a code unit
// takes at most three bytes (a four-byte character is two units), so a
// character cut at the end decodes to a U+FFFD beyond the shown units.
// UTF-16 takes two bytes a unit.
struct Beginning {
  std::string_view Bytes;
  bool Whole = true;
};

Beginning Utf8Beginning(std::string_view bytes) {
  const std::size_t want = static_cast<std::size_t>(kShownLength) * 3 + 4;
  if (bytes.size() <= want) return {bytes, true};
  return {bytes.substr(0, want), false};
}

Beginning Utf16Beginning(std::string_view bytes) {
  const std::size_t want = (static_cast<std::size_t>(kShownLength) + 2) * 2;
  if (bytes.size() <= want) return {bytes, true};
  return {bytes.substr(0, want), false};
}

bool IsLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

// The shown form of a display text: cut, ellipsis, line breaks as blanks.
QString Shown(QString text, bool goesOn) {
  if (text.size() > kShownLength) {
    qsizetype cut = kShownLength;
    if (text[cut - 1].isHighSurrogate()) --cut;  // keep a pair whole
    text.truncate(cut);
    goesOn = true;
  }
  for (QChar& c : text)
    if (IsLineBreak(c.unicode())) c = u' ';
  if (goesOn) text += u'\u2026';
  return text;
}

}  // namespace

QString FourDigitYears(const QString& dateFormat) {
  QString result;
  bool quoted = false;
  for (qsizetype i = 0; i < dateFormat.size();) {
    const QChar c = dateFormat[i];
    if (c == u'\'') quoted = !quoted;  // a doubled quote toggles twice and changes nothing
    if (quoted || c != u'y') {
      result += c;
      ++i;
      continue;
    }
    qsizetype run = 1;
    while (i + run < dateFormat.size() && dateFormat[i + run] == u'y') ++run;
    result += run == 2 ? QStringLiteral("yyyy") : dateFormat.mid(i, run);
    i += run;
  }
  return result;
}

int CharWidth(const QFontMetrics* metrics) {
  return metrics == nullptr ? 8 : metrics->horizontalAdvance(QStringLiteral("MX")) / 2;
}

int DefaultColumnWidth(int displayWidth, const QString& title, int charWidth, int titlePixelWidth) {
  if (displayWidth == 0) return kEmptyColumnWidth;
  const int titleChars = static_cast<int>(title.toUcs4().size());
  const int width = std::max(displayWidth, titleChars) * charWidth;
  return std::max(width, titlePixelWidth + 6);
}

int RowHeight(const QFontMetrics& metrics) {
  // The height of one line of text: "Fj" reaches from the ascent to the
  // descent, the font's full height without its leading.
  return metrics.height() + 5;
}

Qt::Alignment CellAlignment(TFieldType kind, TAlignment fieldAlignment) {
  if (kind == ftBoolean) return Qt::AlignCenter;
  switch (fieldAlignment) {
    case taRightJustify:
      return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
      return Qt::AlignCenter;
    case taLeftJustify:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

QString Placeholder(const char* fieldClassName, bool isNull) {
  QString name = QString::fromLatin1(fieldClassName);
  if (name.startsWith(u'T')) name.remove(0, 1);
  const qsizetype field = name.indexOf(QStringLiteral("Field"));
  if (field >= 0) name.truncate(field);
  name = isNull ? name.toLower() : name.toUpper();
  return u'(' + name + u')';
}

SplitDateTime FromDayCount(double days) {
  DecodedDateTime d;
  if (!DecodeDateTime(days, d)) return {};
  return {QDate(d.Year, d.Month, d.Day), QTime(d.Hour, d.Minute, d.Second, d.Millisecond)};
}

QString DisplayText(TFieldType kind, const TFieldValue& value, const char* fieldClassName, const QLocale& locale) {
  // Memo and blob cells never show their content, only what kind of value is there.
  if (kind == ftMemo || kind == ftWideMemo || kind == ftBlob) return Placeholder(fieldClassName, value.IsNull);
  if (value.IsNull || kind == ftBoolean) return QString();
  if (kind == ftCurrency) return locale.toCurrencyString(value.Float);
  return CommonText(kind, value, locale);
}

QString ShownText(TFieldType kind, const TFieldValue& value, const char* fieldClassName, const QLocale& locale) {
  if (value.IsNull || kind == ftMemo || kind == ftWideMemo || kind == ftBlob)
    return Shown(DisplayText(kind, value, fieldClassName, locale), false);
  // The kinds whose text is the value's bytes are decoded from their
  // beginning only; every other kind gives a short text anyway.
  switch (kind) {
    case ftString:
    case ftFixedChar:
    case ftBytes:
    case ftVarBytes: {
      const Beginning b = Utf8Beginning(value.Bytes);
      return Shown(Utf8(b.Bytes), !b.Whole);
    }
    case ftWideString:
    case ftFixedWideChar: {
      const Beginning b = Utf16Beginning(value.Bytes);
      return Shown(Utf16(b.Bytes), !b.Whole);
    }
    case ftFMTBcd: {
      const Beginning b = Utf8Beginning(value.Bytes);
      return Shown(WithDecimalPoint(Utf8(b.Bytes), locale), !b.Whole);
    }
    default:
      return Shown(DisplayText(kind, value, fieldClassName, locale), false);
  }
}

QString PlainText(TFieldType kind, const TFieldValue& value, const QLocale& locale) {
  if (value.IsNull) return QString();
  switch (kind) {
    case ftBoolean:
      return value.Int != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case ftCurrency:
      return GeneralFloat(value.Float, locale);
    case ftMemo:
      return Utf8(value.Bytes);
    case ftWideMemo:
      return Utf16(value.Bytes);
    case ftBlob:
      return Utf8(value.Bytes);
    default:
      break;
  }
  return CommonText(kind, value, locale);
}

}  // namespace GridRules
