#include "FocusOrder.h"

#include "KeyInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

class FocusOrder final : public QObject {
public:
  explicit FocusOrder(QWidget& window) : QObject(&window), FWindow(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &FWindow || event->type() != QEvent::KeyPress) return false;
    const int step = FocusStepOfKey(static_cast<QKeyEvent*>(event));
    if (step == 0) return false;
    // The window's own Tab and Shift+Tab move along its tab order from the
    // control that has the focus, as they do from a control that does not
    // take them; sent to the window, no control sees them.
    QKeyEvent tab(QEvent::KeyPress, step > 0 ? Qt::Key_Tab : Qt::Key_Backtab,
                  step > 0 ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(&FWindow, &tab);
    return true;
  }

private:
  QWidget& FWindow;
};

}  // namespace

void InstallFocusOrder(QWidget& window) { window.installEventFilter(new FocusOrder(window)); }
