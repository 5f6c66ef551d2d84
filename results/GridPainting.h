#pragma once

#include <QAbstractItemDelegate>
#include <QHeaderView>

class QPainter;
class TDBGrid;

// How the grid's cells, title row and indicator column are drawn. Every
// colour comes from GridColors; every size from GridRules.

namespace GridPainting {

// A fixed cell (title, indicator, corner): clBtnFace with raised edges.
void PaintFixedCell(QPainter& painter, const QRect& rect, const QPalette& palette);

// The indicator's right-pointing triangle for a cell rectangle.
void PaintIndicatorArrow(QPainter& painter, const QRect& rect);

}  // namespace GridPainting

// Data cells: the stripe of their screen row, the current cell in highlight
// colours (also without focus), the text or the check box, the 1 px grid
// lines at the right and bottom, and the red dotted focus frame.
class GridCellDelegate : public QAbstractItemDelegate {
  Q_OBJECT
public:
  explicit GridCellDelegate(TDBGrid& grid);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  TDBGrid& FGrid;
};

// The title row: field titles, left-aligned, on raised fixed cells; one row
// high by the row height rule.
class GridTitleHeader : public QHeaderView {
  Q_OBJECT
public:
  explicit GridTitleHeader(TDBGrid& grid);
  QSize sizeHint() const override;

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
  TDBGrid& FGrid;
};

// The indicator column: 12 px of raised fixed cells, the current row marked
// with the triangle. Pressing a cell makes its row current.
class GridIndicatorHeader : public QHeaderView {
  Q_OBJECT
public:
  explicit GridIndicatorHeader(TDBGrid& grid);
  QSize sizeHint() const override;

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  TDBGrid& FGrid;
};
