#include "SharedRows.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Pages are made usable in steps of this size, so that a result of a few
// rows costs a few pages and a large one few calls.
constexpr std::size_t kCommitStep = std::size_t{1} << 20;
// How far ahead of the rows the pages are made.
constexpr std::size_t kAhead = std::size_t{16} << 20;
constexpr std::size_t kAlign = 16;

}  // namespace

std::unique_ptr<WrittenRowSpace> WrittenRowSpace::Create(std::size_t size) {
  auto region = platform::SharedRegion::Create(size);
  if (!region) return nullptr;
  return std::unique_ptr<WrittenRowSpace>(new WrittenRowSpace(std::move(region)));
}

WrittenRowSpace::~WrittenRowSpace() { Finish(); }

void WrittenRowSpace::Finish() noexcept {
  if (!FAhead.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(FAheadLock);
    FAheadStop = true;
  }
  FAheadWake.notify_one();
  FAhead.join();
  FRegion->Decommit(FUsed, FRegion->Size() - FUsed);
}

char* WrittenRowSpace::Allocate(std::size_t size) {
  const std::size_t at = (FUsed + kAlign - 1) & ~(kAlign - 1);
  if (at > FRegion->Size() || FRegion->Size() - at < size) throw std::bad_alloc();
  if (at + size > FCommitted) {
    std::size_t upTo = (at + size + kCommitStep - 1) / kCommitStep * kCommitStep;
    if (upTo > FRegion->Size()) upTo = FRegion->Size();
    if (!FRegion->Commit(FCommitted, upTo - FCommitted)) throw std::bad_alloc();
    FCommitted = upTo;
    // A result past its first steps is a large one: its pages are made ahead.
    if (FCommitted >= 2 * kCommitStep) {
      if (!FAhead.joinable()) {
        try {
          FAhead = std::thread([this] { MakePagesAhead(); });
        } catch (...) {
          // No thread: each page is made as the rows reach it.
        }
      }
      {
        const std::lock_guard<std::mutex> lock(FAheadLock);
        FAheadWanted = std::min(FRegion->Size(), FCommitted + kAhead);
      }
      FAheadWake.notify_one();
    }
  }
  FUsed = at + size;
  return FRegion->Data() + at;
}

void WrittenRowSpace::MakePagesAhead() noexcept {
  std::size_t made = 0;
  std::unique_lock<std::mutex> lock(FAheadLock);
  for (;;) {
    FAheadWake.wait(lock, [&] { return FAheadStop || FAheadWanted > made; });
    if (FAheadStop) return;
    const std::size_t from = made, to = FAheadWanted;
    lock.unlock();
    // Pages the system cannot give are left: the rows' own commit reports them.
    for (std::size_t at = from; at < to; at += kCommitStep)
      if (!FRegion->Commit(at, std::min(kCommitStep, to - at))) break;
    lock.lock();
    made = to;
  }
}

namespace {

// The record of a hand-over is this size, and a region is never: the one
// release function tells them apart by it.
void ReleaseMapped(void* at, std::size_t size) noexcept {
  if (size == kReleaseRecordSize)
    std::free(at);
  else
    platform::SharedRegion::Unmap(at, size);
}

}  // namespace

MappedRowSpace::MappedRowSpace(std::unique_ptr<platform::SharedRegion> region, void* record)
    : FRegion(std::move(region)), FRecord(record) {
  FHandOver.reserve(2);
}

std::unique_ptr<MappedRowSpace> MappedRowSpace::Open(platform::NativeHandle handle, std::size_t size) {
  auto region = platform::SharedRegion::Open(handle, size, false);
  if (!region || region->Size() == kReleaseRecordSize) return nullptr;
  void* record = std::malloc(kReleaseRecordSize);
  if (record == nullptr) return nullptr;
  PrepareBackgroundRelease();
  try {
    return std::unique_ptr<MappedRowSpace>(new MappedRowSpace(std::move(region), record));
  } catch (...) {
    std::free(record);
    throw;
  }
}

MappedRowSpace::~MappedRowSpace() {
  FHandOver.push_back({FRecord, kReleaseRecordSize});  // room reserved: allocates nothing
  FHandOver.push_back({FRegion->Data(), FRegion->Size()});
  FRegion->Detach();
  ReleaseInBackground(std::move(FHandOver), ReleaseMapped);
}

char* MappedRowSpace::Allocate(std::size_t) { throw std::bad_alloc(); }
