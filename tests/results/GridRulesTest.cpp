/*
 * Checks the rules by which a result grid turns field values into texts, column widths, row
 * heights and alignments. The rules are called as plain functions, so no grid is built. Apart from
 * the font test, each slot is driven by a table: Qt Test runs the slot with the _data suffix
 * first, then the slot itself once for each row, fetching the columns by name. Small helpers build
 * field values in the form the row store gives them, with one member filled according to the kind.
 * Locales are passed in explicitly, so the expected texts do not depend on the machine's settings.
 */
#include "GridRules.h"
#include "ResultsTestSupport.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QtTest>

#include <cstdint>
#include <limits>
#include <list>
#include <string>

// Qt Test carries the values of a data column through Qt's meta-type system, so addColumn and
// QFETCH need these types declared. The macro has to stand outside any namespace and before the
// first use.
Q_DECLARE_METATYPE(TFieldType)
Q_DECLARE_METATYPE(TFieldValue)

namespace {

// Values as the row store hands them out. Bytes are kept for the whole run,
// since the data rows hold views into them.
TFieldValue Null() { return TFieldValue{}; }
// The members are filled by position: IsNull, Int, Float, Bytes. A BCD value also uses this one,
// scaled by 10,000, so Int(25000) stands for 2.5.
TFieldValue Int(std::int64_t v) { return TFieldValue{false, v, 0.0, {}}; }
// Used for dates and times as well, whose value is a count of days with the time as its fraction.
TFieldValue Float(double v) { return TFieldValue{false, 0, v, {}}; }
TFieldValue Bytes(std::string b) {
  // A list keeps its elements in place as it grows. In a vector, growth would move the strings,
  // and the views already handed out to earlier data rows would dangle.
  static std::list<std::string> kept;
  return TFieldValue{false, 0, 0.0, kept.emplace_back(std::move(b))};
}
// A non-NULL value without bytes: how the row store hands out an empty text.
TFieldValue NoBytes() { return TFieldValue{false, 0, 0.0, {}}; }
// A QString's size counts UTF-16 code units, so twice that is the number of bytes. They stay in
// the machine's byte order, and a surrogate pair takes four.
TFieldValue Utf16(const QString& s) {
  return Bytes(std::string(reinterpret_cast<const char*>(s.utf16()), static_cast<std::size_t>(s.size()) * 2));
}

// A class name for the kind, as the fields report it (only the placeholder
// kinds matter to the text rules).
const char* ClassOf(TFieldType kind) {
  // The default is the bare name on purpose. Its placeholder is "()", as the placeholder rows
  // show, so a kind that took the placeholder path by mistake would be noticed.
  switch (kind) {
    case ftMemo:
      return "TMemoField";
    case ftWideMemo:
      return "TWideMemoField";
    case ftBlob:
      return "TBlobField";
    default:
      return "TField";
  }
}

// Whole days counted from 30 December 1899, which is day 0; earlier dates are negative.
constexpr double kDay20150307 = 42070.0;  // 7 March 2015
constexpr double kDay17760704 = -45103.0;  // 4 July 1776
constexpr double kDay18040101 = -35062.0;  // 1 January 1804
// Before day 0 the time still counts forward from midnight, so 06:00 on
// such a day is its count - 0.25.
constexpr double kMs = 1.0 / 86'400'000.0;

}  // namespace

// Qt Test calls the private slots, which are found through the meta-object, so a test declared
// outside that section would not run. Each _data slot is tied to its test by name alone: rename
// one and the other must follow, or the test runs without its rows.
class GridRulesTest : public QObject {
  Q_OBJECT
private slots:
  void defaultColumnWidth_data();
  void defaultColumnWidth();
  void charWidthAndRowHeight();
  void placeholder_data();
  void placeholder();
  void fourDigitYears_data();
  void fourDigitYears();
  void fromDayCount_data();
  void fromDayCount();
  void displayText_data();
  void displayText();
  void shownText_data();
  void shownText();
  void plainText_data();
  void plainText();
  void cellAlignment_data();
  void cellAlignment();
};

// The expected width is the largest of three: display width times character width, title
// characters times character width, and title pixels plus 6. A display width of 0 is a case apart
// with a fixed result.
void GridRulesTest::defaultColumnWidth_data() {
  QTest::addColumn<int>("displayWidth");
  QTest::addColumn<QString>("title");
  QTest::addColumn<int>("charWidth");
  QTest::addColumn<int>("titlePixels");
  QTest::addColumn<int>("expected");

  QTest::newRow("display width wins") << 10 << "id" << 8 << 12 << 80;
  QTest::newRow("untyped text: 255 characters") << 255 << "c" << 7 << 7 << 1785;
  // The title has 21 characters, so 21 * 7 = 147 beats 140 + 6 = 146 by a single pixel. That tells
  // the two title rules apart.
  QTest::newRow("title characters win") << 5 << "ziemlich_langer_titel" << 7 << 140 << 147;
  // Both character rules give 3 * 4 = 12, so 40 + 6 decides.
  QTest::newRow("title pixels + 6 win") << 3 << "WWW" << 4 << 40 << 46;
  // A tie: 2 * 8 and 10 + 6 both give 16.
  QTest::newRow("exactly title pixels + 6") << 2 << "ab" << 8 << 10 << 16;
  QTest::newRow("display width 0") << 0 << "x" << 8 << 5 << 64;
  // The title would ask for 17 * 8 = 136, yet the result stays 64: with a display width of 0 the
  // title is not considered.
  QTest::newRow("display width 0, long title") << 0 << "a_very_long_title" << 8 << 120 << 64;
  // Five characters give 5 * 8 = 40. Counting the seven UTF-8 bytes would give 56.
  QTest::newRow("umlauts count as characters") << 2 << QString::fromUtf8("Größe") << 8 << 30 << 40;
  // Three characters outside the basic plane are six UTF-16 code units. Counted as characters they
  // give 3 * 8 = 24; QString::size would lead to 48.
  QTest::newRow("surrogate pairs count once") << 1 << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80")
                                              << 8 << 10 << 24;
  QTest::newRow("boolean before a window handle") << 5 << "ok" << 8 << 11 << 40;
}

void GridRulesTest::defaultColumnWidth() {
  QFETCH(int, displayWidth);
  QFETCH(QString, title);
  QFETCH(int, charWidth);
  QFETCH(int, titlePixels);
  QFETCH(int, expected);
  QCOMPARE(GridRules::DefaultColumnWidth(displayWidth, title, charWidth, titlePixels), expected);
}

void GridRulesTest::charWidthAndRowHeight() {
  // Without font metrics the character width falls back to 8.
  QCOMPARE(GridRules::CharWidth(nullptr), 8);
  for (int pixels : {9, 13, 28}) {
    QFont font;
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    // The character width is the mean advance of "M" and "X", measured as one string and halved
    // with integer division, so an odd sum is rounded down.
    QCOMPARE(GridRules::CharWidth(&metrics), metrics.horizontalAdvance(QStringLiteral("MX")) / 2);
    // The text height of one line is the font's height, whatever the letters.
    QCOMPARE(GridRules::RowHeight(metrics), metrics.height() + 5);
  }
  // A larger font gives taller rows and wider characters.
  QFont small, large;
  // Pixel sizes rather than point sizes, so the comparison does not depend on the screen's
  // resolution.
  small.setPixelSize(10);
  large.setPixelSize(30);
  QVERIFY(GridRules::RowHeight(QFontMetrics(large)) > GridRules::RowHeight(QFontMetrics(small)));
  // CharWidth takes a pointer, since it allows for null, so these metrics need names. RowHeight
  // above can be given temporaries.
  const QFontMetrics ms(small), ml(large);
  QVERIFY(GridRules::CharWidth(&ml) > GridRules::CharWidth(&ms));
}

// The text comes from the class name: a leading T is dropped, and so is everything from "Field"
// on; the rest is put in brackets. The case of the letters tells a value from a NULL: TBlobField
// gives (BLOB) with a value and (blob) without one.
void GridRulesTest::placeholder_data() {
  QTest::addColumn<QString>("className");
  QTest::addColumn<bool>("isNull");
  QTest::addColumn<QString>("expected");
  QTest::newRow("memo") << "TMemoField" << false << "(MEMO)";
  QTest::newRow("memo NULL") << "TMemoField" << true << "(memo)";
  QTest::newRow("wide memo") << "TWideMemoField" << false << "(WIDEMEMO)";
  QTest::newRow("wide memo NULL") << "TWideMemoField" << true << "(widememo)";
  QTest::newRow("blob") << "TBlobField" << false << "(BLOB)";
  QTest::newRow("blob NULL") << "TBlobField" << true << "(blob)";
  QTest::newRow("other class") << "TGraphicField" << false << "(GRAPHIC)";
  QTest::newRow("no leading T") << "MemoField" << false << "(MEMO)";
  QTest::newRow("text after Field dropped") << "TBlobFieldX" << true << "(blob)";
  QTest::newRow("bare field class") << "TField" << false << "()";
}

void GridRulesTest::placeholder() {
  QFETCH(QString, className);
  QFETCH(bool, isNull);
  QFETCH(QString, expected);
  // The temporary byte array lives until the end of the full expression, so the pointer into it
  // stays valid during the call.
  QCOMPARE(GridRules::Placeholder(className.toLatin1().constData(), isNull), expected);
}

void GridRulesTest::fourDigitYears_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("expected");
  QTest::newRow("German short") << "dd.MM.yy" << "dd.MM.yyyy";
  QTest::newRow("US short") << "M/d/yy" << "M/d/yyyy";
  QTest::newRow("year first") << "yy/MM/dd" << "yyyy/MM/dd";
  // A run of four is left alone. Replacing each "yy" blindly would give eight letters.
  QTest::newRow("four digits stay") << "yyyy-MM-dd" << "yyyy-MM-dd";
  QTest::newRow("long form stays") << "dddd, d. MMMM yyyy" << "dddd, d. MMMM yyyy";
  // Text between single quotes is literal in a Qt date format, so the first yy is widened and the
  // second is not.
  QTest::newRow("quoted yy stays") << "dd.MM.yy 'yy'" << "dd.MM.yyyy 'yy'";
  // Two quotes in a row stand for one literal quote and do not open a quoted part. The yy after
  // them is still a year field.
  QTest::newRow("doubled quote is a literal") << "d''yy" << "d''yyyy";
  QTest::newRow("no year") << "dd.MM." << "dd.MM.";
}

void GridRulesTest::fourDigitYears() {
  QFETCH(QString, format);
  QFETCH(QString, expected);
  QCOMPARE(GridRules::FourDigitYears(format), expected);
}

void GridRulesTest::fromDayCount_data() {
  QTest::addColumn<double>("days");
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QTime>("time");
  QTest::newRow("day 0") << 0.0 << QDate(1899, 12, 30) << QTime(0, 0);
  QTest::newRow("day and a half") << 1.5 << QDate(1899, 12, 31) << QTime(12, 0);
  // The whole part counts back and the fraction counts forward: -1 is 29 December and 0.25 is
  // 06:00 on that day. Plain arithmetic on -1.25 would give 18:00 on 28 December.
  QTest::newRow("before day 0, fraction forward") << -1.25 << QDate(1899, 12, 29) << QTime(6, 0);
  QTest::newRow("2015-03-07") << kDay20150307 << QDate(2015, 3, 7) << QTime(0, 0);
  QTest::newRow("one millisecond") << kDay20150307 + kMs << QDate(2015, 3, 7) << QTime(0, 0, 0, 1);
  // 1e-11 of a day is less than a microsecond, so the time rounds to 24:00. The date must then
  // move on too, or the result would be midnight at the start of the wrong day.
  QTest::newRow("rounds up to the next midnight") << kDay20150307 + 1.0 - 1e-11 << QDate(2015, 3, 8) << QTime(0, 0);
  QTest::newRow("leap day") << 36585.75 << QDate(2000, 2, 29) << QTime(18, 0);
  // The whole part is -1 and the fraction almost 1, so this is the last instant of 29 December.
  // Rounding up carries it to day 0.
  QTest::newRow("before day 0, rounds up to the next midnight") << -2.0 + 1e-11 << QDate(1899, 12, 30) << QTime(0, 0);
  QTest::newRow("last showable day") << 2958465.5 << QDate(9999, 12, 31) << QTime(12, 0);
  // Day 2958465 is 31 December 9999. From the next day on, as for a value that is not finite, both
  // parts come back as null objects.
  QTest::newRow("past year 9999") << 2958466.0 << QDate() << QTime();
  QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << QDate() << QTime();
}

void GridRulesTest::fromDayCount() {
  QFETCH(double, days);
  QFETCH(QDate, date);
  QFETCH(QTime, time);
  const GridRules::SplitDateTime split = GridRules::FromDayCount(days);
  QCOMPARE(split.Date, date);
  QCOMPARE(split.Time, time);
}

void GridRulesTest::displayText_data() {
  QTest::addColumn<TFieldType>("kind");
  QTest::addColumn<TFieldValue>("value");
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("expected");

  QTest::newRow("string") << ftString << Bytes("abc") << "de_DE" << "abc";
  QTest::newRow("string NULL") << ftString << Null() << "de_DE" << "";
  // The stray byte is replaced by U+FFFD, written here as its UTF-8 bytes EF BF BD. The valid text
  // before it is kept.
  QTest::newRow("fixed char, invalid UTF-8") << ftFixedChar << Bytes("a\xFF") << "de_DE" << QString::fromUtf8("a\xEF\xBF\xBD");
  QTest::newRow("wide string") << ftWideString << Utf16(QString::fromUtf8("Äpfel")) << "de_DE"
                               << QString::fromUtf8("Äpfel");
  QTest::newRow("wide string, empty") << ftWideString << NoBytes() << "de_DE" << "";
  QTest::newRow("integer negative") << ftInteger << Int(-5) << "de_DE" << "-5";
  // This is 2^53 + 1, which a double cannot hold. A detour through floating point would show a
  // last digit of 2.
  QTest::newRow("largeint, no grouping") << ftLargeint << Int(9007199254740993) << "de_DE" << "9007199254740993";
  QTest::newRow("largeint minimum") << ftLargeint << Int(std::numeric_limits<std::int64_t>::min()) << "en_US"
                                    << "-9223372036854775808";
  QTest::newRow("smallint NULL") << ftSmallint << Null() << "de_DE" << "";
  QTest::newRow("float, German comma") << ftFloat << Float(2.5) << "de_DE" << "2,5";
  QTest::newRow("float, English point") << ftFloat << Float(2.5) << "en_US" << "2.5";
  QTest::newRow("float, 15 significant digits") << ftFloat << Float(1.0 / 3.0) << "de_DE" << "0,333333333333333";
  // The sum is stored as 0.30000000000000004. Fifteen significant digits round the error away.
  QTest::newRow("float, binary noise hidden") << ftFloat << Float(0.1 + 0.2) << "de_DE" << "0,3";
  QTest::newRow("float, no grouping") << ftFloat << Float(123456789.125) << "en_US" << "123456789.125";
  QTest::newRow("float, large as exponent") << ftFloat << Float(1e20) << "de_DE" << "1E+20";
  QTest::newRow("float, whole number") << ftFloat << Float(-42.0) << "de_DE" << "-42";
  QTest::newRow("float NULL") << ftFloat << Null() << "de_DE" << "";
  QTest::newRow("currency, German") << ftCurrency << Float(1234.5) << "de_DE" << QString::fromUtf8("1.234,50\u00A0€");
  QTest::newRow("currency, US") << ftCurrency << Float(1234.5) << "en_US" << "$1,234.50";
  QTest::newRow("currency NULL") << ftCurrency << Null() << "en_US" << "";
  QTest::newRow("BCD") << ftBCD << Int(25000) << "de_DE" << "2,5";
  QTest::newRow("BCD four decimals") << ftBCD << Int(-12345) << "de_DE" << "-1,2345";
  QTest::newRow("BCD whole") << ftBCD << Int(1230000) << "en_US" << "123";
  // The smallest scaled value has 19 digits, more than a double can keep. It also has no positive
  // counterpart in 64 bits, so a rule that simply negated it would overflow.
  QTest::newRow("BCD minimum, exact") << ftBCD << Int(std::numeric_limits<std::int64_t>::min()) << "en_US"
                                      << "-922337203685477.5808";
  // The stored text uses a point whatever the locale. The decimal separator is exchanged when it
  // is shown.
  QTest::newRow("FMTBcd") << ftFMTBcd << Bytes("123.45") << "de_DE" << "123,45";
  QTest::newRow("FMTBcd whole") << ftFMTBcd << Bytes("-7") << "de_DE" << "-7";
  QTest::newRow("date, German short") << ftDate << Float(kDay20150307) << "de_DE" << "07.03.2015";
  // The half day in the value has no effect: a date field shows just its date.
  QTest::newRow("date, US short") << ftDate << Float(kDay20150307 + 0.5) << "en_US" << "3/7/2015";
  QTest::newRow("date 1776, four-digit year") << ftDate << Float(kDay17760704) << "de_DE" << "04.07.1776";
  QTest::newRow("date 1804, four-digit year") << ftDate << Float(kDay18040101) << "de_DE" << "01.01.1804";
  // This locale's short format already has a four-digit year and must pass through unchanged.
  QTest::newRow("date, ISO locale keeps its year") << ftDate << Float(kDay17760704) << "sv_SE" << "1776-07-04";
  QTest::newRow("date NULL") << ftDate << Null() << "de_DE" << "";
  // A day has 1,440 minutes, so 5.0 / 1440 after noon is 12:05. The locale's long format would
  // also name a time zone, which is left out.
  QTest::newRow("time, German long without zone") << ftTime << Float(0.5 + 5.0 / 1440) << "de_DE" << "12:05:00";
  QTest::newRow("time, US long without zone") << ftTime << Float(0.75) << "en_US" << "6:00:00 PM";
  QTest::newRow("date-time at midnight: date only") << ftDateTime << Float(kDay20150307) << "de_DE" << "07.03.2015";
  QTest::newRow("date-time with time") << ftDateTime << Float(kDay20150307 + 0.5) << "de_DE" << "07.03.2015 12:00:00";
  QTest::newRow("date-time 1776, four-digit year") << ftDateTime << Float(kDay17760704 - 0.25) << "de_DE"
                                                   << "04.07.1776 06:00:00";
  // One millisecond is enough to count as a time, so the time part appears, although its text
  // shows no more than 00:00:00. The test for midnight is thus made on the value and not on the
  // text.
  QTest::newRow("date-time one ms past midnight") << ftDateTime << Float(kDay20150307 + kMs) << "de_DE"
                                                  << "07.03.2015 00:00:00";
  // Infinity has no calendar date, as fromDayCount shows, so the cell text is empty and not an
  // error.
  QTest::newRow("date-time without a date: empty") << ftDateTime << Float(std::numeric_limits<double>::infinity())
                                                  << "de_DE" << "";
  QTest::newRow("memo") << ftMemo << Bytes("long text never shown") << "de_DE" << "(MEMO)";
  QTest::newRow("memo NULL") << ftMemo << Null() << "de_DE" << "(memo)";
  QTest::newRow("wide memo") << ftWideMemo << Utf16(QStringLiteral("x")) << "de_DE" << "(WIDEMEMO)";
  QTest::newRow("wide memo NULL") << ftWideMemo << Null() << "de_DE" << "(widememo)";
  QTest::newRow("blob") << ftBlob << Bytes("raw\x01") << "de_DE" << "(BLOB)";
  QTest::newRow("blob NULL") << ftBlob << Null() << "de_DE" << "(blob)";
  QTest::newRow("bytes as raw text") << ftVarBytes << Bytes("raw\x01") << "de_DE" << QStringLiteral("raw\x01");
  // The display text of a boolean is empty even when it has a value, while PlainText writes True
  // or False.
  QTest::newRow("boolean shows no text") << ftBoolean << Int(1) << "de_DE" << "";
}

void GridRulesTest::displayText() {
  QFETCH(TFieldType, kind);
  QFETCH(TFieldValue, value);
  QFETCH(QString, locale);
  QFETCH(QString, expected);
  QCOMPARE(GridRules::DisplayText(kind, value, ClassOf(kind), QLocale(locale)), expected);
}

void GridRulesTest::shownText_data() {
  QTest::addColumn<TFieldType>("kind");
  QTest::addColumn<TFieldValue>("value");
  QTest::addColumn<QString>("expected");
  // A cell shows at most 2,000 UTF-16 code units, then "…".
  const QString more(QChar(0x2026));
  const QString face = QString::fromUcs4(U"\U0001F600");
  // Exactly at the limit nothing is cut and no ellipsis is added. The next row is one character
  // longer.
  QTest::newRow("2,000 characters: whole") << ftString << Bytes(std::string(2000, 'x')) << QString(2000, u'x');
  QTest::newRow("2,001 characters: cut") << ftString << Bytes(std::string(2001, 'x')) << QString(2000, u'x') + more;
  // Three bytes each: the bytes read stop inside a character and step back.
  std::string euros;
  // The result holds 2,000 characters, which take 6,000 of these 7,500 bytes, so the limit is
  // counted in code units and not in bytes.
  for (int i = 0; i < 2500; ++i) euros += "\xE2\x82\xAC";
  QTest::newRow("three-byte characters") << ftString << Bytes(euros) << QString(2000, QChar(0x20AC)) + more;
  std::string faces = "a";
  for (int i = 0; i < 1500; ++i) faces += "\xF0\x9F\x98\x80";
  // The leading "a" shifts the pairs so that the limit falls inside one: 1 + 999 * 2 = 1,999 units
  // fit, and the next pair would end at 2,001. The text therefore stops one unit short of the
  // limit.
  QTest::newRow("a pair is never split") << ftString << Bytes(faces) << u'a' + face.repeated(999) + more;
  QTest::newRow("wide string cut") << ftWideString << Utf16(QString(2001, u'y')) << QString(2000, u'y') + more;
  // Each break character becomes one blank, so "\r\n" gives two. The last three are U+0085, U+2028
  // and U+2029 in UTF-8. The literals are split because a hex escape would otherwise take in the
  // following "e" or "f" as another digit.
  QTest::newRow("line breaks as blanks")
      << ftVarBytes << Bytes("a\r\nb\vc\fd\xC2\x85" "e\xE2\x80\xA8" "f\xE2\x80\xA9" "g") << "a  b c d e f g";
  // The separator counts towards the limit: "1," and 1,998 digits make 2,000 units.
  QTest::newRow("long FMTBcd") << ftFMTBcd << Bytes("1." + std::string(3000, '5'))
                               << "1," + QString(1998, u'5') + more;
  QTest::newRow("memo: the placeholder only") << ftMemo << Bytes(std::string(10000, 'x')) << "(MEMO)";
  QTest::newRow("NULL") << ftString << Null() << "";
  QTest::newRow("number") << ftInteger << Int(42) << "42";
}

void GridRulesTest::shownText() {
  QFETCH(TFieldType, kind);
  QFETCH(TFieldValue, value);
  QFETCH(QString, expected);
  QCOMPARE(GridRules::ShownText(kind, value, ClassOf(kind), QLocale(QStringLiteral("de_DE"))), expected);
}

void GridRulesTest::plainText_data() {
  QTest::addColumn<TFieldType>("kind");
  QTest::addColumn<TFieldValue>("value");
  QTest::addColumn<QString>("expected");
  // The real content with its line breaks, where DisplayText gives a placeholder and ShownText
  // turns breaks into blanks.
  QTest::newRow("memo gives its text") << ftMemo << Bytes("Zeile 1\r\nZeile 2") << "Zeile 1\r\nZeile 2";
  QTest::newRow("wide memo gives its text") << ftWideMemo << Utf16(QString::fromUtf8("Öl")) << QString::fromUtf8("Öl");
  QTest::newRow("memo NULL is empty") << ftMemo << Null() << "";
  QTest::newRow("wide memo, empty") << ftWideMemo << NoBytes() << "";
  QTest::newRow("blob gives its bytes") << ftBlob << Bytes("PNG\x1A") << QStringLiteral("PNG\x1A");
  QTest::newRow("true") << ftBoolean << Int(1) << "True";
  QTest::newRow("false") << ftBoolean << Int(0) << "False";
  QTest::newRow("boolean NULL") << ftBoolean << Null() << "";
  // No symbol, no grouping and no padded decimals, whereas DisplayText writes the same value in
  // the locale's currency format.
  QTest::newRow("currency as a plain number") << ftCurrency << Float(1234.5) << "1234,5";
  QTest::newRow("float as shown") << ftFloat << Float(2.25) << "2,25";
  QTest::newRow("string") << ftString << Bytes("Rhein") << "Rhein";
  QTest::newRow("integer") << ftInteger << Int(42) << "42";
  QTest::newRow("date as shown") << ftDate << Float(kDay20150307) << "07.03.2015";
  QTest::newRow("date 1776, four-digit year") << ftDate << Float(kDay17760704) << "04.07.1776";
  // The count is negative, so half a day is subtracted to mean noon on that same date.
  QTest::newRow("date-time 1804, four-digit year") << ftDateTime << Float(kDay18040101 - 0.5) << "01.01.1804 12:00:00";
}

void GridRulesTest::plainText() {
  QFETCH(TFieldType, kind);
  QFETCH(TFieldValue, value);
  QFETCH(QString, expected);
  // PlainText takes no class name, unlike the two functions above, because it has no placeholder
  // to build.
  QCOMPARE(GridRules::PlainText(kind, value, QLocale(QStringLiteral("de_DE"))), expected);
}

void GridRulesTest::cellAlignment_data() {
  QTest::addColumn<TFieldType>("kind");
  QTest::addColumn<int>("fieldAlignment");
  QTest::addColumn<int>("expected");
  QTest::newRow("integer right") << ftInteger << int(taRightJustify) << int(Qt::AlignRight | Qt::AlignVCenter);
  QTest::newRow("float right") << ftFloat << int(taRightJustify) << int(Qt::AlignRight | Qt::AlignVCenter);
  QTest::newRow("string left") << ftString << int(taLeftJustify) << int(Qt::AlignLeft | Qt::AlignVCenter);
  QTest::newRow("memo left") << ftMemo << int(taLeftJustify) << int(Qt::AlignLeft | Qt::AlignVCenter);
  // The field's own left alignment is passed on purpose, to show that a boolean ignores it and is
  // centred both ways.
  QTest::newRow("boolean centred whatever the field says") << ftBoolean << int(taLeftJustify) << int(Qt::AlignCenter);
}

void GridRulesTest::cellAlignment() {
  QFETCH(TFieldType, kind);
  QFETCH(int, fieldAlignment);
  QFETCH(int, expected);
  // The alignment travels through the table as an int, since TAlignment is not declared as a meta
  // type here, and is cast back for the call. The result is compared as an int for the same
  // reason.
  QCOMPARE(int(GridRules::CellAlignment(kind, static_cast<TAlignment>(fieldAlignment))), expected);
}

static RegisterResultsTest<GridRulesTest> registerGridRulesTest;

#include "GridRulesTest.moc"
