#include "EditorPopup.h"

#include <Qsci/qsciscintillabase.h>

#include <QAction>

#include <algorithm>

using Sci = QsciScintillaBase;

void EditorPopup::SetMenu(QMenu* menu) {
  if (FMenu) QObject::disconnect(FMenu, &QMenu::triggered, &FControl, nullptr);
  FMenu = menu;
  // An item pressed through the accessibility interface runs its action but
  // leaves the menu open, unlike a click: it closes all the same.
  if (menu) QObject::connect(menu, &QMenu::triggered, &FControl, [menu] { menu->hide(); });
}

void EditorPopup::OpenAt(const QPoint& globalPos) const {
  if (FMenu) FMenu->popup(globalPos);
}

void EditorPopup::OpenAtCaret() const {
  // Some platforms turn the Menu key into a context-menu event as well as a
  // key press: the menu opens once.
  if (!FMenu || FMenu->isVisible()) return;
  const Caret caret = FCarets.Main();
  const long x = FControl.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, caret.position) +
                 caret.virtualSpace * FControl.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, " ");
  const long y = FControl.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, caret.position) +
                 FControl.SendScintilla(Sci::SCI_TEXTHEIGHT, FControl.SendScintilla(Sci::SCI_LINEFROMPOSITION, caret.position));
  FMenu->popup(FControl.viewport()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y))));
  // From the keyboard the menu starts on its first item, as arrow keys would
  // have it; that also gives assistive technology the item to read.
  const QList<QAction*> actions = FMenu->actions();
  const auto first = std::find_if(actions.begin(), actions.end(), [](const QAction* a) {
    return !a->isSeparator() && a->isEnabled() && a->isVisible();
  });
  if (first != actions.end()) FMenu->setActiveAction(*first);
}
