#pragma once

#include "BracketMatch.h"
#include "TSynEditKeyStrokes.h"
#include "TSynEditLines.h"
#include "TSynFont.h"
#include "TSynSQLSyn.h"
#include "TrailingBlanks.h"

#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

enum TSynSelectionMode { smNormal, smColumn, smLine };

// The query editor: QScintilla with the window's stored settings, the SQL
// colouring, its own key table (the control's default bindings are all
// removed) and trailing-blank trimming.
//
// Trailing blanks: blanks that editing leaves at a line's end are never kept
// in the text. Typed at the end of a line they only move the caret on (into
// the space past the line end, where it may stand), and any edit that leaves
// blanks at a line's end removes them within the same undo step, keeping the
// caret's column. So the caret can stand after held blanks while it stays on
// the line, and they are gone once it leaves. Lines put in through Lines().Add
// keep their trailing blanks until the user edits at their end.
class TSynEdit : public QsciScintilla {
  Q_OBJECT
public:
  // Pixels per inch are taken from the widget's screen when the font is made.
  explicit TSynEdit(QWidget* parent = nullptr);
  // For tests: a given number of pixels per inch.
  TSynEdit(int pixelsPerInch, QWidget* parent);
  ~TSynEdit() override;

  // Undo history limit in grouped steps.
  static constexpr int MaxUndo = 1024;

  // The query text: every line followed by CR LF, the last one included; ""
  // when the editor holds no line. Held trailing blanks are never part of it.
  QString Text() const;

  TSynEditLines& Lines() noexcept { return FLines; }
  const TSynEditLines& Lines() const noexcept { return FLines; }

  // Font.Size, Font.Height, Font.Name; a change lays the text out again and
  // leaves text, caret, selection and undo history alone.
  TSynFont& Font() noexcept { return FFont; }
  // The font the widget draws with: the nearest drawable one (pixel size at
  // least 1) to Font(); Courier New or, missing that, the system's fixed font.
  QFont DrawnFont() const { return FDrawnFont; }

  // Attaches the SQL colouring (nullptr: plain text). The highlighter is not
  // owned; destroyed while attached, it leaves the text plain.
  void SetHighlighter(TSynSQLSyn* highlighter);
  TSynSQLSyn* Highlighter() const { return FHighlighter; }

  // The menu shown on right-click, and at the caret on the Menu key and
  // Shift+F10; not owned. Without one no menu appears (the control's own
  // menu never does).
  void SetPopupMenu(QMenu* menu);
  QMenu* PopupMenu() const { return FPopupMenu; }

  // The whole key table.
  const std::vector<TSynEditKeyStroke>& Keystrokes() const noexcept { return FKeystrokes; }
  // Runs one editor command as its key would.
  void ExecuteCommand(TSynEditorCommand command);

  bool InsertMode() const;
  void SetInsertMode(bool insert);
  TSynSelectionMode SelectionMode() const noexcept { return FSelectionMode; }

  // Caret column (counting the space past the line end) and line, from 1.
  int CaretX() const;
  int CaretY() const;

  // Undo and redo steps the keys can still reach.
  int UndoSteps() const noexcept { return FUndoSteps; }
  int RedoSteps() const noexcept { return FRedoSteps; }

  // The emphasised bracket pair as document positions (the bracket next to
  // the caret first), if any.
  std::optional<std::pair<int, int>> BracketEmphasis() const { return FEmphasis; }

  // The line (from 0) of bookmark n, -1 when not set.
  int BookmarkLine(int n) const;
  // Whether the word at the caret is marked; the marking draws nothing.
  bool MarkupWordActive() const noexcept { return FMarkupWord; }

protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

private:
  friend class TSynEditLines;
  friend class SynEditAccessible;
  class EditScope;  // EditScope.h
  static constexpr int TabWidth = 8;
  static constexpr int BlockIndentWidth = 2;
  enum class Motion {
    Left, Right, Up, Down, WordLeft, WordRight, LineStart, LineEnd,
    PageUp, PageDown, PageTop, PageBottom, EditorTop, EditorBottom,
  };
  enum class Extend { None, Stream, Column, Lines };
  struct Caret {
    long position = 0;
    long virtualSpace = 0;
  };

  // TSynEdit.cpp: the widget, its settings, positions, mouse and menu, and
  // the command dispatch.
  void Configure();
  void UseHighlighter();
  void OpenPopupAtCaret();
  Caret MainCaret() const;
  Caret MainAnchor() const;
  void SetCaretAndAnchor(Caret caret, Caret anchor);
  long Column(long position) const;
  long LineOf(long position) const;
  long LineStart(long line) const;
  long LineEnd(long line) const;
  char CharAt(long position) const;

  // DrawnFont.cpp.
  void ApplyFont();

  // KeyInput.cpp.
  int KeyFromEvent(const QKeyEvent* e) const;
  // The key table's command for a key press, if any.
  std::optional<TSynEditorCommand> CommandForKey(const QKeyEvent* e) const;
  bool IsTextInput(const QKeyEvent* e) const;
  void TypeText(QKeyEvent* e);

  // MotionAndSelection.cpp. MoveByCommand: false when `command` moves nothing.
  bool MoveByCommand(TSynEditorCommand command);
  void Move(Motion motion, Extend extend);
  void PlainMove(Motion motion);
  void MoveToLineColumn(long line, long column);
  Caret RectangularCaret() const;
  Caret RectangularAnchor() const;
  void SetRectangle(Caret caret, Caret anchor);
  void SelectWholeLines();
  void SetSelectionMode(TSynSelectionMode mode);
  void SetMarker(int n);
  void GotoMarker(int n);

  // EditScope.cpp: the edit's ranges, held and trimmed blanks.
  void RecordEdit(bool insertion, long position, long length);
  void HoldBlanks(long count);
  void Normalize();

  // EditingCommands.cpp. EditByMessage: false when `command` is not one of
  // the edits Scintilla carries out itself.
  bool EditByMessage(TSynEditorCommand command);
  // The editor's own edits, each one undo step with the blanks it leaves;
  // false when `command` is none of them.
  bool EditOfOurOwn(TSynEditorCommand command);
  void Paste();
  void DeleteLine();
  // Replaces positions [from, to) with `text` as an edit of the user's, as a
  // paste over them would: one undo step with the blanks it leaves at line
  // ends removed, the caret after the text.
  void ReplaceAsUser(long from, long to, const QString& text);
  struct UndoMark {
    Caret caret;        // before the step
    bool leavesNoLine;  // the step removed the only line
  };
  void MarkForUndo(UndoMark mark);
  void UndoMarkReached(int token, bool undone);
  void Undo();
  void Redo();
  void LineBreak();
  void InsertLine();
  long SmartTabColumn(long line, long column) const;
  void Tab();
  void ShiftTab();
  void BlockIndent();
  void BlockUnindent();
  void IndentLines(bool indent);

  // BracketEmphasis.cpp.
  void ApplyBracketStyle(bool italic);
  std::optional<BracketPair> FindEmphasis();
  void UpdateBracketEmphasis();
  void MatchBracket();

  void OnModified(int position, int modificationType, const char* text, int length, int linesAdded, int line,
                  int foldNow, int foldPrev, int token, int annotationLines);
  void OnUpdateUI(int updated);
  void ScrollBackIntoText();

  TSynEditLines FLines;
  TSynFont FFont;
  QFont FDrawnFont;
  QPointer<TSynSQLSyn> FHighlighter;
  QPointer<QMenu> FPopupMenu;
  std::vector<TSynEditKeyStroke> FKeystrokes;
  TSynSelectionMode FSelectionMode = smNormal;
  bool FNoLine = true;
  bool FLoading = false;
  int FRecordDepth = 0;
  bool FTrimming = false;
  std::vector<EditRange> FEdits;
  int FUndoSteps = 0;
  int FRedoSteps = 0;
  std::optional<std::pair<int, int>> FEmphasis;
  bool FBracketItalic = false;
  struct Bookmark {
    int handle = -1;
    long column = 0;
  };
  std::array<Bookmark, 10> FBookmarks{};
  bool FMarkupWord = false;
  bool FOverwrite = false;
  std::vector<UndoMark> FUndoMarks;  // by token
  std::optional<Caret> FPendingCaret;
};
