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
// the close request a window manager sends for its close box (X11 only).
// After each run "RAN <status line>" is printed, every
// dialog as "DIALOG <title>|<text>" (line breaks as \n) and answered with OK.
// Then "close" closes the window as a user does; "wait" prints "WAITING" and
// keeps the program running until it is killed.
#include "Dialogs.h"
#include "RunProgress.h"
#include "TApplication.h"
#include "fMain.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Print(const QString& line) {
  QString text = line;
  text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  std::printf("%s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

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

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// What a window manager sends when the user clicks a window's close box.
void SendCloseBox(QWidget* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  xcb_connection_t* c = x11->connection();
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window->winId());
  event.type = Atom(c, "WM_PROTOCOLS");
  event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool wait = std::strcmp(argv[1], "wait") == 0;
  QStringList statements;
  for (int i = 2; i < argc; ++i) statements << QString::fromUtf8(argv[i]);
  SetDialogPresenter([](const DialogRequest& r) {
    Print(QStringLiteral("DIALOG ") + r.title + QLatin1Char('|') + r.text);
    return true;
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
        WhenShown(poll, [](QWidget*) { Print(QStringLiteral("BUSY")); });
      } else if (statement.startsWith(QLatin1String("CLOSEBOX:"))) {
        statement.remove(0, 9);
        form->SetRunDialogDelayMs(50);
        WhenShown(poll, [form](QWidget*) {
          Print(QStringLiteral("BUSY"));
          SendCloseBox(form);
        });
      } else if (statement.startsWith(QLatin1String("CLOSE:"))) {
        statement.remove(0, 6);
        form->SetRunDialogDelayMs(50);
        WhenShown(poll, [form](QWidget*) {
          Print(QStringLiteral("BUSY"));
          form->close();
        });
      }
      form->edSQL->Lines().Clear();
      form->edSQL->Lines().Add(statement);
      form->btnSQLQuery->click();
      Print(QStringLiteral("RAN ") + form->StatusBar1->SimpleText());
    }
    if (wait)
      Print(QStringLiteral("WAITING"));
    else
      form->close();
  });
}
