// The editing commands of the key table: those Scintilla carries out itself,
// line breaks with auto indent, tabs and block indent, undo and redo.
#include "EditScope.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <string>

namespace {

using Sci = QsciScintillaBase;

constexpr int kTabWidth = 8;
constexpr int kBlockIndent = 2;

}  // namespace

bool TSynEdit::EditByMessage(TSynEditorCommand command) {
  // When the edit is one undo step with the removal of the blanks it leaves.
  // Grouping a one-character deletion would stop consecutive deletions from
  // coalescing into one step: it is grouped only when blanks will go.
  enum class Group { Always, IfBlanksGoForward, IfBlanksGoBackward };
  struct MessageCommand {
    TSynEditorCommand command;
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
  bool group = true;
  if (it->group != Group::Always && SendScintilla(SCI_GETSELECTIONEMPTY)) {
    const Caret caret = MainCaret();
    group = DeletionLeavesTrailingBlank(ControlText(*this), caret.position, caret.virtualSpace,
                                        it->group == Group::IfBlanksGoBackward);
  }
  EditScope scope(*this, group);
  SendScintilla(it->message);
  return true;
}

bool TSynEdit::EditOfOurOwn(TSynEditorCommand command) {
  struct OwnEdit {
    TSynEditorCommand command;
    void (TSynEdit::*run)();
    bool makesALine;  // in an editor holding no line
  };
  static constexpr OwnEdit kEdits[] = {
      {ecPaste, &TSynEdit::Paste, false},
      {ecDeleteLine, &TSynEdit::DeleteLine, false},
      {ecLineBreak, &TSynEdit::LineBreak, true},
      {ecInsertLine, &TSynEdit::InsertLine, true},
      {ecTab, &TSynEdit::Tab, true},
      {ecShiftTab, &TSynEdit::ShiftTab, false},
      {ecBlockIndent, &TSynEdit::BlockIndent, false},
      {ecBlockUnindent, &TSynEdit::BlockUnindent, false},
  };
  const auto* it = std::find_if(std::begin(kEdits), std::end(kEdits),
                                [command](const OwnEdit& e) { return e.command == command; });
  if (it == std::end(kEdits)) return false;
  if (it->makesALine) FNoLine = false;
  EditScope scope(*this, true);
  (this->*(it->run))();
  return true;
}

void TSynEdit::Paste() {
  const QMimeData* source = QApplication::clipboard()->mimeData();
  if (source == nullptr || !canInsertFromMimeData(source)) return;
  bool rectangular = false;
  QByteArray text = fromMimeData(source, rectangular);
  // NOTE: Scintilla's paste converts the line ends up to the first NUL and
  // drops the rest. Such a text goes in here, once at the caret; every other
  // paste keeps Scintilla's shapes (a column on each row of a column
  // selection, a copied column as a column).
  if (!text.contains('\0')) {
    SendScintilla(SCI_PASTE);
    return;
  }
  text.replace("\r\n", "\n").replace('\r', '\n');
  if (!SendScintilla(SCI_GETSELECTIONEMPTY)) SendScintilla(SCI_CLEAR);
  Caret caret = MainCaret();
  if (caret.virtualSpace > 0) text.prepend(QByteArray(static_cast<int>(caret.virtualSpace), ' '));
  SetCaretAndAnchor({caret.position, 0}, {caret.position, 0});
  SendScintilla(SCI_ADDTEXT, static_cast<std::uintptr_t>(text.size()), text.constData());
  SendScintilla(SCI_SCROLLCARET);
}

void TSynEdit::ReplaceAsUser(long from, long to, const QString& text) {
  QByteArray bytes = text.toUtf8();
  bytes.replace("\r\n", "\n").replace('\r', '\n');
  if (from == to && bytes.isEmpty()) return;
  if (!bytes.isEmpty()) FNoLine = false;
  {
    EditScope scope(*this, true);
    SetCaretAndAnchor({to, 0}, {from, 0});
    SendScintilla(SCI_SETTARGETRANGE, from, to);
    SendScintilla(SCI_REPLACETARGET, static_cast<std::uintptr_t>(bytes.size()), bytes.constData());
    const long end = from + bytes.size();
    SetCaretAndAnchor({end, 0}, {end, 0});
  }
  SendScintilla(SCI_SCROLLCARET);
  UpdateBracketEmphasis();
}

void TSynEdit::DeleteLine() {
  const Caret caret = MainCaret();
  const long line = LineOf(caret.position);
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  // The line with its line break; the last line with the break before it.
  // The only line leaves the editor holding no line.
  long from = LineStart(line);
  long to = line + 1 < lines ? LineStart(line + 1) : LineEnd(line);
  if (line + 1 >= lines && line > 0) from = LineEnd(line - 1);
  if (to > from) {
    SendScintilla(SCI_DELETERANGE, from, to - from);
    MarkForUndo({caret, lines == 1});
  }
  if (lines == 1) FNoLine = true;
  const long at = LineStart(LineOf(from));
  SetCaretAndAnchor({at, 0}, {at, 0});
}

void TSynEdit::MarkForUndo(UndoMark mark) {
  // Scintilla's undo puts the caret at the end of the text it puts back; a
  // mark at the end of the same step, undone first and redone last, says
  // where the caret was, and whether the step left the editor holding no line.
  FUndoMarks.push_back(mark);
  SendScintilla(SCI_ADDUNDOACTION, static_cast<long>(FUndoMarks.size() - 1), 0L);
}

void TSynEdit::UndoMarkReached(int token, bool undone) {
  if (token < 0 || static_cast<std::size_t>(token) >= FUndoMarks.size()) return;
  const UndoMark& mark = FUndoMarks[token];
  if (undone) FPendingCaret = mark.caret;
  else if (mark.leavesNoLine) FNoLine = true;
}

void TSynEdit::Undo() {
  // The history is cut at MaxUndo steps: older ones are out of reach.
  if (FUndoSteps <= 0 || !SendScintilla(SCI_CANUNDO)) return;
  FPendingCaret.reset();
  SendScintilla(SCI_UNDO);
  if (FPendingCaret) {
    SetCaretAndAnchor(*FPendingCaret, *FPendingCaret);
    SendScintilla(SCI_SCROLLCARET);
    FPendingCaret.reset();
  }
}

void TSynEdit::Redo() {
  if (SendScintilla(SCI_CANREDO)) SendScintilla(SCI_REDO);
}

void TSynEdit::LineBreak() {
  const Caret caret = MainCaret();
  const long line = LineOf(caret.position);
  const long caretColumn = Column(caret.position) + caret.virtualSpace;
  // Auto indent: as far in as the line's first non-blank (not beyond the
  // caret); a line of blanks only keeps the caret's column.
  long indent = caretColumn;
  for (long p = LineStart(line), end = LineEnd(line); p < end; ++p) {
    if (!IsBlank(CharAt(p))) {
      indent = std::min(caretColumn, Column(p));
      break;
    }
  }
  SendScintilla(SCI_NEWLINE);
  if (indent <= 0) return;
  const Caret after = MainCaret();
  const long end = LineEnd(LineOf(after.position));
  bool textFollows = false;
  for (long p = after.position; p < end && !textFollows; ++p) textFollows = !IsBlank(CharAt(p));
  if (textFollows) {
    const std::string blanks(static_cast<std::size_t>(indent), ' ');
    SendScintilla(SCI_ADDTEXT, static_cast<std::uintptr_t>(blanks.size()), blanks.c_str());
  } else {
    // Only blanks would follow: they are held, the caret stands after them.
    SetCaretAndAnchor({after.position, indent}, {after.position, indent});
  }
}

void TSynEdit::InsertLine() {
  if (!SendScintilla(SCI_GETSELECTIONEMPTY)) SendScintilla(SCI_CLEAR);
  const Caret caret = MainCaret();
  SendScintilla(SCI_INSERTTEXT, static_cast<std::uintptr_t>(caret.position), "\n");
  // The caret stays where it was, also past the line end.
  SetCaretAndAnchor(caret, caret);
}

long TSynEdit::SmartTabColumn(long line, long column) const {
  // Smart tabs: under the next word start of the nearest line above that has
  // text; none when that line ends before it.
  for (long l = line - 1; l >= 0; --l) {
    const long start = LineStart(l), end = LineEnd(l);
    bool hasText = false;
    for (long p = start; p < end && !hasText; ++p) hasText = !IsBlank(CharAt(p));
    if (!hasText) continue;
    long p = SendScintilla(SCI_FINDCOLUMN, l, column);
    if (Column(p) < column) return -1;
    while (p < end && !IsBlank(CharAt(p))) ++p;
    while (p < end && IsBlank(CharAt(p))) ++p;
    return p < end ? Column(p) : -1;
  }
  return -1;
}

void TSynEdit::Tab() {
  // Tab over a selection replaces it, like typing.
  if (!SendScintilla(SCI_GETSELECTIONEMPTY)) SendScintilla(SCI_CLEAR);
  const Caret caret = MainCaret();
  const long line = LineOf(caret.position);
  const long column = Column(caret.position) + caret.virtualSpace;
  long target = SmartTabColumn(line, column);
  if (target <= column) target = (column / kTabWidth + 1) * kTabWidth;
  const long count = target - column;
  if (caret.position == LineEnd(line)) {
    HoldBlanks(count);
    return;
  }
  const std::string blanks(static_cast<std::size_t>(count), ' ');
  SendScintilla(SCI_ADDTEXT, static_cast<std::uintptr_t>(blanks.size()), blanks.c_str());
}

void TSynEdit::ShiftTab() {
  const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
  const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
  if (LineOf(selStart) != LineOf(selEnd)) {
    IndentLines(false);
    return;
  }
  // Back to the previous tab stop over blanks only.
  Caret caret = MainCaret();
  SetCaretAndAnchor(caret, caret);
  const long column = Column(caret.position) + caret.virtualSpace;
  if (column == 0) return;
  const long target = (column - 1) / kTabWidth * kTabWidth;
  const long realColumn = Column(caret.position);
  if (caret.virtualSpace > 0) {
    caret.virtualSpace = std::max(0L, target - realColumn);
    SetCaretAndAnchor(caret, caret);
    if (target >= realColumn) return;
  }
  const long start = LineStart(LineOf(caret.position));
  long from = caret.position;
  while (from > start && CharAt(from - 1) == ' ' && Column(from - 1) >= target) --from;
  if (from < caret.position) SendScintilla(SCI_DELETERANGE, from, caret.position - from);
}

void TSynEdit::BlockIndent() { IndentLines(true); }
void TSynEdit::BlockUnindent() { IndentLines(false); }

void TSynEdit::IndentLines(bool indent) {
  const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
  const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
  const long first = LineOf(selStart);
  long last = LineOf(selEnd);
  // A selection that ends at a line start leaves that line alone.
  if (last > first && selEnd == LineStart(last)) --last;
  const std::string blanks(kBlockIndent, ' ');
  for (long line = first; line <= last; ++line) {
    const long start = LineStart(line);
    if (indent) {
      // Through the target, which leaves the selection in place.
      if (LineEnd(line) > start) {
        SendScintilla(SCI_SETTARGETSTART, start);
        SendScintilla(SCI_SETTARGETEND, start);
        SendScintilla(SCI_REPLACETARGET, static_cast<std::uintptr_t>(blanks.size()), blanks.c_str());
      }
      continue;
    }
    const long end = LineEnd(line);
    long count = 0;
    while (count < kBlockIndent && start + count < end && CharAt(start + count) == ' ') ++count;
    if (count == 0 && start < end && CharAt(start) == '\t') count = 1;
    if (count > 0) SendScintilla(SCI_DELETERANGE, start, count);
  }
}
