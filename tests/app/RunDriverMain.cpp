// The real program entry driven from its command line, for tests that need a
// real process (and its real end, or a SIGKILL):
//   quorvel_run_driver close|wait STATEMENT...
// Once the window is up, each statement is typed into the editor and run
// through the run command; a statement starting with "CANCEL:" is run without
// that prefix and cancelled through the "Abfrage läuft" dialog's button as
// soon as it shows; one starting with "HOLD:" is left running, with "BUSY"
// printed once its dialog shows (after 50 ms), for a signal or the display's
// end to stop it; one starting with "CLOSE:" prints "BUSY" likewise and then
// closes the window as a user does; "CLOSEBOX:" likewise sends the window
// the close request a window manager sends for its close box (X11 only);
// "HALT:" likewise brings up the Unhandled-error dialog and answers it with
// Cancel, which ends the program at once.
// After each run "RAN <status line>" is printed, every
// dialog as "DIALOG <title>|<text>" (line breaks as \n) and answered with OK.
// Then "close" closes the window as a user does; "wait" prints "WAITING" and
// keeps the program running until it is killed.
#include "CloseBox.h"
#include "Dialogs.h"
#include "RunProgress.h"
#include "TApplication.h"
#include "DriverOutput.h"
#include "fMain.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool gCancelUnhandled = false;

// Does `act` with the run dialog once it shows.
template <typename Act>
void WhenShown(QTimer& poll, Act act) {
  QObject::connect(&poll, &QTimer::timeout, [&poll, act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QStringLiteral("Abfrage läuft")) {
        poll.stop();
        act(w);
        return;
      }
  });
  poll.start(20);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool wait = std::strcmp(argv[1], "wait") == 0;
  QStringList statements;
  for (int i = 2; i < argc; ++i) statements << QString::fromUtf8(argv[i]);
  SetDialogPresenter([](const DialogRequest& r) {
    PrintLine(QStringLiteral("DIALOG ") + r.title + QLatin1Char('|') + r.text);
    return !(gCancelUnhandled && r.kind == DialogRequest::UnhandledError);
  });
  return RunProgram(1, argv, [wait, statements] {
    auto* form = static_cast<TForm1*>(Application->MainForm());
    for (QString statement : statements) {
      QTimer poll;
      form->SetRunDialogDelayMs(RunProgress::kShowAfterMs);
      if (statement.startsWith(QLatin1String("CANCEL:"))) {
        statement.remove(0, 7);
        WhenShown(poll, [](QWidget* dialog) { dialog->findChild<QPushButton*>()->click(); });
      } else if (statement.startsWith(QLatin1String("HOLD:"))) {
        statement.remove(0, 5);
        form->SetRunDialogDelayMs(50);
        WhenShown(poll, [](QWidget*) { PrintLine(QStringLiteral("BUSY")); });
      } else if (statement.startsWith(QLatin1String("CLOSEBOX:"))) {
        statement.remove(0, 9);
        form->SetRunDialogDelayMs(50);
        WhenShown(poll, [form](QWidget*) {
          PrintLine(QStringLiteral("BUSY"));
          SendCloseBox(form);
        });
      } else if (statement.startsWith(QLatin1String("HALT:"))) {
        statement.remove(0, 5);
        form->SetRunDialogDelayMs(50);
        WhenShown(poll, [](QWidget*) {
          PrintLine(QStringLiteral("BUSY"));
          gCancelUnhandled = true;
          Application->ShowException(QStringLiteral("Ein Fehler w\u00e4hrend der Abfrage"));
        });
      } else if (statement.startsWith(QLatin1String("CLOSE:"))) {
        statement.remove(0, 6);
        form->SetRunDialogDelayMs(50);
        WhenShown(poll, [form](QWidget*) {
          PrintLine(QStringLiteral("BUSY"));
          form->close();
        });
      }
      form->edSQL->Lines().Clear();
      form->edSQL->Lines().Add(statement);
      form->btnSQLQuery->click();
      PrintLine(QStringLiteral("RAN ") + form->StatusBar1->SimpleText());
    }
    if (wait)
      PrintLine(QStringLiteral("WAITING"));
    else
      form->close();
  });
}
