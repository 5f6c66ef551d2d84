#pragma once

#include "DataSourceBinding.h"
#include "GridColumnWidths.h"
#include "GridKeyboard.h"
#include "GridWheel.h"

#include <QTableView>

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
// The view holds only the window of rows it can show (ResultTableModel):
// its rows, the indicator column's sections and every row's geometry are
// those of the window, whatever the result's size. Which rows the window
// holds follows the current row as a scrolled list would: the top row
// changes only as far as needed to keep the current row whole on screen;
// at the result's end the last row is aligned to the bottom, and the row
// above the top one shows in part.
//
// Cells are read from the data set when painted, never copied. Nothing edits.
// The concerns beside the following live in their own classes: the headers
// (GridHeaders), the row scroll bar (GridRowScrollBar), the keys
// (GridKeyboard), the wheel (GridWheel), the column widths (GridColumnWidths),
// the accessibility bus (GridAccessible).
//
// The data source must outlive the binding: SetDataSource(nullptr) (or the
// grid's end) before the data source is destroyed.
class TDBGrid : public QTableView {
  Q_OBJECT
public:
  explicit TDBGrid(QWidget* parent = nullptr);
  ~TDBGrid() override;

  TDataSource* DataSource() const { return FBinding.DataSource(); }
  void SetDataSource(TDataSource* source);

  // The bound data set, or nullptr.
  TDataSet* DataSet() const { return FBinding.DataSet(); }
  // Whether there is a bound data set and it is open.
  bool DataSetOpen() const { return FBinding.DataSetOpen(); }
  ResultTableModel* ResultModel() const { return FModel; }
  // The scroll bar that shows and moves the data set's position.
  QScrollBar* RowScrollBar() const;

  // Pixel height of every row (the title row too), from the grid's font.
  int RowHeight() const;
  // Whole data rows that fit the data area, at least 1.
  int VisibleRowCount() const;
  // Rows that touch the data area, a part-shown one included, at least 1:
  // the most the window holds.
  int WindowCapacity() const;
  // The result's rows as the bus reports them: 0 while closed or empty.
  int ResultRows() const;
  // The data set's row (0-based) shown in a row of the window, and back;
  // -1 outside the window.
  int DataSetRow(int windowRow) const;
  int WindowRow(int dataSetRow) const;
  // Place of a window row among the rows on screen, counted from the top one,
  // which may be partly hidden (scrolled to the end the last row is aligned
  // to the bottom). The stripes follow it.
  int ScreenRow(int row) const;
  // The current cell: the data set's current row in the current column;
  // none while there is no row. Rows are those of the window.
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
  // Makes the given row of the window the data set's current row (while it
  // has one).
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
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void keyboardSearch(const QString& search) override;

private:
  // Notifications of the data set.
  void Rebuild();
  void FollowDataSet();

  void ApplyRowHeight();
  void SyncCurrent();
  // Keeps the current row whole on screen, moving the top row no further
  // than needed, and shows the window that the top row gives; `fresh`
  // rebuilds the shape.
  void PlaceWindow(bool fresh);
  void AlignWindow();
  void FillWindow();
  void TellCurrentCell();

  DataSourceBinding FBinding;
  ResultTableModel* FModel = nullptr;
  GridHeaders* FHeaders = nullptr;
  GridRowScrollBar* FRowBar = nullptr;
  GridKeyboard FKeyboard{*this};
  GridWheel FWheel;
  GridColumnWidths FWidths{*this};
  int FTop = 0;            // the data set's row on the top whole screen row
  bool FBottom = false;    // the last row aligned to the bottom
  bool FSyncing = false;   // the grid follows the data set: do not move it back
};
