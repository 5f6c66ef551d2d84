#include "SharedRows.h"

#include <new>
#include <thread>

namespace {

// Pages are made usable in steps of this size, so that a result of a few
// rows costs a few pages and a large one few calls.
constexpr std::size_t kCommitStep = std::size_t{1} << 20;
constexpr std::size_t kAlign = 16;

}  // namespace

std::unique_ptr<WrittenRowSpace> WrittenRowSpace::Create(std::size_t size) {
  auto region = platform::SharedRegion::Create(size);
  if (!region) return nullptr;
  return std::unique_ptr<WrittenRowSpace>(new WrittenRowSpace(std::move(region)));
}

char* WrittenRowSpace::Allocate(std::size_t size) {
  const std::size_t at = (FUsed + kAlign - 1) & ~(kAlign - 1);
  if (at > FRegion->Size() || FRegion->Size() - at < size) throw std::bad_alloc();
  if (at + size > FCommitted) {
    std::size_t upTo = (at + size + kCommitStep - 1) / kCommitStep * kCommitStep;
    if (upTo > FRegion->Size()) upTo = FRegion->Size();
    if (!FRegion->Commit(FCommitted, upTo - FCommitted)) throw std::bad_alloc();
    FCommitted = upTo;
  }
  FUsed = at + size;
  return FRegion->Data() + at;
}

std::unique_ptr<MappedRowSpace> MappedRowSpace::Open(platform::NativeHandle handle, std::size_t size) {
  auto region = platform::SharedRegion::Open(handle, size, false);
  if (!region) return nullptr;
  return std::unique_ptr<MappedRowSpace>(new MappedRowSpace(std::move(region)));
}

MappedRowSpace::~MappedRowSpace() {
  try {
    std::thread([region = std::move(FRegion)] {}).detach();
  } catch (...) {
    // No thread to be had: unmapped here, as the member goes.
  }
}

char* MappedRowSpace::Allocate(std::size_t) { throw std::bad_alloc(); }
