#include "TDataSet.h"

#include "AsciiCase.h"
#include "BackgroundRelease.h"
#include "Exception.h"
#include "MemoryBudget.h"
#include "RowStore.h"
#include "TDataSource.h"

#include <algorithm>
#include <climits>
#include <new>

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
  // The subclass has closed already (its hooks are gone); whatever is left is
  // dropped without telling anyone, and the data sources forget this set.
  DropResult();
  for (TDataSource* s : std::vector<TDataSource*>(FSources)) s->SetDataSet(nullptr);
}

void TDataSet::DropResult() noexcept {
  FState = dsInactive;
  FFields.clear();
  FRows.reset();
  FCurrent = -1;
  FBof = true;
  FEof = true;
  FAllFetched = false;
  FFetchFailure = nullptr;
}

void TDataSet::Open() {
  if (Active()) return;
  try {
    InternalOpen();
  } catch (...) {
    DropResult();
    throw;
  }
  if (!FRows) SetFieldDefs({});
  FState = dsBrowse;
  FCurrent = -1;
  FAllFetched = false;
  FFetchFailure = nullptr;

  int needed = 1;
  for (const TDataSource* s : FSources) needed = std::max(needed, s->BufferCount());
  std::exception_ptr failure;
  try {
    // Whole packets: the rows a window needs, rounded up, at least one packet.
    bool got = true;
    do {
      FetchPacket(got);
    } while (got && RecordCount() < needed && !FAllFetched);
  } catch (...) {
    failure = std::current_exception();
  }
  FCurrent = RecordCount() > 0 ? 0 : -1;
  FBof = true;
  FEof = RecordCount() == 0;
  NotifyActiveChanged();
  if (failure) std::rethrow_exception(failure);
}

void TDataSet::Close() noexcept {
  const bool wasActive = Active();
  const bool large = FLargeDropped || (FRows && FRows->AllocatedBytes() >= kReturnFreeMemoryFrom);
  InternalClose();
  DropResult();
  if (wasActive) {
    if (FDisableCount > 0) FLayoutChangedWhileDisabled = true;
    // Close cannot fail, but a view following it may find no memory: it is
    // told once more, now that the rows are gone; a view that fails again is
    // left as it is, the data set closed regardless.
    try {
      NotifyActiveChanged();
    } catch (...) {
      try {
        NotifyActiveChanged();
      } catch (...) {
      }
    }
  }
  // Only now have the bound controls let go of what they kept per row (the
  // grid's row header): the allocator may give its free pages back.
  if (large) ReturnFreeMemory();
  FLargeDropped = false;
}

TField* TDataSet::FindField(const std::string& name) const {
  for (const auto& f : FFields)
    if (EqualsNoCase(f->FieldName(), name)) return f.get();
  return nullptr;
}

int TDataSet::RecordCount() const { return FRows ? FRows->RowCount() : 0; }

int TDataSet::RecNo() const { return Active() && FCurrent >= 0 ? FCurrent + 1 : 0; }

bool TDataSet::IsEmpty() const { return RecordCount() == 0; }

void TDataSet::SetFieldDefs(std::vector<TFieldDef> defs) {
  std::vector<TFieldType> kinds;
  kinds.reserve(defs.size());
  for (const TFieldDef& d : defs) kinds.push_back(d.DataType);
  const std::size_t budget = MemoryBudget();
  SetFieldDefs(std::move(defs), FRowStoreMaker ? FRowStoreMaker(kinds, budget) : std::make_unique<RowStore>(kinds, budget));
}

void TDataSet::SetFieldDefs(std::vector<TFieldDef> defs, std::unique_ptr<RowStore> rows) {
  FFields.clear();
  for (std::size_t i = 0; i < defs.size(); ++i)
    FFields.push_back(std::make_unique<TField>(*this, static_cast<int>(i), std::move(defs[i])));
  FRows = std::move(rows);
  if (FDisableCount > 0) FLayoutChangedWhileDisabled = true;
}

void TDataSet::FetchPacket(bool& gotRow) {
  gotRow = false;
  if (FFetchFailure) std::rethrow_exception(FFetchFailure);
  if (FAllFetched || !FRows) return;
  const int packet = FPacketRecords > 0 ? FPacketRecords : INT_MAX;
  for (int i = 0; i < packet; ++i) {
    bool more;
    try {
      more = InternalFetch(*FRows);
    } catch (const EOutOfMemory&) {
      FFetchFailure = std::current_exception();
      ReleaseRows();
      throw;
    } catch (const std::bad_alloc&) {
      // The message is made once the rows are gone: there is memory again.
      const int rows = RecordCount();
      ReleaseRows();
      FFetchFailure = std::make_exception_ptr(EOutOfMemory(ResultTooLargeMessage(rows)));
      std::rethrow_exception(FFetchFailure);
    } catch (...) {
      FFetchFailure = std::current_exception();
      throw;
    }
    if (!more) {
      FAllFetched = true;
      return;
    }
    gotRow = true;
  }
}

void TDataSet::ReleaseRows() noexcept {
  // Rows that did not all fit are not kept for show: whatever else runs next
  // (the grid, the dialog) needs the memory.
  if (FRows && FRows->AllocatedBytes() >= kReturnFreeMemoryFrom) FLargeDropped = true;
  FRows.reset();
  AwaitBackgroundRelease();  // now, not on the releasing thread's time
  try {
    std::vector<TFieldType> kinds;
    for (const auto& f : FFields) kinds.push_back(f->DataType());
    FRows = std::make_unique<RowStore>(kinds, 0);
  } catch (...) {
    // Without a store the data set reads as having no rows, which it has.
  }
  FCurrent = -1;
  FBof = FEof = true;
}

void TDataSet::FetchUpTo(long long rowCount) {
  bool got = true;
  while (got && RecordCount() < rowCount && !FAllFetched) FetchPacket(got);
}

bool TDataSet::FetchMore() {
  if (!Active()) return false;
  bool got;
  FetchPacket(got);
  return got;
}

void TDataSet::First() {
  if (!Active()) return;
  FCurrent = RecordCount() > 0 ? 0 : -1;
  FBof = true;
  FEof = RecordCount() == 0;
  NotifyDataSetChanged();
}

void TDataSet::Last() {
  if (!Active()) return;
  FetchUpTo(LLONG_MAX);
  FCurrent = RecordCount() - 1;
  FEof = true;
  FBof = RecordCount() == 0;
  NotifyDataSetChanged();
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance) {
  if (!Active() || distance == 0) return 0;
  const bool oldBof = FBof, oldEof = FEof;
  const long long target = static_cast<long long>(FCurrent) + distance;
  if (distance > 0) FetchUpTo(target + 1);  // a failure passes on before anything moved
  const int count = RecordCount();
  int moved = 0;
  if (count == 0) {
    FBof = FEof = true;
  } else if (distance > 0) {
    const long long pos = std::min<long long>(target, count - 1);
    if (target > pos) FEof = true;
    moved = static_cast<int>(pos - FCurrent);
    if (moved > 0) FBof = false;
    FCurrent = static_cast<int>(pos);
  } else {
    const long long pos = std::max<long long>(target, 0);
    if (target < pos) FBof = true;
    moved = static_cast<int>(pos - FCurrent);
    if (moved < 0) FEof = false;
    FCurrent = static_cast<int>(pos);
  }
  if (moved != 0 || FBof != oldBof || FEof != oldEof) NotifyScrolled(moved);
  return moved;
}

void TDataSet::SetRecNo(int n) {
  if (!Active()) return;
  MoveBy(std::max(n, 1) - RecNo());
}

void TDataSet::DisableControls() {
  if (FDisableCount == 0) {
    FDisabledState = FState;
    FLayoutChangedWhileDisabled = false;
  }
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0) return;
  if (--FDisableCount > 0) return;
  if (FState != FDisabledState) {
    NotifyActiveChanged();
  } else if (FState != dsInactive) {
    if (FLayoutChangedWhileDisabled)
      NotifyLayoutChanged();
    else
      NotifyDataSetChanged();
  }
  FLayoutChangedWhileDisabled = false;
}

TFieldValue TDataSet::ValueAt(int row, int field) const {
  if (!FRows || row < 0 || row >= FRows->RowCount() || field < 0 || field >= FRows->ColumnCount())
    return TFieldValue{};
  return FRows->Value(row, field);
}

void TDataSet::AttachDataSource(TDataSource* source) {
  if (source != nullptr && std::find(FSources.begin(), FSources.end(), source) == FSources.end())
    FSources.push_back(source);
}

void TDataSet::DetachDataSource(TDataSource* source) {
  FSources.erase(std::remove(FSources.begin(), FSources.end(), source), FSources.end());
}

// Walks a copy, so a control may bind or unbind data sources meanwhile; a
// source detached during the walk is skipped, since it may already be gone.
template <typename Call>
void TDataSet::ForEachSource(Call call) {
  if (FDisableCount > 0) return;
  const std::vector<TDataSource*> sources(FSources);
  for (TDataSource* s : sources)
    if (std::find(FSources.begin(), FSources.end(), s) != FSources.end()) call(*s);
}

void TDataSet::NotifyActiveChanged() {
  ForEachSource([](TDataSource& s) { s.NotifyActiveChanged(); });
}

void TDataSet::NotifyDataSetChanged() {
  ForEachSource([](TDataSource& s) { s.NotifyDataSetChanged(); });
}

void TDataSet::NotifyScrolled(int distance) {
  ForEachSource([distance](TDataSource& s) { s.NotifyDataSetScrolled(distance); });
}

void TDataSet::NotifyLayoutChanged() {
  ForEachSource([](TDataSource& s) { s.NotifyLayoutChanged(); });
}
