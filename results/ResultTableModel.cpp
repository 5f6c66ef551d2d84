/*
 * Answers a table view's reads out of the open data set, through a window of rows that starts at
 * FFirst. RefreshLayout and MoveWindow record the shape in member fields and announce it to the
 * views; the Qt overrides then report that recorded shape. A cell read adds FFirst to the view's
 * row and goes through CellData, which checks the live data set before it takes text and alignment
 * from GridRules.
 */
#include "ResultTableModel.h"

#include "GridRules.h"
#include "TDataSet.h"
#include "TDataSource.h"

#include <algorithm>

namespace {

// A missing or closed data set counts as zero fields, so a result above zero also proves that the
// pointer may be used.
int OpenFields(const TDataSet* ds) { return ds != nullptr && ds->Active() ? ds->FieldCount() : 0; }

}  // namespace

ResultTableModel::ResultTableModel(QObject* parent) : QAbstractTableModel(parent) {}

TDataSet* ResultTableModel::DataSet() const { return FSource != nullptr ? FSource->DataSet() : nullptr; }

void ResultTableModel::ReadShape(int first, int rows) {
  FFieldCount = OpenFields(DataSet());
  // The field count must be tested first: it keeps RecordCount from being called through a null
  // pointer.
  FHasRows = FFieldCount > 0 && DataSet()->RecordCount() > 0 && rows > 0;
  FFirst = FHasRows ? first : 0;
  FRowCount = FHasRows ? rows : 0;
}

void ResultTableModel::RefreshLayout(int first, int rows) {
  beginResetModel();
  // The shape may change only between the two reset calls, because views drop their indexes and
  // read the counts again on a reset.
  ReadShape(first, rows);
  endResetModel();
}

bool ResultTableModel::ShapeHolds() const {
  const TDataSet* ds = DataSet();
  const int fields = OpenFields(ds);
  // Compares whether there are rows, not how many: growing from 50 to 100 records keeps the shape,
  // going from 0 to 1 does not.
  return fields == FFieldCount && (fields > 0 && ds->RecordCount() > 0) == FHasRows;
}

void ResultTableModel::MoveWindow(int first, int rows) {
  // A window shrinking to no rows also needs the reset, since rowCount would still report one row
  // after all were removed.
  if (!ShapeHolds() || (FHasRows && rows <= 0)) {
    RefreshLayout(first, rows);
    return;
  }
  if (!FHasRows) return;  // the empty row stays
  const bool moved = first != FFirst;
  // Set before the rows are announced, so that a view reading new rows during endInsertRows
  // already gets them from the new start.
  FFirst = first;
  if (rows > FRowCount) {
    // The bounds are inclusive: growing from 20 to 23 rows inserts 20 to 22.
    beginInsertRows(QModelIndex(), FRowCount, rows - 1);
    FRowCount = rows;
    endInsertRows();
  } else if (rows < FRowCount) {
    beginRemoveRows(QModelIndex(), rows, FRowCount - 1);
    FRowCount = rows;
    endRemoveRows();
  }
  // Rows already shown read other rows of the data set now.
  if (moved) emit dataChanged(index(0, 0), index(FRowCount - 1, FFieldCount - 1));
}

QVariant ResultTableModel::CellData(int dataSetRow, int column, int role) const {
  const TDataSet* ds = DataSet();
  if (!FHasRows || ds == nullptr || !ds->Active() || column < 0 || dataSetRow < 0) return QVariant();
  if (column >= ds->FieldCount() || dataSetRow >= ds->RecordCount()) return QVariant();
  const TField& field = ds->Fields(column);
  const TFieldType kind = field.DataType();
  switch (role) {
    case Qt::DisplayRole:
      if (kind == ftBoolean) return QVariant();  // a check box, no text
      return GridRules::ShownText(kind, ds->ValueAt(dataSetRow, column), field.ClassName(), FLocale);
    case Qt::AccessibleTextRole:
      if (kind == ftBoolean) return QVariant();
      return GridRules::DisplayText(kind, ds->ValueAt(dataSetRow, column), field.ClassName(), FLocale);
    case Qt::CheckStateRole: {
      if (kind != ftBoolean) return QVariant();
      const TFieldValue v = ds->ValueAt(dataSetRow, column);
      // NULL is tested first, so Int decides only for a real value, and any nonzero Int is
      // checked.
      return v.IsNull ? Qt::PartiallyChecked : v.Int != 0 ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
      return int(GridRules::CellAlignment(kind, field.Alignment()));
    case Qt::AccessibleDescriptionRole:
      // A check box is reported as checked or not, never as mixed; a greyed
      // one says what it stands for.
      if (kind == ftBoolean && ds->ValueAt(dataSetRow, column).IsNull) return QStringLiteral("NULL");
      return QVariant();
    case PlainTextRole:
      return GridRules::PlainText(kind, ds->ValueAt(dataSetRow, column), FLocale);
    default:
      return QVariant();
  }
}

QString ResultTableModel::Title(int column) const {
  const TDataSet* ds = DataSet();
  // The column must lie within both the recorded and the live field count, which can differ until
  // the next rebuild.
  if (ds == nullptr || !ds->Active() || column < 0 || column >= FFieldCount || column >= ds->FieldCount())
    return QString();
  return QString::fromStdString(ds->Fields(column).DisplayLabel());
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(FRowCount, 1);
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(FFieldCount, 1);
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  // The empty row has a valid index too; with FRowCount 0 its row 0 is stopped here.
  if (!index.isValid() || index.row() >= FRowCount) return QVariant();
  // With FFirst 40, view row 3 reads data set row 43.
  return CellData(FFirst + index.row(), index.column(), role);
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Rows have no titles: the indicator column shows only the current row's mark.
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return QVariant();
  return Title(section);
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Checkable only so that the check state is reported; no delegate or
  // editor ever changes it.
  const TDataSet* ds = DataSet();
  // The live column bound comes before Fields, and FHasRows keeps the empty row from being
  // checkable.
  if (FHasRows && ds != nullptr && ds->Active() && index.column() < ds->FieldCount() &&
      ds->Fields(index.column()).DataType() == ftBoolean)
    f |= Qt::ItemIsUserCheckable;
  return f;
}
