#include "TSynEdit.h"

#include "TSynSQLSyn.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Sci = QsciScintillaBase;

const QString kStoredFontName = QStringLiteral("Courier New");
constexpr int kStoredFontHeight = -16;
constexpr int kTabWidth = 8;
constexpr int kBlockIndent = 2;
constexpr int kRightEdge = 80;
// Larger fonts are drawn at this pixel size: Qt and the glyph caches fail
// long before the size reaches int range.
constexpr int kMaxPixelSize = 4096;

// The gutter, 12 px: a separator of 1 px white and 1 px grey, then the
// 10 px strip of the code-folding part, which stays empty.
constexpr int kMarginCount = 5;
constexpr int kSeparatorMargin = 0, kSeparatorLineMargin = 1, kFoldMargin = 2;
constexpr int kFoldMarginWidth = 10;

const QColor kGray(128, 128, 128);
const QColor kSilver(192, 192, 192);

constexpr bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// The colouring state at each line start, for the bracket rules: stored by
// the attached highlighter, or found by scanning from the top when there is
// none.
class EditorLineSource final : public SqlLineSource {
public:
  EditorLineSource(const QsciScintilla& editor, bool highlighted) : FEditor(editor), FHighlighted(highlighted) {
    FText = reinterpret_cast<const char*>(
        FEditor.SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    FLineCount = static_cast<int>(FEditor.SendScintilla(Sci::SCI_GETLINECOUNT));
  }

  int LineCount() override { return FLineCount; }

  std::string_view Line(int line) override {
    const long start = FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = FEditor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    return std::string_view(FText + start, static_cast<std::size_t>(end - start));
  }

  SqlLineState StartState(int line) override {
    if (line <= 0) return SqlLineState::Normal;
    if (FHighlighted) {
      const long needed = FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
      const long styled = FEditor.SendScintilla(Sci::SCI_GETENDSTYLED);
      if (styled < needed) FEditor.SendScintilla(Sci::SCI_COLOURISE, styled, needed);
      const long state = FEditor.SendScintilla(Sci::SCI_GETLINESTATE, line - 1);
      return state >= 0 && state <= 2 ? static_cast<SqlLineState>(state) : SqlLineState::Normal;
    }
    // No stored states: scan from the top once, then reuse.
    std::vector<SqlToken> tokens;
    while (static_cast<int>(FStates.size()) <= line) {
      if (FStates.empty()) FStates.push_back(SqlLineState::Normal);
      const int l = static_cast<int>(FStates.size()) - 1;
      tokens.clear();
      FStates.push_back(TokenizeSqlLine(Line(l), FStates.back(), tokens));
    }
    return FStates[line];
  }

private:
  const QsciScintilla& FEditor;
  bool FHighlighted;
  const char* FText = nullptr;
  int FLineCount = 0;
  std::vector<SqlLineState> FStates;
};

}  // namespace

// Collects the positions an edit touches, groups it into one undo step when
// asked to, and trims the blanks it leaves at line ends before the step ends.
class TSynEdit::EditScope {
public:
  EditScope(TSynEdit& editor, bool group) : FEditor(editor), FGroup(group) {
    if (FEditor.FRecordDepth++ == 0) FEditor.FEdits.clear();
    if (FGroup) FEditor.SendScintilla(Sci::SCI_BEGINUNDOACTION);
  }
  EditScope(const EditScope&) = delete;
  EditScope& operator=(const EditScope&) = delete;
  ~EditScope() {
    if (FEditor.FRecordDepth == 1) FEditor.Normalize();
    --FEditor.FRecordDepth;
    if (FGroup) FEditor.SendScintilla(Sci::SCI_ENDUNDOACTION);
  }

private:
  TSynEdit& FEditor;
  bool FGroup;
};

TSynEdit::TSynEdit(QWidget* parent) : TSynEdit(0, parent) {}

TSynEdit::TSynEdit(int pixelsPerInch, QWidget* parent)
    : QsciScintilla(parent),
      FLines(*this),
      FFont(pixelsPerInch > 0 ? pixelsPerInch : logicalDpiY(), kStoredFontName, kStoredFontHeight),
      FKeystrokes(StoredKeyStrokes()) {
  Configure();
}

TSynEdit::~TSynEdit() {
  FFont.OnChange = nullptr;
  if (FHighlighter) setLexer(nullptr);
}

void TSynEdit::Configure() {
  // The key table replaces every binding of the control.
  SendScintilla(SCI_CLEARALLCMDKEYS);

  setUtf8(true);
  setEolMode(EolUnix);  // Text() writes CR LF whatever the lines hold
  SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
  setAutoIndent(false);  // done by the line-break command
  setBraceMatching(NoBraceMatch);
  setTabWidth(kTabWidth);
  setIndentationsUseTabs(false);
  setIndentationWidth(kBlockIndent);
  setTabIndents(false);
  setBackspaceUnindents(false);
  SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, SCVS_USERACCESSIBLE | SCVS_RECTANGULARSELECTION);
  SendScintilla(SCI_SETMULTIPLESELECTION, 0);
  SendScintilla(SCI_SETADDITIONALSELECTIONTYPING, 0);
  setWrapMode(WrapNone);
  // The layouts of all shown lines are kept, not only the caret's, so that
  // the caret leaving a long line and coming back does not measure it again.
  SendScintilla(SCI_SETLAYOUTCACHE, static_cast<long>(SC_CACHE_PAGE));

  // A vertical scroll bar only while the lines do not fit, never a horizontal one.
  SendScintilla(SCI_SETHSCROLLBAR, 0);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  for (int m = 0; m < kMarginCount; ++m) {
    SendScintilla(SCI_SETMARGINTYPEN, m, SC_MARGIN_COLOUR);
    SendScintilla(SCI_SETMARGINWIDTHN, m, 0L);
    SendScintilla(SCI_SETMARGINMASKN, m, 0L);
    SendScintilla(SCI_SETMARGINSENSITIVEN, m, 0L);
  }
  SendScintilla(SCI_SETMARGINWIDTHN, kSeparatorMargin, 1);
  SendScintilla(SCI_SETMARGINBACKN, kSeparatorMargin, QColor(Qt::white));
  SendScintilla(SCI_SETMARGINWIDTHN, kSeparatorLineMargin, 1);
  SendScintilla(SCI_SETMARGINBACKN, kSeparatorLineMargin, kGray);
  SendScintilla(SCI_SETMARGINWIDTHN, kFoldMargin, kFoldMarginWidth);
  SendScintilla(SCI_SETMARGINBACKN, kFoldMargin, QApplication::palette().color(QPalette::Button));

  setEdgeMode(EdgeLine);
  setEdgeColumn(kRightEdge);
  setEdgeColor(kSilver);
  setCaretLineVisible(false);
  const QPalette palette = QApplication::palette();
  setSelectionBackgroundColor(palette.color(QPalette::Highlight));
  setSelectionForegroundColor(palette.color(QPalette::HighlightedText));
  setColor(palette.color(QPalette::Text));
  setPaper(Qt::white);
  SetInsertMode(true);

  // No drag-and-drop editing: nothing is dropped in, and a press inside a
  // selection places the caret instead of starting a drag (mousePressEvent).
  setAcceptDrops(false);

  // NOTE: QScintilla turns every insertion and deletion it is told about into
  // an accessibility event whose offset it counts from the start of the text,
  // which makes each keystroke cost in proportion to the caret's position.
  // The editor is told about changes before they happen (all it needs) and,
  // afterwards, only about the first change of each undo step and about undo
  // and redo: typing into a long text stays cheap.
  SendScintilla(SCI_SETMODEVENTMASK,
                static_cast<unsigned long>(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE | SC_STARTACTION |
                                           SC_PERFORMED_UNDO | SC_PERFORMED_REDO));
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &TSynEdit::OnModified);
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TSynEdit::OnUpdateUI);
  FFont.OnChange = [this] { ApplyFont(); };
  ApplyFont();
}

// ---------------------------------------------------------------------------
// Text and lines

QString TSynEdit::Text() const {
  if (FNoLine) return QString();
  const long length = SendScintilla(SCI_GETLENGTH);
  const auto* all = reinterpret_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  QByteArray result;
  result.reserve(length + 2 * lines);
  for (long line = 0; line < lines; ++line) {
    const long start = LineStart(line);
    result.append(all + start, LineEnd(line) - start);
    result.append("\r\n", 2);
  }
  return QString::fromUtf8(result);
}

int TSynEditLines::Count() const {
  return FEditor.FNoLine ? 0 : static_cast<int>(FEditor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
}

QString TSynEditLines::Strings(int index) const {
  if (index < 0 || index >= Count()) return QString();
  const long start = FEditor.LineStart(index);
  const long end = FEditor.LineEnd(index);
  QByteArray bytes(static_cast<int>(end - start) + 1, '\0');
  FEditor.SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, bytes.data());
  bytes.chop(1);
  return QString::fromUtf8(bytes);
}

void TSynEditLines::Clear() {
  if (Count() == 0) return;
  TSynEdit& e = FEditor;
  e.FLoading = true;
  e.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
  e.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
  e.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
  e.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  e.FLoading = false;
  e.FNoLine = true;
  e.FUndoSteps = e.FRedoSteps = 0;
  e.SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, -1);
  e.FBookmarks.fill({});
  e.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, 0);
  e.SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
  e.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0);
  e.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0);
  e.UpdateBracketEmphasis();
  e.viewport()->update();
}

void TSynEditLines::Add(const QString& line) {
  TSynEdit& e = FEditor;
  QByteArray bytes = line.toUtf8();
  if (!e.FNoLine) bytes.prepend('\n');
  e.FLoading = true;
  e.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
  e.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
  e.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
  e.FLoading = false;
  e.FNoLine = false;
}

// ---------------------------------------------------------------------------
// Font

void TSynEdit::ApplyFont() {
  // The family: the stored name when the font database gives a fixed-pitch
  // face for it, otherwise the system's fixed font.
  QFont probe(FFont.Name());
  probe.setStyleHint(QFont::TypeWriter);
  const QFontInfo info(probe);
  const QString family =
      info.fixedPitch() ? info.family() : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();

  const int height = FFont.Height();
  int pixels;
  if (height < 0) {
    pixels = height == std::numeric_limits<int>::min() ? kMaxPixelSize : -height;
  } else if (height > 0) {
    // A cell height: the character height is the part without the leading.
    QFont reference(family);
    reference.setPixelSize(100);
    const double cell = QFontMetricsF(reference).height();
    pixels = static_cast<int>(std::lround(std::min<double>(height, kMaxPixelSize * 2.0) * 100.0 / cell));
  } else {
    pixels = QFontInfo(QApplication::font()).pixelSize();
  }
  pixels = std::clamp(pixels, 1, kMaxPixelSize);

  QFont drawn(family);
  drawn.setStyleHint(QFont::TypeWriter);
  drawn.setFixedPitch(true);
  // QScintilla hands fonts on in points; convert at the density it draws with.
  const int dpi = std::max(1, viewport()->logicalDpiY());
  drawn.setPointSizeF(pixels * 72.0 / dpi);
  FDrawnFont = drawn;
  FDrawnFont.setPixelSize(pixels);

  const QColor text = QApplication::palette().color(QPalette::Text);
  if (FHighlighter) FHighlighter->SetEditorFont(drawn, text);
  else setFont(drawn);
  ApplyBracketStyle(FBracketItalic);
}

void TSynEdit::ApplyBracketStyle(bool italic) {
  FBracketItalic = italic;
  QFont bold = FDrawnFont;
  bold.setBold(true);
  const int dpi = std::max(1, viewport()->logicalDpiY());
  const double points = FDrawnFont.pixelSize() * 72.0 / dpi;
  SendScintilla(SCI_STYLESETFONT, STYLE_BRACELIGHT, bold.family().toLatin1().constData());
  SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_BRACELIGHT, static_cast<long>(std::lround(points * static_cast<double>(SC_FONT_SIZE_MULTIPLIER))));
  // QScintilla's way of passing a Qt weight: its negative.
  SendScintilla(SCI_STYLESETWEIGHT, STYLE_BRACELIGHT, static_cast<long>(-bold.weight()));
  SendScintilla(SCI_STYLESETITALIC, STYLE_BRACELIGHT, italic ? 1L : 0L);
  SendScintilla(SCI_STYLESETFORE, STYLE_BRACELIGHT, QApplication::palette().color(QPalette::Text));
  SendScintilla(SCI_STYLESETBACK, STYLE_BRACELIGHT, QColor(Qt::white));
}

void TSynEdit::SetHighlighter(TSynSQLSyn* highlighter) {
  if (FHighlighter == highlighter) return;
  FHighlighter = highlighter;
  setLexer(highlighter);
  ApplyFont();
  if (!highlighter) {
    setColor(QApplication::palette().color(QPalette::Text));
    setPaper(Qt::white);
  }
  UpdateBracketEmphasis();
}

// ---------------------------------------------------------------------------
// Positions

TSynEdit::Caret TSynEdit::MainCaret() const {
  const long main = SendScintilla(SCI_GETMAINSELECTION);
  return {SendScintilla(SCI_GETSELECTIONNCARET, main), SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, main)};
}

TSynEdit::Caret TSynEdit::MainAnchor() const {
  const long main = SendScintilla(SCI_GETMAINSELECTION);
  return {SendScintilla(SCI_GETSELECTIONNANCHOR, main), SendScintilla(SCI_GETSELECTIONNANCHORVIRTUALSPACE, main)};
}

void TSynEdit::SetCaretAndAnchor(Caret caret, Caret anchor) {
  // An empty selection first: it also turns a column selection back into a
  // normal one, which setting the range alone does not.
  SendScintilla(SCI_SETEMPTYSELECTION, caret.position);
  SendScintilla(SCI_SETSELECTION, caret.position, anchor.position);
  SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, caret.virtualSpace);
  SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, anchor.virtualSpace);
  SendScintilla(SCI_CHOOSECARETX);
}

long TSynEdit::Column(long position) const { return SendScintilla(SCI_GETCOLUMN, position); }
long TSynEdit::LineOf(long position) const { return SendScintilla(SCI_LINEFROMPOSITION, position); }
long TSynEdit::LineStart(long line) const { return SendScintilla(SCI_POSITIONFROMLINE, line); }
long TSynEdit::LineEnd(long line) const { return SendScintilla(SCI_GETLINEENDPOSITION, line); }

int TSynEdit::CaretX() const {
  const Caret c = MainCaret();
  return static_cast<int>(Column(c.position) + c.virtualSpace + 1);
}

int TSynEdit::CaretY() const { return static_cast<int>(LineOf(MainCaret().position) + 1); }

bool TSynEdit::InsertMode() const { return !overwriteMode(); }

void TSynEdit::SetInsertMode(bool insert) {
  setOverwriteMode(!insert);
  SendScintilla(SCI_SETCARETSTYLE, insert ? CARETSTYLE_LINE : CARETSTYLE_BLOCK);
}

int TSynEdit::BookmarkLine(int n) const {
  if (n < 0 || n > 9 || FBookmarks[n].handle < 0) return -1;
  return static_cast<int>(SendScintilla(SCI_MARKERLINEFROMHANDLE, FBookmarks[n].handle));
}

// ---------------------------------------------------------------------------
// Keys and other input

int TSynEdit::KeyFromEvent(const QKeyEvent* e) const {
  const int key = e->key();
  // Keypad digits have codes of their own in the table's key set.
  if ((e->modifiers() & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
  if (const int code = VirtualKeyFromQtKey(key)) return code;
  // With Shift (or on layouts whose digit row types symbols) Qt reports the
  // symbol; the key table means the physical digit key.
  const QString platform = QGuiApplication::platformName();
  if (platform == u"xcb" || platform.startsWith(u"wayland")) return DigitRowVirtualKey(e->nativeScanCode());
  return 0;
}

std::optional<TSynEditorCommand> TSynEdit::CommandForKey(const QKeyEvent* e) const {
  const int key = KeyFromEvent(e);
  if (key == 0 || (e->modifiers() & Qt::MetaModifier)) return std::nullopt;
  TShiftState shift = ShiftStateFromQt(e->modifiers());
  if (e->key() == Qt::Key_Backtab) shift |= ssShift;
  return FindKeyCommand(FKeystrokes, key, shift);
}

bool TSynEdit::IsTextInput(const QKeyEvent* e) const {
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = e->text();
  if (text.isEmpty()) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

bool TSynEdit::event(QEvent* e) {
  // Keys of the table and typed characters are the editor's, not shortcuts.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (CommandForKey(k) || IsTextInput(k)) {
      e->accept();
      return true;
    }
  }
  return QsciScintilla::event(e);
}

void TSynEdit::keyPressEvent(QKeyEvent* e) {
  if (const auto command = CommandForKey(e)) {
    ExecuteCommand(*command);
    e->accept();
    return;
  }
  if (IsTextInput(e)) {
    TypeText(e);
    UpdateBracketEmphasis();
    e->accept();
    return;
  }
  // Not the editor's: nothing happens here (the context-menu key still
  // becomes a context-menu event).
  e->ignore();
}

void TSynEdit::TypeText(QKeyEvent* e) {
  FNoLine = false;
  const QString text = e->text();
  const bool empty = SendScintilla(SCI_GETSELECTIONEMPTY) != 0;
  const Caret caret = MainCaret();
  const bool atLineEnd = caret.position == LineEnd(LineOf(caret.position));
  if (empty && atLineEnd && std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; })) {
    HoldBlanks(text.size());
    return;
  }
  // Typing coalesces into one undo step; only an edit that may leave blanks
  // at the line end is grouped with their removal.
  const bool group = !empty || overwriteMode() || text.contains(u' ') || RestOfLineIsBlank(caret.position);
  EditScope scope(*this, group);
  QsciScintillaBase::keyPressEvent(e);
}

void TSynEdit::inputMethodEvent(QInputMethodEvent* e) {
  if (!e->commitString().isEmpty()) FNoLine = false;
  EditScope scope(*this, false);
  QsciScintilla::inputMethodEvent(e);
}

void TSynEdit::contextMenuEvent(QContextMenuEvent* e) {
  if (FPopupMenu) FPopupMenu->popup(e->globalPos());
  e->accept();
}

void TSynEdit::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier) &&
      SendScintilla(SCI_GETSELECTIONEMPTY) == 0) {
    const Caret caret = MainCaret();
    SetCaretAndAnchor(caret, caret);
  }
  if (e->button() == Qt::MiddleButton) {
    // Pasting the X selection is an edit like any other.
    {
      EditScope scope(*this, true);
      QsciScintilla::mousePressEvent(e);
    }
    UpdateBracketEmphasis();
    return;
  }
  QsciScintilla::mousePressEvent(e);
  UpdateBracketEmphasis();
}

void TSynEdit::mouseReleaseEvent(QMouseEvent* e) {
  QsciScintilla::mouseReleaseEvent(e);
  UpdateBracketEmphasis();
}

void TSynEdit::wheelEvent(QWheelEvent* e) {
  // Ctrl+wheel would zoom, which would break the font-size commands' link
  // between Font.Size and the drawn size: scroll instead.
  if (e->modifiers() & Qt::ControlModifier) {
    QWheelEvent plain(e->position(), e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(),
                      e->modifiers() & ~Qt::ControlModifier, e->phase(), e->inverted(), e->source());
    QsciScintilla::wheelEvent(&plain);
    e->setAccepted(plain.isAccepted());
    return;
  }
  QsciScintilla::wheelEvent(e);
}

// ---------------------------------------------------------------------------
// Commands

void TSynEdit::ExecuteCommand(TSynEditorCommand command) {
  switch (command) {
    case ecNone: return;
    case ecLeft: Move(Motion::Left, Extend::None); break;
    case ecRight: Move(Motion::Right, Extend::None); break;
    case ecUp: Move(Motion::Up, Extend::None); break;
    case ecDown: Move(Motion::Down, Extend::None); break;
    case ecWordLeft: Move(Motion::WordLeft, Extend::None); break;
    case ecWordRight: Move(Motion::WordRight, Extend::None); break;
    case ecLineStart: Move(Motion::LineStart, Extend::None); break;
    case ecLineEnd: Move(Motion::LineEnd, Extend::None); break;
    case ecPageUp: Move(Motion::PageUp, Extend::None); break;
    case ecPageDown: Move(Motion::PageDown, Extend::None); break;
    case ecPageTop: Move(Motion::PageTop, Extend::None); break;
    case ecPageBottom: Move(Motion::PageBottom, Extend::None); break;
    case ecEditorTop: Move(Motion::EditorTop, Extend::None); break;
    case ecEditorBottom: Move(Motion::EditorBottom, Extend::None); break;
    case ecSelLeft: case ecSelRight: case ecSelUp: case ecSelDown: case ecSelWordLeft: case ecSelWordRight:
    case ecSelLineStart: case ecSelLineEnd: case ecSelPageUp: case ecSelPageDown: case ecSelPageTop:
    case ecSelPageBottom: case ecSelEditorTop: case ecSelEditorBottom: {
      // The selection mode decides how Shift-moves select.
      const Extend extend = FSelectionMode == smColumn ? Extend::Column
                            : FSelectionMode == smLine ? Extend::Lines
                                                       : Extend::Stream;
      Move(static_cast<Motion>(command - ecSelLeft), extend);
      break;
    }
    case ecColSelLeft: Move(Motion::Left, Extend::Column); break;
    case ecColSelRight: Move(Motion::Right, Extend::Column); break;
    case ecColSelUp: Move(Motion::Up, Extend::Column); break;
    case ecColSelDown: Move(Motion::Down, Extend::Column); break;
    case ecColSelLineStart: Move(Motion::LineStart, Extend::Column); break;
    case ecColSelLineEnd: Move(Motion::LineEnd, Extend::Column); break;
    case ecColSelPageUp: Move(Motion::PageUp, Extend::Column); break;
    case ecColSelPageDown: Move(Motion::PageDown, Extend::Column); break;
    case ecColSelPageTop: Move(Motion::PageTop, Extend::Column); break;
    case ecColSelPageBottom: Move(Motion::PageBottom, Extend::Column); break;
    case ecColSelEditorTop: Move(Motion::EditorTop, Extend::Column); break;
    case ecColSelEditorBottom: Move(Motion::EditorBottom, Extend::Column); break;
    case ecScrollUp: SendScintilla(SCI_LINESCROLLUP); break;
    case ecScrollDown: SendScintilla(SCI_LINESCROLLDOWN); break;

    case ecToggleMode: SetInsertMode(!InsertMode()); break;
    case ecCopy: SendScintilla(SCI_COPY); break;
    case ecCut: {
      EditScope scope(*this, true);
      SendScintilla(SCI_CUT);
      break;
    }
    case ecPaste: {
      EditScope scope(*this, true);
      SendScintilla(SCI_PASTE);
      break;
    }
    case ecDeleteChar: {
      EditScope scope(*this, DeletionLeavesTrailingBlank(false));
      SendScintilla(SCI_CLEAR);
      break;
    }
    case ecDeleteLastChar: {
      EditScope scope(*this, DeletionLeavesTrailingBlank(true));
      SendScintilla(SCI_DELETEBACK);
      break;
    }
    case ecDeleteLastWord: {
      EditScope scope(*this, true);
      SendScintilla(SCI_DELWORDLEFT);
      break;
    }
    case ecDeleteWord: {
      EditScope scope(*this, true);
      SendScintilla(SCI_DELWORDRIGHT);
      break;
    }
    case ecDeleteLine: {
      EditScope scope(*this, true);
      SendScintilla(SCI_LINEDELETE);
      break;
    }
    case ecDeleteEOL: {
      EditScope scope(*this, true);
      SendScintilla(SCI_DELLINERIGHT);
      break;
    }
    case ecUndo: Undo(); break;
    case ecRedo: Redo(); break;
    case ecLineBreak: {
      FNoLine = false;
      EditScope scope(*this, true);
      LineBreak();
      break;
    }
    case ecInsertLine: {
      FNoLine = false;
      EditScope scope(*this, true);
      InsertLine();
      break;
    }
    case ecSelectAll: SendScintilla(SCI_SELECTALL); break;
    case ecBlockIndent: {
      EditScope scope(*this, true);
      BlockIndent(true);
      break;
    }
    case ecBlockUnindent: {
      EditScope scope(*this, true);
      BlockIndent(false);
      break;
    }
    case ecTab: {
      FNoLine = false;
      EditScope scope(*this, true);
      Tab();
      break;
    }
    case ecShiftTab: {
      EditScope scope(*this, true);
      ShiftTab();
      break;
    }
    case ecMatchBracket: MatchBracket(); break;
    case ecNormalSelect: SetSelectionMode(smNormal); break;
    case ecColumnSelect: SetSelectionMode(smColumn); break;
    case ecLineSelect: SetSelectionMode(smLine); break;
    case EcToggleMarkupWord: FMarkupWord = !FMarkupWord; break;
    case ecGotoMarker0: case ecGotoMarker1: case ecGotoMarker2: case ecGotoMarker3: case ecGotoMarker4:
    case ecGotoMarker5: case ecGotoMarker6: case ecGotoMarker7: case ecGotoMarker8: case ecGotoMarker9:
      GotoMarker(command - ecGotoMarker0);
      break;
    case ecSetMarker0: case ecSetMarker1: case ecSetMarker2: case ecSetMarker3: case ecSetMarker4:
    case ecSetMarker5: case ecSetMarker6: case ecSetMarker7: case ecSetMarker8: case ecSetMarker9:
      SetMarker(command - ecSetMarker0);
      break;
    // The colouring defines no foldable regions: nothing to fold or unfold.
    case EcFoldLevel0: case EcFoldLevel1: case EcFoldLevel2: case EcFoldLevel6: case EcFoldLevel7:
    case EcFoldLevel8: case EcFoldLevel9: case EcFoldCurrent: case EcUnFoldCurrent:
      break;
  }
  UpdateBracketEmphasis();
}

void TSynEdit::Undo() {
  // The history is cut at MaxUndo steps: older ones are out of reach.
  if (FUndoSteps > 0 && SendScintilla(SCI_CANUNDO)) SendScintilla(SCI_UNDO);
}

void TSynEdit::Redo() {
  if (SendScintilla(SCI_CANREDO)) SendScintilla(SCI_REDO);
}

// ---------------------------------------------------------------------------
// Caret movement

namespace {

struct MotionMessages {
  int plain, stream, column;  // 0: none of Scintilla's own
};

constexpr MotionMessages kMotionMessages[] = {
    {Sci::SCI_CHARLEFT, Sci::SCI_CHARLEFTEXTEND, Sci::SCI_CHARLEFTRECTEXTEND},
    {Sci::SCI_CHARRIGHT, Sci::SCI_CHARRIGHTEXTEND, Sci::SCI_CHARRIGHTRECTEXTEND},
    {Sci::SCI_LINEUP, Sci::SCI_LINEUPEXTEND, Sci::SCI_LINEUPRECTEXTEND},
    {Sci::SCI_LINEDOWN, Sci::SCI_LINEDOWNEXTEND, Sci::SCI_LINEDOWNRECTEXTEND},
    {Sci::SCI_WORDLEFT, Sci::SCI_WORDLEFTEXTEND, 0},
    {Sci::SCI_WORDRIGHT, Sci::SCI_WORDRIGHTEXTEND, 0},
    {Sci::SCI_HOME, Sci::SCI_HOMEEXTEND, Sci::SCI_HOMERECTEXTEND},
    {Sci::SCI_LINEEND, Sci::SCI_LINEENDEXTEND, Sci::SCI_LINEENDRECTEXTEND},
    {Sci::SCI_PAGEUP, Sci::SCI_PAGEUPEXTEND, Sci::SCI_PAGEUPRECTEXTEND},
    {Sci::SCI_PAGEDOWN, Sci::SCI_PAGEDOWNEXTEND, Sci::SCI_PAGEDOWNRECTEXTEND},
    {0, 0, 0},  // page top
    {0, 0, 0},  // page bottom
    {Sci::SCI_DOCUMENTSTART, Sci::SCI_DOCUMENTSTARTEXTEND, 0},
    {Sci::SCI_DOCUMENTEND, Sci::SCI_DOCUMENTENDEXTEND, 0},
};

}  // namespace

void TSynEdit::PlainMove(Motion motion) {
  const MotionMessages& m = kMotionMessages[static_cast<int>(motion)];
  if (m.plain != 0) {
    SendScintilla(m.plain);
    return;
  }
  // First or last whole line in view, keeping the caret's column.
  const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
  long visible = first;
  if (motion == Motion::PageBottom) visible += std::max(1L, SendScintilla(SCI_LINESONSCREEN)) - 1;
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  const long line = std::min(SendScintilla(SCI_DOCLINEFROMVISIBLE, visible), lines - 1);
  MoveToLineColumn(line, CaretX() - 1);
}

void TSynEdit::MoveToLineColumn(long line, long column) {
  const long position = SendScintilla(SCI_FINDCOLUMN, line, column);
  const long reached = Column(position);
  const Caret caret{position, position == LineEnd(line) ? std::max(0L, column - reached) : 0};
  SetCaretAndAnchor(caret, caret);
  SendScintilla(SCI_SCROLLCARET);
}

void TSynEdit::Move(Motion motion, Extend extend) {
  const MotionMessages& m = kMotionMessages[static_cast<int>(motion)];
  if (extend == Extend::None) {
    PlainMove(motion);
    return;
  }
  const int native = extend == Extend::Column ? m.column : m.stream;
  if (native != 0) {
    SendScintilla(native);
  } else {
    // Scintilla has no extending form of this move: move an empty selection
    // from the caret, then span from the old anchor to where it went.
    const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
    const Caret anchor = rectangular ? Caret{SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR),
                                             SendScintilla(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE)}
                                     : MainAnchor();
    const Caret from = rectangular ? Caret{SendScintilla(SCI_GETRECTANGULARSELECTIONCARET),
                                           SendScintilla(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE)}
                                   : MainCaret();
    SetCaretAndAnchor(from, from);
    PlainMove(motion);
    const Caret to = MainCaret();
    if (extend == Extend::Column) {
      SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, anchor.position);
      SendScintilla(SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, anchor.virtualSpace);
      SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, to.position);
      SendScintilla(SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, to.virtualSpace);
    } else {
      SetCaretAndAnchor(to, anchor);
    }
    SendScintilla(SCI_SCROLLCARET);
  }
  if (extend == Extend::Lines) SelectWholeLines();
}

void TSynEdit::SelectWholeLines() {
  // From the start of the anchor's line to the end of the caret's (or the
  // other way round), so the anchor's line can be found again next time.
  const Caret caret = MainCaret();
  const Caret anchor = MainAnchor();
  const long caretLine = LineOf(caret.position);
  const long anchorLine = LineOf(anchor.position);
  if (caret.position >= anchor.position) SetCaretAndAnchor({LineEnd(caretLine), 0}, {LineStart(anchorLine), 0});
  else SetCaretAndAnchor({LineStart(caretLine), 0}, {LineEnd(anchorLine), 0});
}

void TSynEdit::SetSelectionMode(TSynSelectionMode mode) {
  FSelectionMode = mode;
  if (SendScintilla(SCI_GETSELECTIONEMPTY)) return;
  // The current selection is taken over into the new mode.
  const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
  const Caret caret = rectangular ? Caret{SendScintilla(SCI_GETRECTANGULARSELECTIONCARET),
                                          SendScintilla(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE)}
                                  : MainCaret();
  const Caret anchor = rectangular ? Caret{SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR),
                                           SendScintilla(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE)}
                                   : MainAnchor();
  if (mode == smColumn) {
    SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, anchor.position);
    SendScintilla(SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, anchor.virtualSpace);
    SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, caret.position);
    SendScintilla(SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, caret.virtualSpace);
    return;
  }
  SetCaretAndAnchor(caret, anchor);
  if (mode == smLine) SelectWholeLines();
}

// ---------------------------------------------------------------------------
// Trailing blanks

void TSynEdit::HoldBlanks(long count) {
  // Blanks typed at a line's end: the caret moves on past the line end, the
  // text stays as it is.
  Caret caret = MainCaret();
  caret.virtualSpace += count;
  SetCaretAndAnchor(caret, caret);
  SendScintilla(SCI_SCROLLCARET);
}

bool TSynEdit::RestOfLineIsBlank(long position) const {
  const long end = LineEnd(LineOf(position));
  if (position >= end) return false;
  for (long p = position; p < end; ++p)
    if (!IsBlank(static_cast<char>(SendScintilla(SCI_GETCHARAT, p)))) return false;
  return true;
}

bool TSynEdit::DeletionLeavesTrailingBlank(bool backward) const {
  // Grouping a one-character deletion would stop consecutive deletions from
  // coalescing into one undo step; group only when blanks will be removed.
  if (!SendScintilla(SCI_GETSELECTIONEMPTY)) return true;
  const Caret caret = MainCaret();
  if (caret.virtualSpace > 0) return !backward;
  const long line = LineOf(caret.position);
  const long start = LineStart(line);
  const long end = LineEnd(line);
  auto charAt = [this](long p) { return static_cast<char>(SendScintilla(SCI_GETCHARAT, p)); };
  auto endsBlankFrom = [&](long from, long to) {  // [from, to) all blank and not empty
    if (from >= to) return false;
    for (long p = from; p < to; ++p)
      if (!IsBlank(charAt(p))) return false;
    return true;
  };
  if (backward) {
    if (caret.position == start) {
      // Joining with the line above: blanks end the result if this line is blank.
      return line > 0 && (endsBlankFrom(start, end) || (start == end && LineEnd(line - 1) > LineStart(line - 1) &&
                                                       IsBlank(charAt(LineEnd(line - 1) - 1))));
    }
    const long before = SendScintilla(SCI_POSITIONBEFORE, caret.position);
    return endsBlankFrom(caret.position, end) || (caret.position == end && before > start && IsBlank(charAt(before - 1)));
  }
  if (caret.position == end) {
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    if (line + 1 >= lines) return false;
    const long nextStart = LineStart(line + 1), nextEnd = LineEnd(line + 1);
    return endsBlankFrom(nextStart, nextEnd) || (nextStart == nextEnd && end > start && IsBlank(charAt(end - 1)));
  }
  const long after = SendScintilla(SCI_POSITIONAFTER, caret.position);
  return endsBlankFrom(after, end) || (after == end && caret.position > start && IsBlank(charAt(caret.position - 1)));
}

void TSynEdit::Normalize() {
  if (FEdits.empty()) return;
  std::vector<EditRecord> edits;
  edits.swap(FEdits);
  const long length = SendScintilla(SCI_GETLENGTH);

  // Lines whose trailing blanks an edit reached, and where those blanks begin.
  struct Trim {
    long line, from, to;
  };
  std::vector<Trim> trims;
  for (const EditRecord& r : edits) {
    const long first = LineOf(std::clamp(r.from, 0L, length));
    const long last = LineOf(std::clamp(r.to, 0L, length));
    for (long line = first; line <= last; ++line) {
      if (std::any_of(trims.begin(), trims.end(), [line](const Trim& t) { return t.line == line; })) continue;
      const long start = LineStart(line);
      const long end = LineEnd(line);
      long blanks = end;
      while (blanks > start && IsBlank(static_cast<char>(SendScintilla(SCI_GETCHARAT, blanks - 1)))) --blanks;
      if (blanks < end && r.to >= blanks && r.from <= end) trims.push_back({line, blanks, end});
    }
  }
  if (trims.empty()) return;
  std::sort(trims.begin(), trims.end(), [](const Trim& a, const Trim& b) { return a.line > b.line; });

  // Caret and anchor keep their columns, past the shortened line end.
  // Scintilla moves them along with the removals but drops the part beyond
  // a line end, which is put back here.
  const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
  const Caret caretBefore = MainCaret();
  const Caret anchorBefore = MainAnchor();
  const long caretColumn = Column(caretBefore.position) + caretBefore.virtualSpace;
  const long anchorColumn = Column(anchorBefore.position) + anchorBefore.virtualSpace;
  const long caretLine = LineOf(caretBefore.position);
  const long anchorLine = LineOf(anchorBefore.position);
  bool caretMoved = false, anchorMoved = false;
  FTrimming = true;
  for (const Trim& t : trims) {
    const long trimColumn = Column(t.from);
    SendScintilla(SCI_DELETERANGE, t.from, t.to - t.from);
    caretMoved = caretMoved || (t.line == caretLine && caretColumn > trimColumn);
    anchorMoved = anchorMoved || (t.line == anchorLine && anchorColumn > trimColumn);
  }
  FTrimming = false;
  if (rectangular || !(caretMoved || anchorMoved)) return;
  Caret caret = MainCaret();
  Caret anchor = MainAnchor();
  if (caretMoved) caret.virtualSpace = std::max(0L, caretColumn - Column(caret.position));
  if (anchorMoved) anchor.virtualSpace = std::max(0L, anchorColumn - Column(anchor.position));
  SetCaretAndAnchor(caret, anchor);
}

// ---------------------------------------------------------------------------
// Editing commands

void TSynEdit::LineBreak() {
  const Caret caret = MainCaret();
  const long line = LineOf(caret.position);
  const long caretColumn = Column(caret.position) + caret.virtualSpace;
  // Auto indent: as far in as the line's first non-blank (not beyond the
  // caret); a line of blanks only keeps the caret's column.
  long indent = caretColumn;
  for (long p = LineStart(line), end = LineEnd(line); p < end; ++p) {
    if (!IsBlank(static_cast<char>(SendScintilla(SCI_GETCHARAT, p)))) {
      indent = std::min(caretColumn, Column(p));
      break;
    }
  }
  SendScintilla(SCI_NEWLINE);
  if (indent <= 0) return;
  const Caret after = MainCaret();
  const long end = LineEnd(LineOf(after.position));
  bool textFollows = false;
  for (long p = after.position; p < end && !textFollows; ++p)
    textFollows = !IsBlank(static_cast<char>(SendScintilla(SCI_GETCHARAT, p)));
  if (textFollows) {
    const std::string blanks(static_cast<std::size_t>(indent), ' ');
    SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(blanks.size()), blanks.c_str());
  } else {
    // Only blanks would follow: they are held, the caret stands after them.
    SetCaretAndAnchor({after.position, indent}, {after.position, indent});
  }
}

void TSynEdit::InsertLine() {
  if (!SendScintilla(SCI_GETSELECTIONEMPTY)) SendScintilla(SCI_CLEAR);
  const Caret caret = MainCaret();
  SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(caret.position), "\n");
  // The caret stays where it was, also past the line end.
  SetCaretAndAnchor(caret, caret);
}

long TSynEdit::SmartTabColumn(long line, long column) const {
  // Smart tabs: under the next word start of the nearest line above that has
  // text; none when that line ends before it.
  for (long l = line - 1; l >= 0; --l) {
    const long start = LineStart(l), end = LineEnd(l);
    bool hasText = false;
    for (long p = start; p < end && !hasText; ++p) hasText = !IsBlank(static_cast<char>(SendScintilla(SCI_GETCHARAT, p)));
    if (!hasText) continue;
    long p = SendScintilla(SCI_FINDCOLUMN, l, column);
    if (Column(p) < column) return -1;
    while (p < end && !IsBlank(static_cast<char>(SendScintilla(SCI_GETCHARAT, p)))) ++p;
    while (p < end && IsBlank(static_cast<char>(SendScintilla(SCI_GETCHARAT, p)))) ++p;
    return p < end ? Column(p) : -1;
  }
  return -1;
}

void TSynEdit::Tab() {
  // Tab over a selection replaces it, like typing.
  if (!SendScintilla(SCI_GETSELECTIONEMPTY)) SendScintilla(SCI_CLEAR);
  const Caret caret = MainCaret();
  const long line = LineOf(caret.position);
  const long column = Column(caret.position) + caret.virtualSpace;
  long target = SmartTabColumn(line, column);
  if (target <= column) target = (column / kTabWidth + 1) * kTabWidth;
  const long count = target - column;
  if (caret.position == LineEnd(line)) {
    HoldBlanks(count);
    return;
  }
  const std::string blanks(static_cast<std::size_t>(count), ' ');
  SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(blanks.size()), blanks.c_str());
}

void TSynEdit::ShiftTab() {
  const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
  const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
  if (LineOf(selStart) != LineOf(selEnd)) {
    BlockIndent(false);
    return;
  }
  // Back to the previous tab stop over blanks only.
  Caret caret = MainCaret();
  SetCaretAndAnchor(caret, caret);
  const long column = Column(caret.position) + caret.virtualSpace;
  if (column == 0) return;
  const long target = (column - 1) / kTabWidth * kTabWidth;
  const long realColumn = Column(caret.position);
  if (caret.virtualSpace > 0) {
    caret.virtualSpace = std::max(0L, target - realColumn);
    SetCaretAndAnchor(caret, caret);
    if (target >= realColumn) return;
  }
  const long start = LineStart(LineOf(caret.position));
  long from = caret.position;
  while (from > start && static_cast<char>(SendScintilla(SCI_GETCHARAT, from - 1)) == ' ' && Column(from - 1) >= target)
    --from;
  if (from < caret.position) SendScintilla(SCI_DELETERANGE, from, caret.position - from);
}

void TSynEdit::BlockIndent(bool indent) {
  const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
  const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
  const long first = LineOf(selStart);
  long last = LineOf(selEnd);
  // A selection that ends at a line start leaves that line alone.
  if (last > first && selEnd == LineStart(last)) --last;
  const std::string blanks(kBlockIndent, ' ');
  for (long line = first; line <= last; ++line) {
    const long start = LineStart(line);
    if (indent) {
      // Through the target, which leaves the selection in place.
      if (LineEnd(line) > start) {
        SendScintilla(SCI_SETTARGETSTART, start);
        SendScintilla(SCI_SETTARGETEND, start);
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(blanks.size()), blanks.c_str());
      }
      continue;
    }
    const long end = LineEnd(line);
    long count = 0;
    while (count < kBlockIndent && start + count < end &&
           static_cast<char>(SendScintilla(SCI_GETCHARAT, start + count)) == ' ')
      ++count;
    if (count == 0 && start < end && static_cast<char>(SendScintilla(SCI_GETCHARAT, start)) == '\t') count = 1;
    if (count > 0) SendScintilla(SCI_DELETERANGE, start, count);
  }
}

void TSynEdit::MatchBracket() {
  const auto pair = FindEmphasis();
  if (!pair) return;
  // The caret goes directly after the partner: the character before the
  // caret is looked at first, so the same pair stays emphasised and the
  // command jumps back.
  const long position = LineStart(pair->partner.line) + pair->partner.column + 1;
  SetCaretAndAnchor({position, 0}, {position, 0});
  SendScintilla(SCI_SCROLLCARET);
}

void TSynEdit::SetMarker(int n) {
  const long line = LineOf(MainCaret().position);
  Bookmark& mark = FBookmarks[n];
  if (mark.handle >= 0) {
    const long at = SendScintilla(SCI_MARKERLINEFROMHANDLE, mark.handle);
    SendScintilla(SCI_MARKERDELETEHANDLE, mark.handle);
    mark.handle = -1;
    if (at == line) return;  // setting it again on its line removes it
  }
  mark.handle = static_cast<int>(SendScintilla(SCI_MARKERADD, line, n));
  mark.column = CaretX() - 1;
}

void TSynEdit::GotoMarker(int n) {
  const int line = BookmarkLine(n);
  if (line < 0) return;
  MoveToLineColumn(line, FBookmarks[n].column);
}

// ---------------------------------------------------------------------------
// Bracket emphasis and notifications

std::optional<BracketPair> TSynEdit::FindEmphasis() {
  const Caret caret = MainCaret();
  const long line = LineOf(caret.position);
  // Most carets have no bracket beside them: decide that without touching
  // the rest of the text.
  const long start = LineStart(line), end = LineEnd(line);
  const bool bracketBefore =
      caret.position > start && IsBracketChar(static_cast<char>(SendScintilla(SCI_GETCHARAT, caret.position - 1)));
  const bool bracketAfter =
      caret.position < end && IsBracketChar(static_cast<char>(SendScintilla(SCI_GETCHARAT, caret.position)));
  if (caret.virtualSpace > 0 || !(bracketBefore || bracketAfter)) return std::nullopt;
  EditorLineSource source(*this, FHighlighter != nullptr);
  return FindBracketEmphasis(source, {static_cast<int>(line), static_cast<int>(caret.position - LineStart(line))},
                             caret.virtualSpace > 0);
}

void TSynEdit::UpdateBracketEmphasis() {
  std::optional<std::pair<int, int>> next;
  const auto pair = FindEmphasis();
  if (pair)
    next = {static_cast<int>(LineStart(pair->bracket.line) + pair->bracket.column),
            static_cast<int>(LineStart(pair->partner.line) + pair->partner.column)};
  if (next == FEmphasis) return;
  FEmphasis = next;
  if (!next) {
    SendScintilla(SCI_BRACEHIGHLIGHT, -1L, -1L);
    return;
  }
  // Bold in the pair's own look: italic inside a comment.
  const bool italic = FHighlighter && pair->context == SqlTokenKind::Comment;
  if (italic != FBracketItalic) ApplyBracketStyle(italic);
  SendScintilla(SCI_BRACEHIGHLIGHT, static_cast<long>(next->first), static_cast<long>(next->second));
}

void TSynEdit::OnModified(int position, int modificationType, const char* /*text*/, int length, int /*linesAdded*/,
                          int /*line*/, int /*foldNow*/, int /*foldPrev*/, int /*token*/, int /*annotationLines*/) {
  if (FLoading) return;
  const bool user = (modificationType & SC_PERFORMED_USER) != 0;
  const bool beforeInsert = (modificationType & SC_MOD_BEFOREINSERT) != 0;
  const bool beforeDelete = (modificationType & SC_MOD_BEFOREDELETE) != 0;
  if (beforeInsert || beforeDelete) {
    if (beforeInsert) FNoLine = false;
    if (user && FRecordDepth > 0 && !FTrimming) {
      // Earlier records of the same edit move with the text.
      const long p = position, n = length;
      for (EditRecord& r : FEdits) {
        for (long* x : {&r.from, &r.to}) {
          if (beforeInsert && *x > p) *x += n;
          else if (beforeDelete && *x > p + n) *x -= n;
          else if (beforeDelete && *x > p) *x = p;
        }
      }
      FEdits.push_back(beforeInsert ? EditRecord{p, p + n} : EditRecord{p, p});
    }
    return;
  }
  if (!(modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))) return;
  if (user) {
    if (modificationType & SC_STARTACTION) {
      FUndoSteps = std::min(FUndoSteps + 1, MaxUndo);
      FRedoSteps = 0;
    }
  } else if (modificationType & SC_LASTSTEPINUNDOREDO) {
    if (modificationType & SC_PERFORMED_UNDO) {
      FUndoSteps = std::max(0, FUndoSteps - 1);
      ++FRedoSteps;
    } else if (modificationType & SC_PERFORMED_REDO) {
      FUndoSteps = std::min(FUndoSteps + 1, MaxUndo);
      FRedoSteps = std::max(0, FRedoSteps - 1);
    }
  }
}

void TSynEdit::OnUpdateUI(int updated) {
  if (updated & (SC_UPDATE_CONTENT | SC_UPDATE_SELECTION)) UpdateBracketEmphasis();
}
