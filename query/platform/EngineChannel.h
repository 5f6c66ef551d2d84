#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
// engine sends handles. On Windows the window duplicates the handle when it
// reads the message, so the engine keeps its own handle open until the
// window has read it (a region does: it lives as long as its result); on
// Linux the descriptor travels inside the message.
//
// Both systems behave alike for the caller: a handle sent with one Send
// arrives with the first bytes of that Send, however the receiver splits
// its reads (on Windows every Send is one frame, a 16-byte header of its
// length and the handle's value before its bytes, which Receive takes off).
// One thread may send while another receives; two threads never send (or
// receive) at once. Shut is safe from any thread.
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

  // Writes all of `bytes`, with `handle` (when not kNoHandle) beside it;
  // the handle stays the caller's. False when the other side is gone or
  // the system refuses, and for a handle with no bytes to go with.
  bool Send(const void* bytes, std::size_t size, NativeHandle handle = kNoHandle) noexcept;
  // Reads exactly `size` bytes, blocking. False at the channel's end or on
  // a failure. A handle that came beside these bytes is kept for
  // TakeHandle (duplicated into this process on Windows); one not taken
  // before the next arrives is closed.
  bool Receive(void* bytes, std::size_t size) noexcept;
  // The handle received last, now owned by the caller; kNoHandle if none.
  NativeHandle TakeHandle() noexcept;

  // Whether the other side is gone (its end closed, or its process ended),
  // asked without waiting and without reading: the engine asks it while a
  // statement runs, when nothing is sent to it.
  bool PeerGone() noexcept;

  // Closes this side's ends now: a Send or Receive blocked on another
  // thread returns false, as does every later one, and the other side sees
  // the channel's end. It waits only for those calls to leave the system.
  void Shut() noexcept;

private:
  struct System;  // what keeps Shut apart from a call in flight
  NativeHandle FRead;
  NativeHandle FWrite;
  NativeHandle FPeer;
  NativeHandle FReceived = kNoHandle;
  std::unique_ptr<System> FSystem;
};

// Closes a handle received or created here.
void CloseNativeHandle(NativeHandle handle) noexcept;

}  // namespace platform
