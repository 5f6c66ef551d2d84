#pragma once

#include "TrailingBlanks.h"

#include <vector>

class QsciScintillaBase;

// Blanks at line ends are never kept in the text while the user edits:
// blanks typed at a line's end are only held (the caret stands past the
// line end), and every blank an edit leaves at a line's end is removed
// before the edit ends, with every caret and anchor keeping its column.
// An edit is bracketed by BeginEdit and EndEdit (EditScope); edits nest,
// and the outermost one trims.
class HeldBlanks {
public:
  explicit HeldBlanks(const QsciScintillaBase& control) : FControl(control) {}
  HeldBlanks(const HeldBlanks&) = delete;
  HeldBlanks& operator=(const HeldBlanks&) = delete;

  void BeginEdit();
  void EndEdit();
  // A change the control is about to make: `length` bytes put in or taken
  // out at `position`. Counted only within an edit.
  void Changing(bool insertion, long position, long length);
  // Blanks typed at a line's end: the caret moves on past the line end,
  // the text stays as it is.
  void Hold(long count) const;

private:
  void TrimAndKeepCarets(const std::vector<EditRange>& edits);

  const QsciScintillaBase& FControl;
  int FDepth = 0;
  bool FTrimming = false;
  std::vector<EditRange> FEdits;
};

// One edit of the user's: trimmed as HeldBlanks says and, when `group` is
// set, one undo step with its trimming.
class EditScope {
public:
  EditScope(const QsciScintillaBase& control, HeldBlanks& blanks, bool group);
  EditScope(const EditScope&) = delete;
  EditScope& operator=(const EditScope&) = delete;
  ~EditScope();

private:
  const QsciScintillaBase& FControl;
  HeldBlanks& FBlanks;
  bool FGroup;
};
