/*
 * Sizes the title row's sections from the fields' display widths and labels, and remembers the
 * sections the user resized. The header reports resizing by code and by hand through the same
 * signal, so FApplying marks the span in which Apply does it. Reset only forgets the user's
 * choices; the widths themselves change at the next Apply.
 */
#include "GridColumnWidths.h"

#include "GridRules.h"
#include "ResultTableModel.h"
#include "TDBGrid.h"
#include "TDataSet.h"

#include <QHeaderView>

void GridColumnWidths::Watch() {
  QObject::connect(FGrid.horizontalHeader(), &QHeaderView::sectionResized, &FGrid, [this](int logical, int, int) {
    if (!FApplying) FUserSized.insert(logical);
  });
}

bool GridColumnWidths::HasWindowHandle() const { return FGrid.testAttribute(Qt::WA_WState_Created); }

void GridColumnWidths::Apply() {
  FApplying = true;
  QHeaderView* titles = FGrid.horizontalHeader();
  const TDataSet* ds = FGrid.DataSet();
  const int fields = FGrid.ResultModel()->FieldColumns();
  const QFontMetrics metrics = titles->fontMetrics();
  // Without a window there are no metrics to hand over; FWithoutHandle records that, so that Shown
  // knows to measure again.
  const int cw = GridRules::CharWidth(HasWindowHandle() ? &metrics : nullptr);
  FWithoutHandle = !HasWindowHandle();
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
  FApplying = false;
}

void GridColumnWidths::Shown() {
  if (FWithoutHandle && HasWindowHandle()) Apply();
}
