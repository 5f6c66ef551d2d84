#pragma once

#include "Carets.h"

#include <deque>
#include <optional>
#include <vector>

class QsciScintillaBase;

// The editor's account of the control's undo history: the steps undo and
// redo can still reach (undo at most `maxSteps` back), each one or more of
// Scintilla's own steps taken back together, and the marks that end a step
// with what Scintilla's own undo does not restore: the caret as it stood
// before the step, and whether the step left the editor holding no line.
class UndoLedger {
public:
  UndoLedger(const QsciScintillaBase& control, int maxSteps) : FControl(control), FMaxSteps(maxSteps) {}
  UndoLedger(const UndoLedger&) = delete;
  UndoLedger& operator=(const UndoLedger&) = delete;

  int Steps() const noexcept { return static_cast<int>(FSteps.size()); }
  int RedoSteps() const noexcept { return static_cast<int>(FRedoSteps.size()); }

  // Counts from the control's change notification (SCN_MODIFIED's type):
  // each step the user begins.
  void Noted(int modificationType);
  // Changes with every step begun, undone or redone: a step that begins
  // while it is still `Serial()` as read after the last one may join it.
  unsigned long Serial() const noexcept { return FSerial; }
  // The next step the user begins is taken back with the last one, if that
  // is still the last (Serial() unchanged since `serial`).
  void JoinNextStep(unsigned long serial) { FJoin = serial == FSerial && !FSteps.empty(); }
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
  // Scintilla's steps in each reachable step, the oldest first.
  std::deque<int> FSteps;
  std::vector<int> FRedoSteps;
  unsigned long FSerial = 0;
  bool FJoin = false;
  struct UndoMark {
    Caret caret;
    bool leavesNoLine;
  };
  std::vector<UndoMark> FMarks;  // by token
  std::optional<Caret> FPendingCaret;
};
