#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QMetaObject>

class TDBGrid;

// The grid on the accessibility bus: a table of the whole result, not only
// of the rows the view holds. Rows are the data set's rows (0 while closed
// or without rows, though the view then shows one empty row), columns the
// fields in their order; its children are the column titles, then the cells
// row by row. A cell's name is its whole display text (the grid paints only
// its beginning); a boolean cell is a check box without text that is
// checkable and checked when true, and describes a NULL as "NULL". The
// current cell is the one selected and focused cell.
//
// Cells are made when asked for and kept until the result's shape changes;
// a reader that walks millions of them has the oldest dropped in one go.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
  // Makes every TDBGrid answer with this interface; once per program.
  static void Install();
  // The child index of a cell, -1 when there is no such cell or the index
  // would not fit.
  static int CellChild(const TDBGrid& grid, int dataSetRow, int column);

  explicit GridAccessible(TDBGrid* grid);
  ~GridAccessible() override;

  TDBGrid& Grid() const;
  // The interface of a column title or of a cell, made on first use.
  QAccessibleInterface* Header(int column) const;
  QAccessibleInterface* Cell(int dataSetRow, int column) const;

  void* interface_cast(QAccessible::InterfaceType type) override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QString columnDescription(int column) const override;
  QString rowDescription(int) const override { return QString(); }
  int columnCount() const override;
  int rowCount() const override;
  int selectedCellCount() const override;
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QList<QAccessibleInterface*> selectedCells() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  // Read-only: the bus selects nothing.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
  QAccessibleInterface* Kept(qint64 key, QAccessibleInterface* (*make)(TDBGrid&, int, int), int row,
                             int column) const;
  void Forget() const;

  mutable QHash<qint64, QAccessible::Id> FKept;
  QMetaObject::Connection FReset;
};
