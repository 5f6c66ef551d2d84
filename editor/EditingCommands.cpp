// The editing commands of the key table: those Scintilla carries out itself,
// line breaks with auto indent, tabs and block indent, undo and redo.
#include "TSynEdit.h"

#include "ControlText.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <string>

namespace {

using Sci = QsciScintillaBase;

}  // namespace

bool TSynEdit::EditByMessage(EditorCommand command) {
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
  bool group = true;
  const bool empty = SendScintilla(SCI_GETSELECTIONEMPTY) != 0;
  const Caret caret = FCarets.Main();
  if (it->group != Group::Always && empty)
    group = DeletionLeavesTrailingBlank(ControlText(*this), caret.position, caret.virtualSpace,
                                        it->group == Group::IfBlanksGoBackward);
  const EditScope scope = Edit(group);
  SendScintilla(it->message);
  // Backspace past the line end takes a held blank.
  if (command == ecDeleteLastChar && empty && caret.virtualSpace > 0)
    FBlanks.Release(Column(caret.position) + caret.virtualSpace, 1);
  return true;
}

bool TSynEdit::EditOfOurOwn(EditorCommand command) {
  struct OwnEdit {
    EditorCommand command;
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
  const EditScope scope = Edit(true);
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
  Caret caret = FCarets.Main();
  if (caret.virtualSpace > 0) text.prepend(QByteArray(static_cast<int>(caret.virtualSpace), ' '));
  FCarets.Set({caret.position, 0}, {caret.position, 0});
  SendScintilla(SCI_ADDTEXT, static_cast<uintptr_t>(text.size()), text.constData());
  SendScintilla(SCI_SCROLLCARET);
}

void TSynEdit::ReplaceAsUser(long from, long to, const QString& text) {
  QByteArray bytes = text.toUtf8();
  bytes.replace("\r\n", "\n").replace('\r', '\n');
  if (from == to && bytes.isEmpty()) return;
  if (!bytes.isEmpty()) FNoLine = false;
  {
    const EditScope scope = Edit(true);
    FCarets.Set({to, 0}, {from, 0});
    SendScintilla(SCI_SETTARGETRANGE, from, to);
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    const long end = from + bytes.size();
    FCarets.Set({end, 0}, {end, 0});
  }
  SendScintilla(SCI_SCROLLCARET);
  UpdateBracketEmphasis();
}

void TSynEdit::DeleteLine() {
  const Caret caret = FCarets.Main();
  const long line = LineOf(caret.position);
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  // The line with its line break; the last line with the break before it.
  // The only line leaves the editor holding no line.
  long from = LineStart(line);
  long to = line + 1 < lines ? LineStart(line + 1) : LineEnd(line);
  if (line + 1 >= lines && line > 0) from = LineEnd(line - 1);
  if (to > from) {
    SendScintilla(SCI_DELETERANGE, from, to - from);
    FUndo.Mark(caret, lines == 1);
  }
  if (lines == 1) FNoLine = true;
  const long at = LineStart(LineOf(from));
  FCarets.Set({at, 0}, {at, 0});
}

void TSynEdit::Undo() {
  const auto caret = FUndo.Undo();
  FBlanks.Forget();
  if (caret) {
    FCarets.Set(*caret);
    SendScintilla(SCI_SCROLLCARET);
  }
}

void TSynEdit::Redo() {
  FUndo.Redo();
  FBlanks.Forget();
}

void TSynEdit::Copy() {
  // A normal selection that reaches into held blanks copies them as they
  // are drawn; Scintilla itself would stop at the end of the text.
  const bool single = SendScintilla(SCI_GETSELECTIONS) == 1 && !SendScintilla(SCI_SELECTIONISRECTANGLE);
  Caret from = FCarets.MainAnchor(), to = FCarets.Main();
  if (std::pair(to.position, to.virtualSpace) < std::pair(from.position, from.virtualSpace)) std::swap(from, to);
  const auto held = single ? FBlanks.HeldEnd(LineOf(to.position)) : std::nullopt;
  if (!held || to.virtualSpace == 0) {
    SendScintilla(SCI_COPY);
    return;
  }
  const long textEnd = Column(to.position);
  const long blanksTo = std::min(textEnd + to.virtualSpace, *held);
  const long blanksFrom = textEnd + (from.position == to.position ? from.virtualSpace : 0);
  QByteArray text(static_cast<int>(to.position - from.position) + 1, '\0');
  SendScintilla(SCI_GETTEXTRANGE, from.position, to.position, text.data());
  text.chop(1);
  text.append(QByteArray(static_cast<int>(std::max(0L, blanksTo - blanksFrom)), ' '));
  SendScintilla(SCI_COPYTEXT, static_cast<uintptr_t>(text.size()), text.constData());
}

void TSynEdit::LineBreak() {
  // Over a column selection the block goes on every row, as typing and
  // Delete take it; Scintilla's own line break would keep only the caret's
  // row of it. The break then comes at the caret.
  if (!SendScintilla(SCI_GETSELECTIONEMPTY) &&
      (SendScintilla(SCI_SELECTIONISRECTANGLE) || SendScintilla(SCI_GETSELECTIONS) > 1)) {
    SendScintilla(SCI_CLEAR);
    FCarets.Set(FCarets.Main());
  }
  const Caret caret = FCarets.Main();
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
  const Caret after = FCarets.Main();
  const long end = LineEnd(LineOf(after.position));
  bool textFollows = false;
  for (long p = after.position; p < end && !textFollows; ++p) textFollows = !IsBlank(CharAt(p));
  if (textFollows) {
    const std::string blanks(static_cast<std::size_t>(indent), ' ');
    SendScintilla(SCI_ADDTEXT, static_cast<uintptr_t>(blanks.size()), blanks.c_str());
  } else {
    // Only blanks would follow: they are held, the caret stands after them.
    FBlanks.Hold(indent);
  }
}

void TSynEdit::InsertLine() {
  if (!SendScintilla(SCI_GETSELECTIONEMPTY)) SendScintilla(SCI_CLEAR);
  const Caret caret = FCarets.Main();
  SendScintilla(SCI_INSERTTEXT, static_cast<uintptr_t>(caret.position), "\n");
  // The caret stays where it was, also past the line end.
  FCarets.Set(caret, caret);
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
  const Caret caret = FCarets.Main();
  const long line = LineOf(caret.position);
  const long column = Column(caret.position) + caret.virtualSpace;
  long target = SmartTabColumn(line, column);
  if (target <= column) target = (column / TabWidth + 1) * TabWidth;
  const long count = target - column;
  if (caret.position == LineEnd(line)) {
    FBlanks.Hold(count);
    return;
  }
  const std::string blanks(static_cast<std::size_t>(count), ' ');
  SendScintilla(SCI_ADDTEXT, static_cast<uintptr_t>(blanks.size()), blanks.c_str());
}

void TSynEdit::ShiftTab() {
  const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
  const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
  if (LineOf(selStart) != LineOf(selEnd)) {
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
  const std::string blanks(BlockIndentWidth, ' ');
  for (long line = first; line <= last; ++line) {
    const long start = LineStart(line);
    if (indent) {
      // Through the target, which leaves the selection in place.
      if (LineEnd(line) > start) {
        SendScintilla(SCI_SETTARGETSTART, start);
        SendScintilla(SCI_SETTARGETEND, start);
        SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(blanks.size()), blanks.c_str());
      }
      continue;
    }
    const long end = LineEnd(line);
    long count = 0;
    while (count < BlockIndentWidth && start + count < end && CharAt(start + count) == ' ') ++count;
    if (count == 0 && start < end && CharAt(start) == '\t') count = 1;
    if (count > 0) SendScintilla(SCI_DELETERANGE, start, count);
  }
}
