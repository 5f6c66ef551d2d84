#pragma once

#include <QHeaderView>

class TDBGrid;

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
