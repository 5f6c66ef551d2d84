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
// column made and configured, the indicator replaced after a large result,
// their palettes and the row height kept, the corner cell painted.
class GridHeaders : public QObject {
  Q_OBJECT
public:
  // A rebuild that drops at least this many rows gets a fresh row header.
  static constexpr int kFreshRowHeaderFrom = 16384;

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
  // The row header keeps room for every row it ever had, even after the
  // model shrank: a rebuild from `sectionsBefore` to `sectionsAfter` rows
  // that drops kFreshRowHeaderFrom or more gets a fresh one, which gives
  // that memory back. Called before the model's reset, ReleaseSections
  // tells whether it does and then has the header forget its sections at
  // once (following the reset, it would walk every section it drops); after
  // the reset, InstallFreshIndicator puts the fresh one in. The grid's
  // geometry must follow.
  bool ReleaseSections(int sectionsBefore, int sectionsAfter);
  void InstallFreshIndicator();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void MakeIndicator();

  TDBGrid& FGrid;
  QAbstractButton* FCorner = nullptr;
};
