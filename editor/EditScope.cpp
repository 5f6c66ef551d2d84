#include "EditScope.h"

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

  // Caret and anchor keep their columns, past the shortened line end.
  // Scintilla moves them along with the removals but drops the part beyond
  // a line end, which is put back here.
  const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
  const Caret caretBefore = MainCaret();
  const Caret anchorBefore = MainAnchor();
  const long caretColumn = Column(caretBefore.position) + caretBefore.virtualSpace;
  const long anchorColumn = Column(anchorBefore.position) + anchorBefore.virtualSpace;
  const long caretLine = LineOf(caretBefore.position);
  const long anchorLine = LineOf(anchorBefore.position);
  bool caretMoved = false, anchorMoved = false;
  FTrimming = true;
  for (const BlankTrim& t : trims) {
    const long trimColumn = Column(t.from);
    SendScintilla(SCI_DELETERANGE, t.from, t.to - t.from);
    caretMoved = caretMoved || (t.line == caretLine && caretColumn > trimColumn);
    anchorMoved = anchorMoved || (t.line == anchorLine && anchorColumn > trimColumn);
  }
  FTrimming = false;
  if (rectangular || !(caretMoved || anchorMoved)) return;
  Caret caret = MainCaret();
  Caret anchor = MainAnchor();
  if (caretMoved) caret.virtualSpace = std::max(0L, caretColumn - Column(caret.position));
  if (anchorMoved) anchor.virtualSpace = std::max(0L, anchorColumn - Column(anchor.position));
  SetCaretAndAnchor(caret, anchor);
}
