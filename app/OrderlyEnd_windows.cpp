#include "OrderlyEnd.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace {

void (*gOnEndRequest)() = nullptr;
void (*gOnDisplayLost)() = nullptr;
bool gInstalled = false;
// Set when the program has finished its end; the system's handler thread
// waits for it, since the process is ended as soon as the handler returns
// from a close, logoff or shutdown event.
HANDLE gEnded = nullptr;

// Runs on a thread of the system's own: the request goes to the
// user-interface thread, where the real work is allowed.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { if (gOnEndRequest != nullptr) gOnEndRequest(); }, Qt::QueuedConnection);
  // Ctrl+C and Ctrl+Break leave the process alone once handled; for the
  // others the system allows some five seconds before it ends it.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && gEnded != nullptr) WaitForSingleObject(gEnded, 4500);
  return TRUE;
}

// A window program learns of a logoff or shutdown from WM_ENDSESSION, after
// which the system ends the process without a return to the event loop: as
// when an X display is lost, the data is finished there and then, once.
class EndSessionFilter : public QAbstractNativeEventFilter {
public:
  bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_ENDSESSION && msg->wParam != 0 && gInstalled && gOnDisplayLost != nullptr) {
      void (*finish)() = gOnDisplayLost;
      gOnDisplayLost = nullptr;
      finish();
    }
    return false;
  }
};
EndSessionFilter* gFilter = nullptr;

}  // namespace

namespace OrderlyEnd {

void Install(void (*onEndRequest)(), void (*onDisplayLost)()) {
  if (gInstalled) return;
  gOnEndRequest = onEndRequest;
  gOnDisplayLost = onDisplayLost;
  gEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Ctrl+C, Ctrl+Break and the console's close for a program started from
  // one; a window program without a console gets none of them.
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  gFilter = new EndSessionFilter;
  QCoreApplication::instance()->installNativeEventFilter(gFilter);
  gInstalled = true;
}

void Uninstall() noexcept {
  if (!gInstalled) return;
  gInstalled = false;
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(gFilter);
  delete gFilter;
  gFilter = nullptr;
  gOnEndRequest = nullptr;
  gOnDisplayLost = nullptr;
  // A handler that waits may now let the system end the process; the event
  // itself stays, for a handler still on its way.
  if (gEnded != nullptr) SetEvent(gEnded);
}

}  // namespace OrderlyEnd
