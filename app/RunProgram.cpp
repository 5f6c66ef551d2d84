#include "TApplication.h"

#include "OrderlyEnd.h"
#include "ScreenPlacement.h"
#include "fMain.h"

namespace {

void OnEndRequest() {
  if (Application != nullptr) Application->EndRequested();
}

void OnDisplayLost() {
  if (Application != nullptr) Application->DisplayLost();
}

}  // namespace

int RunProgram(int argc, char** argv, const std::function<void()>& running) {
  // Qt's high-DPI scaling stays on and follows the desktop (Xft.dpi,
  // QT_SCALE_FACTOR, the screen's scale): the layout's values are
  // device-independent pixels, so fonts and rects grow together.
  TApplication app(argc, argv);  // steps 1 and 3
  OrderlyEnd::Install(OnEndRequest, OnDisplayLost);
  RequireDerivedFormResource = true;  // step 2
  try {
    TForm1* form = CreateForm1();  // step 4
    app.SetMainForm(form, form);
  } catch (...) {
    app.HandleCurrentException();
    // Like an unhandled failure at the top of the program: no window, exit 217.
    return 217;
  }
  KeepOnScreen(*app.MainForm());
  app.MainForm()->show();  // step 5
  if (running) QMetaObject::invokeMethod(&app, running, Qt::QueuedConnection);
  app.exec();
  return 0;  // step 6; the Application object frees the window on the way out
}
