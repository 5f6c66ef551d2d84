#pragma once

#include "TrailingBlanks.h"

#include <optional>
#include <vector>

class QsciScintillaBase;

// Blanks at line ends are never kept in the text while the user edits:
// blanks typed at a line's end are only held (the caret stands past the
// line end), and every blank an edit leaves at a line's end is removed
// before the edit ends, with every caret and anchor keeping its column.
// An edit is bracketed by BeginEdit and EndEdit (EditScope); edits nest,
// and the outermost one trims.
//
// The held blanks of the caret's line belong to that line while the caret
// stays on it: they reach from the end of its text to HeldEnd. An edit of
// the line that leaves no blanks behind the caret ends them, and so does the
// caret going to another line (Follow).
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
  void Hold(long count);
  // Held blanks taken away before a caret that stood at `column` (Backspace
  // past the line end).
  void Release(long column, long count);
  // The text changed in a way that is no edit (undo, redo, the line list).
  void Forget() { FHeld.reset(); }
  // The column the held blanks of `line` reach, if it holds any.
  std::optional<long> HeldEnd(long line) const;
  // The caret now stands on `line`: the blanks held on another line go.
  void Follow(long line);

private:
  // Trims; true when the main caret kept its column past a trimmed end.
  bool TrimAndKeepCarets(const std::vector<EditRange>& edits);
  long LineOf(long position) const;
  long ColumnOf(long position) const;

  const QsciScintillaBase& FControl;
  int FDepth = 0;
  bool FTrimming = false;
  std::vector<EditRange> FEdits;
  struct Held {
    long line, end;
  };
  std::optional<Held> FHeld;
  bool FHeldInEdit = false;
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
