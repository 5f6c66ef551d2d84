#pragma once

#include "Carets.h"
#include "ControlText.h"
#include "HeldBlanks.h"
#include "KeyStrokes.h"
#include "LineSelection.h"
#include "UndoLedger.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QsciScintillaBase;

// The editor's edits: the key table's editing commands (those Scintilla
// carries out itself, each with the trailing-blank rules, and those of our
// own: line breaks with auto indent, smart tabs, block indent, the line
// deletion), typed characters in insert and overwrite mode, paste, copy,
// undo and redo through the ledger, and the replacement assistive
// technology asks for. Each edit is one undo step with the blanks it leaves
// at line ends removed.
class EditingCommands {
public:
  static constexpr int TabWidth = 8;          // tab stops every 8 columns
  static constexpr int BlockIndentWidth = 2;  // block indent moves by 2 blanks

  // `noLine` is the editor's: whether it holds no line at all; an edit that
  // makes a line clears it, deleting the only line sets it.
  // `motion` tells the selection mode: a selection in line mode is whole
  // lines (LineSelection).
  EditingCommands(const QsciScintillaBase& control, HeldBlanks& blanks, UndoLedger& undo, bool& noLine,
                  const CaretMotion& motion)
      : FControl(control), FText(control), FCarets(control), FLines(control, motion), FBlanks(blanks), FUndo(undo),
        FNoLine(noLine) {}
  EditingCommands(const EditingCommands&) = delete;
  EditingCommands& operator=(const EditingCommands&) = delete;

  // Carries out `command` if it is one of the editing commands (ecPaste
  // aside, which needs the clipboard's text: Paste); false otherwise.
  bool Run(EditorCommand command);
  // `text` is the clipboard's text as the control reads it for its paste.
  void Paste(QByteArray text);
  void Copy();
  void Undo();
  void Redo();
  // Characters typed at the carets. `typeAsScintilla` types them as the
  // control does, for what it handles itself (over a selection, past the
  // line end, the rows of a column selection).
  void Type(const QString& text, bool overwriteMode, bool highlighted, const std::function<void()>& typeAsScintilla);
  // Replaces [from, to) with `text` as a paste over them would; the caret
  // after the text.
  void Replace(long from, long to, const QString& text);

private:
  bool EditByMessage(EditorCommand command);
  void DeleteLine();
  void DeleteLines(LineSelection::Lines lines);
  // A selection of lines about to be replaced takes their breaks too.
  void TakeWholeLines();
  void LineBreak();
  void InsertLine();
  long SmartTabColumn(long line, long column) const;
  void Tab();
  void ShiftTab();
  void BlockIndent();
  void BlockUnindent();
  void IndentLines(bool indent);
  long Column(long position) const;

  const QsciScintillaBase& FControl;
  const ControlText FText;
  const Carets FCarets;
  const LineSelection FLines;
  HeldBlanks& FBlanks;
  UndoLedger& FUndo;
  bool& FNoLine;
  // Where the last characters overwritten left the caret, and the undo step
  // they made: the next ones typed there join that step.
  struct OverwriteRun {
    unsigned long serial;
    long position;
  };
  std::optional<OverwriteRun> FOverwriteRun;
};
