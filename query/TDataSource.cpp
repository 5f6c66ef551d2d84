#include "TDataSource.h"

#include "TDataSet.h"

#include <algorithm>

TDataSource::~TDataSource() {
  if (FDataSet != nullptr) FDataSet->DetachDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  TDataSet* old = FDataSet;
  if (old != nullptr) old->DetachDataSource(this);
  FDataSet = dataSet;
  if (dataSet != nullptr) dataSet->AttachDataSource(this);
  // The links now follow another data set: for them it opened or closed.
  if ((old != nullptr && old->Active()) || (dataSet != nullptr && dataSet->Active()))
    NotifyActiveChanged();
}

void TDataSource::AddLink(TDataLink* link) {
  if (link != nullptr && std::find(FLinks.begin(), FLinks.end(), link) == FLinks.end())
    FLinks.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
  FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), link), FLinks.end());
}

// Walks a copy, so a link may add or remove links meanwhile; a link removed
// during the walk is skipped, since it may already be gone.
template <typename Call>
void TDataSource::ForEachLink(Call call) {
  const std::vector<TDataLink*> links(FLinks);
  for (TDataLink* l : links)
    if (std::find(FLinks.begin(), FLinks.end(), l) != FLinks.end()) call(*l);
}

void TDataSource::NotifyActiveChanged() {
  ForEachLink([](TDataLink& l) { l.ActiveChanged(); });
}

void TDataSource::NotifyDataSetChanged() {
  ForEachLink([](TDataLink& l) { l.DataSetChanged(); });
}

void TDataSource::NotifyDataSetScrolled(int distance) {
  ForEachLink([distance](TDataLink& l) { l.DataSetScrolled(distance); });
}

void TDataSource::NotifyLayoutChanged() {
  ForEachLink([](TDataLink& l) { l.LayoutChanged(); });
}

int TDataSource::BufferCount() const {
  int n = 0;
  for (const TDataLink* l : FLinks) n = std::max(n, l->BufferCount());
  return n;
}
