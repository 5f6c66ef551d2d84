#pragma once

#include <QAbstractTableModel>
#include <QLocale>

class TDataSet;
class TDataSource;

// The grid's table over the data set of a data source. Nothing is copied:
// every cell is read from the data set's rows when the view asks for it.
//
// Shape: while the data set is open, one column per field and one row per
// fetched row; an open result without rows still has one (empty) row, and a
// closed data set (or none) gives the closed shape of one empty row and one
// empty column without a title. The shape changes only in Refresh*, which the
// grid calls from the data set's notifications; between them the data set
// may have changed under suspended notifications, so every read checks the
// live bounds and yields nothing outside them.
class ResultTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // The field value as plain text (the clipboard's text), a QString.
  static constexpr int PlainTextRole = Qt::UserRole + 1;

  explicit ResultTableModel(QObject* parent = nullptr);

  void SetDataSource(TDataSource* source) { FSource = source; }
  TDataSet* DataSet() const;

  // Rebuilds the whole shape (open, close, new fields).
  void RefreshLayout();
  // The rows rowCount() gives after the next RefreshLayout().
  int RowsAfterLayout() const;
  // Takes in rows fetched since the last refresh (appended at the end);
  // rebuilds when the shape cannot be extended. Fetched rows never change
  // while their fields stay, so nothing else is announced: the view repaints
  // for the moved current row by itself.
  void RefreshRows();

  // True while the model shows fields and at least one row of them.
  bool HasRows() const { return FHasRows; }
  int FieldColumns() const { return FFieldCount; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  void ReadShape();

  TDataSource* FSource = nullptr;
  // The user's locale as it was when the program started.
  QLocale FLocale = QLocale::system();
  int FFieldCount = 0;
  int FRowCount = 0;  // fetched rows shown, 0 when showing the empty row
  bool FHasRows = false;
};
