#pragma once

#include "FieldTypes.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <Qt>

class QFontMetrics;
class QLocale;

// The grid's layout and text rules as plain functions, so that they can be
// checked without a widget. The grid calls exactly these.

namespace GridRules {

inline constexpr int kIndicatorWidth = 12;    // the indicator column
inline constexpr int kEmptyColumnWidth = 64;  // a column without a field, or of display width 0
inline constexpr int kCheckBoxSize = 13;      // boolean cells

// A cell lays out and paints at most this many UTF-16 code units of its text:
// more than the widest column a screen can show, and few enough that laying
// them out stays far below a frame's time whatever the value's length.
inline constexpr int kShownLength = 2000;

// The character width `cw`: half the pixel width of "MX" in the grid's font
// (integer division); 8 when there are no metrics yet, that is before the
// grid has a native window.
int CharWidth(const QFontMetrics* metrics);

// The default pixel width of a column with a field:
// max(displayWidth, characters of title) * charWidth, raised to at least
// titlePixelWidth + 6; 64 when displayWidth is 0. `title` counts in Unicode
// code points.
int DefaultColumnWidth(int displayWidth, const QString& title, int charWidth, int titlePixelWidth);

// Height of every row, the title row included: the height of "Fj" + 5.
int RowHeight(const QFontMetrics& metrics);

// Cell alignment: check-box columns centred, right-aligned fields right,
// everything else left; always vertically centred.
Qt::Alignment CellAlignment(TFieldType kind, TAlignment fieldAlignment);

// The memo/blob placeholder formed from a field class name: without its
// leading "T", cut where "Field" begins, in parentheses, in capitals for a
// value and in small letters for NULL ("TMemoField" -> "(MEMO)" / "(memo)").
QString Placeholder(const char* fieldClassName, bool isNull);

// The TDateTime day count (days since 30 December 1899, the time of day as
// the fraction; for negative counts the fraction still counts forward from
// midnight) split into its date and its time, rounded to milliseconds, as
// DecodeDateTime does; both invalid when that finds no date in 1..9999.
struct SplitDateTime {
  QDate Date;
  QTime Time;
};
SplitDateTime FromDayCount(double days);

// A date format with its two-digit year ("yy") widened to four ("yyyy"):
// German short dates would otherwise read "04.07.76" for 1776. Quoted text
// and formats that already carry another year form stay as they are.
QString FourDigitYears(const QString& dateFormat);

// Text that a cell shows for a value of the given kind, formatted with
// `locale` (the grid passes the user's locale at program start). Booleans show
// no text (they are drawn as check boxes) and NULL shows as empty, except for
// the memo and blob placeholders, which show in small letters.
QString DisplayText(TFieldType kind, const TFieldValue& value, const char* fieldClassName, const QLocale& locale);

// What a cell shows of its display text, made from the value's beginning
// only, so that its cost does not grow with the value: DisplayText cut to its
// first kShownLength UTF-16 code units (never inside a surrogate pair),
// followed by "…" when the text goes on; every line break (CR, LF, VT, FF,
// NEL, U+2028, U+2029) shows as one blank, since a cell is one line. The
// whole display text stays with DisplayText (the accessibility bus) and the
// whole value with PlainText (the clipboard).
QString ShownText(TFieldType kind, const TFieldValue& value, const char* fieldClassName, const QLocale& locale);

// The field's value as plain text, for the clipboard: like DisplayText, but
// memos give their text, blobs their bytes, booleans "True" or "False" and
// currency the general number format. NULL gives an empty text.
QString PlainText(TFieldType kind, const TFieldValue& value, const QLocale& locale);

}  // namespace GridRules
