#include "HeldBlanks.h"

#include "Carets.h"
#include "ControlText.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

using Sci = QsciScintillaBase;

long HeldBlanks::LineOf(long position) const { return FControl.SendScintilla(Sci::SCI_LINEFROMPOSITION, position); }
long HeldBlanks::ColumnOf(long position) const { return FControl.SendScintilla(Sci::SCI_GETCOLUMN, position); }

void HeldBlanks::BeginEdit() {
  if (FDepth++ == 0) {
    FEdits.clear();
    FHeldInEdit = false;
  }
}

void HeldBlanks::EndEdit() {
  if (FDepth == 1 && !FEdits.empty()) {
    std::vector<EditRange> edits;
    edits.swap(FEdits);
    // An edit that changed the text holds what it left behind the caret:
    // the blanks it trimmed there, or those it held itself.
    if (!TrimAndKeepCarets(edits) && !FHeldInEdit) FHeld.reset();
  }
  --FDepth;
}

void HeldBlanks::Changing(bool insertion, long position, long length) {
  if (FDepth > 0 && !FTrimming) RecordChange(FEdits, insertion, position, length);
}

void HeldBlanks::Hold(long count) {
  const Carets carets(FControl);
  Caret caret = carets.Main();
  const long line = LineOf(caret.position);
  const long before = ColumnOf(caret.position) + caret.virtualSpace;
  caret.virtualSpace += count;
  carets.Set(caret);
  FControl.SendScintilla(Sci::SCI_SCROLLCARET);
  // Blanks typed among held ones add to them; typed further out, they reach
  // as far as the caret.
  const long end = before + count;
  FHeld = Held{line, FHeld && FHeld->line == line && FHeld->end >= before ? FHeld->end + count : end};
  if (FDepth > 0) FHeldInEdit = true;
}

void HeldBlanks::Release(long column, long count) {
  if (!FHeld || column > FHeld->end) return;
  FHeld->end -= count;
  if (!HeldEnd(FHeld->line)) FHeld.reset();
}

std::optional<long> HeldBlanks::HeldEnd(long line) const {
  if (!FHeld || FHeld->line != line || line >= FControl.SendScintilla(Sci::SCI_GETLINECOUNT)) return std::nullopt;
  const long textEnd = ColumnOf(FControl.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line));
  if (FHeld->end <= textEnd) return std::nullopt;
  return FHeld->end;
}

void HeldBlanks::Follow(long line) {
  if (FHeld && FHeld->line != line) FHeld.reset();
}

bool HeldBlanks::TrimAndKeepCarets(const std::vector<EditRange>& edits) {
  const std::vector<BlankTrim> trims = TrailingBlankTrims(ControlText(FControl), edits);
  if (trims.empty()) return false;

  // Carets and anchors keep their columns, past the shortened line end.
  // Scintilla moves them along with the removals but drops the part beyond
  // a line end, which is put back here: for the one selection, for each
  // range of several (the rows typed into in a column), or for the corners
  // of a column selection.
  const Carets carets(FControl);
  const auto lineOf = [this](long p) { return LineOf(p); };
  const auto column = [this](long p) { return ColumnOf(p); };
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
  std::optional<Held> held;
  for (const BlankTrim& t : trims) {
    const long trimColumn = column(t.from);
    const long blanksEnd = column(t.to);
    FControl.SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(t.from), t.to - t.from);
    for (End& e : ends) e.moved = e.moved || (t.line == e.line && e.column > trimColumn);
    // The one caret keeps its column past the blanks removed: they are held.
    const End& main = ends[0];
    if (!rectangular && ranges == 1 && t.line == main.line && main.column > trimColumn)
      held = Held{t.line, std::max(blanksEnd, main.column)};
  }
  FTrimming = false;
  if (held) FHeld = held;
  if (std::none_of(ends.begin(), ends.end(), [](const End& e) { return e.moved; })) return held.has_value();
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
  return held.has_value();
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
