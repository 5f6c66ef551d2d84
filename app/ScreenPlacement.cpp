#include "ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// One axis in device pixels: a device-independent position or length as the
// window system receives it.
class DeviceAxis {
public:
  DeviceAxis(double ratio, int origin) : FRatio(ratio), FOrigin(origin) {}
  int Position(int p) const { return FOrigin + Round((p - FOrigin) * FRatio); }
  int Length(int l) const { return Round(l * FRatio); }
  // A device-independent position at or just before device position `d`,
  // and a length at or just above device length `d`: where a search starts.
  int PositionNear(int d) const { return FOrigin + static_cast<int>(std::floor((d - FOrigin) / FRatio)); }
  int LengthNear(int d) const { return static_cast<int>(std::ceil(d / FRatio)); }

  // The device pixels [lo, hi) that an area of device-independent position
  // `pos` and length `len` surely covers: both came rounded from device
  // pixels, so each edge lies within half a pixel of its value.
  std::pair<int, int> Area(int pos, int len) const {
    const double rel = pos - FOrigin;
    const int lo = FOrigin + static_cast<int>(std::ceil((rel + 0.5) * FRatio)) - 1;
    const int hi = FOrigin + static_cast<int>(std::ceil((rel - 0.5) * FRatio)) + static_cast<int>(std::ceil((len - 0.5) * FRatio));
    return {lo, std::max(hi, lo)};
  }

private:
  // As Qt rounds: halves up, also below zero.
  static int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

  double FRatio;
  int FOrigin;
};

// One axis of the window: the client at `pos` with `len`, its frame adding
// `before` and `after`, placed inside device pixels [lo, hi). Returns the
// client's {position, length}.
std::pair<int, int> Axis(int pos, int len, int before, int after, const DeviceAxis& d, int lo, int hi) {
  const auto start = [&](int p) { return d.Position(p) - d.Length(before); };
  const auto end = [&](int p, int l) { return d.Position(p) + d.Length(l) + d.Length(after); };
  if (start(pos) >= lo && end(pos, len) <= hi) return {pos, len};
  // The first position whose frame starts inside.
  int first = d.PositionNear(lo + d.Length(before)) - 2;
  while (start(first) < lo) ++first;
  if (d.Length(before) + d.Length(len) + d.Length(after) <= hi - lo) {
    if (start(pos) < lo && end(first, len) <= hi) return {first, len};
    // The last position whose frame ends inside.
    int last = d.PositionNear(hi - d.Length(len) - d.Length(after)) + 2;
    while (end(last, len) > hi) --last;
    if (start(last) >= lo) return {last, len};
  }
  // Larger than the area, or rounding leaves no position for it: shrunk.
  int l = std::max(0, d.LengthNear(hi - d.Position(first) - d.Length(after)) + 2);
  while (l > 0 && end(first, l) > hi) --l;
  return {first, l};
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
  const QRect placed = PlacedOnScreen(client, FrameOf(window), screen->availableGeometry(), screen->devicePixelRatio(),
                                     screen->geometry().topLeft());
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

QRect PlacedOnScreen(const QRect& client, const QMargins& frame, const QRect& available, double ratio,
                     const QPoint& origin) {
  const DeviceAxis dx(ratio, origin.x()), dy(ratio, origin.y());
  const auto [left, right] = dx.Area(available.x(), available.width());
  const auto [top, bottom] = dy.Area(available.y(), available.height());
  const auto [x, w] = Axis(client.x(), client.width(), frame.left(), frame.right(), dx, left, right);
  const auto [y, h] = Axis(client.y(), client.height(), frame.top(), frame.bottom(), dy, top, bottom);
  return QRect(x, y, w, h);
}

void KeepOnScreen(QWidget& window) {
  Place(window);
  window.winId();  // the native window, whose expose tells that the frame is there
  if (QWindow* handle = window.windowHandle()) new FramePlacement(window, *handle);
}
