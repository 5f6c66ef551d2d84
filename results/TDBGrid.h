#pragma once

#include "GridColumnWidths.h"
#include "GridKeyboard.h"
#include "GridWheel.h"

#include <QTableView>

#include <memory>

class GridHeaders;
class GridRowScrollBar;
class QScrollBar;
class ResultTableModel;
class TDataSet;
class TDataSource;

// The read-only result grid, bound to a data source. It follows the data set
// through the data source's notifications only: columns are made per field
// when the data set opens and dropped when it closes; the current row is the
// data set's current row in both directions (keys, clicks, the wheel and the
// row scroll bar move the data set; its moves move the grid).
//
// Cells are read from the data set when painted, never copied. Nothing edits.
// The concerns beside the following live in their own classes: the headers
// (GridHeaders), the row scroll bar (GridRowScrollBar), the keys
// (GridKeyboard), the wheel (GridWheel), the column widths (GridColumnWidths).
//
// The data source must outlive the binding: SetDataSource(nullptr) (or the
// grid's end) before the data source is destroyed.
class TDBGrid : public QTableView {
  Q_OBJECT
public:
  explicit TDBGrid(QWidget* parent = nullptr);
  ~TDBGrid() override;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source);

  // The bound data set, or nullptr.
  TDataSet* DataSet() const;
  // Whether there is a bound data set and it is open.
  bool DataSetOpen() const;
  ResultTableModel* ResultModel() const { return FModel; }
  // The scroll bar that shows and moves the data set's position.
  QScrollBar* RowScrollBar() const;

  // Pixel height of every row (the title row too), from the grid's font.
  int RowHeight() const;
  // Whole data rows that fit the data area, at least 1.
  int VisibleRowCount() const;
  // Place of a data row among the rows on screen, counted from the top one,
  // which may be partly hidden (scrolled to the end the last row is aligned
  // to the bottom). The stripes follow it.
  int ScreenRow(int row) const;
  // The current cell: the data set's current row in the current column;
  // none while there is no row.
  bool IsCurrentCell(const QModelIndex& index) const;
  bool IsCurrentRow(int row) const;
  // Whether the red dotted frame is drawn: focus and an open data set.
  bool ShowsFocusFrame() const;

  // The user's moves of the data set: keys, clicks, the wheel and the row
  // scroll bar reach it only through these. Each does nothing while no data
  // set is open; the grid follows through the notifications.
  // Returns the rows moved.
  int MoveBy(int distance);
  void MoveFirst();
  void MoveLast();
  // To a 1-based row number.
  void MoveToRecNo(int recNo);
  // Makes the given 0-based row the data set's current row (while it has one).
  void MoveToRow(int row);

  // A wheel turn over the grid or its row scroll bar: up and down move the
  // data set a row per notch, sideways scrolls the columns.
  void TurnWheel(QWheelEvent& event);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyboardSearch(const QString& search) override;

private:
  class Link;

  // Notifications of the data set.
  void Rebuild();
  void FollowDataSet();

  void ApplyRowHeight();
  void SyncCurrent();
  void EnsureRowVisible(int row);
  void FillWindow();

  TDataSource* FDataSource = nullptr;
  std::unique_ptr<Link> FLink;
  ResultTableModel* FModel = nullptr;
  GridHeaders* FHeaders = nullptr;
  GridRowScrollBar* FRowBar = nullptr;
  GridKeyboard FKeyboard{*this};
  GridWheel FWheel;
  GridColumnWidths FWidths{*this};
  bool FSyncing = false;  // the grid follows the data set: do not move it back
};
