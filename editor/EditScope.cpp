#include "EditScope.h"

#include <algorithm>
#include <vector>

using Sci = QsciScintillaBase;

long ControlText::Length() const { return FControl.SendScintilla(Sci::SCI_GETLENGTH); }
long ControlText::LineCount() const { return FControl.SendScintilla(Sci::SCI_GETLINECOUNT); }
long ControlText::LineOf(long position) const { return FControl.SendScintilla(Sci::SCI_LINEFROMPOSITION, position); }
long ControlText::LineStart(long line) const { return FControl.SendScintilla(Sci::SCI_POSITIONFROMLINE, line); }
long ControlText::LineEnd(long line) const { return FControl.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line); }
char ControlText::CharAt(long position) const {
  return static_cast<char>(FControl.SendScintilla(Sci::SCI_GETCHARAT, position));
}
long ControlText::PositionBefore(long position) const {
  return FControl.SendScintilla(Sci::SCI_POSITIONBEFORE, position);
}
long ControlText::PositionAfter(long position) const {
  return FControl.SendScintilla(Sci::SCI_POSITIONAFTER, position);
}

TSynEdit::EditScope::EditScope(TSynEdit& editor, bool group) : FEditor(editor), FGroup(group) {
  if (FEditor.FRecordDepth++ == 0) FEditor.FEdits.clear();
  if (FGroup) FEditor.SendScintilla(Sci::SCI_BEGINUNDOACTION);
}

TSynEdit::EditScope::~EditScope() {
  if (FEditor.FRecordDepth == 1) FEditor.Normalize();
  --FEditor.FRecordDepth;
  if (FGroup) FEditor.SendScintilla(Sci::SCI_ENDUNDOACTION);
}

void TSynEdit::RecordEdit(bool insertion, long position, long length) {
  if (FRecordDepth > 0 && !FTrimming) RecordChange(FEdits, insertion, position, length);
}

void TSynEdit::HoldBlanks(long count) {
  // Blanks typed at a line's end: the caret moves on past the line end, the
  // text stays as it is.
  Caret caret = MainCaret();
  caret.virtualSpace += count;
  SetCaretAndAnchor(caret, caret);
  SendScintilla(SCI_SCROLLCARET);
}

void TSynEdit::Normalize() {
  if (FEdits.empty()) return;
  std::vector<EditRange> edits;
  edits.swap(FEdits);
  const std::vector<BlankTrim> trims = TrailingBlankTrims(ControlText(*this), edits);
  if (trims.empty()) return;

  // Carets and anchors keep their columns, past the shortened line end.
  // Scintilla moves them along with the removals but drops the part beyond
  // a line end, which is put back here: for the one selection, for each
  // range of several (the rows typed into in a column), or for the corners
  // of a column selection.
  const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
  const long ranges = rectangular ? 1 : SendScintilla(SCI_GETSELECTIONS);
  auto read = [&](long range, bool caret) -> Caret {
    if (rectangular) return caret ? RectangularCaret() : RectangularAnchor();
    if (caret)
      return {SendScintilla(SCI_GETSELECTIONNCARET, range), SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, range)};
    return {SendScintilla(SCI_GETSELECTIONNANCHOR, range), SendScintilla(SCI_GETSELECTIONNANCHORVIRTUALSPACE, range)};
  };
  struct End {
    long line, column;
    bool moved = false;
  };
  std::vector<End> ends;  // caret, anchor of each range
  for (long r = 0; r < ranges; ++r)
    for (const bool caret : {true, false}) {
      const Caret c = read(r, caret);
      ends.push_back({LineOf(c.position), Column(c.position) + c.virtualSpace});
    }
  FTrimming = true;
  for (const BlankTrim& t : trims) {
    const long trimColumn = Column(t.from);
    SendScintilla(SCI_DELETERANGE, t.from, t.to - t.from);
    for (End& e : ends) e.moved = e.moved || (t.line == e.line && e.column > trimColumn);
  }
  FTrimming = false;
  if (std::none_of(ends.begin(), ends.end(), [](const End& e) { return e.moved; })) return;
  std::vector<Caret> now;
  for (long r = 0; r < ranges; ++r)
    for (const bool caret : {true, false}) {
      Caret c = read(r, caret);
      const End& e = ends[now.size()];
      if (e.moved) c.virtualSpace = std::max(0L, e.column - Column(c.position));
      now.push_back(c);
    }
  if (rectangular) {
    // Rebuilt from its corners, every row at their columns.
    SetRectangle(now[0], now[1]);
  } else if (ranges == 1) {
    SetCaretAndAnchor(now[0], now[1]);
  } else {
    for (long r = 0; r < ranges; ++r) {
      SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, r, now[2 * r].virtualSpace);
      SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, r, now[2 * r + 1].virtualSpace);
    }
  }
}
