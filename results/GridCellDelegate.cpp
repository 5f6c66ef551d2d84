/*
 * Paints one data cell in layers: background, grid lines, then a check box or text, and last the
 * focus frame. The order matters, since later layers cover earlier ones. What the cell holds comes
 * from the index's roles, while the current cell, the screen row and the focus frame are asked of
 * the grid at every paint, so no state is kept here.
 */
#include "GridCellDelegate.h"

#include "GridColors.h"
#include "GridPainting.h"
#include "GridRules.h"
#include "TDBGrid.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

GridCellDelegate::GridCellDelegate(TDBGrid& grid) : QAbstractItemDelegate(&grid), FGrid(grid) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QPalette& palette = option.palette;
  const QRect cell = option.rect;
  const bool current = FGrid.IsCurrentCell(index);

  // Stripes by screen position, not by row number.
  const int screenRow = FGrid.ScreenRow(index.row());
  // The current cell wins over the stripe. Otherwise screen rows 1, 3, 5 get the tint and 0, 2, 4
  // the plain window colour.
  const QColor background = current           ? GridColors::Highlight(palette)
                            : screenRow % 2   ? GridColors::GradientInactiveCaption(palette)
                                              : GridColors::Window(palette);
  painter->fillRect(cell, background);

  // The grid lines belong to the cell: its last column and its last row.
  painter->setPen(GridColors::Silver());
  painter->drawLine(cell.topRight(), cell.bottomRight());
  painter->drawLine(cell.bottomLeft(), cell.bottomRight());
  // A 100 x 20 cell leaves 99 x 19 here, so that the content stays off the two lines just drawn.
  const QRect inner = cell.adjusted(0, 0, -1, -1);

  const QVariant check = index.data(Qt::CheckStateRole);
  // A valid check state alone decides for the box; the cell's text is then not asked for.
  if (check.isValid()) {
    QStyleOptionButton box;
    box.initFrom(&FGrid);
    const int size = GridRules::kCheckBoxSize;
    box.rect = QRect(inner.left() + (inner.width() - size) / 2, inner.top() + (inner.height() - size) / 2, size, size);
    box.state = QStyle::State_Enabled;
    switch (check.value<Qt::CheckState>()) {
      case Qt::Checked:
        box.state |= QStyle::State_On;
        break;
      case Qt::PartiallyChecked:  // NULL: greyed
        box.state |= QStyle::State_NoChange;
        break;
      case Qt::Unchecked:
        box.state |= QStyle::State_Off;
        break;
    }
    painter->save();
    painter->setClipRect(inner, Qt::IntersectClip);
    FGrid.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, &FGrid);
    painter->restore();
  } else {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
      const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
      GridPainting::PaintText(*painter, inner, text, alignment,
                              current ? GridColors::HighlightText(palette) : GridColors::WindowText(palette));
    }
  }

  if (current && FGrid.ShowsFocusFrame()) {
    QPen dotted(GridColors::Red(), 0);
    dotted.setDashPattern({1.0, 1.0});
    painter->save();
    painter->setPen(dotted);
    painter->setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen reaches one pixel beyond its rectangle at the right
    // and bottom, hence the second shrinking.
    painter->drawRect(inner.adjusted(0, 0, -1, -1));
    painter->restore();
  }
}

QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(GridRules::kEmptyColumnWidth, FGrid.RowHeight());
}
