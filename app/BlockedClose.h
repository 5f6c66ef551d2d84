#pragma once

#include <functional>

class QWidget;

// While it lives: a close request of the window system (the close box,
// Alt+F4) for `window` calls `onRequest`. Qt drops such a request while a
// modal dialog blocks the window; the run's dialog does, and a close during a
// run must still stop it. One implementation file per window system; where
// there is none, requests are dropped as before.
class BlockedCloseWatch {
public:
  BlockedCloseWatch(QWidget& window, std::function<void()> onRequest);
  ~BlockedCloseWatch();
  BlockedCloseWatch(const BlockedCloseWatch&) = delete;
  BlockedCloseWatch& operator=(const BlockedCloseWatch&) = delete;

private:
  class Filter;
  Filter* FFilter = nullptr;
};
