#include "HeldBlanks.h"

#include "Carets.h"
#include "ControlText.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

using Sci = QsciScintillaBase;

void HeldBlanks::BeginEdit() {
  if (FDepth++ == 0) FEdits.clear();
}

void HeldBlanks::EndEdit() {
  if (FDepth == 1 && !FEdits.empty()) {
    std::vector<EditRange> edits;
    edits.swap(FEdits);
    TrimAndKeepCarets(edits);
  }
  --FDepth;
}

void HeldBlanks::Changing(bool insertion, long position, long length) {
  if (FDepth > 0 && !FTrimming) RecordChange(FEdits, insertion, position, length);
}

void HeldBlanks::Hold(long count) const {
  const Carets carets(FControl);
  Caret caret = carets.Main();
  caret.virtualSpace += count;
  carets.Set(caret);
  FControl.SendScintilla(Sci::SCI_SCROLLCARET);
}

void HeldBlanks::TrimAndKeepCarets(const std::vector<EditRange>& edits) {
  const std::vector<BlankTrim> trims = TrailingBlankTrims(ControlText(FControl), edits);
  if (trims.empty()) return;

  // Carets and anchors keep their columns, past the shortened line end.
  // Scintilla moves them along with the removals but drops the part beyond
  // a line end, which is put back here: for the one selection, for each
  // range of several (the rows typed into in a column), or for the corners
  // of a column selection.
  const Carets carets(FControl);
  const auto lineOf = [this](long p) { return FControl.SendScintilla(Sci::SCI_LINEFROMPOSITION, p); };
  const auto column = [this](long p) { return FControl.SendScintilla(Sci::SCI_GETCOLUMN, p); };
  const bool rectangular = FControl.SendScintilla(Sci::SCI_SELECTIONISRECTANGLE) != 0;
  const long ranges = rectangular ? 1 : FControl.SendScintilla(Sci::SCI_GETSELECTIONS);
  auto read = [&](long range, bool caret) -> Caret {
    if (rectangular) return caret ? carets.RectangularCaret() : carets.RectangularAnchor();
    const auto r = static_cast<unsigned long>(range);
    if (caret)
      return {FControl.SendScintilla(Sci::SCI_GETSELECTIONNCARET, r),
              FControl.SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, r)};
    return {FControl.SendScintilla(Sci::SCI_GETSELECTIONNANCHOR, r),
            FControl.SendScintilla(Sci::SCI_GETSELECTIONNANCHORVIRTUALSPACE, r)};
  };
  struct End {
    long line, column;
    bool moved = false;
  };
  std::vector<End> ends;  // caret, anchor of each range
  for (long r = 0; r < ranges; ++r)
    for (const bool caret : {true, false}) {
      const Caret c = read(r, caret);
      ends.push_back({lineOf(c.position), column(c.position) + c.virtualSpace});
    }
  FTrimming = true;
  for (const BlankTrim& t : trims) {
    const long trimColumn = column(t.from);
    FControl.SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(t.from), t.to - t.from);
    for (End& e : ends) e.moved = e.moved || (t.line == e.line && e.column > trimColumn);
  }
  FTrimming = false;
  if (std::none_of(ends.begin(), ends.end(), [](const End& e) { return e.moved; })) return;
  std::vector<Caret> now;
  for (long r = 0; r < ranges; ++r)
    for (const bool caret : {true, false}) {
      Caret c = read(r, caret);
      const End& e = ends[now.size()];
      if (e.moved) c.virtualSpace = std::max(0L, e.column - column(c.position));
      now.push_back(c);
    }
  if (rectangular) {
    // Rebuilt from its corners, every row at their columns.
    carets.SetRectangle(now[0], now[1]);
  } else if (ranges == 1) {
    carets.Set(now[0], now[1]);
  } else {
    for (long r = 0; r < ranges; ++r) {
      const auto n = static_cast<unsigned long>(r);
      FControl.SendScintilla(Sci::SCI_SETSELECTIONNCARETVIRTUALSPACE, n, now[2 * r].virtualSpace);
      FControl.SendScintilla(Sci::SCI_SETSELECTIONNANCHORVIRTUALSPACE, n, now[2 * r + 1].virtualSpace);
    }
  }
}

EditScope::EditScope(const QsciScintillaBase& control, HeldBlanks& blanks, bool group)
    : FControl(control), FBlanks(blanks), FGroup(group) {
  FBlanks.BeginEdit();
  if (FGroup) FControl.SendScintilla(Sci::SCI_BEGINUNDOACTION);
}

EditScope::~EditScope() {
  FBlanks.EndEdit();
  if (FGroup) FControl.SendScintilla(Sci::SCI_ENDUNDOACTION);
}
