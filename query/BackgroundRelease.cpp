#include "BackgroundRelease.h"
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

struct Batch {
  std::vector<ReleasedBlock> Blocks;
  ReleaseFunction Release;
};

void ReleaseAll(const Batch& batch) noexcept {
  for (const ReleasedBlock& b : batch.Blocks) batch.Release(b.At, b.Size);
}

// One thread, started at the first hand-over and joined when the program's
// statics go.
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
  }

  // False when the thread cannot take the batch; the caller keeps it then.
  bool Hand(Batch& batch) noexcept {
    try {
      const std::lock_guard lock(FMutex);
      if (FStopping) return false;
      if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
      FQueue.push_back(std::move(batch));
    } catch (...) {
      return false;
    }
    FWake.notify_one();
    return true;
  }

  void Await() noexcept {
    std::unique_lock lock(FMutex);
    FIdle.wait(lock, [this] { return (FQueue.empty() && !FBusy) || FStopping; });
  }

private:
  void Run() noexcept {
    std::unique_lock lock(FMutex);
    for (;;) {
      FWake.wait(lock, [this] { return FStopping || !FQueue.empty(); });
      if (FStopping) return;
      const Batch batch = std::move(FQueue.front());
      FQueue.pop_front();
      FBusy = true;
      lock.unlock();
      // At the end the process takes its pages back itself, at once: the
      // block at hand is the last one released here.
      for (const ReleasedBlock& b : batch.Blocks) {
        if (FStopping.load(std::memory_order_relaxed)) break;
        batch.Release(b.At, b.Size);
      }
      lock.lock();
      FBusy = false;
      if (FQueue.empty()) FIdle.notify_all();
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake, FIdle;
  std::deque<Batch> FQueue;
  bool FBusy = false;
  std::atomic<bool> FStopping = false;
  std::thread FThread;
};

Releaser& TheReleaser() {
  static Releaser releaser;
  return releaser;
}

}  // namespace

void ReleaseInBackground(std::vector<ReleasedBlock>&& blocks, ReleaseFunction release) noexcept {
  if (blocks.empty()) return;
  Batch batch{std::move(blocks), release};
  if (!TheReleaser().Hand(batch)) ReleaseAll(batch);
}

void AwaitBackgroundRelease() noexcept { TheReleaser().Await(); }
