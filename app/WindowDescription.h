#pragma once

#include "Anchors.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QAction;
class QJsonObject;
class QObject;
class QPushButton;
class QWidget;
class TForm1;

// The window description "TFORM1" (a resource) read into the main window:
// its controls, components, popup menu and handler bindings, and the layout
// that places the controls again whenever the window's size changes.
class WindowDescription {
public:
  using Handler = void (TForm1::*)(QObject*);

  explicit WindowDescription(TForm1& form) : FForm(form) {}
  WindowDescription(const WindowDescription&) = delete;
  WindowDescription& operator=(const WindowDescription&) = delete;

  // Creates every control and data object of the form as its named member
  // and wires them together. Throws when the description is missing (and
  // RequireDerivedFormResource is set) or broken; without one (and the flag
  // clear) the form stays empty.
  void Read();
  // The create event the description binds; null when it binds none.
  Handler OnCreate() const { return FOnCreate; }
  // Places every control for the form's present client size.
  void LayoutControls() const;

private:
  struct Placed {
    QWidget* control;
    QRect stored;
    TAnchors anchors;
    bool dockedBottom;
  };
  void ReadDescription(const QJsonObject& description);
  void CreateComponents(const QJsonObject& description);
  void CreateControls(const QJsonObject& description);
  void CreateMenu(const QJsonObject& menu);
  void Bind(QAction* action, const QString& handler);
  void Bind(QPushButton* button, const QString& handler);

  TForm1& FForm;
  Handler FOnCreate = nullptr;
  QSize FStoredClientSize;
  std::vector<Placed> FPlaced;
};
