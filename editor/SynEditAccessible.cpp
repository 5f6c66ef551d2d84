#include "SynEditAccessible.h"

#include "TSynEdit.h"
#include "EditorFont.h"

#include <QAccessible>
#include <QColor>

#include <algorithm>
#include <cstdlib>

namespace {

using Sci = QsciScintillaBase;
constexpr long kUtf16 = Sci::SC_LINECHARACTERINDEX_UTF16;

// An attribute value as Qt's own text widgets quote it.
QString Quoted(QString value) {
  for (const char c : {'\\', ':', ',', '=', ';', '"'})
    value.replace(QLatin1Char(c), QString(QLatin1Char('\\')) + QLatin1Char(c));
  return QLatin1Char('"') + value + QLatin1Char('"');
}

// Scintilla's colours are 0xBBGGRR.
QString Rgb(long bgr) {
  return QStringLiteral("rgb(%1,%2,%3)").arg(bgr & 0xff).arg((bgr >> 8) & 0xff).arg((bgr >> 16) & 0xff);
}

}  // namespace

SynEditAccessible::SynEditAccessible(TSynEdit* editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

// NOTE: the index is not released: Qt deletes the interface while the widget
// is being destroyed, when the control can no longer be asked anything. It
// goes with the control's document.
SynEditAccessible::~SynEditAccessible() = default;

TSynEdit* SynEditAccessible::Editor() const { return static_cast<TSynEdit*>(widget()); }

void* SynEditAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State SynEditAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.multiLine = true;
  s.selectableText = true;
  s.editable = !Editor()->isReadOnly();
  s.readOnly = Editor()->isReadOnly();
  return s;
}

QString SynEditAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return text(0, characterCount());
  return QAccessibleWidget::text(t);
}

void SynEditAccessible::setText(QAccessible::Text t, const QString& text) {
  // What AT-SPI's SetTextContents arrives as.
  if (t == QAccessible::Value) Replace(0, characterCount(), text);
  else QAccessibleWidget::setText(t, text);
}

// ---------------------------------------------------------------------------
// Offsets

void SynEditAccessible::EnsureIndex() const {
  if (FIndexed) return;
  Editor()->SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX, kUtf16);
  FIndexed = true;
}

bool SynEditAccessible::AsciiLine(long line) const {
  // As many code units as bytes, its line break included: every character
  // is one byte (any other takes fewer units than bytes). Within such a
  // line nothing needs counting, which on a long line is the cost of a key.
  const TSynEdit* e = Editor();
  const long units = e->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line + 1), kUtf16) -
                     e->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), kUtf16);
  return units == e->SendScintilla(Sci::SCI_LINELENGTH, line);
}

int SynEditAccessible::OffsetOf(long position) const {
  EnsureIndex();
  const TSynEdit* e = Editor();
  const long line = e->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
  const long start = e->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  const long within = AsciiLine(line) ? position - start : e->SendScintilla(Sci::SCI_COUNTCODEUNITS, start, position);
  return static_cast<int>(e->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, line, kUtf16) + within);
}

long SynEditAccessible::PositionOf(int offset) const {
  EnsureIndex();
  const TSynEdit* e = Editor();
  offset = std::clamp(offset, 0, TextCount());
  const long line = e->SendScintilla(Sci::SCI_LINEFROMINDEXPOSITION, offset, kUtf16);
  const long start = e->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  const long within = offset - e->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, line, kUtf16);
  if (within == 0) return start;
  if (AsciiLine(line)) return start + within;
  // Scintilla answers 0 for an offset inside a surrogate pair: the pair's start.
  const long position = e->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, start, within);
  return position > 0 ? position : e->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, start, within - 1);
}

int SynEditAccessible::characterCount() const {
  const auto blanks = HeldBlanks();
  return TextCount() + (blanks ? blanks->count : 0);
}

std::optional<SynEditAccessible::Blanks> SynEditAccessible::HeldBlanks() const {
  const TSynEdit* e = Editor();
  const long line = e->SendScintilla(Sci::SCI_LINEFROMPOSITION, Carets(*e).Main().position);
  const long count = e->HeldBlankCount(line);
  if (count <= 0) return std::nullopt;
  const long end = e->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
  return Blanks{end, OffsetOf(end), static_cast<int>(count)};
}

int SynEditAccessible::OffsetOf(Caret place, const std::optional<Blanks>& blanks) const {
  const int offset = OffsetOf(place.position);
  if (!blanks || place.position < blanks->end) return offset;
  if (place.position > blanks->end) return offset + blanks->count;
  return offset + static_cast<int>(std::min<long>(place.virtualSpace, blanks->count));
}

Caret SynEditAccessible::PlaceOf(int offset, const std::optional<Blanks>& blanks) const {
  if (!blanks || offset <= blanks->at) return {PositionOf(offset), 0};
  if (offset <= blanks->at + blanks->count) return {blanks->end, offset - blanks->at};
  return {PositionOf(offset - blanks->count), 0};
}

// The text's own code units, held blanks not counted.
int SynEditAccessible::TextCount() const {
  EnsureIndex();
  const TSynEdit* e = Editor();
  return static_cast<int>(
      e->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, e->SendScintilla(Sci::SCI_GETLINECOUNT), kUtf16));
}

QString SynEditAccessible::Range(long from, long to) const {
  if (to <= from) return QString();
  QByteArray bytes(static_cast<int>(to - from) + 1, '\0');
  Editor()->SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, bytes.data());
  bytes.chop(1);
  return QString::fromUtf8(bytes);
}

QString SynEditAccessible::text(int startOffset, int endOffset) const {
  const auto blanks = HeldBlanks();
  const int count = characterCount();
  if (endOffset < 0 || endOffset > count) endOffset = count;
  startOffset = std::clamp(startOffset, 0, endOffset);
  if (!blanks) return Range(PositionOf(startOffset), PositionOf(endOffset));
  // The text before the blanks, the blanks, the text after them.
  const int at = blanks->at, after = at + blanks->count;
  QString result;
  if (startOffset < at) result += Range(PositionOf(startOffset), PositionOf(std::min(endOffset, at)));
  if (startOffset < after && endOffset > at)
    result += QString(std::min(endOffset, after) - std::max(startOffset, at), u' ');
  if (endOffset > after)
    result += Range(PositionOf(std::max(startOffset, after) - blanks->count), PositionOf(endOffset - blanks->count));
  return result;
}

// ---------------------------------------------------------------------------
// Caret and selection

int SynEditAccessible::cursorPosition() const {
  const TSynEdit* e = Editor();
  return OffsetOf(Carets(*e).Main(), HeldBlanks());
}

void SynEditAccessible::setCursorPosition(int position) {
  const Caret place = PlaceOf(position, HeldBlanks());
  Editor()->SelectAsUser(place, place);
}

int SynEditAccessible::selectionCount() const {
  int start, end;
  return Selections(-1, &start, &end);
}

void SynEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  Selections(selectionIndex, startOffset, endOffset);
}

int SynEditAccessible::Selections(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  int count = 0;
  const TSynEdit* e = Editor();
  const auto blanks = HeldBlanks();
  for (unsigned long r = 0, n = e->SendScintilla(Sci::SCI_GETSELECTIONS); r < n; ++r) {
    const int caret = OffsetOf({e->SendScintilla(Sci::SCI_GETSELECTIONNCARET, r),
                                e->SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, r)}, blanks);
    const int anchor = OffsetOf({e->SendScintilla(Sci::SCI_GETSELECTIONNANCHOR, r),
                                 e->SendScintilla(Sci::SCI_GETSELECTIONNANCHORVIRTUALSPACE, r)}, blanks);
    if (caret == anchor) continue;
    if (count++ == selectionIndex) {
      *startOffset = std::min(caret, anchor);
      *endOffset = std::max(caret, anchor);
      break;
    }
  }
  return count;
}

void SynEditAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void SynEditAccessible::removeSelection(int /*selectionIndex*/) {
  TSynEdit* e = Editor();
  const Carets carets(*e);
  carets.Set(carets.Main());
}

void SynEditAccessible::setSelection(int /*selectionIndex*/, int startOffset, int endOffset) {
  const auto blanks = HeldBlanks();
  Editor()->SelectAsUser(PlaceOf(endOffset, blanks), PlaceOf(startOffset, blanks));
}

// ---------------------------------------------------------------------------
// Where and how characters are drawn

QRect SynEditAccessible::characterRect(int offset) const {
  if (offset < 0 || offset >= characterCount()) return QRect();
  const TSynEdit* e = Editor();
  const auto [position, blanksBefore] = PlaceOf(offset, HeldBlanks());
  const long line = e->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
  const long blank = e->SendScintilla(Sci::SCI_TEXTWIDTH, static_cast<long>(Sci::STYLE_DEFAULT), " ");
  const long x = e->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position) + blanksBefore * blank;
  const long y = e->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position);
  // A held blank and the line break, drawn as nothing, take a blank's width.
  const long width = position < e->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line)
                         ? e->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL,
                                            e->SendScintilla(Sci::SCI_POSITIONAFTER, position)) - x
                         : blank;
  const long height = e->SendScintilla(Sci::SCI_TEXTHEIGHT, line);
  const QPoint topLeft = e->viewport()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
  return QRect(topLeft, QSize(static_cast<int>(width), static_cast<int>(height)));
}

int SynEditAccessible::offsetAtPoint(const QPoint& point) const {
  const TSynEdit* e = Editor();
  const QPoint p = e->viewport()->mapFromGlobal(point);
  const auto blanks = HeldBlanks();
  if (blanks && e->SendScintilla(Sci::SCI_POSITIONFROMPOINT, static_cast<long>(p.x()), static_cast<long>(p.y())) == blanks->end) {
    // On the held blanks, drawn after the line's text.
    const long blank = e->SendScintilla(Sci::SCI_TEXTWIDTH, static_cast<long>(Sci::STYLE_DEFAULT), " ");
    const long past = p.x() - e->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, blanks->end);
    if (past >= 0 && past < blanks->count * blank) return blanks->at + static_cast<int>(past / blank);
  }
  const long position = e->SendScintilla(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, static_cast<long>(p.x()),
                                         static_cast<long>(p.y()));
  return position < 0 ? -1 : OffsetOf({position, 0}, blanks);
}

void SynEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
  const auto blanks = HeldBlanks();
  Editor()->SendScintilla(Sci::SCI_SCROLLRANGE, PlaceOf(endIndex, blanks).position, PlaceOf(startIndex, blanks).position);
}

QString SynEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // As Qt's own text widgets: -2 is the caret, the end reads as the last
  // character.
  const int count = characterCount();
  if (offset == -2) offset = cursorPosition();
  if (offset == -1 || offset == count) offset = count - 1;
  if (offset < 0 || offset >= count) {
    *startOffset = *endOffset = -1;
    return QString();
  }
  TSynEdit* e = Editor();
  const auto blanks = HeldBlanks();
  const long position = PlaceOf(offset, blanks).position;
  const long line = e->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
  const long lineStart = e->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  // The run stays within the line and its line break.
  const long lineEnd = std::max(e->SendScintilla(Sci::SCI_POSITIONFROMLINE, line + 1), position + 1);
  if (const long styled = e->SendScintilla(Sci::SCI_GETENDSTYLED); styled < lineEnd)
    e->SendScintilla(Sci::SCI_COLOURISE, styled, lineEnd);

  // The emphasised brackets are drawn in a style of their own.
  const auto emphasis = e->BracketEmphasis();
  auto emphasised = [&emphasis](long p) { return emphasis && (p == emphasis->first || p == emphasis->second); };
  long style;
  long from = position, to = e->SendScintilla(Sci::SCI_POSITIONAFTER, position);
  const bool onBlanks = blanks && offset >= blanks->at && offset < blanks->at + blanks->count;
  if (onBlanks) {
    // The held blanks are plain.
    style = Sci::STYLE_DEFAULT;
    *startOffset = blanks->at;
    *endOffset = blanks->at + blanks->count;
  } else if (emphasised(position)) {
    style = Sci::STYLE_BRACELIGHT;
  } else {
    style = e->SendScintilla(Sci::SCI_GETSTYLEAT, position);
    while (from > lineStart && !emphasised(from - 1) && e->SendScintilla(Sci::SCI_GETSTYLEAT, from - 1) == style)
      --from;
    while (to < lineEnd && !emphasised(to) && e->SendScintilla(Sci::SCI_GETSTYLEAT, to) == style) ++to;
    // A run before held blanks ends where they begin.
    if (blanks && from < blanks->end && to > blanks->end) to = blanks->end;
  }
  if (!onBlanks) {
    *startOffset = OffsetOf({from, 0}, blanks);
    *endOffset = OffsetOf({to, 0}, blanks);
  }

  QByteArray family(256, '\0');
  e->SendScintilla(Sci::SCI_STYLEGETFONT, style, family.data());
  family.truncate(static_cast<int>(qstrlen(family.constData())));
  // The size the user chose; one the platform could not draw as it is reads
  // as the size drawn.
  const EditorFont& font = e->Font();
  const int points =
      font.Size() > 0 ? font.Size()
                      : std::max(1, FontArithmetic::MulDiv(e->DrawnFont().pixelSize(), 72, font.PixelsPerInch()));
  // QScintilla hands Qt's weights on as negative numbers.
  const bool bold = std::abs(e->SendScintilla(Sci::SCI_STYLEGETWEIGHT, style)) >= QFont::DemiBold;
  const bool italic = e->SendScintilla(Sci::SCI_STYLEGETITALIC, style) != 0;

  QString result;
  auto add = [&result](const char* name, const QString& value) {
    result += QLatin1String(name) + QLatin1Char(':') + value + QLatin1Char(';');
  };
  add("background-color", Rgb(e->SendScintilla(Sci::SCI_STYLEGETBACK, style)));
  add("color", Rgb(e->SendScintilla(Sci::SCI_STYLEGETFORE, style)));
  add("font-family", Quoted(family.isEmpty() ? e->DrawnFont().family() : QString::fromUtf8(family)));
  add("font-size", QStringLiteral("%1pt").arg(points));
  add("font-style", italic ? QStringLiteral("italic") : QStringLiteral("normal"));
  add("font-weight", bold ? QStringLiteral("bold") : QStringLiteral("normal"));
  return result;
}

// ---------------------------------------------------------------------------
// Edits

void SynEditAccessible::Replace(int startOffset, int endOffset, const QString& text) {
  TSynEdit* e = Editor();
  if (e->isReadOnly()) return;
  const int count = characterCount();
  endOffset = std::clamp(endOffset < 0 ? count : endOffset, 0, count);
  startOffset = std::clamp(startOffset, 0, endOffset);
  // Text put in among held blanks comes after those before it.
  const auto blanks = HeldBlanks();
  const Caret from = PlaceOf(startOffset, blanks);
  e->ReplaceAsUser(from.position, PlaceOf(endOffset, blanks).position,
                   QString(static_cast<qsizetype>(from.virtualSpace), u' ') + text);
}

void SynEditAccessible::deleteText(int startOffset, int endOffset) { Replace(startOffset, endOffset, QString()); }

void SynEditAccessible::insertText(int offset, const QString& text) { Replace(offset, offset, text); }

void SynEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  Replace(startOffset, endOffset, text);
}

// ---------------------------------------------------------------------------
// Events

// NOTE: QScintilla itself reports every change the editor is told of after
// it happened (the first change of each undo step, undo and redo; see the
// event mask in TSynEdit::Configure), whatever interface is in place. The
// editor is told of every change before it happens: each is held here and
// reported once it is clear that QScintilla will not, at the next change or
// update of the view, when the text is still as the change left it.
void SynEditAccessible::TextChanging(TSynEdit& editor, bool insertion, long position, long length) {
  if (!QAccessible::isActive() || length <= 0) return;
  auto* self = dynamic_cast<SynEditAccessible*>(QAccessible::queryAccessibleInterface(&editor));
  if (self == nullptr) return;
  self->ReportHeldChange();
  self->ReportBlanks(true);
  // The offset is the same before and after the change; a removal's text is
  // there only before it.
  self->FHeld = HeldChange{insertion, self->OffsetOf(position), position, length,
                           insertion ? QString() : self->Range(position, position + length)};
}

void SynEditAccessible::TextChangeReported(TSynEdit& editor) {
  if (!QAccessible::isActive()) return;
  if (auto* self = dynamic_cast<SynEditAccessible*>(QAccessible::queryAccessibleInterface(&editor)))
    self->FHeld.reset();
}

void SynEditAccessible::ReportHeldChange() {
  if (!FHeld) return;
  const HeldChange held = *FHeld;
  FHeld.reset();
  if (held.insertion) {
    QAccessibleTextInsertEvent event(Editor(), held.offset, Range(held.position, held.position + held.length));
    QAccessible::updateAccessibility(&event);
  } else {
    QAccessibleTextRemoveEvent event(Editor(), held.offset, held.text);
    QAccessible::updateAccessibility(&event);
  }
}

void SynEditAccessible::SelectionMayHaveMoved(TSynEdit& editor) {
  if (!QAccessible::isActive()) return;
  auto* self = dynamic_cast<SynEditAccessible*>(QAccessible::queryAccessibleInterface(&editor));
  if (self == nullptr) return;
  self->ReportHeldChange();
  self->ReportBlanks(false);
  const int caret = self->cursorPosition();
  int from = caret, to = caret;
  if (self->selectionCount() > 0) self->selection(0, &from, &to);
  if (caret != self->FCaretOffset) {
    self->FCaretOffset = caret;
    QAccessibleTextCursorEvent event(&editor, caret);
    QAccessible::updateAccessibility(&event);
  }
  if (from != self->FSelectionStart || to != self->FSelectionEnd) {
    const bool was = self->FSelectionStart != self->FSelectionEnd;
    self->FSelectionStart = from;
    self->FSelectionEnd = to;
    if (was || from != to) {
      QAccessibleTextSelectionEvent event(&editor, from, to);
      QAccessible::updateAccessibility(&event);
    }
  }
}

void SynEditAccessible::ReportBlanks(bool beforeChange) {
  // NOTE: the text changes are reported in offsets of the text alone (so
  // QScintilla's own reports are): the held blanks are taken out first and
  // put back once the change is done and the caret has settled.
  const std::optional<Blanks> now = beforeChange ? std::nullopt : HeldBlanks();
  const std::optional<Blanks> was = FBlanksReported;
  if (was == now) return;
  FBlanksReported = now;
  auto insert = [this](int at, int count) {
    QAccessibleTextInsertEvent event(Editor(), at, QString(count, u' '));
    QAccessible::updateAccessibility(&event);
  };
  auto remove = [this](int at, int count) {
    QAccessibleTextRemoveEvent event(Editor(), at, QString(count, u' '));
    QAccessible::updateAccessibility(&event);
  };
  if (was && now && was->at == now->at) {
    if (now->count > was->count) insert(was->at + was->count, now->count - was->count);
    else remove(now->at + now->count, was->count - now->count);
    return;
  }
  if (was) remove(was->at, was->count);
  if (now) insert(now->at, now->count);
}
