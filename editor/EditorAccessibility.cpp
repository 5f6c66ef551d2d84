#include "EditorAccessibility.h"

#include "TSynEdit.h"
#include "SynEditAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QWidget>

namespace {

// NOTE: Qt's accessible application lists the top-level windows but leaves
// popups out, while an open popup names the application as its parent: the
// editor's popup menu would be in no one's children, and assistive technology
// walking the tree would never reach it. This one lists the open popup as its
// last child.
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

QAccessibleInterface* EditorFactory(const QString& /*key*/, QObject* object) {
  if (object == nullptr) return nullptr;
  if (object == QCoreApplication::instance()) return new ApplicationWithPopups;
  // Asked with each class name from the most derived one up: the first ask
  // decides, before QScintilla's factory is asked for its base class.
  if (auto* editor = qobject_cast<TSynEdit*>(object)) return new SynEditAccessible(editor);
  return nullptr;
}

// An interface asked for before ours was there is kept in Qt's cache:
// dropped, the next request makes ours.
template <class Ours>
void DropForeignInterface(QObject* object) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
  if (iface != nullptr && dynamic_cast<Ours*>(iface) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

}  // namespace

void InstallEditorAccessibility(TSynEdit* editor) {
  static bool installed = false;
  if (QCoreApplication::instance() == nullptr) return;
  if (!installed) {
    installed = true;
    QAccessible::installFactory(EditorFactory);
    DropForeignInterface<ApplicationWithPopups>(QCoreApplication::instance());
  }
  // Only while assistive technology listens can QScintilla's constructor
  // have asked for an interface.
  if (editor != nullptr && QAccessible::isActive()) DropForeignInterface<SynEditAccessible>(editor);
}
