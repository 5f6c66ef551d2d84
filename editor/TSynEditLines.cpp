/*
 * Gives line-by-line access to the editor's text and loads it outside the user's undo history.
 * FNoLine carries a state Scintilla cannot express, since its document has one line even when
 * empty.
 */
#include "TSynEditLines.h"

#include "TSynEdit.h"

using Sci = QsciScintillaBase;

int TSynEditLines::Count() const {
  return FEditor.FNoLine ? 0 : static_cast<int>(FEditor.SendScintilla(Sci::SCI_GETLINECOUNT));
}

QString TSynEditLines::Strings(int index) const {
  if (index < 0 || index >= Count()) return QString();
  const long start = FEditor.LineStart(index);
  const long end = FEditor.LineEnd(index);
  // The extra byte takes the NUL that Scintilla writes after the range.
  QByteArray bytes(static_cast<int>(end - start) + 1, '\0');
  FEditor.SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, bytes.data());
  bytes.chop(1);
  return QString::fromUtf8(bytes);
}

void TSynEditLines::Clear() {
  if (Count() == 0) return;
  TSynEdit& e = FEditor;
  e.FLoading = true;
  e.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0);
  e.SendScintilla(Sci::SCI_CLEARALL);
  e.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
  // Undo records refer to positions in the deleted text, so they have to go with it.
  e.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
  e.FLoading = false;
  e.FNoLine = true;
  e.FUndoSteps = e.FRedoSteps = 0;
  e.FUndoMarks.clear();
  e.SendScintilla(Sci::SCI_MARKERDELETEALL, -1);
  e.FBookmarks.fill({});
  e.SendScintilla(Sci::SCI_SETEMPTYSELECTION, 0);
  e.SendScintilla(Sci::SCI_CHOOSECARETX);
  e.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 0);
  e.SendScintilla(Sci::SCI_SETXOFFSET, 0);
  e.UpdateBracketEmphasis();
  e.viewport()->update();
}

void TSynEditLines::Add(const QString& line) {
  TSynEdit& e = FEditor;
  QByteArray bytes = line.toUtf8();
  // The break goes before each line but the first, so no empty line trails; adding "" to an editor
  // without lines sends no bytes, yet Count() becomes 1.
  if (!e.FNoLine) bytes.prepend('\n');
  e.FLoading = true;
  e.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0);
  e.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<std::uintptr_t>(bytes.size()), bytes.constData());
  e.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
  e.FLoading = false;
  e.FNoLine = false;
}
