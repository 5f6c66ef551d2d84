/*
 * Translates between Caret pairs and Scintilla's selection messages. Nothing is cached, so each
 * read shows the control as it is now. Normal and column selections have separate calls, and
 * callers choose by asking the control whether the selection is rectangular.
 */
#include "Carets.h"

#include <Qsci/qsciscintillabase.h>

using Sci = QsciScintillaBase;

// The main selection's index is asked for first, since it need not be 0 when there are several.
Caret Carets::Main() const {
  const long main = FControl.SendScintilla(Sci::SCI_GETMAINSELECTION);
  return {FControl.SendScintilla(Sci::SCI_GETSELECTIONNCARET, main),
          FControl.SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, main)};
}

Caret Carets::MainAnchor() const {
  const long main = FControl.SendScintilla(Sci::SCI_GETMAINSELECTION);
  return {FControl.SendScintilla(Sci::SCI_GETSELECTIONNANCHOR, main),
          FControl.SendScintilla(Sci::SCI_GETSELECTIONNANCHORVIRTUALSPACE, main)};
}

void Carets::Set(Caret caret, Caret anchor) const {
  // An empty selection first: it also turns a column selection back into a
  // normal one, which setting the range alone does not.
  FControl.SendScintilla(Sci::SCI_SETEMPTYSELECTION, caret.position);
  FControl.SendScintilla(Sci::SCI_SETSELECTION, caret.position, anchor.position);
  // Placing the positions clears the virtual space, so it is set afterwards; index 0 is the one
  // selection left.
  FControl.SendScintilla(Sci::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, caret.virtualSpace);
  FControl.SendScintilla(Sci::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, anchor.virtualSpace);
  FControl.SendScintilla(Sci::SCI_CHOOSECARETX);
}

// The corners span all rows, whereas Main gives just one row's caret.
Caret Carets::RectangularCaret() const {
  return {FControl.SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONCARET),
          FControl.SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE)};
}

Caret Carets::RectangularAnchor() const {
  return {FControl.SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONANCHOR),
          FControl.SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE)};
}

void Carets::SetRectangle(Caret caret, Caret anchor) const {
  // Each corner's position goes before its virtual space, which setting the position resets to
  // zero.
  FControl.SendScintilla(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, anchor.position);
  FControl.SendScintilla(Sci::SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, anchor.virtualSpace);
  FControl.SendScintilla(Sci::SCI_SETRECTANGULARSELECTIONCARET, caret.position);
  FControl.SendScintilla(Sci::SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, caret.virtualSpace);
}
