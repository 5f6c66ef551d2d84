#pragma once

#include <set>

class TDBGrid;

// The title row's column widths: each field's default width by the width
// rule until the user resizes that column, which then keeps its width until
// the result's layout changes. Widths made before the grid had a native
// window measured with cw = 8; they are made again once it is shown.
class GridColumnWidths {
public:
  explicit GridColumnWidths(TDBGrid& grid) : FGrid(grid) {}

  // Watches the title row for the user's resizing; once, after it exists.
  void Watch();
  // A new layout: every column gets its default width again.
  void Reset() { FUserSized.clear(); }
  // The default width for every column the user has not resized.
  void Apply();
  // Called when the grid is shown: remeasures widths made without a window.
  void Shown();

private:
  bool HasWindowHandle() const;

  TDBGrid& FGrid;
  std::set<int> FUserSized;  // logical columns resized by the user
  bool FApplying = false;    // our own resizing, not the user's
  bool FWithoutHandle = false;
};
