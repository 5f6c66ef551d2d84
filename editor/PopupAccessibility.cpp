/*
 * Puts an application interface of its own in place of Qt's, adding the active popup behind the
 * regular children. The three overrides must agree on its index: with two windows and an open
 * menu, childCount gives 3, child(2) the menu, and indexOfChild 2 for it.
 */
#include "PopupAccessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QWidget>

namespace {

class ApplicationWithPopups final : public QAccessibleApplication {
public:
  int childCount() const override { return QAccessibleApplication::childCount() + (OpenPopup() ? 1 : 0); }

  QAccessibleInterface* child(int index) const override {
    if (index == QAccessibleApplication::childCount())
      if (QWidget* popup = OpenPopup()) return QAccessible::queryAccessibleInterface(popup);
    return QAccessibleApplication::child(index);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    QWidget* popup = OpenPopup();
    if (popup != nullptr && child != nullptr && child->object() == popup) return QAccessibleApplication::childCount();
    return QAccessibleApplication::indexOfChild(child);
  }

private:
  static QWidget* OpenPopup() { return QApplication::activePopupWidget(); }
};

QAccessibleInterface* ApplicationFactory(const QString& /*key*/, QObject* object) {
  // Null passes the object on to Qt's other factories, so only the application object is answered
  // here.
  return object != nullptr && object == QCoreApplication::instance() ? new ApplicationWithPopups : nullptr;
}

}  // namespace

void ListOpenPopupsWithTheApplication() {
  static bool installed = false;
  // Without an application object the flag stays false, so a later call can still install the
  // factory.
  if (installed || QCoreApplication::instance() == nullptr) return;
  installed = true;
  QAccessible::installFactory(ApplicationFactory);
  // An interface asked for before is Qt's own, kept in Qt's cache: drop it,
  // and the next request makes ours.
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
  if (root != nullptr && dynamic_cast<ApplicationWithPopups*>(root) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(root));
}
