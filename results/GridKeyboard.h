#pragma once

class QKeyEvent;
class TDBGrid;

// The grid's keys. Up, Down, Page Up/Down and Ctrl+Home/End move the data
// set (through the grid's moves); Left, Right, Home and End move among the
// columns in their shown order; Tab and Shift+Tab go on into the next or
// previous row at a row's end and give the focus away at the result's ends;
// Ctrl+C copies the current field's text. Nothing edits: any other key is
// left to the window's shortcuts.
class GridKeyboard {
public:
  explicit GridKeyboard(TDBGrid& grid) : FGrid(grid) {}

  // Whether the grid used the key.
  bool KeyPress(const QKeyEvent& event);

private:
  void SetCurrentColumn(int logicalColumn);
  bool MoveColumn(int visualStep, bool wrapRows);
  void CopyCurrentField() const;

  TDBGrid& FGrid;
};
