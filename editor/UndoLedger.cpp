#include "UndoLedger.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <utility>

using Sci = QsciScintillaBase;

void UndoLedger::Noted(int modificationType) {
  if (modificationType & Sci::SC_PERFORMED_USER) {
    if (modificationType & Sci::SC_STARTACTION) {
      FSteps = std::min(FSteps + 1, FMaxSteps);
      FRedoSteps = 0;
    }
  } else if (modificationType & Sci::SC_LASTSTEPINUNDOREDO) {
    if (modificationType & Sci::SC_PERFORMED_UNDO) {
      FSteps = std::max(0, FSteps - 1);
      ++FRedoSteps;
    } else if (modificationType & Sci::SC_PERFORMED_REDO) {
      FSteps = std::min(FSteps + 1, FMaxSteps);
      FRedoSteps = std::max(0, FRedoSteps - 1);
    }
  }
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
  // The history is cut at the limit: older steps are out of reach.
  if (FSteps <= 0 || !FControl.SendScintilla(Sci::SCI_CANUNDO)) return std::nullopt;
  FPendingCaret.reset();
  FControl.SendScintilla(Sci::SCI_UNDO);
  return std::exchange(FPendingCaret, std::nullopt);
}

void UndoLedger::Redo() {
  if (FControl.SendScintilla(Sci::SCI_CANREDO)) FControl.SendScintilla(Sci::SCI_REDO);
}

void UndoLedger::Clear() {
  FControl.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
  FSteps = FRedoSteps = 0;
  FMarks.clear();
  FPendingCaret.reset();
}
