#pragma once

#include <QHeaderView>

class QAbstractButton;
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

// The grid's headers over their lifetime: the title row and the indicator
// column made and configured, their palettes and the row height kept, the
// corner cell painted. The indicator column has a section per row of the
// grid's window only.
class GridHeaders : public QObject {
  Q_OBJECT
public:
  explicit GridHeaders(TDBGrid& grid);

  // Before the grid has its model: the title row.
  void InstallTitles();
  // After the grid has its model: the indicator column, and the corner.
  void InstallIndicator();
  // The style paints a header's area beyond its last section in the Window
  // role; beyond the cells the grid shows its clWindow colour throughout.
  void ApplyPalettes();
  // Both headers take the row height of the grid's font; the grid's
  // geometry must follow.
  void ApplyRowHeight();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TDBGrid& FGrid;
  QAbstractButton* FCorner = nullptr;
};
