#pragma once

#include <QScrollBar>

class TDBGrid;

// The grid's visible vertical scroll bar. It shows the data set's position,
// not the top row: range 0 .. rows (page = visible rows), thumb 0 at the
// begin flag, the maximum at the end flag, else row number - 1. Arrows move
// one row, the track one page, a dragged thumb moves to its row when
// released; the wheel over it turns the grid's wheel. Every move goes
// through the grid's moves of the data set.
class GridRowScrollBar : public QScrollBar {
  Q_OBJECT
public:
  explicit GridRowScrollBar(TDBGrid& grid);

  // Range, page and thumb from the data set; moves nothing.
  void Sync();

protected:
  void wheelEvent(QWheelEvent* event) override;

private:
  int ThumbPosition() const;
  void Action(int action);
  void ValueChanged(int value);

  TDBGrid& FGrid;
  bool FSyncing = false;  // the bar is being set, not moved by the user
};
