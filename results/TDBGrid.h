#pragma once

#include <QTableView>

class TDataSource;

// The read-only result grid, bound to a data source.
class TDBGrid : public QTableView {
  Q_OBJECT
public:
  explicit TDBGrid(QWidget* parent = nullptr);
  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source) { FDataSource = source; }

private:
  TDataSource* FDataSource = nullptr;
};
