#include "GridRowScrollBar.h"

#include "MoveGuard.h"

#include "ResultTableModel.h"
#include "TDBGrid.h"
#include "TDataSet.h"

#include <QWheelEvent>

GridRowScrollBar::GridRowScrollBar(TDBGrid& grid) : QScrollBar(Qt::Vertical, &grid), FGrid(grid) {
  setObjectName(QStringLiteral("RowScrollBar"));
  setTracking(false);  // the move happens when the thumb is released
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QScrollBar::actionTriggered, this, [this](int a) { GuardedMove([&] { Action(a); }); });
  connect(this, &QScrollBar::valueChanged, this, [this](int v) { GuardedMove([&] { ValueChanged(v); }); });
}

int GridRowScrollBar::ThumbPosition() const {
  const TDataSet* ds = FGrid.DataSet();
  if (!FGrid.ResultModel()->HasRows() || ds == nullptr || ds->Bof()) return 0;
  if (ds->Eof()) return maximum();
  return ds->RecNo() - 1;
}

void GridRowScrollBar::Sync() {
  const bool was = FSyncing;
  FSyncing = true;
  const TDataSet* ds = FGrid.DataSet();
  const int rows = FGrid.ResultModel()->HasRows() && ds != nullptr ? ds->RecordCount() : 0;
  setRange(0, rows);
  setPageStep(FGrid.VisibleRowCount());
  setSingleStep(1);
  setValue(ThumbPosition());
  FSyncing = was;
}

void GridRowScrollBar::Action(int action) {
  if (FGrid.DataSetOpen()) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd:
        FGrid.MoveBy(1);
        break;
      case QAbstractSlider::SliderSingleStepSub:
        FGrid.MoveBy(-1);
        break;
      case QAbstractSlider::SliderPageStepAdd:
        FGrid.MoveBy(FGrid.VisibleRowCount());
        break;
      case QAbstractSlider::SliderPageStepSub:
        FGrid.MoveBy(-FGrid.VisibleRowCount());
        break;
      case QAbstractSlider::SliderToMinimum:
        FGrid.MoveFirst();
        break;
      case QAbstractSlider::SliderToMaximum:
        FGrid.MoveLast();
        break;
      default:
        // SliderMove: a released thumb arrives as a value change.
        return;
    }
  }
  // The bar applies its slider position as its value after this returns:
  // make that the data set's position, whether it moved or not.
  const bool was = FSyncing;
  FSyncing = true;
  setSliderPosition(ThumbPosition());
  FSyncing = was;
}

void GridRowScrollBar::ValueChanged(int value) {
  if (FSyncing || value == ThumbPosition()) return;
  if (value <= 0)
    FGrid.MoveFirst();
  else if (value >= maximum())
    FGrid.MoveLast();
  else
    FGrid.MoveToRecNo(value + 1);
  Sync();
}

void GridRowScrollBar::wheelEvent(QWheelEvent* event) {
  FGrid.TurnWheel(*event);
  // Handled here in every case: passed on, the grid would turn it twice.
  event->accept();
}
