#include "SidewaysView.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

using Sci = QsciScintillaBase;

namespace {

// How far Scintilla keeps the caret from the edge it scrolls towards.
constexpr int kCaretSlop = 50;

}  // namespace

void SidewaysView::Configure() const {
  FControl.SendScintilla(Sci::SCI_SETXCARETPOLICY, Sci::CARET_SLOP | Sci::CARET_EVEN, kCaretSlop);
}

void SidewaysView::ScrollBackIntoText() const {
  // NOTE: Scintilla brings a caret that left the view on the left back only
  // so far that it is in view again: after a long line was replaced by a
  // short one, the view stays scrolled by a few pixels with the first
  // letters cut, and without a horizontal scroll bar nothing scrolls it back.
  // The view is never scrolled further than the shown lines and the caret,
  // with the room Scintilla keeps ahead of it, need.
  const long xOffset = FControl.SendScintilla(Sci::SCI_GETXOFFSET);
  if (xOffset <= 0) return;
  const long first = FControl.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
  const long shown = FControl.SendScintilla(Sci::SCI_LINESONSCREEN) + 1;
  long right = 0;
  for (long visible = first; visible < first + shown; ++visible) {
    const long line = FControl.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, visible);
    if (line >= FControl.SendScintilla(Sci::SCI_GETLINECOUNT)) break;
    right = std::max(right, FControl.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, FText.LineEnd(line)));
  }
  const Caret caret = FCarets.Main();
  right = std::max(right, FControl.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, caret.position) +
                              caret.virtualSpace * FControl.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, " ") + kCaretSlop);
  const long textRight = FControl.viewport()->width() - FControl.SendScintilla(Sci::SCI_GETMARGINRIGHT);
  if (right < textRight) FControl.SendScintilla(Sci::SCI_SETXOFFSET, std::max(0L, xOffset - (textRight - right)));
}
