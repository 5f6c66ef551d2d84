/*
 * Checks what happens to blanks at line ends around an edit: how recorded edit ranges follow later
 * changes, whether a deletion would leave such blanks, and which of them get trimmed. Text keeps a
 * few lines in memory behind the EditedText interface, so the functions under test can ask for
 * lines, characters and steps without an editor control. Positions are byte offsets into the whole
 * joined text, and ranges leave out their end. Each test walks a table of cases, with the expected
 * result in the row.
 */
#include "TrailingBlanks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines in memory, joined with LF as the control holds them.
class Text final : public EditedText {
public:
  explicit Text(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      // Tests FStarts and not FText, so that an empty first line still gets its LF. The start is
      // recorded after the LF: "a  " and "b  " begin at 0 and 4.
      if (!FStarts.empty()) FText += '\n';
      FStarts.push_back(static_cast<long>(FText.size()));
      FText += l;
    }
  }
  long Length() const override { return static_cast<long>(FText.size()); }
  long LineCount() const override { return static_cast<long>(FStarts.size()); }
  // Finds the last line that starts at or before the position, so an LF belongs to the line it
  // ends.
  long LineOf(long position) const override {
    long line = 0;
    while (line + 1 < LineCount() && FStarts[line + 1] <= position) ++line;
    return line;
  }
  long LineStart(long line) const override { return FStarts.at(line); }
  long LineEnd(long line) const override {
    // The 1 taken off is the LF, which the last line does not have.
    return line + 1 < LineCount() ? FStarts.at(line + 1) - 1 : Length();
  }
  char CharAt(long position) const override { return FText.at(position); }
  // Steps by whole UTF-8 characters: in " \xc3\xa9" it goes from 3 past the continuation byte at 2
  // to 1. The position passed in must be above 0.
  long PositionBefore(long position) const override {
    do --position;
    while (position > 0 && IsContinuation(position));
    return position;
  }
  long PositionAfter(long position) const override {
    do ++position;
    while (position < Length() && IsContinuation(position));
    return position;
  }
  long At(long line, long column) const { return LineStart(line) + column; }

private:
  // UTF-8 continuation bytes have the top bits 10, so 0xA9 matches and the lead byte 0xC3 does
  // not.
  bool IsContinuation(long position) const { return (static_cast<unsigned char>(FText[position]) & 0xC0) == 0x80; }
  std::string FText;
  std::vector<long> FStarts;
};

TEST(TrailingBlanks, RecordedRangesMoveWithTheText) {
  struct Case {
    const char* name;
    EditRange earlier;
    bool insertion;
    long position, length;
    EditRange moved, own;
  };
  // In "removal over its start" the bytes 3 to 7 go: the start 5 falls back to 3 and the end 8
  // moves down by 4, giving {3, 4}. A removal's own range is empty and marks where the text closed
  // up.
  const Case cases[] = {
      {"insertion after it", {2, 4}, true, 5, 3, {2, 4}, {5, 8}},
      {"insertion before it", {2, 4}, true, 1, 3, {5, 7}, {1, 4}},
      {"insertion at its start widens it", {2, 4}, true, 2, 3, {2, 7}, {2, 5}},
      {"removal before it", {5, 8}, false, 0, 2, {3, 6}, {0, 0}},
      {"removal over its start", {5, 8}, false, 3, 4, {3, 4}, {3, 3}},
      {"removal inside it", {2, 10}, false, 4, 3, {2, 7}, {4, 4}},
      {"removal of all of it", {2, 4}, false, 1, 5, {1, 1}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<EditRange> edits{c.earlier};
    RecordChange(edits, c.insertion, c.position, c.length);
    // The earlier range stays in the list even when the removal swallowed it, and the new one
    // follows it. The check has to stop the test, as both entries are read next.
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0], c.moved);
    EXPECT_EQ(edits[1], c.own);
  }
}

TEST(TrailingBlanks, RestOfLineIsBlank) {
  struct Case {
    std::vector<std::string> lines;
    long line, column;
    bool blank;
  };
  const Case cases[] = {
      {{"ab  "}, 0, 2, true},   {{"ab  "}, 0, 4, false},  // nothing left at the line end
      {{"a b"}, 0, 1, false},   {{"\t "}, 0, 0, true},
      {{"x", "  y"}, 1, 0, false}, {{"x  ", "y"}, 0, 1, true},  // the next line is not looked at
  };
  for (const Case& c : cases) {
    const Text text(c.lines);
    EXPECT_EQ(RestOfLineIsBlank(text, text.At(c.line, c.column)), c.blank)
        << '"' << c.lines[c.line] << "\" from " << c.column;
  }
}

TEST(TrailingBlanks, WhetherADeletionLeavesBlanks) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    // virtualSpace is how far the caret stands past the line end. It changes the answer: delete at
    // the end of "ab" before "cd" expects false with 0 and true with 3.
    long line, column, virtualSpace;
    bool backward, leaves;
  };
  // The answer is about the line after the deletion: "ab c" without its c ends in a blank, without
  // its blank it does not. Joining counts the same way, so "ab " with an empty line below leaves a
  // blank, and with "cd" below it does not.
  const Case cases[] = {
      {"backspace the last word character", {"ab c"}, 0, 4, 0, true, true},
      {"backspace in a word", {"abc"}, 0, 3, 0, true, false},
      {"backspace the blank before a word", {"ab c"}, 0, 3, 0, true, false},
      {"backspace before blanks only", {"ab  "}, 0, 2, 0, true, true},
      {"backspace after a multi-byte character", {" \xc3\xa9"}, 0, 3, 0, true, true},
      {"backspace joins a blank line", {"ab", "  "}, 1, 0, 0, true, true},
      {"backspace joins an empty line after a blank", {"ab ", ""}, 1, 0, 0, true, true},
      {"backspace joins a line of text", {"ab ", "cd"}, 1, 0, 0, true, false},
      {"backspace at the first line start", {"  "}, 0, 0, 0, true, false},
      {"backspace past the line end", {"ab "}, 0, 3, 2, true, false},
      {"delete the last word character", {"ab c"}, 0, 3, 0, false, true},
      {"delete in a word", {"abc"}, 0, 1, 0, false, false},
      {"delete before a word", {"a bc"}, 0, 2, 0, false, false},
      {"delete before blanks only", {"ab  "}, 0, 1, 0, false, true},
      {"delete a multi-byte character at the end", {" \xc3\xa9"}, 0, 1, 0, false, true},
      {"delete joins a blank line", {"ab", "  "}, 0, 2, 0, false, true},
      {"delete joins an empty line after a blank", {"ab ", ""}, 0, 3, 0, false, true},
      {"delete joins a line of text", {"ab", "cd"}, 0, 2, 0, false, false},
      {"delete at the end of the last line", {"ab "}, 0, 3, 0, false, false},
      {"delete past the line end joins the held blanks", {"ab", "cd"}, 0, 2, 3, false, true},
  };
  for (const Case& c : cases) {
    const Text text(c.lines);
    EXPECT_EQ(DeletionLeavesTrailingBlank(text, text.At(c.line, c.column), c.virtualSpace, c.backward), c.leaves)
        << c.name;
  }
}

TEST(TrailingBlanks, TrimsWhatTheEditReached) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<EditRange> edits;
    std::vector<BlankTrim> trims;
  };
  // A trim is the line, then the start and end of its whole blank run, even if the edit reached
  // only part of it. An empty range touching the run is enough, as {2, 2} shows, and two ranges on
  // one line give one trim. The last line comes first so that cutting 5 to 7 leaves the positions
  // 1 to 3 valid.
  const Case cases[] = {
      {"typed into the blanks", {"ab  "}, {{2, 4}}, {{0, 2, 4}}},
      {"removal up to the blanks", {"ab  "}, {{2, 2}}, {{0, 2, 4}}},
      {"edit far from them", {"xSELECT "}, {{0, 1}}, {}},
      {"a line of blanks", {"   "}, {{1, 2}}, {{0, 0, 3}}},
      {"a tab counts", {"a\t"}, {{1, 2}}, {{0, 1, 2}}},
      {"pasted lines, the last first", {"a  ", "b  "}, {{0, 7}}, {{1, 5, 7}, {0, 1, 3}}},
      {"only the lines the edit touched", {"a  ", "b"}, {{4, 5}}, {}},
      {"two ranges, one line", {"ab  "}, {{2, 3}, {3, 4}}, {{0, 2, 4}}},
      {"no blanks", {"abc"}, {{0, 3}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrailingBlankTrims(Text(c.lines), c.edits), c.trims);
  }
}

}  // namespace
