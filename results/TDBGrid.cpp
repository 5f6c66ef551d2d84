#include "TDBGrid.h"

#include "GridColors.h"
#include "GridCellDelegate.h"
#include "GridHeaders.h"
#include "GridPainting.h"
#include "GridRules.h"
#include "MoveGuard.h"
#include "ResultTableModel.h"
#include "TDataSet.h"
#include "TDataSource.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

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
  setHorizontalHeader(new GridTitleHeader(*this));
  setModel(FModel);
  InstallIndicatorHeader();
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

  QHeaderView* titles = horizontalHeader();
  titles->setSectionsClickable(false);  // a title click selects nothing
  titles->setSectionsMovable(true);
  titles->setSectionResizeMode(QHeaderView::Interactive);
  titles->setHighlightSections(false);
  titles->setStretchLastSection(false);
  titles->setMinimumSectionSize(4);
  titles->setDefaultSectionSize(GridRules::kEmptyColumnWidth);
  connect(titles, &QHeaderView::sectionResized, this, [this](int logical, int, int) {
    if (!FApplyingWidths) FUserSized.insert(logical);
  });

  ApplyHeaderPalettes();

  // The corner above the indicator is a fixed cell like the others.
  for (QAbstractButton* b : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
    FCornerButton = b;
    b->installEventFilter(this);
  }

  // The view's own vertical scroll bar still scrolls the rows (hidden, its
  // value is the top row); the one the user sees is the row bar, which
  // stands in its place and moves the data set instead.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  verticalScrollBar()->hide();
  FRowBar = new QScrollBar(Qt::Vertical, this);
  FRowBar->setObjectName(QStringLiteral("RowScrollBar"));
  FRowBar->setTracking(false);  // the move happens when the thumb is released
  FRowBar->setFocusPolicy(Qt::NoFocus);
  FRowBar->installEventFilter(this);
  addScrollBarWidget(FRowBar, Qt::AlignTop);
  connect(FRowBar, &QScrollBar::actionTriggered, this, [this](int a) { GuardedMove([&] { RowBarAction(a); }); });
  connect(FRowBar, &QScrollBar::valueChanged, this, [this](int v) { GuardedMove([&] { RowBarValueChanged(v); }); });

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

bool TDBGrid::ShowsFocusFrame() const {
  const TDataSet* ds = DataSet();
  return hasFocus() && ds != nullptr && ds->Active();
}

bool TDBGrid::HasWindowHandle() const { return testAttribute(Qt::WA_WState_Created); }

void TDBGrid::ApplyHeaderPalettes() {
  // The style paints a header's area beyond its last section in the Window
  // role; beyond the cells the grid shows its clWindow colour throughout.
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    QPalette p = palette();
    p.setColor(QPalette::Window, GridColors::Window(p));
    header->setPalette(p);
  }
}

void TDBGrid::InstallIndicatorHeader() {
  const QHeaderView* old = verticalHeader();
  const bool hidden = old->isHidden() && old->testAttribute(Qt::WA_WState_ExplicitShowHide);
  auto* indicator = new GridIndicatorHeader(*this);
  indicator->setSectionsClickable(false);
  indicator->setSectionsMovable(false);
  indicator->setHighlightSections(false);
  indicator->setMinimumSectionSize(1);
  indicator->setSectionResizeMode(QHeaderView::Fixed);
  indicator->setDefaultSectionSize(RowHeight());
  setVerticalHeader(indicator);  // deletes the old one, and with it its section list
  indicator->setHidden(hidden);
}

void TDBGrid::ReleaseIndicatorSections(int sectionsBefore) {
  // The row header keeps room for every row it ever had, even after the
  // model shrank: after a large result a fresh header gives that memory
  // back. The view's rows are the header's sections, so it cannot go.
  if (sectionsBefore - verticalHeader()->count() < kFreshRowHeaderFrom) return;
  InstallIndicatorHeader();
  ApplyHeaderPalettes();
  verticalHeader()->setOffsetToSectionPosition(verticalScrollBar()->value());
  updateGeometries();
}

void TDBGrid::ApplyRowHeight() {
  const int height = RowHeight();
  verticalHeader()->setDefaultSectionSize(height);
  horizontalHeader()->updateGeometry();
  updateGeometries();
}

void TDBGrid::ApplyColumnWidths() {
  FApplyingWidths = true;
  QHeaderView* titles = horizontalHeader();
  const TDataSet* ds = DataSet();
  const int fields = FModel->FieldColumns();
  const QFontMetrics metrics = titles->fontMetrics();
  const int cw = GridRules::CharWidth(HasWindowHandle() ? &metrics : nullptr);
  FWidthsWithoutHandle = !HasWindowHandle();
  if (fields == 0 || ds == nullptr) {
    titles->resizeSection(0, GridRules::kEmptyColumnWidth);
  } else {
    for (int i = 0; i < fields && i < ds->FieldCount(); ++i) {
      if (FUserSized.count(i) != 0) continue;
      const TField& field = ds->Fields(i);
      const QString title = QString::fromStdString(field.DisplayLabel());
      titles->resizeSection(i, GridRules::DefaultColumnWidth(field.DisplayWidth(), title, cw,
                                                             metrics.horizontalAdvance(title)));
    }
  }
  FApplyingWidths = false;
}

void TDBGrid::Rebuild() {
  const int sectionsBefore = verticalHeader()->count();
  FModel->RefreshLayout();  // drops the sections with their moves and sizes
  ReleaseIndicatorSections(sectionsBefore);
  FUserSized.clear();
  FWheelRemainder = 0;
  ApplyColumnWidths();
  SyncCurrent();
  SyncRowBar();
  viewport()->update();
  verticalHeader()->viewport()->update();
}

void TDBGrid::FollowDataSet() {
  FModel->RefreshRows();
  SyncCurrent();
  SyncRowBar();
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

int TDBGrid::ThumbPosition() const {
  const TDataSet* ds = DataSet();
  if (!FModel->HasRows() || ds == nullptr || ds->Bof()) return 0;
  if (ds->Eof()) return FRowBar->maximum();
  return ds->RecNo() - 1;
}

void TDBGrid::SyncRowBar() {
  const bool was = FSyncingBar;
  FSyncingBar = true;
  const TDataSet* ds = DataSet();
  const int rows = FModel->HasRows() && ds != nullptr ? ds->RecordCount() : 0;
  FRowBar->setRange(0, rows);
  FRowBar->setPageStep(VisibleRowCount());
  FRowBar->setSingleStep(1);
  FRowBar->setValue(ThumbPosition());
  FSyncingBar = was;
}

void TDBGrid::RowBarAction(int action) {
  TDataSet* ds = DataSet();
  if (ds != nullptr && ds->Active()) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd:
        ds->MoveBy(1);
        break;
      case QAbstractSlider::SliderSingleStepSub:
        ds->MoveBy(-1);
        break;
      case QAbstractSlider::SliderPageStepAdd:
        ds->MoveBy(VisibleRowCount());
        break;
      case QAbstractSlider::SliderPageStepSub:
        ds->MoveBy(-VisibleRowCount());
        break;
      case QAbstractSlider::SliderToMinimum:
        ds->First();
        break;
      case QAbstractSlider::SliderToMaximum:
        ds->Last();
        break;
      default:
        // SliderMove: a released thumb arrives as a value change.
        return;
    }
  }
  // The bar applies its slider position as its value after this returns:
  // make that the data set's position, whether it moved or not.
  const bool was = FSyncingBar;
  FSyncingBar = true;
  FRowBar->setSliderPosition(ThumbPosition());
  FSyncingBar = was;
}

void TDBGrid::RowBarValueChanged(int value) {
  if (FSyncingBar || value == ThumbPosition()) return;
  TDataSet* ds = DataSet();
  if (ds != nullptr && ds->Active()) {
    if (value <= 0)
      ds->First();
    else if (value >= FRowBar->maximum())
      ds->Last();
    else
      ds->SetRecNo(value + 1);
  }
  SyncRowBar();
}

void TDBGrid::MoveToRow(int row) {
  TDataSet* ds = DataSet();
  if (!FModel->HasRows() || ds == nullptr || !ds->Active() || ds->RecNo() == 0) return;
  const int distance = row - (ds->RecNo() - 1);
  if (distance != 0) ds->MoveBy(distance);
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

void TDBGrid::SetCurrentColumn(int logicalColumn) {
  const QModelIndex old = currentIndex();
  if (!old.isValid() || logicalColumn < 0 || logicalColumn == old.column()) return;
  const QModelIndex index = FModel->index(old.row(), logicalColumn);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
}

bool TDBGrid::MoveColumn(int visualStep, bool wrapRows) {
  const QModelIndex old = currentIndex();
  if (!FModel->HasRows() || !old.isValid()) return false;
  const QHeaderView* titles = horizontalHeader();
  const int last = FModel->columnCount() - 1;
  const int visual = titles->visualIndex(old.column()) + visualStep;
  if (visual >= 0 && visual <= last) {
    SetCurrentColumn(titles->logicalIndex(visual));
    return true;
  }
  if (!wrapRows) return true;  // the key is used, nothing to move to
  // Tab past the last cell of a row goes on in the next row, Shift+Tab back
  // to the previous one; at the ends of the result the focus leaves.
  TDataSet* ds = DataSet();
  if (ds == nullptr || ds->MoveBy(visualStep > 0 ? 1 : -1) == 0) return false;
  SetCurrentColumn(titles->logicalIndex(visualStep > 0 ? 0 : last));
  return true;
}

void TDBGrid::CopyCurrentField() const {
  const QModelIndex current = currentIndex();
  if (!FModel->HasRows() || !current.isValid()) return;
  QGuiApplication::clipboard()->setText(FModel->data(current, ResultTableModel::PlainTextRole).toString());
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  GuardedMove([&] { KeyPress(event); });
}

void TDBGrid::KeyPress(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopyCurrentField();
    event->accept();
    return;
  }
  TDataSet* ds = DataSet();
  const bool open = ds != nullptr && ds->Active();
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  bool used = true;
  switch (event->key()) {
    case Qt::Key_Up:
      if (open) ds->MoveBy(-1);
      break;
    case Qt::Key_Down:
      if (open) ds->MoveBy(1);
      break;
    case Qt::Key_PageUp:
      if (open) ds->MoveBy(-VisibleRowCount());
      break;
    case Qt::Key_PageDown:
      if (open) ds->MoveBy(VisibleRowCount());
      break;
    case Qt::Key_Home:
      if (ctrl) {
        if (open) ds->First();
      } else if (FModel->HasRows()) {
        SetCurrentColumn(horizontalHeader()->logicalIndex(0));
      }
      break;
    case Qt::Key_End:
      if (ctrl) {
        if (open) ds->Last();
      } else if (FModel->HasRows()) {
        SetCurrentColumn(horizontalHeader()->logicalIndex(FModel->columnCount() - 1));
      }
      break;
    case Qt::Key_Left:
      MoveColumn(-1, false);
      break;
    case Qt::Key_Right:
      MoveColumn(1, false);
      break;
    case Qt::Key_Tab:
      used = !ctrl && MoveColumn(1, true);
      break;
    case Qt::Key_Backtab:
      used = !ctrl && MoveColumn(-1, true);
      break;
    default:
      // Nothing edits: Insert, Delete, Enter, typing and pasting change
      // nothing, and the key goes on to the window's shortcuts.
      used = false;
      break;
  }
  event->setAccepted(used);
}

void TDBGrid::keyboardSearch(const QString&) {}

void TDBGrid::WheelNotches(int angleDelta) {
  FWheelRemainder += angleDelta;
  const int notches = FWheelRemainder / QWheelEvent::DefaultDeltasPerStep;
  FWheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
  TDataSet* ds = DataSet();
  if (notches != 0 && ds != nullptr && ds->Active()) ds->MoveBy(-notches);  // away from the user is up
}

void TDBGrid::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  if (std::abs(delta.x()) > std::abs(delta.y())) {
    QTableView::wheelEvent(event);  // sideways: the columns scroll
    return;
  }
  GuardedMove([&] { WheelNotches(delta.y()); });
  event->accept();
}

void TDBGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  GuardedMove([&] { FillWindow(); });
  SyncRowBar();
}

void TDBGrid::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  // Widths made before there was a native window used cw = 8; now the font
  // can be measured.
  if (FWidthsWithoutHandle && HasWindowHandle()) ApplyColumnWidths();
}

void TDBGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) ApplyHeaderPalettes();
  if (event->type() == QEvent::FontChange) {
    ApplyRowHeight();
    ApplyColumnWidths();
    SyncRowBar();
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

bool TDBGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FCornerButton && event->type() == QEvent::Paint) {
    QPainter painter(FCornerButton);
    GridPainting::PaintFixedCell(painter, FCornerButton->rect(), palette());
    return true;
  }
  if (watched == FRowBar && event->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QTableView::eventFilter(watched, event);
}
