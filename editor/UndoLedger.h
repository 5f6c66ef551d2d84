#pragma once

#include "Carets.h"

#include <optional>
#include <vector>

class QsciScintillaBase;

// The editor's account of the control's undo history: how many grouped
// steps undo and redo can still reach (undo at most `maxSteps` back), and
// the marks that end a step with what Scintilla's own undo does not restore:
// the caret as it stood before the step, and whether the step left the
// editor holding no line.
class UndoLedger {
public:
  UndoLedger(const QsciScintillaBase& control, int maxSteps) : FControl(control), FMaxSteps(maxSteps) {}
  UndoLedger(const UndoLedger&) = delete;
  UndoLedger& operator=(const UndoLedger&) = delete;

  int Steps() const noexcept { return FSteps; }
  int RedoSteps() const noexcept { return FRedoSteps; }

  // Counts from the control's change notification (SCN_MODIFIED's type): a
  // step the user began, the last change of an undo or a redo.
  void Noted(int modificationType);
  // Ends the current step with a mark: the caret before the step.
  void Mark(Caret before, bool leavesNoLine);
  // A mark the control's undo or redo passed (its token). True when a redone
  // step leaves the editor holding no line.
  bool MarkPassed(int token, bool undone);

  // Undoes one step if the limit allows; the caret to put back, when the
  // step carried a mark.
  std::optional<Caret> Undo();
  void Redo();
  // Forgets both histories, the control's own included.
  void Clear();

private:
  const QsciScintillaBase& FControl;
  const int FMaxSteps;
  int FSteps = 0;
  int FRedoSteps = 0;
  struct UndoMark {
    Caret caret;
    bool leavesNoLine;
  };
  std::vector<UndoMark> FMarks;  // by token
  std::optional<Caret> FPendingCaret;
};
