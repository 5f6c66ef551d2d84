#include "TDBGrid.h"

#include "GridAccessible.h"
#include "GridCellDelegate.h"
#include "GridHeaders.h"
#include "GridRowScrollBar.h"
#include "GridRules.h"
#include "MoveGuard.h"
#include "ResultTableModel.h"
#include "TDataSet.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent),
      FBinding({[this] { Rebuild(); }, [this] { FollowDataSet(); }, [this] { return VisibleRowCount(); }}) {
  GridAccessible::Install();
  FModel = new ResultTableModel(this);
  FHeaders = new GridHeaders(*this);
  FHeaders->InstallTitles();
  setModel(FModel);
  FHeaders->InstallIndicator();
  setItemDelegate(new GridCellDelegate(*this));

  // Read-only: no editor ever opens, typing searches nothing.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setTabKeyNavigation(true);
  setDragEnabled(false);
  setShowGrid(false);  // the delegate draws the 1 px silver lines itself
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // The rows move only with the window (PlaceWindow); the view's own
  // scrolling to the current cell would also jump sideways, back to the
  // left edge of a column wider than the grid, at every move.
  setAutoScroll(false);
  // By pixels: the hidden bar is 0, or at its end when the window's last row
  // is aligned to the bottom.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  // Outside the cells the grid shows its clWindow colour.
  setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);

  FWidths.Watch();
  FHeaders->ApplyPalettes();

  // The view's own vertical scroll bar only places the window (hidden); the
  // one the user sees is the row bar, which stands in its place and moves
  // the data set instead.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  verticalScrollBar()->hide();
  FRowBar = new GridRowScrollBar(*this);
  addScrollBarWidget(FRowBar, Qt::AlignTop);

  ApplyRowHeight();
  Rebuild();
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSource(TDataSource* source) {
  if (!FBinding.SetDataSource(source)) return;
  FModel->SetDataSource(source);
  Rebuild();
}

QScrollBar* TDBGrid::RowScrollBar() const { return FRowBar; }

int TDBGrid::RowHeight() const { return GridRules::RowHeight(fontMetrics()); }

int TDBGrid::VisibleRowCount() const { return std::max(1, viewport()->height() / std::max(1, RowHeight())); }

int TDBGrid::WindowCapacity() const {
  const int rh = std::max(1, RowHeight());
  return std::max(1, (viewport()->height() + rh - 1) / rh);
}

int TDBGrid::ResultRows() const {
  const TDataSet* ds = DataSet();
  return FModel->HasRows() && DataSetOpen() ? ds->RecordCount() : 0;
}

int TDBGrid::DataSetRow(int windowRow) const {
  if (!FModel->HasRows() || windowRow < 0 || windowRow >= FModel->rowCount()) return -1;
  return FModel->First() + windowRow;
}

int TDBGrid::WindowRow(int dataSetRow) const {
  const int row = dataSetRow - FModel->First();
  return FModel->HasRows() && row >= 0 && row < FModel->rowCount() ? row : -1;
}

int TDBGrid::ScreenRow(int row) const { return row - std::max(0, rowAt(0)); }

bool TDBGrid::IsCurrentRow(int row) const {
  const QModelIndex current = currentIndex();
  return FModel->HasRows() && current.isValid() && current.row() == row;
}

bool TDBGrid::IsCurrentCell(const QModelIndex& index) const {
  return IsCurrentRow(index.row()) && currentIndex().column() == index.column();
}

bool TDBGrid::ShowsFocusFrame() const { return hasFocus() && DataSetOpen(); }

// The moves of the data set.

int TDBGrid::MoveBy(int distance) { return DataSetOpen() ? DataSet()->MoveBy(distance) : 0; }

void TDBGrid::MoveFirst() {
  if (DataSetOpen()) DataSet()->First();
}

void TDBGrid::MoveLast() {
  if (DataSetOpen()) DataSet()->Last();
}

void TDBGrid::MoveToRecNo(int recNo) {
  if (DataSetOpen()) DataSet()->SetRecNo(recNo);
}

void TDBGrid::MoveToRow(int row) {
  const int target = DataSetRow(row);
  if (target < 0 || !DataSetOpen() || DataSet()->RecNo() == 0) return;
  const int distance = target - (DataSet()->RecNo() - 1);
  if (distance != 0) MoveBy(distance);
}

// Following the data set.

void TDBGrid::ApplyRowHeight() {
  FHeaders->ApplyRowHeight();
  updateGeometries();
}

void TDBGrid::PlaceWindow(bool fresh) {
  const TDataSet* ds = DataSet();
  const int count = DataSetOpen() && ds->FieldCount() > 0 ? ds->RecordCount() : 0;
  const int visible = VisibleRowCount();
  const int current = count > 0 && ds->RecNo() > 0 ? std::min(ds->RecNo(), count) - 1 : -1;
  if (current >= 0 && current < FTop) FTop = current;
  if (current >= FTop + visible) FTop = current - visible + 1;
  FTop = std::clamp(FTop, 0, std::max(0, count - visible));
  // At the end, a part-shown row above the top one fills the area, as a
  // list scrolled to its end shows it.
  const int capacity = WindowCapacity();
  FBottom = count > visible && FTop == count - visible && capacity > visible;
  const int first = FBottom ? FTop - (capacity - visible) : FTop;
  const int rows = count > 0 ? std::min(capacity, count - first) : 0;
  const bool was = FSyncing;
  FSyncing = true;  // rows taken from the window move the view's current cell, not the data set
  if (fresh || !FModel->ShapeHolds())
    FModel->RefreshLayout(first, rows);  // drops the title row's moves and sizes
  else
    FModel->MoveWindow(first, rows);
  AlignWindow();
  FSyncing = was;
}

void TDBGrid::AlignWindow() {
  updateGeometries();
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(FBottom ? bar->maximum() : 0);
}

void TDBGrid::Rebuild() {
  PlaceWindow(true);
  FWidths.Reset();
  FWheel.Reset();
  FWidths.Apply();
  SyncCurrent();
  FRowBar->Sync();
  viewport()->update();
  verticalHeader()->viewport()->update();
}

void TDBGrid::FollowDataSet() {
  PlaceWindow(false);
  SyncCurrent();
  FRowBar->Sync();
  viewport()->update();
  verticalHeader()->viewport()->update();
}

void TDBGrid::SyncCurrent() {
  const bool was = FSyncing;
  FSyncing = true;
  QItemSelectionModel* selection = selectionModel();
  const TDataSet* ds = DataSet();
  const int row = FModel->HasRows() && ds != nullptr && ds->RecNo() > 0
                      ? WindowRow(std::min(ds->RecNo(), ds->RecordCount()) - 1)
                      : -1;
  if (row >= 0) {
    const QModelIndex old = currentIndex();
    const int column = old.isValid() ? old.column() : horizontalHeader()->logicalIndex(0);
    const QModelIndex index = FModel->index(row, std::max(column, 0));
    if (index != old)
      selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  } else {
    selection->clear();
  }
  FSyncing = was;
}

void TDBGrid::FillWindow() {
  // A taller window needs more rows than were fetched for the old one.
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active() || ds->ControlsDisabled()) return;
  const int needed = FTop + WindowCapacity() + 1;
  while (!ds->AllFetched() && ds->RecordCount() < needed && ds->FetchMore()) {
  }
  FollowDataSet();
}

void TDBGrid::TellCurrentCell() {
  if (!QAccessible::isActive() || !hasFocus()) return;
  const QModelIndex current = currentIndex();
  const int child = current.isValid() ? GridAccessible::CellChild(*this, DataSetRow(current.row()), current.column())
                                      : -1;
  if (child < 0) return;
  QAccessibleEvent event(this, QAccessible::Focus);
  event.setChild(child);
  QAccessible::updateAccessibility(&event);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Not the table view's own: it would tell the bus of the cell by its row
  // in the window, where the bus knows the result's rows (GridAccessible).
  QAbstractItemView::currentChanged(current, previous);
  TellCurrentCell();
  if (FSyncing || !current.isValid()) return;
  // A click or a cursor key of the view's own: the data set follows.
  GuardedMove([&] { MoveToRow(current.row()); });
}

void TDBGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  // As above: the selection reaches the bus as the current cell.
  QAbstractItemView::selectionChanged(selected, deselected);
}

// Events.

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  GuardedMove([&] { event->setAccepted(FKeyboard.KeyPress(*event)); });
}

void TDBGrid::keyboardSearch(const QString&) {}

void TDBGrid::TurnWheel(QWheelEvent& event) {
  const QPoint delta = event.angleDelta();
  if (std::abs(delta.x()) > std::abs(delta.y())) {
    QTableView::wheelEvent(&event);  // sideways: the columns scroll
    return;
  }
  const int notches = FWheel.Turn(delta.y());
  if (notches != 0) GuardedMove([&] { MoveBy(-notches); });  // away from the user is up
  event.accept();
}

void TDBGrid::wheelEvent(QWheelEvent* event) { TurnWheel(*event); }

void TDBGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The window holds as many rows as now touch the data area.
  GuardedMove([&] { FillWindow(); });
  FRowBar->Sync();
}

void TDBGrid::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  // Widths made before there was a native window used cw = 8; now the font
  // can be measured.
  FWidths.Shown();
}

void TDBGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) FHeaders->ApplyPalettes();
  if (event->type() == QEvent::FontChange) {
    ApplyRowHeight();
    FWidths.Apply();
    GuardedMove([&] { FillWindow(); });
    FRowBar->Sync();
  }
}

void TDBGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  TellCurrentCell();
  viewport()->update();
}

void TDBGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  viewport()->update();
}

void TDBGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // The stripes belong to screen rows: after a vertical scroll every row
  // changes colour, so the moved pixels cannot be reused.
  if (dy != 0) viewport()->update();
}
