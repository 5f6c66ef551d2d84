#pragma once

#include "BackgroundRelease.h"
#include "RowStore.h"

#include "platform/SharedRegion.h"

#include <cstddef>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The two sides of rows in shared memory. The engine's process writes a
// result into a WrittenRowSpace, a region of its own for each result; the
// window maps the same region read-only as a MappedRowSpace and reads the
// rows where the engine put them, without a copy.
class WrittenRowSpace final : public RowSpace {
public:
  // A region of `size` bytes (address space only, until rows are written);
  // nullptr when the system has none.
  static std::unique_ptr<WrittenRowSpace> Create(std::size_t size);
  // Stops the thread that makes pages ahead of the rows.
  ~WrittenRowSpace() override;

  char* Allocate(std::size_t size) override;
  const char* Base() const override { return FRegion->Data(); }
  std::size_t Size() const override { return FRegion->Size(); }
  // What the window needs to map the region: its handle, and how much of it
  // the rows take (the rest is address space only, which the window's own
  // limit need not afford).
  platform::NativeHandle Handle() const { return FRegion->Handle(); }
  std::size_t Used() const { return FUsed; }
  // The rows are complete: the pages made ahead of them and not used go
  // back to the system.
  void Finish() noexcept;

private:
  explicit WrittenRowSpace(std::unique_ptr<platform::SharedRegion> region) : FRegion(std::move(region)) {}
  void MakePagesAhead() noexcept;

  std::unique_ptr<platform::SharedRegion> FRegion;
  std::size_t FUsed = 0;
  std::size_t FCommitted = 0;
  // Making the pages of shared memory is a fifth of loading a result: a
  // thread of its own makes them a few steps ahead of the rows, on another
  // processor. The rows' own commit still makes sure of each page.
  std::thread FAhead;
  std::mutex FAheadLock;
  std::condition_variable FAheadWake;
  std::size_t FAheadWanted = 0;  // under FAheadLock
  bool FAheadStop = false;
};

class MappedRowSpace final : public RowSpace {
public:
  // Maps the region behind `handle` (taken over) read-only; nullptr when it
  // cannot be mapped.
  static std::unique_ptr<MappedRowSpace> Open(platform::NativeHandle handle, std::size_t size);
  // Unmapping many gigabytes takes the system a while: it happens on the
  // releasing thread, and allocates nothing here.
  ~MappedRowSpace() override;

  char* Allocate(std::size_t size) override;  // throws: the rows are the engine's
  const char* Base() const override { return FRegion->Data(); }
  std::size_t Size() const override { return FRegion->Size(); }

private:
  MappedRowSpace(std::unique_ptr<platform::SharedRegion> region, void* record);
  std::unique_ptr<platform::SharedRegion> FRegion;
  // The hand-over to the releasing thread, made when the rows arrive: its
  // record, and the list of what it releases.
  void* FRecord;
  std::vector<ReleasedBlock> FHandOver;
};
