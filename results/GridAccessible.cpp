/*
 * Presents a data grid to assistive technology as one table of title and cell objects, covering
 * rows the view itself does not hold. Qt asks Factory for the grid's interface; GridAccessible
 * then makes a HeaderPart or CellPart when a position is first asked for, registers it with
 * QAccessible and remembers its id in FKept. Parts store only a grid pointer and a position, and
 * read text, state and rectangle from the grid on request. Install has to run before a grid's
 * interface is first requested. A model reset, a full map or the destructor discards the kept
 * parts together.
 */
#include "GridAccessible.h"

#include "ResultTableModel.h"
#include "TDBGrid.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

#include <limits>

namespace {

// Enough for a reader going through a large result; dropped in one go when full.
constexpr qsizetype kKeptLimit = 100000;
// Fields per result are far fewer (the engine's own limit is 32767).
constexpr qint64 kColumnsPerKey = 32768;

GridAccessible* TableOf(TDBGrid& grid) {
  // The cast relies on Factory having made the interface: Qt keeps one per object, so an interface
  // made before Install ran would be of another class.
  return static_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(&grid));
}

// What every part of the table has: its grid, which it outlives.
class GridPart : public QAccessibleInterface {
public:
  GridPart(TDBGrid& grid, int column) : FGrid(&grid), FColumn(column) {}
  // Without a QObject, Qt cannot find or free a part through one; the part lives under the id that
  // Kept registers until Forget deletes it.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return FGrid ? FGrid->window()->windowHandle() : nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return FGrid ? TableOf(*FGrid) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}

protected:
  // Becomes null by itself when the grid is destroyed, which is why the parts test it before
  // asking the grid anything.
  QPointer<TDBGrid> FGrid;
  int FColumn;
};

class HeaderPart : public GridPart {
public:
  using GridPart::GridPart;
  int Column() const { return FColumn; }
  bool isValid() const override { return FGrid && FColumn < FGrid->ResultModel()->FieldColumns(); }
  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? FGrid->ResultModel()->Title(FColumn) : QString();
  }
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  QAccessible::State state() const override { return {}; }
  QRect rect() const override {
    if (!isValid()) return {};
    const QHeaderView* titles = FGrid->horizontalHeader();
    // The header is asked by logical index, so the rectangle follows a column that was moved or
    // scrolled.
    const QRect r(titles->sectionViewportPosition(FColumn), 0, titles->sectionSize(FColumn), titles->height());
    return QRect(titles->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
};

class CellPart : public GridPart, public QAccessibleTableCellInterface {
public:
  CellPart(TDBGrid& grid, int row, int column) : GridPart(grid, column), FRow(row) {}
  int Row() const { return FRow; }
  int Column() const { return FColumn; }

  bool isValid() const override {
    // Checked against the present result each time, so a part kept by a client turns invalid if
    // the result shrinks. Negative positions are not tested here because Cell refuses them before
    // a part is made.
    return FGrid && FRow < FGrid->ResultRows() && FColumn < FGrid->ResultModel()->FieldColumns();
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return QString();
    const int role = t == QAccessible::Name          ? int(Qt::AccessibleTextRole)
                     : t == QAccessible::Description ? int(Qt::AccessibleDescriptionRole)
                                                     : -1;
    // CellData takes the data set's row, so text is available for rows outside the view's window
    // too. Kinds of text other than name and description give an empty string.
    return role < 0 ? QString() : FGrid->ResultModel()->CellData(FRow, FColumn, role).toString();
  }
  QAccessible::Role role() const override { return IsBoolean() ? QAccessible::CheckBox : QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    s.selectable = true;
    s.focusable = true;
    if (isSelected()) {
      s.selected = true;
      s.focused = true;
    }
    if (IsBoolean()) {
      s.checkable = true;
      s.checked = FGrid->ResultModel()->CellData(FRow, FColumn, Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    if (rect().isEmpty()) s.invisible = true;  // not in the grid's window of rows
    return s;
  }
  QRect rect() const override {
    // FRow counts rows of the whole result, while the view's model counts only those in its
    // window. A row outside the window has no place on screen and yields an empty rectangle, which
    // state() turns into invisible.
    const int row = FGrid ? FGrid->WindowRow(FRow) : -1;
    if (row < 0) return {};
    const QRect r = FGrid->visualRect(FGrid->ResultModel()->index(row, FColumn));
    return QRect(FGrid->viewport()->mapToGlobal(r.topLeft()), r.size());
  }

  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    if (!FGrid) return {};
    return {TableOf(*FGrid)->Header(FColumn)};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return FColumn; }
  int rowIndex() const override { return FRow; }
  bool isSelected() const override {
    if (!FGrid) return false;
    const QModelIndex current = FGrid->currentIndex();
    // The current index holds a window row, so it is translated to a data set row before it is
    // compared with FRow.
    return current.isValid() && FGrid->DataSetRow(current.row()) == FRow && current.column() == FColumn;
  }
  QAccessibleInterface* table() const override { return parent(); }

private:
  bool IsBoolean() const {
    // Being checkable is asked of the column through window row 0, because the cell's own row may
    // lie outside the window and have no model index.
    return FGrid->ResultModel()->flags(FGrid->ResultModel()->index(0, FColumn)).testFlag(Qt::ItemIsUserCheckable);
  }

  int FRow;
};

QAccessibleInterface* MakeHeader(TDBGrid& grid, int, int column) { return new HeaderPart(grid, column); }
QAccessibleInterface* MakeCell(TDBGrid& grid, int row, int column) { return new CellPart(grid, row, column); }

QAccessibleInterface* Factory(const QString& key, QObject* object) {
  // Qt calls the factory with the class names of an object from the most derived upwards, so a
  // subclass of TDBGrid gets here as well. Returning null lets Qt try its other factories.
  if (key != QLatin1String("TDBGrid")) return nullptr;
  auto* grid = qobject_cast<TDBGrid*>(object);
  return grid != nullptr ? new GridAccessible(grid) : nullptr;
}

}  // namespace

void GridAccessible::Install() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

int GridAccessible::CellChild(const TDBGrid& grid, int dataSetRow, int column) {
  const qint64 columns = grid.ResultModel()->FieldColumns();
  if (dataSetRow < 0 || column < 0 || column >= columns || dataSetRow >= grid.ResultRows()) return -1;
  // Titles take the first indexes, then the cells follow row by row. With 3 columns, row 2, column
  // 1 is 3 + 2 * 3 + 1 = 10. The sum is made in 64 bits so that a large result cannot overflow
  // before the limit is tested.
  const qint64 child = columns + dataSetRow * columns + column;
  return child <= std::numeric_limits<int>::max() ? int(child) : -1;
}

GridAccessible::GridAccessible(TDBGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {
  // A new shape makes other cells; the old ones go.
  FReset = QObject::connect(grid->ResultModel(), &QAbstractItemModel::modelReset, [this] { Forget(); });
}

GridAccessible::~GridAccessible() {
  // The connection's lambda captures this and has no receiver object, so Qt would not drop it on
  // its own; left connected, a later reset would call into a destroyed object.
  QObject::disconnect(FReset);
  Forget();
}

TDBGrid& GridAccessible::Grid() const { return *static_cast<TDBGrid*>(widget()); }

void GridAccessible::Forget() const {
  // The map is emptied before anything is deleted, so the loop runs over its own copy and code
  // reached by a deletion sees no stale ids. Pointers that Header or Cell returned earlier end
  // here.
  const QHash<qint64, QAccessible::Id> kept = std::exchange(FKept, {});
  for (QAccessible::Id id : kept) QAccessible::deleteAccessibleInterface(id);
}

// Looks the key up and falls back to making the part if Qt no longer knows the id. Registering
// hands the new part to QAccessible, so FKept holds ids and not pointers. The limit is tested
// before the insertion, so the part being returned is not among those dropped.
QAccessibleInterface* GridAccessible::Kept(qint64 key, QAccessibleInterface* (*make)(TDBGrid&, int, int), int row,
                                           int column) const {
  const auto found = FKept.constFind(key);
  if (found != FKept.constEnd()) {
    if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found)) return known;
  }
  if (FKept.size() >= kKeptLimit) Forget();
  QAccessibleInterface* made = make(Grid(), row, column);
  FKept.insert(key, QAccessible::registerAccessibleInterface(made));
  return made;
}

QAccessibleInterface* GridAccessible::Header(int column) const {
  if (column < 0 || column >= columnCount()) return nullptr;
  // Titles use negative keys (column 0 is -1, column 2 is -3), so they cannot meet a cell's key,
  // which is 0 or more.
  return Kept(-1 - qint64(column), MakeHeader, 0, column);
}

QAccessibleInterface* GridAccessible::Cell(int dataSetRow, int column) const {
  if (dataSetRow < 0 || dataSetRow >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  // The multiplier is fixed, so a key does not depend on the column count: row 2, column 5 is 2 *
  // 32768 + 5 = 65541. Keys stay distinct while columns number no more than the multiplier.
  return Kept(qint64(dataSetRow) * kColumnsPerKey + column, MakeCell, dataSetRow, column);
}

void* GridAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The table interface is a second base class at its own address, so the cast must be made before
  // the pointer becomes void*.
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

int GridAccessible::childCount() const {
  const qint64 columns = columnCount();
  const qint64 count = columns + qint64(rowCount()) * columns;
  return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

QAccessibleInterface* GridAccessible::child(int index) const {
  const int columns = columnCount();
  if (index < 0 || columns == 0) return nullptr;
  if (index < columns) return Header(index);
  // Undoes CellChild: with 3 columns, index 10 leaves 7 after the titles, which is row 7 / 3 = 2
  // and column 7 % 3 = 1. An index past the last row is refused by Cell.
  return Cell((index - columns) / columns, (index - columns) % columns);
}

int GridAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (const auto* header = dynamic_cast<const HeaderPart*>(child)) return header->Column();
  if (const auto* cell = dynamic_cast<const CellPart*>(child)) return CellChild(Grid(), cell->Row(), cell->Column());
  return -1;
}

QAccessibleInterface* GridAccessible::childAt(int x, int y) const {
  TDBGrid& grid = Grid();
  const QPoint inCells = grid.viewport()->mapFromGlobal(QPoint(x, y));
  if (grid.viewport()->rect().contains(inCells)) {
    const QModelIndex index = grid.indexAt(inCells);
    // indexAt gives a window row; Cell wants the data set's row. The empty area beyond the cells
    // gives null.
    return index.isValid() ? Cell(grid.DataSetRow(index.row()), index.column()) : nullptr;
  }
  const QHeaderView* titles = grid.horizontalHeader();
  const QPoint inTitles = titles->viewport()->mapFromGlobal(QPoint(x, y));
  // Beyond the last title logicalIndexAt returns -1, which Header answers with null.
  if (titles->viewport()->rect().contains(inTitles)) return Header(titles->logicalIndexAt(inTitles));
  return nullptr;
}

QAccessibleInterface* GridAccessible::focusChild() const {
  const QList<QAccessibleInterface*> current = selectedCells();
  return Grid().hasFocus() && !current.isEmpty() ? current.first() : nullptr;
}

QString GridAccessible::columnDescription(int column) const { return Grid().ResultModel()->Title(column); }

int GridAccessible::columnCount() const { return Grid().ResultModel()->FieldColumns(); }

int GridAccessible::rowCount() const { return Grid().ResultRows(); }

int GridAccessible::selectedCellCount() const { return int(selectedCells().size()); }

QList<QAccessibleInterface*> GridAccessible::selectedCells() const {
  const TDBGrid& grid = Grid();
  const QModelIndex current = grid.currentIndex();
  // Cell checks the translated row again, so the view's empty row of a result without rows counts
  // as no selection.
  QAccessibleInterface* cell = current.isValid() ? Cell(grid.DataSetRow(current.row()), current.column()) : nullptr;
  return cell != nullptr ? QList<QAccessibleInterface*>{cell} : QList<QAccessibleInterface*>{};
}

QAccessibleInterface* GridAccessible::cellAt(int row, int column) const { return Cell(row, column); }

void GridAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
  // The window's moves change no cell of the result; a new shape arrives as
  // the model's reset (see the constructor).
}
