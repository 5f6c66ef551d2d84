#pragma once

#include <vector>

// The rules for blanks at a line's end: an edit that leaves them removes
// them within its own undo step, and blanks typed at a line's end are only
// held (the caret moves on past the line end). The rules read the text
// through EditedText, so they can be checked on lines in memory.

constexpr bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// The text the rules read: bytes at document positions, lines split at LF.
class EditedText {
public:
  virtual ~EditedText() = default;
  virtual long Length() const = 0;
  virtual long LineCount() const = 0;
  virtual long LineOf(long position) const = 0;
  virtual long LineStart(long line) const = 0;
  // The position of the line's end, before its line break.
  virtual long LineEnd(long line) const = 0;
  virtual char CharAt(long position) const = 0;
  // The start of the character before and after `position` (UTF-8).
  virtual long PositionBefore(long position) const = 0;
  virtual long PositionAfter(long position) const = 0;
};

// The positions one change of an edit touched: an insertion covers what it
// put in, a removal is the empty range where the text was.
struct EditRange {
  long from = 0, to = 0;
  bool operator==(const EditRange&) const = default;
};

// Records a change that is about to happen: `length` bytes put in or taken
// out at `position`. The ranges recorded before move with the text (a range
// inside the removed text shrinks to where it was), and the change's own
// range is appended.
void RecordChange(std::vector<EditRange>& edits, bool insertion, long position, long length);

// Whether the line holds something from `position` on and all of it blank.
bool RestOfLineIsBlank(const EditedText& text, long position);

// Whether deleting one character without a selection (forward: the one
// after the caret, joining the next line at a line end; backward: the one
// before it, joining the line above at a line start) leaves blanks at a
// line's end. `virtualSpace` is how far the caret stands past the line end.
bool DeletionLeavesTrailingBlank(const EditedText& text, long position, long virtualSpace, bool backward);

// Blanks to remove at the end of `line`: positions [from, to).
struct BlankTrim {
  long line = 0, from = 0, to = 0;
  bool operator==(const BlankTrim&) const = default;
};

// The blanks an edit leaves at line ends: on every line one of `edits`
// touches, the run of blanks at its end when the range reaches into or up to
// it. Blanks the edit did not reach (a stored "SELECT " edited at its start)
// stay. The last line first, so that removing them in this order leaves the
// positions of those still to come as they are.
std::vector<BlankTrim> TrailingBlankTrims(const EditedText& text, const std::vector<EditRange>& edits);
