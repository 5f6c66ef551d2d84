#pragma once

#include <array>
#include <optional>

class QsciScintillaBase;

// The ten bookmarks: each a marker on a line, which moves with the text,
// and the caret column it was set at. They are not drawn (no margin shows
// markers).
class Bookmarks {
public:
  static constexpr int Count = 10;

  explicit Bookmarks(const QsciScintillaBase& control) : FControl(control) {}
  Bookmarks(const Bookmarks&) = delete;
  Bookmarks& operator=(const Bookmarks&) = delete;

  // The line (from 0) of bookmark n; -1 when not set or n is out of range.
  int Line(int n) const;
  // Sets bookmark n on `line` at `column`; set again on its own line, it is
  // removed instead.
  void Toggle(int n, long line, long column);
  struct Place {
    long line, column;
  };
  // Where bookmark n sends the caret, if set.
  std::optional<Place> Target(int n) const;
  void Clear();

private:
  const QsciScintillaBase& FControl;
  struct Bookmark {
    int handle = -1;
    long column = 0;
  };
  std::array<Bookmark, Count> FMarks{};
};
