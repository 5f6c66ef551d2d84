#include "GridPainting.h"

#include "GridColors.h"
#include "GridRules.h"
#include "TDBGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

constexpr int kTextPadding = 2;  // between a cell's edge and its text

void PaintText(QPainter& painter, const QRect& cell, const QString& text, Qt::Alignment alignment,
               const QColor& color) {
  painter.save();
  painter.setClipRect(cell, Qt::IntersectClip);
  painter.setPen(color);
  // One line: line breaks inside a value show as blanks.
  painter.drawText(cell.adjusted(kTextPadding, 0, -kTextPadding, 0), int(alignment) | Qt::TextSingleLine, text);
  painter.restore();
}

}  // namespace

void GridPainting::PaintFixedCell(QPainter& painter, const QRect& rect, const QPalette& palette) {
  painter.fillRect(rect, GridColors::BtnFace(palette));
  painter.setPen(GridColors::BtnHighlight(palette));
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  painter.setPen(GridColors::DkShadow3D(palette));
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
}

void GridPainting::PaintIndicatorArrow(QPainter& painter, const QRect& rect) {
  const int left = rect.left();
  const int middle = rect.top() + rect.height() / 2;
  const QPoint corners[] = {{left + 3, middle - 6}, {left + 9, middle}, {left + 3, middle + 6}};
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(GridColors::IndicatorArrow());
  painter.setBrush(GridColors::IndicatorArrow());
  painter.drawPolygon(corners, 3);
  painter.restore();
}

GridCellDelegate::GridCellDelegate(TDBGrid& grid) : QAbstractItemDelegate(&grid), FGrid(grid) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QPalette& palette = option.palette;
  const QRect cell = option.rect;
  const bool current = FGrid.IsCurrentCell(index);

  // Stripes by screen position, not by row number.
  const int screenRow = FGrid.ScreenRow(index.row());
  const QColor background = current           ? GridColors::Highlight(palette)
                            : screenRow % 2   ? GridColors::GradientInactiveCaption(palette)
                                              : GridColors::Window(palette);
  painter->fillRect(cell, background);

  // The grid lines belong to the cell: its last column and its last row.
  painter->setPen(GridColors::Silver());
  painter->drawLine(cell.topRight(), cell.bottomRight());
  painter->drawLine(cell.bottomLeft(), cell.bottomRight());
  const QRect inner = cell.adjusted(0, 0, -1, -1);

  const QVariant check = index.data(Qt::CheckStateRole);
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
      PaintText(*painter, inner, text, alignment,
                current ? GridColors::HighlightText(palette) : GridColors::WindowText(palette));
    }
  }

  if (current && FGrid.ShowsFocusFrame()) {
    QPen dotted(GridColors::Red(), 0);
    dotted.setDashPattern({1.0, 1.0});
    painter->save();
    painter->setPen(dotted);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(inner.adjusted(0, 0, -1, -1));
    painter->restore();
  }
}

QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(GridRules::kEmptyColumnWidth, FGrid.RowHeight());
}

GridTitleHeader::GridTitleHeader(TDBGrid& grid) : QHeaderView(Qt::Horizontal, &grid), FGrid(grid) {}

QSize GridTitleHeader::sizeHint() const { return QSize(QHeaderView::sizeHint().width(), FGrid.RowHeight()); }

void GridTitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  GridPainting::PaintFixedCell(*painter, rect, palette());
  const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
  if (!title.isEmpty())
    PaintText(*painter, rect.adjusted(1, 1, -1, -1), title, Qt::AlignLeft | Qt::AlignVCenter,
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
