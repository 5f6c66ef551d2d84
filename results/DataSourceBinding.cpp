/*
 * Registers one private link with the current data source and turns its notifications into the
 * follower's callbacks. The link lives as long as the binding; changing the source only moves its
 * registration.
 */
#include "DataSourceBinding.h"

#include "TDataSet.h"
#include "TDataSource.h"

class DataSourceBinding::Link : public TDataLink {
public:
  explicit Link(Follower follower) : FFollower(std::move(follower)) {}
  // Called unchecked: an empty ShapeChanged or PositionChanged throws std::bad_function_call,
  // while BufferCount may be left empty.
  void ActiveChanged() override { FFollower.ShapeChanged(); }
  void LayoutChanged() override { FFollower.ShapeChanged(); }
  void DataSetChanged() override { FFollower.PositionChanged(); }
  void DataSetScrolled(int) override { FFollower.PositionChanged(); }
  int BufferCount() const override { return FFollower.BufferCount ? FFollower.BufferCount() : 1; }

private:
  Follower FFollower;
};

DataSourceBinding::DataSourceBinding(Follower follower) : FLink(std::make_unique<Link>(std::move(follower))) {}

DataSourceBinding::~DataSourceBinding() {
  // Must happen before FLink is destroyed, or the source could notify a dead link.
  if (FDataSource != nullptr) FDataSource->RemoveLink(FLink.get());
}

bool DataSourceBinding::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return false;
  if (FDataSource != nullptr) FDataSource->RemoveLink(FLink.get());
  FDataSource = source;
  if (FDataSource != nullptr) FDataSource->AddLink(FLink.get());
  return true;
}

TDataSet* DataSourceBinding::DataSet() const { return FDataSource != nullptr ? FDataSource->DataSet() : nullptr; }

bool DataSourceBinding::DataSetOpen() const {
  const TDataSet* ds = DataSet();
  return ds != nullptr && ds->Active();
}
