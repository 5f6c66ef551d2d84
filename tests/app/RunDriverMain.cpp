// The real program entry driven from its command line, for tests that need a
// real process (and its real end, or a SIGKILL):
//   quorvel_run_driver close|wait STATEMENT...
// Once the window is up, each statement is typed into the editor and run
// through the run command; a statement starting with "CANCEL:" is run without
// that prefix and cancelled through the "Abfrage läuft" dialog's button as
// soon as it shows. After each run "RAN <status line>" is printed, every
// dialog as "DIALOG <title>|<text>" (line breaks as \n) and answered with OK.
// Then "close" closes the window as a user does; "wait" prints "WAITING" and
// keeps the program running until it is killed.
#include "Dialogs.h"
#include "TApplication.h"
#include "fMain.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void Print(const QString& line) {
  QString text = line;
  text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  std::printf("%s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

// Clicks "Abbrechen" of the run dialog once it shows.
void CancelWhenShown(QTimer& poll) {
  QObject::connect(&poll, &QTimer::timeout, [&poll] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QStringLiteral("Abfrage läuft")) {
        poll.stop();
        w->findChild<QPushButton*>()->click();
        return;
      }
  });
  poll.start(50);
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
      if (statement.startsWith(QLatin1String("CANCEL:"))) {
        statement.remove(0, 7);
        CancelWhenShown(poll);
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
