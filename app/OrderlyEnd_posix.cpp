#include "OrderlyEnd.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler only writes one byte into this pair; the notifier reads
// it on the user-interface thread, where the real work is allowed.
int gPipe[2] = {-1, -1};
QSocketNotifier* gNotifier = nullptr;
void (*gOnEndRequest)() = nullptr;
void (*gOnDisplayLost)() = nullptr;
bool gInstalled = false;

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a request: this one may go.
  [[maybe_unused]] const ssize_t n = write(gPipe[1], &byte, 1);
  errno = saved;
}

// The X11 platform ends the process with exit() when its connection breaks:
// the functions registered here are its last chance for the data.
extern "C" void OnExit() {
  if (gInstalled && gOnDisplayLost != nullptr) gOnDisplayLost();
}

}  // namespace

namespace OrderlyEnd {

void Install(void (*onEndRequest)(), void (*onDisplayLost)()) {
  if (gInstalled) return;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0) return;
  gOnEndRequest = onEndRequest;
  gOnDisplayLost = onDisplayLost;
  gNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(gNotifier, &QSocketNotifier::activated, gNotifier, [] {
    char bytes[16];
    while (read(gPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (gOnEndRequest != nullptr) gOnEndRequest();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) sigaction(s, &action, nullptr);
  static const bool exitHook = std::atexit(OnExit) == 0;
  (void)exitHook;
  gInstalled = true;
}

void Uninstall() noexcept {
  if (!gInstalled) return;
  gInstalled = false;
  // The default actions again: a signal after this point ends the process
  // as it would have before, and nothing is left to finish.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaction(s, &action, nullptr);
  delete gNotifier;
  gNotifier = nullptr;
  close(gPipe[0]);
  close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
}

}  // namespace OrderlyEnd
