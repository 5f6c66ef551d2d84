#pragma once

#include "EngineChannel.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Starting, ending and watching the engine process, apart for each system.
// The child can never outlive the window: on Linux it gets SIGKILL when
// the thread that started it ends (PR_SET_PDEATHSIG), on Windows it runs in
// a job object that kills it when the window's last handle to the job
// closes, the window's own end included.
namespace platform {

class ChildProcess {
public:
  // Starts `program` with `arguments` (argv[1...]) and a fresh channel to
  // it, whose child end the program finds by the handle numbers appended to
  // its command line as "--channel=R,W". `memoryLimit`, when not 0, bounds
  // the child's memory (Linux: RLIMIT_DATA, which counts its private
  // memory, not the shared regions it maps; Windows: the job's process
  // memory limit, which counts committed memory). nullptr, with `error` set
  // (the system's text), when it cannot be started; a missing program is
  // told here, not by a child that ends at once. `program` is a path;
  // nothing searches for it.
  //
  // Call it from the window's main thread only: on Linux the child's death
  // signal comes when the thread that started it ends, not the process.
  static std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& arguments,
                                             std::size_t memoryLimit, std::string& error);
  ~ChildProcess();  // kills the child if it still runs, and reaps it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  EngineChannel& Channel() { return *FChannel; }
  // The system's number for the child.
  long ProcessId() const noexcept;

  // Ends the child at once (SIGKILL, TerminateProcess). Safe from any thread.
  void Kill() noexcept;
  // Waits up to `ms` milliseconds (0: only looks) for the child to end;
  // true when it has.
  bool WaitForExit(int ms) noexcept;

  // The channel's child end(s), parsed from the command line in the child
  // (the last "--channel=" argument, the one Start appended): false when
  // the argument is not there or malformed.
  static bool ChildEnds(int argc, char** argv, NativeHandle& readEnd, NativeHandle& writeEnd);
  // In the child, at its start: makes sure it ends when the window does (the
  // parent may have gone before PR_SET_PDEATHSIG was set).
  static void TieToParent() noexcept;

private:
  ChildProcess() = default;
  struct System;
  std::unique_ptr<System> FSystem;
  std::unique_ptr<EngineChannel> FChannel;
};

}  // namespace platform
