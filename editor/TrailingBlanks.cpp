#include "TrailingBlanks.h"

#include <algorithm>

namespace {

// [from, to) holds something and all of it blank.
bool AllBlank(const EditedText& text, long from, long to) {
  if (from >= to) return false;
  for (long p = from; p < to; ++p)
    if (!IsBlank(text.CharAt(p))) return false;
  return true;
}

// The line ends in a blank.
bool EndsBlank(const EditedText& text, long line) {
  const long start = text.LineStart(line), end = text.LineEnd(line);
  return end > start && IsBlank(text.CharAt(end - 1));
}

}  // namespace

void RecordChange(std::vector<EditRange>& edits, bool insertion, long position, long length) {
  for (EditRange& r : edits) {
    for (long* x : {&r.from, &r.to}) {
      if (insertion && *x > position) *x += length;
      else if (!insertion && *x > position + length) *x -= length;
      else if (!insertion && *x > position) *x = position;
    }
  }
  edits.push_back(insertion ? EditRange{position, position + length} : EditRange{position, position});
}

bool RestOfLineIsBlank(const EditedText& text, long position) {
  return AllBlank(text, position, text.LineEnd(text.LineOf(position)));
}

bool DeletionLeavesTrailingBlank(const EditedText& text, long position, long virtualSpace, bool backward) {
  // Past the line end, Backspace only moves the caret back; Delete joins the
  // next line to the held blanks, which go.
  if (virtualSpace > 0) return !backward;
  const long line = text.LineOf(position);
  const long start = text.LineStart(line);
  const long end = text.LineEnd(line);
  if (backward) {
    if (position == start) {
      // Joining with the line above: blanks end the result if this line is
      // blank, or empty after a line ending in a blank.
      return line > 0 && (AllBlank(text, start, end) || (start == end && EndsBlank(text, line - 1)));
    }
    const long before = text.PositionBefore(position);
    return AllBlank(text, position, end) || (position == end && before > start && IsBlank(text.CharAt(before - 1)));
  }
  if (position == end) {
    if (line + 1 >= text.LineCount()) return false;
    const long nextStart = text.LineStart(line + 1), nextEnd = text.LineEnd(line + 1);
    return AllBlank(text, nextStart, nextEnd) || (nextStart == nextEnd && EndsBlank(text, line));
  }
  const long after = text.PositionAfter(position);
  return AllBlank(text, after, end) || (after == end && position > start && IsBlank(text.CharAt(position - 1)));
}

std::vector<BlankTrim> TrailingBlankTrims(const EditedText& text, const std::vector<EditRange>& edits) {
  const long length = text.Length();
  std::vector<BlankTrim> trims;
  for (const EditRange& r : edits) {
    const long first = text.LineOf(std::clamp(r.from, 0L, length));
    const long last = text.LineOf(std::clamp(r.to, 0L, length));
    for (long line = first; line <= last; ++line) {
      if (std::any_of(trims.begin(), trims.end(), [line](const BlankTrim& t) { return t.line == line; })) continue;
      const long start = text.LineStart(line);
      const long end = text.LineEnd(line);
      long blanks = end;
      while (blanks > start && IsBlank(text.CharAt(blanks - 1))) --blanks;
      if (blanks < end && r.to >= blanks && r.from <= end) trims.push_back({line, blanks, end});
    }
  }
  std::sort(trims.begin(), trims.end(), [](const BlankTrim& a, const BlankTrim& b) { return a.line > b.line; });
  return trims;
}
