#include "EngineProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform {

namespace {

std::string SystemText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Between fork and exec only async-signal-safe calls: another thread of the
// window may have held a lock (the allocator's) at the moment of the fork.
[[noreturn]] void ReportAndExit(int pipeEnd, int error) noexcept {
  while (write(pipeEnd, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

}  // namespace

// The mutex keeps Kill from signalling a number that WaitForExit has just
// reaped and the system may give to another process.
struct ChildProcess::System {
  pid_t pid = -1;
  bool reaped = false;
  std::mutex lock;
};

long ChildProcess::ProcessId() const noexcept { return static_cast<long>(FSystem->pid); }

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::size_t memoryLimit, std::string& error) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    error = SystemText(errno);
    return nullptr;
  }
  // The child writes its errno here when it cannot become the program; exec
  // closes the pipe, so an empty read is a start.
  int failure[2];
  if (pipe2(failure, O_CLOEXEC) != 0) {
    error = SystemText(errno);
    close(ends[0]);
    close(ends[1]);
    return nullptr;
  }

  // Everything the child needs is built before the fork (no allocation after it).
  const int childEnd = ends[1];
  std::vector<std::string> words;
  words.reserve(arguments.size() + 2);
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  words.push_back("--channel=" + std::to_string(childEnd) + "," + std::to_string(childEnd));
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  char** const envp = environ;
  const rlimit limit{memoryLimit, memoryLimit};
  sigset_t noSignals;
  sigemptyset(&noSignals);
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid == 0) {
    // Dies with the thread that forked; the check after it covers a parent
    // that was gone before the death signal was armed.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) ReportAndExit(failure[1], errno);
    if (getppid() != parent) _exit(127);
    // The forking thread's blocked signals are no business of the program.
    sigprocmask(SIG_SETMASK, &noSignals, nullptr);
    if (memoryLimit != 0 && setrlimit(RLIMIT_DATA, &limit) != 0) ReportAndExit(failure[1], errno);
    // Nothing of the window's but the channel's end crosses the exec, even
    // a descriptor some library opened without O_CLOEXEC (best effort: an
    // older kernel has no close_range).
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (fcntl(childEnd, F_SETFD, 0) != 0) ReportAndExit(failure[1], errno);
    execve(argv[0], argv.data(), envp);
    ReportAndExit(failure[1], errno);
  }
  const int forkError = errno;
  close(ends[1]);
  close(failure[1]);
  if (pid < 0) {
    close(ends[0]);
    close(failure[0]);
    error = SystemText(forkError);
    return nullptr;
  }
  int childError = 0;
  ssize_t got;
  while ((got = read(failure[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
  }
  close(failure[0]);
  if (got != 0) {
    close(ends[0]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    error = SystemText(got == static_cast<ssize_t>(sizeof childError) ? childError : EIO);
    return nullptr;
  }

  std::unique_ptr<ChildProcess> child(new ChildProcess);
  child->FSystem = std::make_unique<System>();
  child->FSystem->pid = pid;
  child->FChannel = std::make_unique<EngineChannel>(ends[0], ends[0]);
  return child;
}

ChildProcess::~ChildProcess() {
  Kill();
  // The channel first: the child is gone, and nothing may wait on its end.
  FChannel.reset();
  std::lock_guard guard(FSystem->lock);
  if (!FSystem->reaped) {
    while (waitpid(FSystem->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    FSystem->reaped = true;
  }
}

void ChildProcess::Kill() noexcept {
  std::lock_guard guard(FSystem->lock);
  if (!FSystem->reaped) kill(FSystem->pid, SIGKILL);
}

bool ChildProcess::WaitForExit(int ms) noexcept {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  for (;;) {
    {
      std::lock_guard guard(FSystem->lock);
      if (FSystem->reaped) return true;
      const pid_t done = waitpid(FSystem->pid, nullptr, WNOHANG);
      if (done == FSystem->pid || (done < 0 && errno == ECHILD)) {
        FSystem->reaped = true;
        return true;
      }
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(2)));
  }
}

void ChildProcess::TieToParent() noexcept {
  // Start armed the death signal before the exec and checked the parent
  // after it; exec keeps it. Armed again for a child that came otherwise.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
}

}  // namespace platform
