#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The private channel between the window and its engine process: a
// byte stream both ways, which ends for one side when the other closes its
// end or dies. One implementation file per system (a socket pair on Linux,
// two anonymous pipes on Windows).
//
// A shared-memory region travels as a handle beside a message: on Linux a
// file descriptor passed with the message; on Windows a handle value that
// the window duplicates from the engine's process, which it owns. Only the
// engine sends handles.
namespace platform {

// A handle of this system in a plain integer: a file descriptor, or a
// Windows HANDLE's value; -1 for none.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

class EngineChannel {
public:
  // Takes over the channel's end(s) in this process: on Linux one socket,
  // on Windows the reading and the writing pipe (`writeEnd` is ignored on
  // Linux). `peerProcess`, on Windows the engine's process handle in the
  // window (for duplicating handles from it); kNoHandle in the engine.
  EngineChannel(NativeHandle readEnd, NativeHandle writeEnd, NativeHandle peerProcess = kNoHandle);
  ~EngineChannel();  // closes this side's ends
  EngineChannel(const EngineChannel&) = delete;
  EngineChannel& operator=(const EngineChannel&) = delete;

  // Writes all of `bytes`, with `handle` (when not kNoHandle) beside it.
  // False when the other side is gone or the system refuses.
  bool Send(const void* bytes, std::size_t size, NativeHandle handle = kNoHandle) noexcept;
  // Reads exactly `size` bytes, blocking. False at the channel's end or on
  // a failure. A handle that came beside these bytes is kept for
  // TakeHandle (duplicated into this process on Windows).
  bool Receive(void* bytes, std::size_t size) noexcept;
  // The handle received last, now owned by the caller; kNoHandle if none.
  NativeHandle TakeHandle() noexcept;

  // Closes this side's ends now: a Receive blocked on another thread
  // returns false, and the other side sees the channel's end.
  void Shut() noexcept;

private:
  NativeHandle FRead;
  NativeHandle FWrite;
  NativeHandle FPeer;
  NativeHandle FReceived = kNoHandle;
};

// Closes a handle received or created here.
void CloseNativeHandle(NativeHandle handle) noexcept;

}  // namespace platform
