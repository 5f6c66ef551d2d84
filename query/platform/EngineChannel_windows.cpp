#include "EngineChannel.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform {

namespace {

// Every Send is one frame: this header, then its bytes. Receive takes the
// headers off, so the caller reads a plain stream as on Linux, and a handle
// comes with the first bytes of its frame.
struct FrameHeader {
  std::uint64_t length;
  std::int64_t handle;  // the value in the sender's process, or kNoHandle
};
static_assert(sizeof(FrameHeader) == 16);

// One pipe operation moves at most this much.
constexpr std::size_t kMaxPart = 1u << 30;

// This thread's own handle, for CancelSynchronousIo from another thread;
// made once per thread that uses a channel.
class ThisThread {
public:
  ThisThread() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &FHandle, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  }
  ~ThisThread() {
    if (FHandle != nullptr) CloseHandle(FHandle);
  }
  ThisThread(const ThisThread&) = delete;
  ThisThread& operator=(const ThisThread&) = delete;
  HANDLE Get() const { return FHandle; }

private:
  HANDLE FHandle = nullptr;
};

HANDLE CurrentThreadHandle() {
  thread_local ThisThread self;
  return self.Get();
}

}  // namespace

// Closing a pipe's handle does not wake a ReadFile or WriteFile blocked on
// it on Windows (wine does wake it). So a call in flight is noted with its
// thread, Shut cancels that thread's I/O until the call has left, and only
// then closes the handles, which no call can then be about to use.
struct EngineChannel::System {
  SRWLOCK use = SRWLOCK_INIT;  // shared by Send and Receive, alone by Shut
  std::atomic<bool> shut{false};
  std::mutex threadsLock;  // keeps a noted thread's handle valid while Shut cancels
  HANDLE sender = nullptr;
  HANDLE receiver = nullptr;
  std::uint64_t frameLeft = 0;  // bytes of the current frame not yet read

  // One pipe operation, with its thread noted in `slot` while it runs.
  template <typename Operation>
  bool Run(HANDLE& slot, Operation operation) {
    HANDLE self = CurrentThreadHandle();
    {
      std::lock_guard guard(threadsLock);
      slot = self;
    }
    const bool done = !shut && operation();
    std::lock_guard guard(threadsLock);
    slot = nullptr;
    return done;
  }
};

namespace {

class SharedUse {
public:
  explicit SharedUse(SRWLOCK& lock) : FLock(lock) { AcquireSRWLockShared(&FLock); }
  ~SharedUse() { ReleaseSRWLockShared(&FLock); }
  SharedUse(const SharedUse&) = delete;
  SharedUse& operator=(const SharedUse&) = delete;

private:
  SRWLOCK& FLock;
};

}  // namespace

EngineChannel::EngineChannel(NativeHandle readEnd, NativeHandle writeEnd, NativeHandle peerProcess)
    : FRead(readEnd), FWrite(writeEnd), FPeer(peerProcess), FSystem(std::make_unique<System>()) {
  // The engine's ends were inherited to get here; they pass to no other child.
  for (NativeHandle end : {FRead, FWrite})
    if (end != kNoHandle) SetHandleInformation(reinterpret_cast<HANDLE>(end), HANDLE_FLAG_INHERIT, 0);
}

EngineChannel::~EngineChannel() {
  Shut();
  CloseNativeHandle(FReceived);
}

namespace {

bool WriteAll(HANDLE pipe, const char* at, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(pipe, at, static_cast<DWORD>(std::min(size, kMaxPart)), &written, nullptr)) return false;
    at += written;
    size -= written;
  }
  return true;
}

bool ReadAll(HANDLE pipe, char* at, std::size_t size) {
  while (size > 0) {
    DWORD got = 0;
    // ERROR_BROKEN_PIPE: every writing end is closed, the peer is gone.
    if (!ReadFile(pipe, at, static_cast<DWORD>(std::min(size, kMaxPart)), &got, nullptr) || got == 0) return false;
    at += got;
    size -= got;
  }
  return true;
}

}  // namespace

bool EngineChannel::Send(const void* bytes, std::size_t size, NativeHandle handle) noexcept {
  if (size == 0) return handle == kNoHandle;
  SharedUse use(FSystem->use);
  if (FSystem->shut) return false;
  const FrameHeader header{size, handle};
  const HANDLE pipe = reinterpret_cast<HANDLE>(FWrite);
  return FSystem->Run(FSystem->sender, [&] {
    return WriteAll(pipe, reinterpret_cast<const char*>(&header), sizeof header) &&
           WriteAll(pipe, static_cast<const char*>(bytes), size);
  });
}

bool EngineChannel::Receive(void* bytes, std::size_t size) noexcept {
  SharedUse use(FSystem->use);
  if (FSystem->shut) return false;
  const HANDLE pipe = reinterpret_cast<HANDLE>(FRead);
  char* at = static_cast<char*>(bytes);
  while (size > 0) {
    if (FSystem->frameLeft == 0) {
      FrameHeader header{};
      if (!FSystem->Run(FSystem->receiver,
                        [&] { return ReadAll(pipe, reinterpret_cast<char*>(&header), sizeof header); }))
        return false;
      FSystem->frameLeft = header.length;
      if (header.handle != kNoHandle && FPeer != kNoHandle) {
        // The handle is the sender's: it becomes one of ours only here.
        HANDLE own = nullptr;
        if (DuplicateHandle(reinterpret_cast<HANDLE>(FPeer), reinterpret_cast<HANDLE>(header.handle),
                            GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
          CloseNativeHandle(FReceived);
          FReceived = reinterpret_cast<NativeHandle>(own);
        }
      }
    }
    const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(size, FSystem->frameLeft));
    if (!FSystem->Run(FSystem->receiver, [&] { return ReadAll(pipe, at, part); })) return false;
    FSystem->frameLeft -= part;
    at += part;
    size -= part;
  }
  return true;
}

NativeHandle EngineChannel::TakeHandle() noexcept {
  const NativeHandle handle = FReceived;
  FReceived = kNoHandle;
  return handle;
}

bool EngineChannel::PeerGone() noexcept {
  DWORD available = 0;
  if (PeekNamedPipe(reinterpret_cast<HANDLE>(FRead), nullptr, 0, nullptr, &available, nullptr)) return false;
  const DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_INVALID_HANDLE;
}

void EngineChannel::Shut() noexcept {
  if (FSystem->shut.exchange(true)) return;
  // A call may note itself just after a cancel and then block: cancel again
  // until every call has left.
  while (!TryAcquireSRWLockExclusive(&FSystem->use)) {
    {
      std::lock_guard guard(FSystem->threadsLock);
      if (FSystem->sender != nullptr) CancelSynchronousIo(FSystem->sender);
      if (FSystem->receiver != nullptr) CancelSynchronousIo(FSystem->receiver);
    }
    Sleep(1);
  }
  CloseNativeHandle(FRead);
  CloseNativeHandle(FWrite);
  FRead = FWrite = kNoHandle;
  ReleaseSRWLockExclusive(&FSystem->use);
}

void CloseNativeHandle(NativeHandle handle) noexcept {
  if (handle != kNoHandle && handle != 0) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace platform
