#pragma once

#include <vector>

class TDataSet;

// What a bound control (grid, navigator) implements to follow a data set.
// Every call arrives on the one thread, after the data set's state is final.
class TDataLink {
public:
  virtual ~TDataLink() = default;
  // Opened or closed.
  virtual void ActiveChanged() {}
  // The whole window of rows must be read again (a jump, a resume).
  virtual void DataSetChanged() {}
  // The current row moved by `distance` rows (signed).
  virtual void DataSetScrolled(int distance) { (void)distance; }
  // The field list changed while open.
  virtual void LayoutChanged() {}
  // How many consecutive rows the control shows; opening fetches enough
  // packets to fill the largest such window.
  virtual int BufferCount() const { return 1; }
};

// Binds controls to one data set. The data source does not own either side;
// a link must be removed (or the data source destroyed) before it dies.
class TDataSource {
public:
  TDataSource() = default;
  ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);

  void AddLink(TDataLink* link);
  void RemoveLink(TDataLink* link);
  const std::vector<TDataLink*>& Links() const { return FLinks; }

  // Called by the data set to pass its notifications on.
  void NotifyActiveChanged();
  void NotifyDataSetChanged();
  void NotifyDataSetScrolled(int distance);
  void NotifyLayoutChanged();
  int BufferCount() const;

private:
  template <typename Call>
  void ForEachLink(Call call);

  TDataSet* FDataSet = nullptr;
  std::vector<TDataLink*> FLinks;
};
