#pragma once

#include "EngineProtocol.h"
#include "Exception.h"

#include "platform/EngineChannel.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class ChildProcess;
class SharedRegion;
}  // namespace platform

// The engine's process ended while the window waited for it: killed after
// "Abbrechen" found it stuck, or dead on its own (a crash, the system's
// memory killer). Its transaction, and with it every change since the
// start, is gone; the message says so.
class EEngineLost : public Exception {
public:
  using Exception::Exception;
};

// The window's hold on its engine process: starts it, asks it one request
// at a time and can always end it. The window never waits for it beyond a
// request's answer, and a request's answer never comes from an engine that
// is gone: its end of the channel closes, and the waiting request fails.
//
// Start, End and the requests outside a run are for the window's thread;
// during a run one request waits on the run's thread, and Kill and
// Control may be used from the window's thread meanwhile.
class EngineLink {
public:
  EngineLink();
  ~EngineLink();  // ends the engine as End does
  EngineLink(const EngineLink&) = delete;
  EngineLink& operator=(const EngineLink&) = delete;

  // The engine's program and what it is started with (before the channel);
  // by default "quorvel-engine" beside the program's own executable, as the
  // window's entry sets it. Tests point elsewhere.
  static void SetProgram(std::string path, std::vector<std::string> arguments = {});
  static const std::string& Program();
  static bool ProgramSet();

  bool Running() const { return FChild != nullptr && !FLost.load(); }
  // The engine process's number; 0 while none runs.
  long ProcessId() const;
  // Starts a fresh engine, ending one that runs. `memoryLimit`: the most the
  // system lets it take (0: no limit). Throws Exception with a German message
  // when it cannot be started or does not answer as this build's engine.
  void Start(std::size_t memoryLimit);
  // Sends `message`, which has no answer; a lost engine is not reported.
  void Tell(engine::Writer& message) noexcept;
  // Sends `request` and returns the engine's answer. Throws EEngineLost when
  // the engine is gone or goes meanwhile (then it no longer Runs), and
  // EDatabaseError when its answer is damaged.
  engine::Reader Ask(engine::Writer& request);
  // The handle that came beside the last answer, now the caller's; -1 if none.
  platform::NativeHandle TakeHandle() noexcept;

  // The run's control block; null while no engine runs.
  engine::Control* Control() const { return FControl; }

  // Ends the engine at once, from any thread; a waiting request fails with
  // the message of a run stopped by "Abbrechen".
  void Kill() noexcept;
  // The orderly end: tells the engine to end (it rolls back), waits up to
  // `waitMs` for it, then kills it.
  void End(int waitMs) noexcept;

  // What a request that lost its engine says.
  static std::string KilledMessage();
  static std::string DiedMessage();

private:
  void Drop() noexcept;

  std::unique_ptr<platform::ChildProcess> FChild;
  std::unique_ptr<platform::SharedRegion> FControlRegion;
  engine::Control* FControl = nullptr;
  std::atomic<bool> FKilled{false};
  // The engine went during a request: it is ended, but what the window's
  // thread may still read (the control block) stays until Start or End.
  std::atomic<bool> FLost{false};
  std::mutex FChildLock;  // Kill from the window's thread against Drop on the run's
};
