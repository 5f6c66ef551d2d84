/*
 * Answers each EditedText question with a single Scintilla query, so the results follow every
 * change to the document at once.
 */
#include "ControlText.h"

#include <Qsci/qsciscintillabase.h>

using Sci = QsciScintillaBase;

long ControlText::Length() const { return FControl.SendScintilla(Sci::SCI_GETLENGTH); }
long ControlText::LineCount() const { return FControl.SendScintilla(Sci::SCI_GETLINECOUNT); }
long ControlText::LineOf(long position) const { return FControl.SendScintilla(Sci::SCI_LINEFROMPOSITION, position); }
long ControlText::LineStart(long line) const { return FControl.SendScintilla(Sci::SCI_POSITIONFROMLINE, line); }
// The end lies before the line break, so an empty line starts and ends at the same position.
long ControlText::LineEnd(long line) const { return FControl.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line); }
// This is one byte, which may be just part of a multi-byte character.
char ControlText::CharAt(long position) const {
  return static_cast<char>(FControl.SendScintilla(Sci::SCI_GETCHARAT, position));
}
long ControlText::PositionBefore(long position) const {
  return FControl.SendScintilla(Sci::SCI_POSITIONBEFORE, position);
}
long ControlText::PositionAfter(long position) const {
  return FControl.SendScintilla(Sci::SCI_POSITIONAFTER, position);
}
