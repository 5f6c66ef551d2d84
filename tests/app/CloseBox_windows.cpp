#include "CloseBox.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

void SendCloseBox(QWidget* window) {
  // Offscreen, a window's id is no window handle.
  if (QGuiApplication::platformName() != u"windows" || !window->testAttribute(Qt::WA_WState_Created)) return;
  PostMessageW(reinterpret_cast<HWND>(window->winId()), WM_CLOSE, 0, 0);
}
