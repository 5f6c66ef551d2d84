#include "BackgroundRelease.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace {

// One hand-over, written into the first of its blocks.
struct Batch {
  Batch* Next;
  std::vector<ReleasedBlock> Blocks;
  ReleaseFunction Release;
  AtProgramEnd AtEnd;
};
static_assert(sizeof(Batch) <= kReleaseRecordSize);

void ReleaseAll(const std::vector<ReleasedBlock>& blocks, ReleaseFunction release) noexcept {
  for (const ReleasedBlock& b : blocks) release(b.At, b.Size);
}

// The record goes before the block it lives in: the first block last.
void ReleaseBatch(Batch* batch) noexcept {
  const std::vector<ReleasedBlock> blocks = std::move(batch->Blocks);
  const ReleaseFunction release = batch->Release;
  batch->~Batch();
  for (std::size_t i = blocks.size(); i-- > 0;) release(blocks[i].At, blocks[i].Size);
}

// One thread, started ahead of the first hand-over and joined when the
// program's statics go. The queue is a list through the batches themselves.
class Releaser {
public:
  Releaser() = default;
  Releaser(const Releaser&) = delete;
  Releaser& operator=(const Releaser&) = delete;

  ~Releaser() {
    {
      const std::lock_guard lock(FMutex);
      FStopping = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
    // The pages still queued go with the process, unless they were to be
    // released even so; the lists of them, which live on the heap, are
    // given back.
    while (FHead != nullptr) {
      Batch* batch = FHead;
      FHead = batch->Next;
      if (batch->AtEnd == AtProgramEnd::Release) ReleaseBatch(batch);
      else batch->~Batch();
    }
  }

  void Prepare() noexcept {
    try {
      const std::lock_guard lock(FMutex);
      if (!FStopping && !FThread.joinable()) FThread = std::thread([this] { Run(); });
    } catch (...) {
      // No thread: the blocks are then released by whoever drops them.
    }
  }

  // False when no thread takes the blocks; the caller keeps them then.
  bool Hand(std::vector<ReleasedBlock>& blocks, ReleaseFunction release, AtProgramEnd atEnd) noexcept {
    {
      const std::lock_guard lock(FMutex);
      if (FStopping || !FThread.joinable()) return false;
      auto* batch = new (blocks.front().At) Batch{nullptr, std::move(blocks), release, atEnd};
      *FTail = batch;
      FTail = &batch->Next;
    }
    FWake.notify_one();
    return true;
  }

  void Await() noexcept {
    std::unique_lock lock(FMutex);
    FIdle.wait(lock, [this] { return (FHead == nullptr && !FBusy) || FStopping; });
  }

private:
  void Run() noexcept {
    std::unique_lock lock(FMutex);
    for (;;) {
      FWake.wait(lock, [this] { return FStopping || FHead != nullptr; });
      if (FStopping) return;
      Batch* batch = FHead;
      FHead = batch->Next;
      if (FHead == nullptr) FTail = &FHead;
      FBusy = true;
      lock.unlock();
      // The record goes before the block it lives in; the first block is
      // the last one released.
      const std::vector<ReleasedBlock> blocks = std::move(batch->Blocks);
      const ReleaseFunction release = batch->Release;
      const bool leaveAtEnd = batch->AtEnd == AtProgramEnd::LeaveToProcess;
      batch->~Batch();
      // At the end the process takes its pages back itself, at once: the
      // block at hand is the last one released here.
      for (std::size_t i = blocks.size(); i-- > 0;) {
        if (leaveAtEnd && FStopping.load(std::memory_order_relaxed)) break;
        release(blocks[i].At, blocks[i].Size);
      }
      lock.lock();
      FBusy = false;
      if (FHead == nullptr) FIdle.notify_all();
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake, FIdle;
  Batch* FHead = nullptr;
  Batch** FTail = &FHead;
  bool FBusy = false;
  std::atomic<bool> FStopping = false;
  std::thread FThread;
};

Releaser& TheReleaser() {
  static Releaser releaser;
  return releaser;
}

}  // namespace

void PrepareBackgroundRelease() noexcept { TheReleaser().Prepare(); }

void ReleaseInBackground(std::vector<ReleasedBlock>&& blocks, ReleaseFunction release,
                         AtProgramEnd atEnd) noexcept {
  if (blocks.empty()) return;
  if (!TheReleaser().Hand(blocks, release, atEnd)) ReleaseAll(blocks, release);
}

void AwaitBackgroundRelease() noexcept { TheReleaser().Await(); }
