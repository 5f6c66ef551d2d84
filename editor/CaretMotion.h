#pragma once

#include "Carets.h"
#include "ControlText.h"
#include "HeldBlanks.h"
#include "KeyStrokes.h"

class QsciScintillaBase;

enum TextSelectionMode { smNormal, smColumn, smLine };

// The caret-movement commands of the key table and the three selection
// modes: a motion command alone moves the caret, its ecSel form extends the
// selection as the mode says (a stream, a column, whole lines), its
// ecColSel form always a column. The end of a line is the end of its held
// blanks, when it holds some (HeldBlanks).
class CaretMotion {
public:
  CaretMotion(const QsciScintillaBase& control, const HeldBlanks& blanks)
      : FControl(control), FText(control), FCarets(control), FBlanks(blanks) {}
  CaretMotion(const CaretMotion&) = delete;
  CaretMotion& operator=(const CaretMotion&) = delete;

  // Carries out `command`; false when it is no motion.
  bool Run(EditorCommand command);
  // The caret to `column` of `line` (both from 0), past the line end if the
  // line is shorter, scrolled into view.
  void MoveToLineColumn(long line, long column);

  TextSelectionMode Mode() const noexcept { return FMode; }
  // The current selection is taken over into the new mode.
  void SetMode(TextSelectionMode mode);

private:
  enum class Motion {
    Left, Right, Up, Down, WordLeft, WordRight, LineStart, LineEnd,
    PageUp, PageDown, PageTop, PageBottom, EditorTop, EditorBottom,
  };
  enum class Extend { None, Stream, Column, Lines };
  void Move(Motion motion, Extend extend);
  void PlainMove(Motion motion);
  void MovePage(int direction, Extend extend);
  void SelectWholeLines();
  void OnToHeldBlanks(bool extend);
  long CaretColumn() const;
  long ColumnOf(long position) const;

  const QsciScintillaBase& FControl;
  const ControlText FText;
  const Carets FCarets;
  const HeldBlanks& FBlanks;
  TextSelectionMode FMode = smNormal;
};
