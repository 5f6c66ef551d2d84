#pragma once

#include "Carets.h"

#include <QMenu>
#include <QPoint>
#include <QPointer>

class QsciScintillaBase;

// The editor's popup menu, not owned: opened at the mouse on a right-click
// and at the caret from the keyboard, there with its first item active.
// Without a menu nothing opens (the control's own menu never does).
class EditorPopup {
public:
  explicit EditorPopup(const QsciScintillaBase& control) : FControl(control), FCarets(control) {}
  EditorPopup(const EditorPopup&) = delete;
  EditorPopup& operator=(const EditorPopup&) = delete;

  void SetMenu(QMenu* menu);
  QMenu* Menu() const { return FMenu; }
  void OpenAt(const QPoint& globalPos) const;
  // Below the caret, the first item active.
  void OpenAtCaret() const;

private:
  const QsciScintillaBase& FControl;
  const Carets FCarets;
  QPointer<QMenu> FMenu;
};
