/*
 * Reduces a line-mode selection to first and last line numbers, and from such a pair derives the
 * text to copy, the selection to replace or the positions to remove, without changing the text
 * itself.
 */
#include "LineSelection.h"

#include "Carets.h"

#include <Qsci/qsciscintillabase.h>

using Sci = QsciScintillaBase;

std::optional<LineSelection::Lines> LineSelection::Taken() const {
  if (FMotion.Mode() != smLine || FControl.SendScintilla(Sci::SCI_GETSELECTIONS) != 1 ||
      FControl.SendScintilla(Sci::SCI_SELECTIONISRECTANGLE) || FControl.SendScintilla(Sci::SCI_GETSELECTIONEMPTY))
    return std::nullopt;
  const long start = FControl.SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const long end = FControl.SendScintilla(Sci::SCI_GETSELECTIONEND);
  Lines lines{FText.LineOf(start), FText.LineOf(end)};
  // A selection that ends at a line start holds that line's break, not the line.
  if (lines.last > lines.first && end == FText.LineStart(lines.last)) --lines.last;
  return lines;
}

QByteArray LineSelection::Text(Lines lines) const {
  const long from = FText.LineStart(lines.first);
  const long to = FText.LineEnd(lines.last);
  QByteArray text(static_cast<int>(to - from) + 1, '\0');
  FControl.SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, text.data());
  text.chop(1);
  text.append('\n');
  return text;
}

void LineSelection::SelectWithBreaks(Lines lines) const {
  const bool lastOfText = lines.last + 1 >= FText.LineCount();
  // The last line has no break of its own to cover; unlike in Removal, the break before the first
  // line stays.
  const long to = lastOfText ? FText.Length() : FText.LineStart(lines.last + 1);
  Carets(FControl).Set({to, 0}, {FText.LineStart(lines.first), 0});
}

std::pair<long, long> LineSelection::Removal(Lines lines) const {
  if (lines.last + 1 < FText.LineCount()) return {FText.LineStart(lines.first), FText.LineStart(lines.last + 1)};
  return {lines.first > 0 ? FText.LineEnd(lines.first - 1) : 0, FText.Length()};
}
