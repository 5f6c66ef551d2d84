/*
 * Answers the view from two sources: counts stored at the last refresh, which fix the shape, and
 * the live data set, from which cells and titles are read. TDBGrid calls RefreshLayout for a new
 * shape and RefreshRows after a move or fetch, which falls back to RefreshLayout when rows cannot
 * simply be appended. The stored counts may be 0; rowCount() and columnCount() raise them to 1 for
 * the empty cell.
 */
#include "ResultTableModel.h"

#include "GridRules.h"
#include "TDataSet.h"
#include "TDataSource.h"

#include <algorithm>

ResultTableModel::ResultTableModel(QObject* parent) : QAbstractTableModel(parent) {}

TDataSet* ResultTableModel::DataSet() const { return FSource != nullptr ? FSource->DataSet() : nullptr; }

// Must run between beginResetModel() and endResetModel(), because it changes what rowCount() and
// columnCount() return. An open data set without fields counts as having no rows.
void ResultTableModel::ReadShape() {
  const TDataSet* ds = DataSet();
  const bool open = ds != nullptr && ds->Active();
  FFieldCount = open ? ds->FieldCount() : 0;
  FRowCount = FFieldCount > 0 ? ds->RecordCount() : 0;
  FHasRows = FRowCount > 0;
}

// Repeats the rule of ReadShape() without storing anything: TDBGrid::Rebuild needs the coming row
// count while the old shape still stands.
int ResultTableModel::RowsAfterLayout() const {
  const TDataSet* ds = DataSet();
  const bool open = ds != nullptr && ds->Active();
  return std::max(open && ds->FieldCount() > 0 ? ds->RecordCount() : 0, 1);
}

void ResultTableModel::RefreshLayout() {
  beginResetModel();
  ReadShape();
  endResetModel();
}

void ResultTableModel::RefreshRows() {
  const TDataSet* ds = DataSet();
  const bool open = ds != nullptr && ds->Active();
  const int fields = open ? ds->FieldCount() : 0;
  const int rows = fields > 0 ? ds->RecordCount() : 0;
  // Rows are only ever appended while the fields stay; anything else is a new shape.
  if (fields != FFieldCount || rows < FRowCount || (FRowCount == 0 && rows > 0)) {
    // The first real rows need a reset too: the empty row already counts as one, so going from 0
    // to 3 rows raises rowCount() by 2, not by the 3 an insert would announce.
    RefreshLayout();
    return;
  }
  if (rows > FRowCount) {
    beginInsertRows(QModelIndex(), FRowCount, rows - 1);
    // The count changes only between begin and end, so the view sees the old rowCount() before the
    // insert and the new one after it. From 100 to 150 rows, rows 100 to 149 are announced.
    FRowCount = rows;
    endInsertRows();
  }
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(FRowCount, 1);
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(FFieldCount, 1);
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  const TDataSet* ds = DataSet();
  // FHasRows keeps the empty row blank even when the data set has gained rows since the last
  // refresh.
  if (!FHasRows || ds == nullptr || !ds->Active() || !index.isValid()) return QVariant();
  const int row = index.row(), col = index.column();
  if (col >= ds->FieldCount() || row >= ds->RecordCount()) return QVariant();
  const TField& field = ds->Fields(col);
  const TFieldType kind = field.DataType();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      if (kind == ftBoolean) return QVariant();  // a check box, no text
      return GridRules::DisplayText(kind, ds->ValueAt(row, col), field.ClassName(), FLocale);
    case Qt::CheckStateRole: {
      if (kind != ftBoolean) return QVariant();
      const TFieldValue v = ds->ValueAt(row, col);
      return v.IsNull ? Qt::PartiallyChecked : v.Int != 0 ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
      return int(GridRules::CellAlignment(kind, field.Alignment()));
    case Qt::AccessibleDescriptionRole:
      // Qt's item views report a check box as checked or not, never as
      // mixed; a greyed one says what it stands for.
      if (kind == ftBoolean && ds->ValueAt(row, col).IsNull) return QStringLiteral("NULL");
      return QVariant();
    case PlainTextRole:
      return GridRules::PlainText(kind, ds->ValueAt(row, col), FLocale);
    default:
      return QVariant();
  }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Rows have no titles: the indicator column shows only the current row's mark.
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return QVariant();
  const TDataSet* ds = DataSet();
  // The stored count is 0 for the untitled empty column; the live count guards against fields that
  // went away since the last refresh.
  if (ds == nullptr || !ds->Active() || section >= FFieldCount || section >= ds->FieldCount()) return QString();
  return QString::fromStdString(ds->Fields(section).DisplayLabel());
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Checkable only so that assistive technology reports the check state; no
  // delegate or editor ever changes it.
  const TDataSet* ds = DataSet();
  if (FHasRows && ds != nullptr && ds->Active() && index.column() < ds->FieldCount() &&
      ds->Fields(index.column()).DataType() == ftBoolean)
    f |= Qt::ItemIsUserCheckable;
  return f;
}
