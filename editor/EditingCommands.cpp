#include "EditingCommands.h"


#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

}  // namespace

bool EditingCommands::EditByMessage(EditorCommand command) {
  // When the edit is one undo step with the removal of the blanks it leaves.
  // Grouping a one-character deletion would stop consecutive deletions from
  // coalescing into one step: it is grouped only when blanks will go.
  enum class Group { Always, IfBlanksGoForward, IfBlanksGoBackward };
  struct MessageCommand {
    EditorCommand command;
    int message;
    Group group;
  };
  static constexpr MessageCommand kCommands[] = {
      {ecCut, Sci::SCI_CUT, Group::Always},
      {ecDeleteChar, Sci::SCI_CLEAR, Group::IfBlanksGoForward},
      {ecDeleteLastChar, Sci::SCI_DELETEBACK, Group::IfBlanksGoBackward},
      {ecDeleteLastWord, Sci::SCI_DELWORDLEFT, Group::Always},
      {ecDeleteWord, Sci::SCI_DELWORDRIGHT, Group::Always},
      {ecDeleteEOL, Sci::SCI_DELLINERIGHT, Group::Always},
  };
  const auto* it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                [command](const MessageCommand& c) { return c.command == command; });
  if (it == std::end(kCommands)) return false;
  // Over a line selection the lines go, each with its line break.
  const auto lines = FLines.Taken();
  if (lines && (command == ecCut || command == ecDeleteChar || command == ecDeleteLastChar)) {
    if (command == ecCut) Copy();
    const EditScope scope(FControl, FBlanks, true);
    DeleteLines(*lines);
    return true;
  }
  bool group = true;
  const bool empty = FControl.SendScintilla(Sci::SCI_GETSELECTIONEMPTY) != 0;
  const Caret caret = FCarets.Main();
  if (it->group != Group::Always && empty)
    group = DeletionLeavesTrailingBlank(FText, caret.position, caret.virtualSpace,
                                        it->group == Group::IfBlanksGoBackward);
  const EditScope scope(FControl, FBlanks, group);
  FControl.SendScintilla(it->message);
  // Backspace past the line end takes a held blank.
  if (command == ecDeleteLastChar && empty && caret.virtualSpace > 0)
    FBlanks.Release(Column(caret.position) + caret.virtualSpace, 1);
  return true;
}

bool EditingCommands::Run(EditorCommand command) {
  if (EditByMessage(command)) return true;
  struct OwnEdit {
    EditorCommand command;
    void (EditingCommands::*run)();
    bool makesALine;  // in an editor holding no line
  };
  static constexpr OwnEdit kEdits[] = {
      {ecDeleteLine, &EditingCommands::DeleteLine, false},
      {ecLineBreak, &EditingCommands::LineBreak, true},
      {ecInsertLine, &EditingCommands::InsertLine, true},
      {ecTab, &EditingCommands::Tab, true},
      {ecShiftTab, &EditingCommands::ShiftTab, false},
      {ecBlockIndent, &EditingCommands::BlockIndent, false},
      {ecBlockUnindent, &EditingCommands::BlockUnindent, false},
  };
  const auto* it = std::find_if(std::begin(kEdits), std::end(kEdits),
                                [command](const OwnEdit& e) { return e.command == command; });
  if (it == std::end(kEdits)) return false;
  if (it->makesALine) {
    // Each of these types over the selection.
    FNoLine = false;
    TakeWholeLines();
  }
  const EditScope scope(FControl, FBlanks, true);
  (this->*(it->run))();
  return true;
}

void EditingCommands::Paste(QByteArray text) {
  TakeWholeLines();
  const EditScope scope(FControl, FBlanks, true);
  // NOTE: Scintilla's paste converts the line ends up to the first NUL and
  // drops the rest. Such a text goes in here, once at the caret; every other
  // paste keeps Scintilla's shapes (a column on each row of a column
  // selection, a copied column as a column).
  if (!text.contains('\0')) {
    FControl.SendScintilla(Sci::SCI_PASTE);
    return;
  }
  text.replace("\r\n", "\n").replace('\r', '\n');
  if (!FControl.SendScintilla(Sci::SCI_GETSELECTIONEMPTY)) FControl.SendScintilla(Sci::SCI_CLEAR);
  Caret caret = FCarets.Main();
  if (caret.virtualSpace > 0) text.prepend(QByteArray(static_cast<int>(caret.virtualSpace), ' '));
  FCarets.Set({caret.position, 0}, {caret.position, 0});
  FControl.SendScintilla(Sci::SCI_ADDTEXT, static_cast<uintptr_t>(text.size()), text.constData());
  FControl.SendScintilla(Sci::SCI_SCROLLCARET);
}

void EditingCommands::Replace(long from, long to, const QString& text) {
  QByteArray bytes = text.toUtf8();
  bytes.replace("\r\n", "\n").replace('\r', '\n');
  if (from == to && bytes.isEmpty()) return;
  if (!bytes.isEmpty()) FNoLine = false;
  {
    const EditScope scope(FControl, FBlanks, true);
    FCarets.Set({to, 0}, {from, 0});
    FControl.SendScintilla(Sci::SCI_SETTARGETRANGE, from, to);
    FControl.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    const long end = from + bytes.size();
    FCarets.Set({end, 0}, {end, 0});
  }
  FControl.SendScintilla(Sci::SCI_SCROLLCARET);
}

void EditingCommands::DeleteLine() {
  const Caret caret = FCarets.Main();
  const long line = FText.LineOf(caret.position);
  const long lines = FControl.SendScintilla(Sci::SCI_GETLINECOUNT);
  // The line with its line break; the last line with the break before it.
  // The only line leaves the editor holding no line.
  long from = FText.LineStart(line);
  long to = line + 1 < lines ? FText.LineStart(line + 1) : FText.LineEnd(line);
  if (line + 1 >= lines && line > 0) from = FText.LineEnd(line - 1);
  if (to > from) {
    FControl.SendScintilla(Sci::SCI_DELETERANGE, from, to - from);
    FUndo.Mark(caret, lines == 1);
  }
  if (lines == 1) FNoLine = true;
  const long at = FText.LineStart(FText.LineOf(from));
  FCarets.Set({at, 0}, {at, 0});
}

void EditingCommands::DeleteLines(LineSelection::Lines lines) {
  // As Ctrl+Y takes one line: undo puts the caret back, and taking every
  // line leaves the editor holding none.
  const Caret caret = FCarets.Main();
  const bool all = lines.first == 0 && lines.last + 1 >= FText.LineCount();
  const auto [from, to] = FLines.Removal(lines);
  if (to > from) {
    FControl.SendScintilla(Sci::SCI_DELETERANGE, from, to - from);
    FUndo.Mark(caret, all);
  }
  if (all) FNoLine = true;
  const long at = FText.LineStart(FText.LineOf(from));
  FCarets.Set({at, 0}, {at, 0});
}

void EditingCommands::TakeWholeLines() {
  if (const auto lines = FLines.Taken()) FLines.SelectWithBreaks(*lines);
}

void EditingCommands::Undo() {
  const auto caret = FUndo.Undo();
  FBlanks.Forget();
  if (caret) {
    FCarets.Set(*caret);
    FControl.SendScintilla(Sci::SCI_SCROLLCARET);
  }
}

void EditingCommands::Redo() {
  FUndo.Redo();
  FBlanks.Forget();
}

void EditingCommands::Copy() {
  if (const auto lines = FLines.Taken()) {
    const QByteArray text = FLines.Text(*lines);
    FControl.SendScintilla(Sci::SCI_COPYTEXT, static_cast<uintptr_t>(text.size()), text.constData());
    return;
  }
  // A normal selection that reaches into held blanks copies them as they
  // are drawn; Scintilla itself would stop at the end of the text.
  const bool single = FControl.SendScintilla(Sci::SCI_GETSELECTIONS) == 1 && !FControl.SendScintilla(Sci::SCI_SELECTIONISRECTANGLE);
  Caret from = FCarets.MainAnchor(), to = FCarets.Main();
  if (std::pair(to.position, to.virtualSpace) < std::pair(from.position, from.virtualSpace)) std::swap(from, to);
  const auto held = single ? FBlanks.HeldEnd(FText.LineOf(to.position)) : std::nullopt;
  if (!held || to.virtualSpace == 0) {
    FControl.SendScintilla(Sci::SCI_COPY);
    return;
  }
  const long textEnd = Column(to.position);
  const long blanksTo = std::min(textEnd + to.virtualSpace, *held);
  const long blanksFrom = textEnd + (from.position == to.position ? from.virtualSpace : 0);
  QByteArray text(static_cast<int>(to.position - from.position) + 1, '\0');
  FControl.SendScintilla(Sci::SCI_GETTEXTRANGE, from.position, to.position, text.data());
  text.chop(1);
  text.append(QByteArray(static_cast<int>(std::max(0L, blanksTo - blanksFrom)), ' '));
  FControl.SendScintilla(Sci::SCI_COPYTEXT, static_cast<uintptr_t>(text.size()), text.constData());
}

void EditingCommands::LineBreak() {
  // Over a column selection the block goes on every row, as typing and
  // Delete take it; Scintilla's own line break would keep only the caret's
  // row of it. The break then comes at the caret.
  if (!FControl.SendScintilla(Sci::SCI_GETSELECTIONEMPTY) &&
      (FControl.SendScintilla(Sci::SCI_SELECTIONISRECTANGLE) || FControl.SendScintilla(Sci::SCI_GETSELECTIONS) > 1)) {
    FControl.SendScintilla(Sci::SCI_CLEAR);
    FCarets.Set(FCarets.Main());
  }
  const Caret caret = FCarets.Main();
  const long line = FText.LineOf(caret.position);
  const long caretColumn = Column(caret.position) + caret.virtualSpace;
  // Auto indent: as far in as the line's first non-blank (not beyond the
  // caret); a line of blanks only keeps the caret's column.
  long indent = caretColumn;
  for (long p = FText.LineStart(line), end = FText.LineEnd(line); p < end; ++p) {
    if (!IsBlank(FText.CharAt(p))) {
      indent = std::min(caretColumn, Column(p));
      break;
    }
  }
  FControl.SendScintilla(Sci::SCI_NEWLINE);
  if (indent <= 0) return;
  const Caret after = FCarets.Main();
  const long end = FText.LineEnd(FText.LineOf(after.position));
  bool textFollows = false;
  for (long p = after.position; p < end && !textFollows; ++p) textFollows = !IsBlank(FText.CharAt(p));
  if (textFollows) {
    const std::string blanks(static_cast<std::size_t>(indent), ' ');
    FControl.SendScintilla(Sci::SCI_ADDTEXT, static_cast<uintptr_t>(blanks.size()), blanks.c_str());
  } else {
    // Only blanks would follow: they are held, the caret stands after them.
    FBlanks.Hold(indent);
  }
}

void EditingCommands::InsertLine() {
  if (!FControl.SendScintilla(Sci::SCI_GETSELECTIONEMPTY)) FControl.SendScintilla(Sci::SCI_CLEAR);
  const Caret caret = FCarets.Main();
  FControl.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<uintptr_t>(caret.position), "\n");
  // The caret stays where it was, also past the line end.
  FCarets.Set(caret, caret);
}

long EditingCommands::SmartTabColumn(long line, long column) const {
  // Smart tabs: under the next word start of the nearest line above that has
  // text; none when that line ends before it.
  for (long l = line - 1; l >= 0; --l) {
    const long start = FText.LineStart(l), end = FText.LineEnd(l);
    bool hasText = false;
    for (long p = start; p < end && !hasText; ++p) hasText = !IsBlank(FText.CharAt(p));
    if (!hasText) continue;
    long p = FControl.SendScintilla(Sci::SCI_FINDCOLUMN, l, column);
    if (Column(p) < column) return -1;
    while (p < end && !IsBlank(FText.CharAt(p))) ++p;
    while (p < end && IsBlank(FText.CharAt(p))) ++p;
    return p < end ? Column(p) : -1;
  }
  return -1;
}

void EditingCommands::Tab() {
  // Tab over a selection replaces it, like typing.
  if (!FControl.SendScintilla(Sci::SCI_GETSELECTIONEMPTY)) FControl.SendScintilla(Sci::SCI_CLEAR);
  const Caret caret = FCarets.Main();
  const long line = FText.LineOf(caret.position);
  const long column = Column(caret.position) + caret.virtualSpace;
  long target = SmartTabColumn(line, column);
  if (target <= column) target = (column / TabWidth + 1) * TabWidth;
  const long count = target - column;
  if (caret.position == FText.LineEnd(line)) {
    FBlanks.Hold(count);
    return;
  }
  const std::string blanks(static_cast<std::size_t>(count), ' ');
  FControl.SendScintilla(Sci::SCI_ADDTEXT, static_cast<uintptr_t>(blanks.size()), blanks.c_str());
}

void EditingCommands::ShiftTab() {
  const long selStart = FControl.SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const long selEnd = FControl.SendScintilla(Sci::SCI_GETSELECTIONEND);
  if (FText.LineOf(selStart) != FText.LineOf(selEnd)) {
    IndentLines(false);
    return;
  }
  // Back to the previous tab stop over blanks only.
  Caret caret = FCarets.Main();
  FCarets.Set(caret, caret);
  const long column = Column(caret.position) + caret.virtualSpace;
  if (column == 0) return;
  const long target = (column - 1) / TabWidth * TabWidth;
  const long realColumn = Column(caret.position);
  if (caret.virtualSpace > 0) {
    caret.virtualSpace = std::max(0L, target - realColumn);
    FCarets.Set(caret, caret);
    if (target >= realColumn) return;
  }
  const long start = FText.LineStart(FText.LineOf(caret.position));
  long from = caret.position;
  while (from > start && FText.CharAt(from - 1) == ' ' && Column(from - 1) >= target) --from;
  if (from < caret.position) FControl.SendScintilla(Sci::SCI_DELETERANGE, from, caret.position - from);
}

void EditingCommands::BlockIndent() { IndentLines(true); }
void EditingCommands::BlockUnindent() { IndentLines(false); }

void EditingCommands::IndentLines(bool indent) {
  const long selStart = FControl.SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const long selEnd = FControl.SendScintilla(Sci::SCI_GETSELECTIONEND);
  const long first = FText.LineOf(selStart);
  long last = FText.LineOf(selEnd);
  // A selection that ends at a line start leaves that line alone.
  if (last > first && selEnd == FText.LineStart(last)) --last;
  const std::string blanks(BlockIndentWidth, ' ');
  for (long line = first; line <= last; ++line) {
    const long start = FText.LineStart(line);
    if (indent) {
      // Through the target, which leaves the selection in place.
      if (FText.LineEnd(line) > start) {
        FControl.SendScintilla(Sci::SCI_SETTARGETSTART, start);
        FControl.SendScintilla(Sci::SCI_SETTARGETEND, start);
        FControl.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(blanks.size()), blanks.c_str());
      }
      continue;
    }
    const long end = FText.LineEnd(line);
    long count = 0;
    while (count < BlockIndentWidth && start + count < end && FText.CharAt(start + count) == ' ') ++count;
    if (count == 0 && start < end && FText.CharAt(start) == '\t') count = 1;
    if (count > 0) FControl.SendScintilla(Sci::SCI_DELETERANGE, start, count);
  }
}

void EditingCommands::Type(const QString& text, bool overwriteMode, bool highlighted,
                           const std::function<void()>& typeAsScintilla) {
  FNoLine = false;
  TakeWholeLines();
  const bool empty = FControl.SendScintilla(Sci::SCI_GETSELECTIONEMPTY) != 0;
  const Caret caret = FCarets.Main();
  const bool atLineEnd = caret.position == FText.LineEnd(FText.LineOf(caret.position));
  // The rows of a column selection take the blanks, and the trimming keeps
  // the column (EditScope).
  const bool column = FControl.SendScintilla(Sci::SCI_GETSELECTIONS) > 1;
  if (empty && atLineEnd && !column && std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; })) {
    FBlanks.Hold(text.size());
    return;
  }
  // Typing coalesces into one undo step; only an edit that may leave blanks
  // at the line end is grouped with their removal.
  const bool group =
      !empty || overwriteMode || text.contains(u' ') || RestOfLineIsBlank(FText, caret.position);
  const bool overwrite = overwriteMode && empty;
  // Characters overwritten one after the other are one undo step, as typing
  // in insert mode is; Scintilla makes a step of each, which the ledger
  // takes back together.
  if (overwrite && FOverwriteRun && FOverwriteRun->position == caret.position && caret.virtualSpace == 0)
    FUndo.JoinNextStep(FOverwriteRun->serial);
  FOverwriteRun.reset();
  // One caret on the text: the characters go in here, and the line is
  // coloured before the view is brought to the caret. NOTE: Scintilla's own
  // typing lays the line out to show the caret while its colours are still
  // the old ones, and again when the paint has coloured it: on a long line
  // two thirds of a key's time. Other typing (over a selection, a caret past
  // the line end, the rows of a column selection) is Scintilla's own.
  const bool direct = empty && !column && caret.virtualSpace == 0;
  {
    const EditScope scope(FControl, FBlanks, group);
    if (overwrite) {
      // Overwrite: the characters typed replace as many after each caret,
      // within its line; the last caret first, so the others keep their place.
      std::vector<long> carets;
      for (long r = 0, n = FControl.SendScintilla(Sci::SCI_GETSELECTIONS); r < n; ++r)
        carets.push_back(FControl.SendScintilla(Sci::SCI_GETSELECTIONNCARET, r));
      std::sort(carets.rbegin(), carets.rend());
      for (const long from : carets) {
        const long end = FText.LineEnd(FText.LineOf(from));
        long to = from;
        for (qsizetype n = text.toUcs4().size(); n > 0 && to < end; --n) to = FControl.SendScintilla(Sci::SCI_POSITIONAFTER, to);
        if (to > from) FControl.SendScintilla(Sci::SCI_DELETERANGE, from, to - from);
      }
    }
    if (direct) {
      // Inserted as Scintilla inserts a typed character: consecutive ones
      // coalesce into one undo step.
      const QByteArray bytes = text.toUtf8();
      FControl.SendScintilla(Sci::SCI_ADDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    } else {
      typeAsScintilla();
    }
    if (overwrite) {
      // Undo puts the caret back where the characters began.
      FUndo.Mark(caret, false);
    }
  }
  if (overwrite) FOverwriteRun = OverwriteRun{FUndo.Serial(), FCarets.Main().position};
  if (direct) {
    const long line = FText.LineOf(FCarets.Main().position);
    if (highlighted && FControl.SendScintilla(Sci::SCI_GETENDSTYLED) < FText.LineEnd(line))
      FControl.SendScintilla(Sci::SCI_COLOURISE, FText.LineStart(line), FText.LineEnd(line));
    FControl.SendScintilla(Sci::SCI_CHOOSECARETX);
    FControl.SendScintilla(Sci::SCI_SCROLLCARET);
  }
}

long EditingCommands::Column(long position) const { return FControl.SendScintilla(Sci::SCI_GETCOLUMN, position); }
