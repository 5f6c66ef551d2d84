#include "TSynEdit.h"

#include "DrawnFont.h"
#include "EditorAccessibility.h"
#include "KeyInput.h"
#include "SynEditAccessible.h"
#include "TSynSQLSyn.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString kStoredFontName = QStringLiteral("Courier New");
constexpr int kStoredFontHeight = -16;
constexpr int kRightEdge = 80;

// The gutter, 12 px: a separator of 1 px white and 1 px grey, then the
// 10 px strip of the code-folding part, which stays empty.
constexpr int kMarginCount = 5;
constexpr int kSeparatorMargin = 0, kSeparatorLineMargin = 1, kFoldMargin = 2;
constexpr int kFoldMarginWidth = 10;

const QColor kGray(128, 128, 128);
const QColor kSilver(192, 192, 192);

}  // namespace

TSynEdit::TSynEdit(QWidget* parent) : TSynEdit(0, parent) {}

TSynEdit::TSynEdit(int pixelsPerInch, QWidget* parent)
    : QsciScintilla(parent),
      FLines(*this, *this),
      FFont(pixelsPerInch > 0 ? pixelsPerInch : logicalDpiY(), kStoredFontName, kStoredFontHeight),
      FKeystrokes(StoredKeyStrokes()),
      FUndo(*this, MaxUndo),
      FBookmarks(*this),
      FBlanks(*this),
      FEmphasis(*this),
      FMotion(*this, FBlanks),
      FEditing(*this, FBlanks, FUndo, FNoLine, FMotion) {
  Configure();
  InstallEditorAccessibility(this);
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
  setTabWidth(EditingCommands::TabWidth);
  setIndentationsUseTabs(false);
  setIndentationWidth(EditingCommands::BlockIndentWidth);
  setTabIndents(false);
  setBackspaceUnindents(false);
  SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, SCVS_USERACCESSIBLE | SCVS_RECTANGULARSELECTION);
  // The mouse makes no multiple selections; the rows of a column selection
  // all take what is typed or pasted.
  SendScintilla(SCI_SETMULTIPLESELECTION, 0);
  SendScintilla(SCI_SETADDITIONALSELECTIONTYPING, 1);
  SendScintilla(SCI_SETMULTIPASTE, SC_MULTIPASTE_EACH);
  setWrapMode(WrapNone);
  FSideways.Configure();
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
  // and redo: typing into a long text stays cheap. SynEditAccessible reports
  // the other changes, at an offset it finds without counting from the start.
  SendScintilla(SCI_SETMODEVENTMASK,
                static_cast<unsigned long>(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE | SC_STARTACTION |
                                           SC_MOD_CONTAINER | SC_PERFORMED_UNDO | SC_PERFORMED_REDO));
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &TSynEdit::OnModified);
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TSynEdit::OnUpdateUI);
  FFont.OnChange = [this] { ApplyFont(); };
  ApplyFont();
}

// ---------------------------------------------------------------------------
// Text and colouring

QString TSynEdit::Text() const { return FLines.Text(); }

void TSynEdit::SetHighlighter(TSynSQLSyn* highlighter) {
  if (FHighlighter == highlighter) return;
  if (FHighlighter) disconnect(FHighlighter, &QObject::destroyed, this, nullptr);
  FHighlighter = highlighter;
  // A highlighter destroyed while attached leaves the text plain. By then
  // FHighlighter and the control's own pointer to it are null already.
  if (highlighter) connect(highlighter, &QObject::destroyed, this, &TSynEdit::UseHighlighter);
  UseHighlighter();
}

void TSynEdit::UseHighlighter() {
  setLexer(FHighlighter);
  ApplyFont();
  if (!FHighlighter) {
    setColor(QApplication::palette().color(QPalette::Text));
    setPaper(Qt::white);
  }
  UpdateBracketEmphasis();
}

// ---------------------------------------------------------------------------
// Caret and mode

int TSynEdit::CaretX() const {
  const Caret c = FCarets.Main();
  return static_cast<int>(SendScintilla(SCI_GETCOLUMN, c.position) + c.virtualSpace + 1);
}

int TSynEdit::CaretY() const { return static_cast<int>(FText.LineOf(FCarets.Main().position) + 1); }

long TSynEdit::HeldBlankCount(long line) const {
  const auto end = FBlanks.HeldEnd(line);
  return end ? *end - SendScintilla(SCI_GETCOLUMN, FText.LineEnd(line)) : 0;
}

bool TSynEdit::InsertMode() const { return !FOverwrite; }

void TSynEdit::SetInsertMode(bool insert) {
  // NOTE: Scintilla's own overtype mode draws its caret as an underline,
  // whatever the caret style: the control stays in insert mode and typing
  // overwrites in TypeText, so that the block caret is drawn.
  FOverwrite = !insert;
  SendScintilla(SCI_SETCARETSTYLE, insert ? CARETSTYLE_LINE : CARETSTYLE_BLOCK);
}

// ---------------------------------------------------------------------------
// Mouse and menu

void TSynEdit::contextMenuEvent(QContextMenuEvent* e) {
  e->accept();
  if (e->reason() == QContextMenuEvent::Keyboard) FPopup.OpenAtCaret();
  else FPopup.OpenAt(e->globalPos());
}

void TSynEdit::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier) &&
      SendScintilla(SCI_GETSELECTIONEMPTY) == 0) {
    FCarets.Set(FCarets.Main());
  }
  if (e->button() == Qt::MiddleButton) {
    // Pasting the X selection is an edit like any other.
    {
      const EditScope scope = Edit(true);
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
// Keys and typed text

bool TSynEdit::event(QEvent* e) {
  // Keys of the table and typed characters are the editor's, not shortcuts.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (CommandForKey(FKeystrokes, k) || IsTextInput(k)) {
      e->accept();
      return true;
    }
  }
  return QsciScintilla::event(e);
}

void TSynEdit::keyPressEvent(QKeyEvent* e) {
  if (const auto command = CommandForKey(FKeystrokes, e)) {
    ExecuteCommand(*command);
    e->accept();
    return;
  }
  if (IsTextInput(e)) {
    FEditing.Type(e->text(), FOverwrite, FHighlighter != nullptr, [this, e] { QsciScintillaBase::keyPressEvent(e); });
    UpdateBracketEmphasis();
    e->accept();
    return;
  }
  if ((e->key() == Qt::Key_Menu && e->modifiers() == Qt::NoModifier) ||
      (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
    FPopup.OpenAtCaret();
    e->accept();
    return;
  }
  // The editor takes Tab itself: Ctrl+Tab and Ctrl+Shift+Tab lead out of it,
  // along the window's tab order.
  if (const int step = FocusStepOfKey(e)) {
    QAbstractScrollArea::focusNextPrevChild(step > 0);
    e->accept();
    return;
  }
  // Not the editor's: nothing happens here.
  e->ignore();
}

void TSynEdit::inputMethodEvent(QInputMethodEvent* e) {
  if (!e->commitString().isEmpty()) FNoLine = false;
  const EditScope scope = Edit(false);
  QsciScintilla::inputMethodEvent(e);
}

// ---------------------------------------------------------------------------
// Commands and notifications

void TSynEdit::ExecuteCommand(EditorCommand command) {
  if (command == ecNone) return;
  if (!FMotion.Run(command) && !FEditing.Run(command)) {
    switch (command) {
      case ecScrollUp: SendScintilla(SCI_LINESCROLLUP); break;
      case ecScrollDown: SendScintilla(SCI_LINESCROLLDOWN); break;
      case ecToggleMode: SetInsertMode(!InsertMode()); break;
      case ecCopy: FEditing.Copy(); break;
      case ecPaste: Paste(); break;
      case ecUndo: FEditing.Undo(); break;
      case ecRedo: FEditing.Redo(); break;
      case ecSelectAll: SendScintilla(SCI_SELECTALL); break;
      case ecMatchBracket: MatchBracket(); break;
      case ecNormalSelect: FMotion.SetMode(smNormal); break;
      case ecColumnSelect: FMotion.SetMode(smColumn); break;
      case ecLineSelect: FMotion.SetMode(smLine); break;
      case EcToggleMarkupWord: FMarkupWord = !FMarkupWord; break;
      case ecGotoMarker0: case ecGotoMarker1: case ecGotoMarker2: case ecGotoMarker3: case ecGotoMarker4:
      case ecGotoMarker5: case ecGotoMarker6: case ecGotoMarker7: case ecGotoMarker8: case ecGotoMarker9:
        if (const auto place = FBookmarks.Target(command - ecGotoMarker0))
          FMotion.MoveToLineColumn(place->line, place->column);
        break;
      case ecSetMarker0: case ecSetMarker1: case ecSetMarker2: case ecSetMarker3: case ecSetMarker4:
      case ecSetMarker5: case ecSetMarker6: case ecSetMarker7: case ecSetMarker8: case ecSetMarker9:
        FBookmarks.Toggle(command - ecSetMarker0, FText.LineOf(FCarets.Main().position), CaretX() - 1);
        break;
      // The colouring defines no foldable regions: nothing to fold or unfold.
      case EcFoldLevel0: case EcFoldLevel1: case EcFoldLevel2: case EcFoldLevel6: case EcFoldLevel7:
      case EcFoldLevel8: case EcFoldLevel9: case EcFoldCurrent: case EcUnFoldCurrent:
        break;
      default: break;  // the motions and the edits, done above
    }
  }
  UpdateBracketEmphasis();
}

void TSynEdit::OnModified(int position, int modificationType, const char* /*text*/, int length, int /*linesAdded*/,
                          int /*line*/, int /*foldNow*/, int /*foldPrev*/, int token, int /*annotationLines*/) {
  const bool beforeInsert = (modificationType & SC_MOD_BEFOREINSERT) != 0;
  const bool beforeDelete = (modificationType & SC_MOD_BEFOREDELETE) != 0;
  if (beforeInsert || beforeDelete) {
    FEmphasis.TextChanging();
    SynEditAccessible::TextChanging(*this, beforeInsert, position, length);
  }
  else if (modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) SynEditAccessible::TextChangeReported(*this);
  if (FLoading) return;
  if (modificationType & SC_MOD_CONTAINER) {
    if (FUndo.MarkPassed(token, (modificationType & SC_PERFORMED_UNDO) != 0)) FNoLine = true;
    return;
  }
  if (beforeInsert || beforeDelete) {
    if (beforeInsert) FNoLine = false;
    if (modificationType & SC_PERFORMED_USER) FBlanks.Changing(beforeInsert, position, length);
    return;
  }
  // The last step of an undo or redo may be a caret mark, which changes no
  // text.
  if (modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_LASTSTEPINUNDOREDO)) FUndo.Noted(modificationType);
}

void TSynEdit::OnUpdateUI(int updated) {
  if (updated & (SC_UPDATE_CONTENT | SC_UPDATE_SELECTION)) {
    UpdateBracketEmphasis();
    SynEditAccessible::SelectionMayHaveMoved(*this);
  }
  if (updated & (SC_UPDATE_CONTENT | SC_UPDATE_SELECTION | SC_UPDATE_V_SCROLL)) FSideways.ScrollBackIntoText();
}

// ---------------------------------------------------------------------------
// Font and bracket emphasis

void TSynEdit::ApplyFont() {
  const int dpi = std::max(1, viewport()->logicalDpiY());
  const DrawnFontChoice choice = ChooseDrawnFont(FFont, dpi);
  FDrawnFont = choice.font;
  FDrawnFont.setPixelSize(choice.pixels);
  const QColor text = QApplication::palette().color(QPalette::Text);
  if (FHighlighter) FHighlighter->SetEditorFont(choice.font, text);
  else setFont(choice.font);
  FEmphasis.SetFont(FDrawnFont, dpi);
}

void TSynEdit::UpdateBracketEmphasis() {
  // Every place the caret settles after a key, a click or a call comes here:
  // blanks held on a line the caret left go.
  FBlanks.Follow(FText.LineOf(FCarets.Main().position));
  FEmphasis.Update(FHighlighter != nullptr);
}

void TSynEdit::MatchBracket() {
  const auto pair = FEmphasis.Find(FHighlighter != nullptr, kWholeText);
  if (!pair) return;
  // The caret goes directly after the partner: the character before the
  // caret is looked at first, so the same pair stays emphasised and the
  // command jumps back.
  const long position = FText.LineStart(pair->partner.line) + pair->partner.column + 1;
  FCarets.Set({position, 0});
  SendScintilla(SCI_SCROLLCARET);
}

// ---------------------------------------------------------------------------
// The line list's operations

void TSynEdit::RemoveAllLines() {
  FLoading = true;
  SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
  SendScintilla(SCI_CLEARALL);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  FLoading = false;
  FNoLine = true;
  FUndo.Clear();
  FBookmarks.Clear();
  FBlanks.Forget();
  SendScintilla(SCI_SETEMPTYSELECTION, 0L);
  SendScintilla(SCI_CHOOSECARETX);
  SendScintilla(SCI_SETFIRSTVISIBLELINE, 0L);
  SendScintilla(SCI_SETXOFFSET, 0L);
  UpdateBracketEmphasis();
  viewport()->update();
}

void TSynEdit::AppendLine(const QByteArray& utf8) {
  QByteArray bytes = utf8;
  if (!FNoLine) bytes.prepend('\n');
  FLoading = true;
  SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
  SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  FLoading = false;
  FNoLine = false;
}

// ---------------------------------------------------------------------------
// Ways in from outside the keys

void TSynEdit::ReplaceAsUser(long from, long to, const QString& text) {
  FEditing.Replace(from, to, text);
  UpdateBracketEmphasis();
}

void TSynEdit::SelectAsUser(Caret caret, Caret anchor) {
  FCarets.Set(caret, anchor);
  SendScintilla(SCI_SCROLLCARET);
  UpdateBracketEmphasis();
}

void TSynEdit::Paste() {
  const QMimeData* source = QApplication::clipboard()->mimeData();
  if (source == nullptr || !canInsertFromMimeData(source)) return;
  bool rectangular = false;
  FEditing.Paste(fromMimeData(source, rectangular));
}

// NOTE: QScintilla's slots would go to Scintilla directly, past the undo
// limit, the caret that undo puts back, the paste of a text holding NUL and
// the trailing-blank rules: whoever connects an action to them gets the
// editor's commands instead.
void TSynEdit::undo() { ExecuteCommand(ecUndo); }
void TSynEdit::redo() { ExecuteCommand(ecRedo); }
void TSynEdit::paste() { ExecuteCommand(ecPaste); }
void TSynEdit::cut() { ExecuteCommand(ecCut); }
