#pragma once

#include <QWidget>

class TDataSource;

// The record navigator: First, Prior, Next, Last.
class TDBNavigator : public QWidget {
  Q_OBJECT
public:
  explicit TDBNavigator(QWidget* parent = nullptr);
  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source) { FDataSource = source; }

private:
  TDataSource* FDataSource = nullptr;
};
