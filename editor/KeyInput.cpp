// Key presses and typed text: the key table's commands, and characters typed
// at the caret.
#include "TSynEdit.h"

#include "ControlText.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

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

std::optional<EditorCommand> TSynEdit::CommandForKey(const QKeyEvent* e) const {
  const int key = KeyFromEvent(e);
  if (key == 0 || (e->modifiers() & Qt::MetaModifier)) return std::nullopt;
  ShiftState shift = ShiftStateFromQt(e->modifiers());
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
  if ((e->key() == Qt::Key_Menu && e->modifiers() == Qt::NoModifier) ||
      (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
    OpenPopupAtCaret();
    e->accept();
    return;
  }
  // Not the editor's: nothing happens here.
  e->ignore();
}

void TSynEdit::TypeText(QKeyEvent* e) {
  FNoLine = false;
  const QString text = e->text();
  const bool empty = SendScintilla(SCI_GETSELECTIONEMPTY) != 0;
  const Caret caret = FCarets.Main();
  const bool atLineEnd = caret.position == LineEnd(LineOf(caret.position));
  // The rows of a column selection take the blanks, and the trimming keeps
  // the column (EditScope).
  const bool column = SendScintilla(SCI_GETSELECTIONS) > 1;
  if (empty && atLineEnd && !column && std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; })) {
    FBlanks.Hold(text.size());
    return;
  }
  // Typing coalesces into one undo step; only an edit that may leave blanks
  // at the line end is grouped with their removal.
  const bool group =
      !empty || FOverwrite || text.contains(u' ') || RestOfLineIsBlank(ControlText(*this), caret.position);
  const bool overwrite = FOverwrite && empty;
  // Characters overwritten one after the other are one undo step, as typing
  // in insert mode is; Scintilla makes a step of each, which the ledger
  // takes back together.
  if (overwrite && FOverwriteRun && FOverwriteRun->position == caret.position && caret.virtualSpace == 0)
    FUndo.JoinNextStep(FOverwriteRun->serial);
  FOverwriteRun.reset();
  const EditScope scope = Edit(group);
  if (overwrite) {
    // Overwrite: the characters typed replace as many after each caret,
    // within its line; the last caret first, so the others keep their place.
    std::vector<long> carets;
    for (long r = 0, n = SendScintilla(SCI_GETSELECTIONS); r < n; ++r)
      carets.push_back(SendScintilla(SCI_GETSELECTIONNCARET, r));
    std::sort(carets.rbegin(), carets.rend());
    for (const long from : carets) {
      const long end = LineEnd(LineOf(from));
      long to = from;
      for (qsizetype n = text.toUcs4().size(); n > 0 && to < end; --n) to = SendScintilla(SCI_POSITIONAFTER, to);
      if (to > from) SendScintilla(SCI_DELETERANGE, from, to - from);
    }
  }
  QsciScintillaBase::keyPressEvent(e);
  if (overwrite) {
    // Undo puts the caret back where the characters began.
    FUndo.Mark(caret, false);
    FOverwriteRun = OverwriteRun{FUndo.Serial(), FCarets.Main().position};
  }
}

void TSynEdit::inputMethodEvent(QInputMethodEvent* e) {
  if (!e->commitString().isEmpty()) FNoLine = false;
  const EditScope scope = Edit(false);
  QsciScintilla::inputMethodEvent(e);
}
