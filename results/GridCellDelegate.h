#pragma once

#include <QAbstractItemDelegate>

class TDBGrid;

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
