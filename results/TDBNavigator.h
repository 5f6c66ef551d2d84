#pragma once

#include "DataSourceBinding.h"

#include <QWidget>

#include <array>

class QToolButton;
class TDataSet;
class TDataSource;

// The navigator's buttons, left to right.
enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast };

// The record navigator: four raised buttons First, Prior, Next and Last that
// move the bound data set. They never take the focus, so the navigator is
// no tab stop. Enabled state follows every notification: all disabled while
// the data set is closed; First and Prior unless the begin flag is set, Next
// and Last unless the end flag is set. The buttons share the navigator's
// width equally and fill its height.
//
// The data source must outlive the binding: SetDataSource(nullptr) (or the
// navigator's end) before the data source is destroyed.
class TDBNavigator : public QWidget {
  Q_OBJECT
public:
  explicit TDBNavigator(QWidget* parent = nullptr);

  TDataSource* DataSource() const { return FBinding.DataSource(); }
  void SetDataSource(TDataSource* source);

  QToolButton* Button(TNavigateBtn which) const { return FButtons[which]; }
  // What a click on the button does: moves the data set (nothing when closed).
  void BtnClick(TNavigateBtn which);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdateButtons();
  void LayoutButtons();

  DataSourceBinding FBinding;
  std::array<QToolButton*, 4> FButtons{};
};
