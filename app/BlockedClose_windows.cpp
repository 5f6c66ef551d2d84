#include "BlockedClose.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

// Sees the window messages before Qt does: WM_CLOSE for the watched window
// (the close box, Alt+F4, the taskbar's "Close window") is the close request.
class BlockedCloseWatch::Filter : public QAbstractNativeEventFilter {
public:
  Filter(QWidget& window, std::function<void()> onRequest) : FWindow(window), FOnRequest(std::move(onRequest)) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
    if (type != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_CLOSE || !FWindow.testAttribute(Qt::WA_WState_Created) ||
        msg->hwnd != reinterpret_cast<HWND>(FWindow.winId()))
      return false;
    FOnRequest();
    *result = 0;
    return true;
  }

private:
  QWidget& FWindow;
  std::function<void()> FOnRequest;
};

BlockedCloseWatch::BlockedCloseWatch(QWidget& window, std::function<void()> onRequest) {
  FFilter = new Filter(window, std::move(onRequest));
  qGuiApp->installNativeEventFilter(FFilter);
}

BlockedCloseWatch::~BlockedCloseWatch() {
  qGuiApp->removeNativeEventFilter(FFilter);
  delete FFilter;
}
