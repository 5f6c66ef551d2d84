/*
 * Puts an editor into a known state and reads it back with Scintilla messages, so tests compare
 * what the control itself holds. Load replaces the text and so comes before PutCaret; SelectedText
 * and Selection only read.
 */
#include "EditorTestSupport.h"

#include "TSynEdit.h"

void Load(TSynEdit& editor, const QStringList& lines) {
  editor.Lines().Clear();
  for (const QString& line : lines) editor.Lines().Add(line);
}

void PutCaret(TSynEdit& editor, int line, int column) {
  const long position = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line) + column;
  editor.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, position);
  // Stores the present x as the one Up and Down aim for; without it a later vertical move would
  // use an x from before the jump.
  editor.SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
}

QString SelectedText(const TSynEdit& editor) {
  // Asked of the control itself: QsciScintilla's own copy of the selection
  // state follows only its notifications.
  const long size = editor.SendScintilla(QsciScintillaBase::SCI_GETSELTEXT, 0UL, static_cast<void*>(nullptr));
  QByteArray bytes(static_cast<int>(size) + 1, '\0');
  editor.SendScintilla(QsciScintillaBase::SCI_GETSELTEXT, 0UL, static_cast<void*>(bytes.data()));
  return QString::fromUtf8(bytes.constData());
}

SelectionState Selection(const TSynEdit& editor) {
  using S = QsciScintillaBase;
  return {editor.SendScintilla(S::SCI_GETSELECTIONNCARET, 0L), editor.SendScintilla(S::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0L),
          editor.SendScintilla(S::SCI_GETSELECTIONNANCHOR, 0L),
          editor.SendScintilla(S::SCI_GETSELECTIONNANCHORVIRTUALSPACE, 0L)};
}
