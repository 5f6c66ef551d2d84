// The real program on an engine with one fault injected, for the
// fault-injection test:
//   quorvel_fault_driver PLAN STATEMENT...
// Like the run driver: once the window is up, each statement is typed into
// the editor and run through the run command; after each run "RAN <status
// line>" is printed, every dialog as "DIALOG E|<title>|<text>" (the Error
// dialog) or "DIALOG U|<title>|<text>" (the Unhandled-error dialog), line
// breaks as \n, and answered with OK; then the window is closed as a user
// closes it. The engine is quorvel_fault_engine with PLAN; it prints its
// points (see there) to the same output.
#include "Dialogs.h"
#include "DriverOutput.h"
#include "EngineLink.h"
#include "TApplication.h"
#include "fMain.h"

#include <QApplication>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  EngineLink::SetProgram(QUORVEL_FAULT_ENGINE, {argv[1]});
  QStringList statements;
  for (int i = 2; i < argc; ++i) statements << QString::fromUtf8(argv[i]);
  SetDialogPresenter([](const DialogRequest& r) {
    const QString kind = r.kind == DialogRequest::Error ? QStringLiteral("E|") : QStringLiteral("U|");
    PrintLine(QStringLiteral("DIALOG ") + kind + r.title + QLatin1Char('|') + r.text);
    return true;
  });
  char* args[] = {argv[0], nullptr};
  return RunProgram(1, args, [statements] {
    // The fault is the first engine's: one started again after losing it
    // runs without.
    EngineLink::SetProgram(QUORVEL_FAULT_ENGINE, {"restarted"});
    auto* form = static_cast<TForm1*>(Application->MainForm());
    for (const QString& statement : statements) {
      form->edSQL->Lines().Clear();
      form->edSQL->Lines().Add(statement);
      form->btnSQLQuery->click();
      PrintLine(QStringLiteral("RAN ") + form->StatusBar1->SimpleText());
    }
    form->close();
  });
}
