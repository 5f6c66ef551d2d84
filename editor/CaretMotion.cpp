#include "CaretMotion.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// The rows are picked by casting Motion to an index, so they must stay in the order of that enum,
// with one row for each value. A 0 in plain makes PlainMove compute the target line; a 0 in stream
// or column makes Move build the selection from a plain move.
struct MotionMessages {
  int plain, stream, column;  // 0: none of Scintilla's own
};

// By CaretMotion::Motion.
constexpr MotionMessages kMotionMessages[] = {
    {Sci::SCI_CHARLEFT, Sci::SCI_CHARLEFTEXTEND, Sci::SCI_CHARLEFTRECTEXTEND},
    {Sci::SCI_CHARRIGHT, Sci::SCI_CHARRIGHTEXTEND, Sci::SCI_CHARRIGHTRECTEXTEND},
    {Sci::SCI_LINEUP, Sci::SCI_LINEUPEXTEND, Sci::SCI_LINEUPRECTEXTEND},
    {Sci::SCI_LINEDOWN, Sci::SCI_LINEDOWNEXTEND, Sci::SCI_LINEDOWNRECTEXTEND},
    {Sci::SCI_WORDLEFT, Sci::SCI_WORDLEFTEXTEND, 0},
    {Sci::SCI_WORDRIGHT, Sci::SCI_WORDRIGHTEXTEND, 0},
    {Sci::SCI_HOME, Sci::SCI_HOMEEXTEND, Sci::SCI_HOMERECTEXTEND},
    {Sci::SCI_LINEEND, Sci::SCI_LINEENDEXTEND, Sci::SCI_LINEENDRECTEXTEND},
    {0, 0, 0},  // page up: MovePage
    {0, 0, 0},  // page down: MovePage
    {0, 0, 0},  // page top
    {0, 0, 0},  // page bottom
    {Sci::SCI_DOCUMENTSTART, Sci::SCI_DOCUMENTSTARTEXTEND, 0},
    {Sci::SCI_DOCUMENTEND, Sci::SCI_DOCUMENTENDEXTEND, 0},
};

}  // namespace

// Finds the command in a fixed table and hands its motion to Move. A command that is not in the
// table returns false before anything is sent to the control.
bool CaretMotion::Run(EditorCommand command) {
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
  // The mode counts for the ByMode rows alone: with smLine set, ecSelDown selects whole lines,
  // while ecColSelDown still makes a column and ecDown selects nothing.
  if (it->selects == Selects::Column) extend = Extend::Column;
  else if (it->selects == Selects::ByMode)
    extend = FMode == smColumn ? Extend::Column : FMode == smLine ? Extend::Lines : Extend::Stream;
  Move(it->motion, extend);
  return true;
}

// Sends the motion's own message if it has one; the two page edges are computed from the view
// instead.
void CaretMotion::PlainMove(Motion motion) {
  const MotionMessages& m = kMotionMessages[static_cast<int>(motion)];
  if (m.plain != 0) {
    FControl.SendScintilla(m.plain);
    return;
  }
  // First or last whole line in view, keeping the caret's column.
  const long first = FControl.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
  // This counts display lines, which differ from document lines when lines are wrapped or hidden.
  // With 10 as the first and 30 lines on screen, the page bottom is 10 + 30 - 1 = 39. At least one
  // line is assumed, so a very low view cannot give a line above the first.
  long visible = first;
  if (motion == Motion::PageBottom) visible += std::max(1L, FControl.SendScintilla(Sci::SCI_LINESONSCREEN)) - 1;
  const long lines = FControl.SendScintilla(Sci::SCI_GETLINECOUNT);
  // Back to a document line, held to the last one when the text ends before the view does: in a
  // document of 5 lines the result is at most 4.
  const long line = std::min(FControl.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, visible), lines - 1);
  MoveToLineColumn(line, CaretColumn());
}

void CaretMotion::MoveToLineColumn(long line, long column) {
  // The search stops at the line end when the line is too short. If the text ends at column 4 and
  // column 10 is asked for, the remaining 6 become virtual space. Inside the text none is added,
  // even if the column found falls short of the one asked for, as it can at a tab.
  const long position = FControl.SendScintilla(Sci::SCI_FINDCOLUMN, line, column);
  const long reached = ColumnOf(position);
  const Caret caret{position, position == FText.LineEnd(line) ? std::max(0L, column - reached) : 0};
  FCarets.Set(caret, caret);
  FControl.SendScintilla(Sci::SCI_SCROLLCARET);
}

void CaretMotion::Move(Motion motion, Extend extend) {
  if (motion == Motion::PageUp || motion == Motion::PageDown) {
    MovePage(motion == Motion::PageDown ? 1 : -1, extend);
    return;
  }
  const MotionMessages& m = kMotionMessages[static_cast<int>(motion)];
  if (extend == Extend::None) {
    PlainMove(motion);
    if (motion == Motion::LineEnd) OnToHeldBlanks(false);
    return;
  }
  const int native = extend == Extend::Column ? m.column : m.stream;
  if (native != 0) {
    FControl.SendScintilla(native);
  } else {
    // Scintilla has no extending form of this move: move an empty selection
    // from the caret, then span from the old anchor to where it went.
    const bool rectangular = FControl.SendScintilla(Sci::SCI_SELECTIONISRECTANGLE) != 0;
    const Caret anchor = rectangular ? FCarets.RectangularAnchor() : FCarets.MainAnchor();
    const Caret from = rectangular ? FCarets.RectangularCaret() : FCarets.Main();
    FCarets.Set(from, from);
    PlainMove(motion);
    const Caret to = FCarets.Main();
    if (extend == Extend::Column) FCarets.SetRectangle(to, anchor);
    else FCarets.Set(to, anchor);
    FControl.SendScintilla(Sci::SCI_SCROLLCARET);
  }
  if (extend == Extend::Lines) SelectWholeLines();
  if (extend == Extend::Stream && motion == Motion::LineEnd) OnToHeldBlanks(true);
}

void CaretMotion::MovePage(int direction, Extend extend) {
  // A page is as many lines as the view shows in full: view and caret move
  // by that many (Scintilla's own page keys keep one line of the old page in
  // view). The view stops at the first and the last page; the caret goes on
  // to the first or last line, in its column.
  const long page = std::max(1L, FControl.SendScintilla(Sci::SCI_LINESONSCREEN));
  const long lines = FControl.SendScintilla(Sci::SCI_GETLINECOUNT);
  const long top = FControl.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
  // Line by line, which keeps the column the caret came from; Scintilla's
  // step beyond the first or last line would go to the line's start or end.
  const long line = FText.LineOf(FCarets.Main().position);
  const long steps = direction > 0 ? std::min(page, lines - 1 - line) : std::min(page, line);
  const MotionMessages& m = kMotionMessages[static_cast<int>(direction > 0 ? Motion::Down : Motion::Up)];
  const int step = extend == Extend::None ? m.plain : extend == Extend::Column ? m.column : m.stream;
  for (long i = 0; i < steps; ++i) FControl.SendScintilla(step);
  // The view after the caret, which scrolls it only as far as it must.
  FControl.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, std::clamp(top + direction * page, 0L, std::max(0L, lines - page)));
  if (extend == Extend::Lines) SelectWholeLines();
}

void CaretMotion::OnToHeldBlanks(bool extend) {
  // Scintilla's line end is the end of the text; the held blanks come after.
  Caret caret = FCarets.Main();
  // Nothing is done if the line holds no blanks or the caret is not at the end of its text. With
  // text to column 4 and blanks held to column 8, the caret gets 4 columns of virtual space.
  const long line = FText.LineOf(caret.position);
  const auto held = FBlanks.HeldEnd(line);
  if (!held || caret.position != FText.LineEnd(line)) return;
  caret.virtualSpace = *held - ColumnOf(caret.position);
  FCarets.Set(caret, extend ? FCarets.MainAnchor() : caret);
  FControl.SendScintilla(Sci::SCI_SCROLLCARET);
}

void CaretMotion::SelectWholeLines() {
  // From the start of the anchor's line to the end of the caret's (or the
  // other way round), so the anchor's line can be found again next time.
  const Caret caret = FCarets.Main();
  const Caret anchor = FCarets.MainAnchor();
  const long caretLine = FText.LineOf(caret.position);
  const long anchorLine = FText.LineOf(anchor.position);
  if (caret.position >= anchor.position) FCarets.Set({FText.LineEnd(caretLine), 0}, {FText.LineStart(anchorLine), 0});
  else FCarets.Set({FText.LineStart(caretLine), 0}, {FText.LineEnd(anchorLine), 0});
}

void CaretMotion::SetMode(TextSelectionMode mode) {
  FMode = mode;
  // With nothing selected the new mode is only stored, for the next ByMode command to use.
  if (FControl.SendScintilla(Sci::SCI_GETSELECTIONEMPTY)) return;
  // The current selection is taken over into the new mode.
  const bool rectangular = FControl.SendScintilla(Sci::SCI_SELECTIONISRECTANGLE) != 0;
  const Caret caret = rectangular ? FCarets.RectangularCaret() : FCarets.Main();
  const Caret anchor = rectangular ? FCarets.RectangularAnchor() : FCarets.MainAnchor();
  if (mode == smColumn) {
    FCarets.SetRectangle(caret, anchor);
    return;
  }
  FCarets.Set(caret, anchor);
  if (mode == smLine) SelectWholeLines();
}

// Virtual space is included, so a caret 6 columns past a text end at column 4 counts as being at
// 10 and keeps that column on a page-edge move.
long CaretMotion::CaretColumn() const {
  const Caret c = FCarets.Main();
  return ColumnOf(c.position) + c.virtualSpace;
}

// Scintilla counts a tab as the columns it spans, so this is not the distance in bytes from the
// line start.
long CaretMotion::ColumnOf(long position) const { return FControl.SendScintilla(Sci::SCI_GETCOLUMN, position); }
