#include "UndoLedger.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <utility>

using Sci = QsciScintillaBase;

void UndoLedger::Noted(int modificationType) {
  if (!(modificationType & Sci::SC_PERFORMED_USER) || !(modificationType & Sci::SC_STARTACTION)) return;
  ++FSerial;
  FRedoSteps.clear();
  if (std::exchange(FJoin, false) && !FSteps.empty()) {
    ++FSteps.back();
    return;
  }
  FSteps.push_back(1);
  // Older steps stay in Scintilla's history, out of reach.
  if (static_cast<int>(FSteps.size()) > FMaxSteps) FSteps.pop_front();
}

void UndoLedger::Mark(Caret before, bool leavesNoLine) {
  // Scintilla's undo puts the caret at the end of the text it puts back; a
  // container action at the end of the same step is undone first and
  // redone last.
  FMarks.push_back({before, leavesNoLine});
  FControl.SendScintilla(Sci::SCI_ADDUNDOACTION, static_cast<unsigned long>(FMarks.size() - 1), 0L);
}

bool UndoLedger::MarkPassed(int token, bool undone) {
  if (token < 0 || static_cast<std::size_t>(token) >= FMarks.size()) return false;
  const UndoMark& mark = FMarks[static_cast<std::size_t>(token)];
  if (undone) {
    FPendingCaret = mark.caret;
    return false;
  }
  return mark.leavesNoLine;
}

std::optional<Caret> UndoLedger::Undo() {
  FJoin = false;
  if (FSteps.empty() || !FControl.SendScintilla(Sci::SCI_CANUNDO)) return std::nullopt;
  const int parts = FSteps.back();
  FSteps.pop_back();
  ++FSerial;
  // The marks of a step's parts are passed from the last to the first: the
  // caret ends where it stood before the first.
  FPendingCaret.reset();
  for (int i = 0; i < parts && FControl.SendScintilla(Sci::SCI_CANUNDO); ++i) FControl.SendScintilla(Sci::SCI_UNDO);
  FRedoSteps.push_back(parts);
  return std::exchange(FPendingCaret, std::nullopt);
}

void UndoLedger::Redo() {
  FJoin = false;
  if (FRedoSteps.empty() || !FControl.SendScintilla(Sci::SCI_CANREDO)) return;
  const int parts = FRedoSteps.back();
  FRedoSteps.pop_back();
  ++FSerial;
  for (int i = 0; i < parts && FControl.SendScintilla(Sci::SCI_CANREDO); ++i) FControl.SendScintilla(Sci::SCI_REDO);
  FSteps.push_back(parts);
}

void UndoLedger::Clear() {
  FControl.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
  FSteps.clear();
  FRedoSteps.clear();
  FMarks.clear();
  FPendingCaret.reset();
  FJoin = false;
  ++FSerial;
}
