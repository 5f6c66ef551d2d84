#pragma once

#include <QPushButton>

// A push button that Enter presses when it has the focus, as Space does.
// Qt ties Enter to default buttons only; these buttons are neither default
// nor cancel, so Enter does nothing while the focus is elsewhere.
class TButton : public QPushButton {
  Q_OBJECT
public:
  using QPushButton::QPushButton;

protected:
  void keyPressEvent(QKeyEvent* event) override;
};
