/*
 * Moves a window, frame included, into the available area of its screen. KeepOnScreen places it at
 * once with the margins known so far, then leaves an event filter that repeats the placement on
 * the first expose and removes itself. The calculation runs on the outer rect and takes the frame
 * off at the end, since setGeometry expects a rect without it.
 */
#include "ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// One axis of the frame: returns {position, length}.
std::pair<int, int> Axis(int pos, int len, int areaPos, int areaLen) {
  // Size is tested first, since a frame longer than the area fits at no position. In an area from
  // 0 to 1000, a frame at 900 of length 200 goes to 800.
  if (len > areaLen) return {areaPos, areaLen};
  if (pos < areaPos) return {areaPos, len};
  if (pos + len > areaPos + areaLen) return {areaPos + areaLen - len, len};
  return {pos, len};
}

QMargins FrameOf(const QWidget& window) {
  const QRect inner = window.geometry(), outer = window.frameGeometry();
  // QRect's right() and bottom() lie one less than the true edge, which cancels out in these
  // differences.
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

void Place(QWidget& window) {
  const QRect client = window.geometry();
  QScreen* screen = QGuiApplication::screenAt(client.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect placed = PlacedOnScreen(client, FrameOf(window), screen->availableGeometry());
  if (placed != client) window.setGeometry(placed);
}

// A window manager's frame is known only once the window is mapped: its
// first expose places the window again, then the filter goes.
class FramePlacement : public QObject {
public:
  FramePlacement(QWidget& widget, QWindow& window) : QObject(&widget), FWidget(widget), FWindow(window) {
    window.installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &FWindow && event->type() == QEvent::Expose && FWindow.isExposed()) {
      // Removed before placing, because a new geometry can bring another expose.
      FWindow.removeEventFilter(this);
      Place(FWidget);
      // Deferred, as the object is still running its own handler.
      deleteLater();
    }
    return false;
  }

private:
  QWidget& FWidget;
  QWindow& FWindow;
};

}  // namespace

QRect PlacedOnScreen(const QRect& client, const QMargins& frame, const QRect& available) {
  const QRect outer = client.marginsAdded(frame);
  if (available.contains(outer)) return client;
  const auto [x, w] = Axis(outer.x(), outer.width(), available.x(), available.width());
  const auto [y, h] = Axis(outer.y(), outer.height(), available.y(), available.height());
  return QRect(x + frame.left(), y + frame.top(), std::max(0, w - frame.left() - frame.right()),
               std::max(0, h - frame.top() - frame.bottom()));
}

void KeepOnScreen(QWidget& window) {
  Place(window);
  window.winId();  // the native window, whose expose tells that the frame is there
  if (QWindow* handle = window.windowHandle()) new FramePlacement(window, *handle);
}
