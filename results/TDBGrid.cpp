#include "TDBGrid.h"

#include "GridCellDelegate.h"
#include "GridHeaders.h"
#include "GridRowScrollBar.h"
#include "GridRules.h"
#include "MoveGuard.h"
#include "ResultTableModel.h"
#include "TDataSet.h"
#include "TDataSource.h"

#include <QKeyEvent>

#include <algorithm>

// Passes the data set's notifications on to the grid.
class TDBGrid::Link : public TDataLink {
public:
  explicit Link(TDBGrid& grid) : FGrid(grid) {}
  void ActiveChanged() override { FGrid.Rebuild(); }
  void LayoutChanged() override { FGrid.Rebuild(); }
  void DataSetChanged() override { FGrid.FollowDataSet(); }
  void DataSetScrolled(int) override { FGrid.FollowDataSet(); }
  int BufferCount() const override { return FGrid.VisibleRowCount(); }

private:
  TDBGrid& FGrid;
};

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), FLink(std::make_unique<Link>(*this)) {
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
  // The rows scroll only to keep the current row in view (EnsureRowVisible);
  // the view's own scrolling to the current cell would also jump sideways,
  // back to the left edge of a column wider than the grid, at every move.
  setAutoScroll(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  // Outside the cells the grid shows its clWindow colour.
  setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);

  FWidths.Watch();
  FHeaders->ApplyPalettes();

  // The view's own vertical scroll bar still scrolls the rows (hidden, its
  // value is the top row); the one the user sees is the row bar, which
  // stands in its place and moves the data set instead.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  verticalScrollBar()->hide();
  FRowBar = new GridRowScrollBar(*this);
  addScrollBarWidget(FRowBar, Qt::AlignTop);

  ApplyRowHeight();
  Rebuild();
}

TDBGrid::~TDBGrid() {
  if (FDataSource != nullptr) FDataSource->RemoveLink(FLink.get());
}

void TDBGrid::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource != nullptr) FDataSource->RemoveLink(FLink.get());
  FDataSource = source;
  if (FDataSource != nullptr) FDataSource->AddLink(FLink.get());
  FModel->SetDataSource(source);
  Rebuild();
}

TDataSet* TDBGrid::DataSet() const { return FDataSource != nullptr ? FDataSource->DataSet() : nullptr; }

bool TDBGrid::DataSetOpen() const {
  const TDataSet* ds = DataSet();
  return ds != nullptr && ds->Active();
}

QScrollBar* TDBGrid::RowScrollBar() const { return FRowBar; }

int TDBGrid::RowHeight() const { return GridRules::RowHeight(fontMetrics()); }

int TDBGrid::VisibleRowCount() const { return std::max(1, viewport()->height() / std::max(1, RowHeight())); }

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
  if (!FModel->HasRows() || !DataSetOpen() || DataSet()->RecNo() == 0) return;
  const int distance = row - (DataSet()->RecNo() - 1);
  if (distance != 0) MoveBy(distance);
}

// Following the data set.

void TDBGrid::ApplyRowHeight() {
  FHeaders->ApplyRowHeight();
  updateGeometries();
}

void TDBGrid::Rebuild() {
  const bool fresh = FHeaders->ReleaseSections(verticalHeader()->count(), FModel->RowsAfterLayout());
  FModel->RefreshLayout();  // drops the sections with their moves and sizes
  if (fresh) {
    FHeaders->InstallFreshIndicator();
    updateGeometries();
  }
  FWidths.Reset();
  FWheel.Reset();
  FWidths.Apply();
  SyncCurrent();
  FRowBar->Sync();
  viewport()->update();
  verticalHeader()->viewport()->update();
}

void TDBGrid::FollowDataSet() {
  FModel->RefreshRows();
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
  if (FModel->HasRows() && ds != nullptr && ds->RecNo() > 0) {
    const int row = std::min(ds->RecNo(), FModel->rowCount()) - 1;
    const QModelIndex old = currentIndex();
    const int column = old.isValid() ? old.column() : horizontalHeader()->logicalIndex(0);
    const QModelIndex index = FModel->index(row, std::max(column, 0));
    if (index != old) selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    EnsureRowVisible(row);
  } else {
    selection->clear();
  }
  FSyncing = was;
}

void TDBGrid::EnsureRowVisible(int row) {
  // Per-item scrolling: the hidden bar's value is the top row.
  QScrollBar* rows = verticalScrollBar();
  const int visible = VisibleRowCount();
  if (row < rows->value())
    rows->setValue(row);
  else if (row >= rows->value() + visible)
    rows->setValue(row - visible + 1);
}

void TDBGrid::FillWindow() {
  // A taller window needs more rows than were fetched for the old one.
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active() || ds->AllFetched()) return;
  const int needed = rowAt(0) + VisibleRowCount() + 1;
  bool fetched = false;
  while (ds->RecordCount() < needed && ds->FetchMore()) fetched = true;
  if (fetched) FollowDataSet();
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (FSyncing || !current.isValid()) return;
  // A click or a cursor key of the view's own: the data set follows.
  GuardedMove([&] { MoveToRow(current.row()); });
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
    FRowBar->Sync();
  }
}

void TDBGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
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
