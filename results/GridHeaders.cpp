#include "GridHeaders.h"

#include "GridColors.h"
#include "GridPainting.h"
#include "GridRules.h"
#include "TDBGrid.h"

#include <QMouseEvent>

GridTitleHeader::GridTitleHeader(TDBGrid& grid) : QHeaderView(Qt::Horizontal, &grid), FGrid(grid) {}

QSize GridTitleHeader::sizeHint() const { return QSize(QHeaderView::sizeHint().width(), FGrid.RowHeight()); }

void GridTitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  GridPainting::PaintFixedCell(*painter, rect, palette());
  const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
  if (!title.isEmpty())
    GridPainting::PaintText(*painter, rect.adjusted(1, 1, -1, -1), title, Qt::AlignLeft | Qt::AlignVCenter,
                            GridColors::BtnText(palette()));
}

GridIndicatorHeader::GridIndicatorHeader(TDBGrid& grid) : QHeaderView(Qt::Vertical, &grid), FGrid(grid) {}

QSize GridIndicatorHeader::sizeHint() const { return QSize(GridRules::kIndicatorWidth, FGrid.RowHeight()); }

void GridIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  GridPainting::PaintFixedCell(*painter, rect, palette());
  if (FGrid.IsCurrentRow(logicalIndex)) GridPainting::PaintIndicatorArrow(*painter, rect);
}

void GridIndicatorHeader::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int row = logicalIndexAt(event->position().toPoint());
  if (row >= 0) FGrid.MoveToRow(row);
  event->accept();
}
