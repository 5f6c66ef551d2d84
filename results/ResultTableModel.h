#pragma once

#include <QAbstractTableModel>
#include <QLocale>

class TDataSet;
class TDataSource;

// The grid's table over a window of consecutive rows of the data set: the
// rows the grid can show, never more, so that nothing the view keeps grows
// with the result. Nothing is copied: every cell is read from the data set's
// rows when it is asked for. Model row r is the data set's row First() + r
// (0-based).
//
// Shape: while the data set is open, one column per field and the window's
// rows; an open result without rows still has one (empty) row, and a closed
// data set (or none) gives the closed shape of one empty row and one empty
// column without a title. The shape changes only in RefreshLayout and
// MoveWindow, which the grid calls from the data set's notifications;
// between them the data set may have changed under suspended notifications,
// so every read checks the live bounds and yields nothing outside them.
//
// Roles: DisplayRole is what a cell shows (GridRules::ShownText, a bounded
// beginning); AccessibleTextRole the whole display text; PlainTextRole the
// whole value as the clipboard gets it.
class ResultTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // The field value as plain text (the clipboard's text), a QString.
  static constexpr int PlainTextRole = Qt::UserRole + 1;

  explicit ResultTableModel(QObject* parent = nullptr);

  void SetDataSource(TDataSource* source) { FSource = source; }
  TDataSet* DataSet() const;

  // Rebuilds the whole shape (open, close, new fields) with the window of
  // `rows` rows from row `first`.
  void RefreshLayout(int first, int rows);
  // Shows another window of the same shape: rows added or taken at the end,
  // the others announced as changed. Rebuilds when the fields or the
  // presence of rows changed meanwhile.
  void MoveWindow(int first, int rows);
  // Whether MoveWindow can keep the shape: the fields and whether there are
  // rows are as when it was last built.
  bool ShapeHolds() const;

  // True while the model shows fields and at least one row of them.
  bool HasRows() const { return FHasRows; }
  int FieldColumns() const { return FFieldCount; }
  // The data set's row (0-based) of the window's first row.
  int First() const { return FFirst; }

  // A cell of any row of the result, by the data set's row: what data()
  // gives for a row of the window.
  QVariant CellData(int dataSetRow, int column, int role) const;
  // The column title (the field's display label); empty without a field.
  QString Title(int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  void ReadShape(int first, int rows);

  TDataSource* FSource = nullptr;
  // The user's locale as it was when the program started.
  QLocale FLocale = QLocale::system();
  int FFieldCount = 0;
  int FFirst = 0;
  int FRowCount = 0;  // rows of the window, 0 when showing the empty row
  bool FHasRows = false;
};
