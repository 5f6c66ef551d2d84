#pragma once

#include <functional>
#include <memory>

class TDataSet;
class TDataSource;

// A bound control's link to a data source: adds and removes itself with the
// data source and hands the data set's notifications to the control in two
// kinds, a new shape (opened, closed, new fields) and a new position or new
// rows (a move, a resume). The grid and the navigator each hold one.
//
// The data source must outlive the binding: SetDataSource(nullptr) (or the
// binding's end) before the data source is destroyed.
class DataSourceBinding {
public:
  struct Follower {
    std::function<void()> ShapeChanged;
    std::function<void()> PositionChanged;
    // How many consecutive rows the control shows; nothing given means one.
    std::function<int()> BufferCount;
  };

  explicit DataSourceBinding(Follower follower);
  ~DataSourceBinding();
  DataSourceBinding(const DataSourceBinding&) = delete;
  DataSourceBinding& operator=(const DataSourceBinding&) = delete;

  TDataSource* DataSource() const { return FDataSource; }
  // Returns whether the data source changed; the control then reads its
  // state afresh (no notification is sent for the change itself).
  bool SetDataSource(TDataSource* source);

  // The bound data set, or nullptr.
  TDataSet* DataSet() const;
  // Whether there is a bound data set and it is open.
  bool DataSetOpen() const;

private:
  class Link;

  TDataSource* FDataSource = nullptr;
  std::unique_ptr<Link> FLink;
};
