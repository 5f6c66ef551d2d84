#pragma once

#include "CaretMotion.h"
#include "ControlText.h"

#include <QByteArray>

#include <optional>
#include <utility>

class QsciScintillaBase;

// A selection in line mode stands for whole lines, each with its line break
// (the last line of the text with the one it would have): Delete and Ctrl+X
// take them out with their breaks, Ctrl+C copies them so, and typing or a
// paste over them replaces them, breaks included. The selection itself,
// as the motions leave it, reaches from the start of its first line to the
// end of its last; one made otherwise (the mouse, Ctrl+A) takes every line
// it touches.
class LineSelection {
public:
  struct Lines {
    long first, last;  // from 0
  };

  // `motion` tells the selection mode, asked each time.
  LineSelection(const QsciScintillaBase& control, const CaretMotion& motion)
      : FControl(control), FText(control), FMotion(motion) {}

  // The lines the selection takes: in line mode, one non-empty stream
  // selection; none otherwise.
  std::optional<Lines> Taken() const;
  // The lines with a line break after each, as copied.
  QByteArray Text(Lines lines) const;
  // The selection made to cover the lines and their breaks, for an edit
  // that replaces it.
  void SelectWithBreaks(Lines lines) const;
  // What taking the lines out removes: up to the start of the line after
  // the last, or, when the last is the text's last line, from the end of
  // the line before the first. [from, to) as document positions.
  std::pair<long, long> Removal(Lines lines) const;

private:
  const QsciScintillaBase& FControl;
  const ControlText FText;
  const CaretMotion& FMotion;
};
