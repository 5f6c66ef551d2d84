// Caret motion and the three selection modes.
#include "TSynEdit.h"

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

struct MotionMessages {
  int plain, stream, column;  // 0: none of Scintilla's own
};

// By TSynEdit::Motion.
constexpr MotionMessages kMotionMessages[] = {
    {Sci::SCI_CHARLEFT, Sci::SCI_CHARLEFTEXTEND, Sci::SCI_CHARLEFTRECTEXTEND},
    {Sci::SCI_CHARRIGHT, Sci::SCI_CHARRIGHTEXTEND, Sci::SCI_CHARRIGHTRECTEXTEND},
    {Sci::SCI_LINEUP, Sci::SCI_LINEUPEXTEND, Sci::SCI_LINEUPRECTEXTEND},
    {Sci::SCI_LINEDOWN, Sci::SCI_LINEDOWNEXTEND, Sci::SCI_LINEDOWNRECTEXTEND},
    {Sci::SCI_WORDLEFT, Sci::SCI_WORDLEFTEXTEND, 0},
    {Sci::SCI_WORDRIGHT, Sci::SCI_WORDRIGHTEXTEND, 0},
    {Sci::SCI_HOME, Sci::SCI_HOMEEXTEND, Sci::SCI_HOMERECTEXTEND},
    {Sci::SCI_LINEEND, Sci::SCI_LINEENDEXTEND, Sci::SCI_LINEENDRECTEXTEND},
    {Sci::SCI_PAGEUP, Sci::SCI_PAGEUPEXTEND, Sci::SCI_PAGEUPRECTEXTEND},
    {Sci::SCI_PAGEDOWN, Sci::SCI_PAGEDOWNEXTEND, Sci::SCI_PAGEDOWNRECTEXTEND},
    {0, 0, 0},  // page top
    {0, 0, 0},  // page bottom
    {Sci::SCI_DOCUMENTSTART, Sci::SCI_DOCUMENTSTARTEXTEND, 0},
    {Sci::SCI_DOCUMENTEND, Sci::SCI_DOCUMENTENDEXTEND, 0},
};

}  // namespace

// Looks the command up and splits it into a motion and a way of selecting, so that Move needs to
// know nothing of commands. The result tells the caller whether the command was a caret motion; on
// false nothing has moved.
bool TSynEdit::MoveByCommand(EditorCommand command) {
  // How a motion command selects: not at all, as the selection mode says, or
  // always a column.
  enum class Selects { No, ByMode, Column };
  struct MotionCommand {
    EditorCommand command;
    Motion motion;
    Selects selects;
  };
  static constexpr MotionCommand kCommands[] = {
      {ecLeft, Motion::Left, Selects::No},
      {ecRight, Motion::Right, Selects::No},
      {ecUp, Motion::Up, Selects::No},
      {ecDown, Motion::Down, Selects::No},
      {ecWordLeft, Motion::WordLeft, Selects::No},
      {ecWordRight, Motion::WordRight, Selects::No},
      {ecLineStart, Motion::LineStart, Selects::No},
      {ecLineEnd, Motion::LineEnd, Selects::No},
      {ecPageUp, Motion::PageUp, Selects::No},
      {ecPageDown, Motion::PageDown, Selects::No},
      {ecPageTop, Motion::PageTop, Selects::No},
      {ecPageBottom, Motion::PageBottom, Selects::No},
      {ecEditorTop, Motion::EditorTop, Selects::No},
      {ecEditorBottom, Motion::EditorBottom, Selects::No},
      {ecSelLeft, Motion::Left, Selects::ByMode},
      {ecSelRight, Motion::Right, Selects::ByMode},
      {ecSelUp, Motion::Up, Selects::ByMode},
      {ecSelDown, Motion::Down, Selects::ByMode},
      {ecSelWordLeft, Motion::WordLeft, Selects::ByMode},
      {ecSelWordRight, Motion::WordRight, Selects::ByMode},
      {ecSelLineStart, Motion::LineStart, Selects::ByMode},
      {ecSelLineEnd, Motion::LineEnd, Selects::ByMode},
      {ecSelPageUp, Motion::PageUp, Selects::ByMode},
      {ecSelPageDown, Motion::PageDown, Selects::ByMode},
      {ecSelPageTop, Motion::PageTop, Selects::ByMode},
      {ecSelPageBottom, Motion::PageBottom, Selects::ByMode},
      {ecSelEditorTop, Motion::EditorTop, Selects::ByMode},
      {ecSelEditorBottom, Motion::EditorBottom, Selects::ByMode},
      {ecColSelLeft, Motion::Left, Selects::Column},
      {ecColSelRight, Motion::Right, Selects::Column},
      {ecColSelUp, Motion::Up, Selects::Column},
      {ecColSelDown, Motion::Down, Selects::Column},
      {ecColSelLineStart, Motion::LineStart, Selects::Column},
      {ecColSelLineEnd, Motion::LineEnd, Selects::Column},
      {ecColSelPageUp, Motion::PageUp, Selects::Column},
      {ecColSelPageDown, Motion::PageDown, Selects::Column},
      {ecColSelPageTop, Motion::PageTop, Selects::Column},
      {ecColSelPageBottom, Motion::PageBottom, Selects::Column},
      {ecColSelEditorTop, Motion::EditorTop, Selects::Column},
      {ecColSelEditorBottom, Motion::EditorBottom, Selects::Column},
  };
  const auto* it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                [command](const MotionCommand& c) { return c.command == command; });
  if (it == std::end(kCommands)) return false;
  Extend extend = Extend::None;
  // The ecColSel* commands ignore FSelectionMode and leave it unchanged. With smLine set,
  // ecSelDown extends by whole lines, while ecColSelDown still spans a column.
  if (it->selects == Selects::Column) extend = Extend::Column;
  else if (it->selects == Selects::ByMode)
    extend = FSelectionMode == smColumn ? Extend::Column : FSelectionMode == smLine ? Extend::Lines : Extend::Stream;
  Move(it->motion, extend);
  return true;
}

void TSynEdit::PlainMove(Motion motion) {
  // The enumerator's value is the row number, so the table must keep the order of Motion and have
  // a row for each of its motions.
  const MotionMessages& m = kMotionMessages[static_cast<int>(motion)];
  if (m.plain != 0) {
    SendScintilla(m.plain);
    return;
  }
  // First or last whole line in view, keeping the caret's column.
  const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
  long visible = first;
  // With 100 as the first visible line and 30 lines on screen, the page bottom is 100 + 30 - 1 =
  // 129. The maximum keeps a very low window from giving a line above the first one.
  if (motion == Motion::PageBottom) visible += std::max(1L, SendScintilla(SCI_LINESONSCREEN)) - 1;
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  // Visible lines differ from document lines once text is wrapped or folded, hence the conversion.
  // The minimum holds the target on the last line when the text ends before the page does.
  const long line = std::min(SendScintilla(SCI_DOCLINEFROMVISIBLE, visible), lines - 1);
  MoveToLineColumn(line, CaretX() - 1);
}

// Puts an empty selection at a line and column, both counted from 0. SCI_FINDCOLUMN stops at the
// line end when the line is too short, and the rest of the way becomes virtual space.
void TSynEdit::MoveToLineColumn(long line, long column) {
  const long position = SendScintilla(SCI_FINDCOLUMN, line, column);
  const long reached = Column(position);
  const Caret caret{position, position == LineEnd(line) ? std::max(0L, column - reached) : 0};
  FCarets.Set(caret, caret);
  SendScintilla(SCI_SCROLLCARET);
}

// Moves the caret and, unless extend is None, keeps the anchor so that the selection grows or
// shrinks.
void TSynEdit::Move(Motion motion, Extend extend) {
  const MotionMessages& m = kMotionMessages[static_cast<int>(motion)];
  if (extend == Extend::None) {
    PlainMove(motion);
    return;
  }
  // Whole-line selection shares the stream message and is widened at the end. A 0 here leads to
  // the fallback: ecSelWordLeft in column mode gets there, because the table has no rectangular
  // form of a word move.
  const int native = extend == Extend::Column ? m.column : m.stream;
  if (native != 0) {
    SendScintilla(native);
  } else {
    // Scintilla has no extending form of this move: move an empty selection
    // from the caret, then span from the old anchor to where it went.
    const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
    // Both ends have to be read before the selection is collapsed below, which overwrites the
    // anchor. A rectangle has its own pair, since each of its rows is a separate selection range.
    const Caret anchor = rectangular ? FCarets.RectangularAnchor() : FCarets.MainAnchor();
    const Caret from = rectangular ? FCarets.RectangularCaret() : FCarets.Main();
    FCarets.Set(from, from);
    PlainMove(motion);
    const Caret to = FCarets.Main();
    if (extend == Extend::Column) FCarets.SetRectangle(to, anchor);
    else FCarets.Set(to, anchor);
    SendScintilla(SCI_SCROLLCARET);
  }
  if (extend == Extend::Lines) SelectWholeLines();
}

void TSynEdit::SelectWholeLines() {
  // From the start of the anchor's line to the end of the caret's (or the
  // other way round), so the anchor's line can be found again next time.
  const Caret caret = FCarets.Main();
  const Caret anchor = FCarets.MainAnchor();
  const long caretLine = LineOf(caret.position);
  const long anchorLine = LineOf(anchor.position);
  if (caret.position >= anchor.position) FCarets.Set({LineEnd(caretLine), 0}, {LineStart(anchorLine), 0});
  else FCarets.Set({LineStart(caretLine), 0}, {LineEnd(anchorLine), 0});
}

void TSynEdit::SetSelectionMode(TextSelectionMode mode) {
  FSelectionMode = mode;
  // With nothing selected there is nothing to convert; the stored mode takes effect at the next
  // ecSel* command.
  if (SendScintilla(SCI_GETSELECTIONEMPTY)) return;
  // The current selection is taken over into the new mode.
  const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
  const Caret caret = rectangular ? FCarets.RectangularCaret() : FCarets.Main();
  const Caret anchor = rectangular ? FCarets.RectangularAnchor() : FCarets.MainAnchor();
  if (mode == smColumn) {
    FCarets.SetRectangle(caret, anchor);
    return;
  }
  // This also turns a rectangle into a stream selection, which has to come before
  // SelectWholeLines, as that reads the main caret and anchor.
  FCarets.Set(caret, anchor);
  if (mode == smLine) SelectWholeLines();
}
