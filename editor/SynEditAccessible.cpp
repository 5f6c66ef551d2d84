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
  offset = std::clamp(offset, 0, characterCount());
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
  const int count = characterCount();
  if (endOffset < 0 || endOffset > count) endOffset = count;
  startOffset = std::clamp(startOffset, 0, endOffset);
  return Range(PositionOf(startOffset), PositionOf(endOffset));
}

// ---------------------------------------------------------------------------
// Caret and selection

int SynEditAccessible::cursorPosition() const {
  const TSynEdit* e = Editor();
  return OffsetOf(e->SendScintilla(Sci::SCI_GETSELECTIONNCARET, e->SendScintilla(Sci::SCI_GETMAINSELECTION)));
}

void SynEditAccessible::setCursorPosition(int position) {
  const long p = PositionOf(position);
  TSynEdit* e = Editor();
  e->SelectAsUser(p, p);
}

int SynEditAccessible::selectionCount() const {
  const TSynEdit* e = Editor();
  int count = 0;
  for (long r = 0, n = e->SendScintilla(Sci::SCI_GETSELECTIONS); r < n; ++r)
    if (e->SendScintilla(Sci::SCI_GETSELECTIONNSTART, r) < e->SendScintilla(Sci::SCI_GETSELECTIONNEND, r)) ++count;
  return count;
}

void SynEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const TSynEdit* e = Editor();
  for (long r = 0, n = e->SendScintilla(Sci::SCI_GETSELECTIONS); r < n; ++r) {
    const long from = e->SendScintilla(Sci::SCI_GETSELECTIONNSTART, r);
    const long to = e->SendScintilla(Sci::SCI_GETSELECTIONNEND, r);
    if (from < to && selectionIndex-- == 0) {
      *startOffset = OffsetOf(from);
      *endOffset = OffsetOf(to);
      return;
    }
  }
}

void SynEditAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void SynEditAccessible::removeSelection(int /*selectionIndex*/) {
  TSynEdit* e = Editor();
  const Carets carets(*e);
  carets.Set(carets.Main());
}

void SynEditAccessible::setSelection(int /*selectionIndex*/, int startOffset, int endOffset) {
  TSynEdit* e = Editor();
  e->SelectAsUser(PositionOf(endOffset), PositionOf(startOffset));
}

// ---------------------------------------------------------------------------
// Where and how characters are drawn

QRect SynEditAccessible::characterRect(int offset) const {
  if (offset < 0 || offset >= characterCount()) return QRect();
  const TSynEdit* e = Editor();
  const long position = PositionOf(offset);
  const long line = e->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
  const long x = e->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position);
  const long y = e->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position);
  // The line break is drawn as nothing: it takes a blank's width.
  const long width = position < e->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line)
                         ? e->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL,
                                            e->SendScintilla(Sci::SCI_POSITIONAFTER, position)) - x
                         : e->SendScintilla(Sci::SCI_TEXTWIDTH, static_cast<long>(Sci::STYLE_DEFAULT), " ");
  const long height = e->SendScintilla(Sci::SCI_TEXTHEIGHT, line);
  const QPoint topLeft = e->viewport()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
  return QRect(topLeft, QSize(static_cast<int>(width), static_cast<int>(height)));
}

int SynEditAccessible::offsetAtPoint(const QPoint& point) const {
  const TSynEdit* e = Editor();
  const QPoint p = e->viewport()->mapFromGlobal(point);
  const long position = e->SendScintilla(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, static_cast<long>(p.x()),
                                         static_cast<long>(p.y()));
  return position < 0 ? -1 : OffsetOf(position);
}

void SynEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
  Editor()->SendScintilla(Sci::SCI_SCROLLRANGE, PositionOf(endIndex), PositionOf(startIndex));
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
  const long position = PositionOf(offset);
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
  if (emphasised(position)) {
    style = Sci::STYLE_BRACELIGHT;
  } else {
    style = e->SendScintilla(Sci::SCI_GETSTYLEAT, position);
    while (from > lineStart && !emphasised(from - 1) && e->SendScintilla(Sci::SCI_GETSTYLEAT, from - 1) == style)
      --from;
    while (to < lineEnd && !emphasised(to) && e->SendScintilla(Sci::SCI_GETSTYLEAT, to) == style) ++to;
  }
  *startOffset = OffsetOf(from);
  *endOffset = OffsetOf(to);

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
  e->ReplaceAsUser(PositionOf(startOffset), PositionOf(endOffset), text);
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
