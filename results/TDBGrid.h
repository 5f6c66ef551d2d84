#pragma once

#include <QTableView>

#include <memory>
#include <set>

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
//
// The vertical scroll bar shows the data set's position, not the top row:
// range 0 .. rows (page = visible rows), thumb 0 at the begin flag, the
// maximum at the end flag, else row number - 1. Arrows move one row, the
// track one page, a dragged thumb moves to its row when released.
//
// The data source must outlive the binding: SetDataSource(nullptr) (or the
// grid's end) before the data source is destroyed.
class TDBGrid : public QTableView {
  Q_OBJECT
public:
  // A rebuild that drops at least this many rows gets a fresh row header.
  static constexpr int kFreshRowHeaderFrom = 16384;

  explicit TDBGrid(QWidget* parent = nullptr);
  ~TDBGrid() override;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source);

  // The bound data set, or nullptr.
  TDataSet* DataSet() const;
  ResultTableModel* ResultModel() const { return FModel; }
  // The scroll bar that shows and moves the data set's position.
  QScrollBar* RowScrollBar() const { return FRowBar; }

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
  // Makes the given 0-based row the data set's current row.
  void MoveToRow(int row);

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
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class Link;
  friend class Link;

  // Notifications of the data set.
  void Rebuild();
  void FollowDataSet();

  bool HasWindowHandle() const;
  void ApplyHeaderPalettes();
  void InstallIndicatorHeader();
  void ReleaseIndicatorSections(int sectionsBefore);
  void ApplyRowHeight();
  void ApplyColumnWidths();
  void SyncCurrent();
  void EnsureRowVisible(int row);
  void SyncRowBar();
  int ThumbPosition() const;
  void FillWindow();
  void KeyPress(QKeyEvent* event);
  void RowBarAction(int action);
  void RowBarValueChanged(int value);
  void WheelNotches(int angleDelta);
  void SetCurrentColumn(int logicalColumn);
  bool MoveColumn(int visualStep, bool wrapRows);
  void CopyCurrentField() const;

  TDataSource* FDataSource = nullptr;
  std::unique_ptr<Link> FLink;
  ResultTableModel* FModel = nullptr;
  QScrollBar* FRowBar = nullptr;
  QWidget* FCornerButton = nullptr;
  bool FSyncing = false;      // the grid follows the data set: do not move it back
  bool FSyncingBar = false;   // the row scroll bar is being set, not moved by the user
  bool FApplyingWidths = false;
  bool FWidthsWithoutHandle = false;  // default widths computed with cw = 8
  int FWheelRemainder = 0;
  std::set<int> FUserSized;  // columns resized by the user until the next close
};
