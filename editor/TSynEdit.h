#pragma once

#include "Bookmarks.h"
#include "BracketEmphasizer.h"
#include "CaretMotion.h"
#include "Carets.h"
#include "ControlText.h"
#include "EditingCommands.h"
#include "EditorPopup.h"
#include "EditorFont.h"
#include "HeldBlanks.h"
#include "KeyStrokes.h"
#include "LineList.h"
#include "SidewaysView.h"
#include "TSynSQLSyn.h"
#include "UndoLedger.h"

#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The query editor: QScintilla with the window's stored settings, the SQL
// colouring, its own key table (the control's default bindings are all
// removed) and trailing-blank trimming (HeldBlanks): blanks that editing
// leaves at a line's end are never kept in the text, the caret may stand
// after them while it stays on the line, and lines put in through
// Lines().Add keep their trailing blanks until the user edits at their end.
//
// Every way in that edits (keys, mouse, the inherited undo(), redo(),
// paste() and cut() slots, assistive technology) goes through the editor's
// own paths (EditingCommands):
// one undo history with its limit, the caret put back by undo, the
// trailing-blank rules.
class TSynEdit : public QsciScintilla, private LineList::Owner {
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

  LineList& Lines() noexcept { return FLines; }
  const LineList& Lines() const noexcept { return FLines; }

  // Font.Size, Font.Height, Font.Name; a change lays the text out again and
  // leaves text, caret, selection and undo history alone.
  EditorFont& Font() noexcept { return FFont; }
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
  void SetPopupMenu(QMenu* menu) { FPopup.SetMenu(menu); }
  QMenu* PopupMenu() const { return FPopup.Menu(); }

  // The whole key table.
  const std::vector<KeyStroke>& Keystrokes() const noexcept { return FKeystrokes; }
  // Runs one editor command as its key would.
  void ExecuteCommand(EditorCommand command);

  bool InsertMode() const;
  void SetInsertMode(bool insert);
  TextSelectionMode SelectionMode() const noexcept { return FMotion.Mode(); }

  // Caret column (counting the space past the line end) and line, from 1.
  int CaretX() const;
  int CaretY() const;

  // The blanks held at the end of `line` (from 0): drawn, the caret may
  // stand after them, but not part of the text. 0 when it holds none.
  long HeldBlankCount(long line) const;

  // Undo and redo steps the keys can still reach.
  int UndoSteps() const noexcept { return FUndo.Steps(); }
  int RedoSteps() const noexcept { return FUndo.RedoSteps(); }

  // The emphasised bracket pair as document positions (the bracket next to
  // the caret first), if any.
  std::optional<std::pair<int, int>> BracketEmphasis() const { return FEmphasis.Pair(); }

  // The line (from 0) of bookmark n, -1 when not set.
  int BookmarkLine(int n) const { return FBookmarks.Line(n); }
  // Whether the word at the caret is marked; the marking draws nothing.
  bool MarkupWordActive() const noexcept { return FMarkupWord; }

  // Edits and selections from outside the keys (assistive technology), in
  // document positions. ReplaceAsUser replaces [from, to) with `text` as a
  // paste over them would: one undo step with the blanks it leaves at line
  // ends removed, the caret after the text.
  void ReplaceAsUser(long from, long to, const QString& text);
  // The one selection from `anchor` to `caret`, scrolled into view.
  void SelectAsUser(Caret caret, Caret anchor);

public slots:
  // QScintilla's own slots, led to the editor's commands.
  void undo() override;
  void redo() override;
  void paste() override;
  void cut() override;

protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

private:
  // LineList::Owner
  bool HoldsNoLine() const override { return FNoLine; }
  void RemoveAllLines() override;
  void AppendLine(const QByteArray& utf8) override;

  void Configure();
  void UseHighlighter();
  void ApplyFont();
  EditScope Edit(bool group) { return EditScope(*this, FBlanks, group); }
  void UpdateBracketEmphasis();
  void MatchBracket();
  void Paste();

  void OnModified(int position, int modificationType, const char* text, int length, int linesAdded, int line,
                  int foldNow, int foldPrev, int token, int annotationLines);
  void OnUpdateUI(int updated);

  LineList FLines;
  EditorFont FFont;
  QFont FDrawnFont;
  QPointer<TSynSQLSyn> FHighlighter;
  EditorPopup FPopup{*this};
  const SidewaysView FSideways{*this};
  std::vector<KeyStroke> FKeystrokes;
  const ControlText FText{*this};
  const Carets FCarets{*this};
  // The editor holds no line (a new editor, after Lines().Clear, after the
  // only line was deleted), which the query text tells apart from one empty
  // line.
  bool FNoLine = true;
  UndoLedger FUndo;
  Bookmarks FBookmarks;
  HeldBlanks FBlanks;
  BracketEmphasizer FEmphasis;
  CaretMotion FMotion;
  EditingCommands FEditing;
  // Text goes in or out through the line list: not the user's edit.
  bool FLoading = false;
  bool FMarkupWord = false;
  bool FOverwrite = false;
};
