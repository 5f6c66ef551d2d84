// The real program with one fault injected, for the fault-injection test:
//   quorvel_fault_driver PLAN STATEMENT...
// Like the run driver: once the window is up, each statement is typed into
// the editor and run through the run command; after each run "RAN <status
// line>" is printed, every dialog as "DIALOG E|<title>|<text>" (the Error
// dialog) or "DIALOG U|<title>|<text>" (the Unhandled-error dialog), line
// breaks as \n, and answered with OK; then the window is closed as a user
// closes it. Points are counted from the first run to the program's end; at
// the end "POINTS <site>=<n>..." and "FIRED <n>" are printed.
//   quorvel_fault_driver --direct full|off PLAN STATEMENT...
// The same file layer under a connection of the driver's own (the engine
// linked in: the same library the fault layer loads) with
// synchronous=FULL or OFF and a one-page cache, the statements in one
// transaction that is rolled back: the control of the model.
// PLAN: see ParsePlan. A simulated power loss ends the process with
// kPowerLossExit. With QUORVEL_FAULT_TRACE set, each own-allocation point
// prints "OWN <n> <offset>" to stderr: the caller's offset into the
// executable's code segment, for addr2line.
#include "Dialogs.h"
#include "FaultLayer.h"
#include "FaultPlan.h"
#include "TApplication.h"
#include "DriverOutput.h"
#include "fMain.h"

#include <QApplication>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintPoints() {
  std::printf("POINTS");
  for (int i = 0; i < kFaultSites; ++i) {
    const auto site = static_cast<FaultSite>(i);
    if (site == FaultSite::OwnMemory && !OwnMemoryInjectable()) continue;
    std::printf(" %s=%ld", SiteName(site), PointsReached(site));
  }
  std::printf("\nFIRED %ld\n", FaultsFired());
  std::fflush(stdout);
}

int RunProgramWith(const QStringList& statements, char* program) {
  SetDialogPresenter([](const DialogRequest& r) {
    const QString kind = r.kind == DialogRequest::Error ? QStringLiteral("E|") : QStringLiteral("U|");
    PrintLine(QStringLiteral("DIALOG ") + kind + r.title + QLatin1Char('|') + r.text);
    return true;
  });
  char* argv[] = {program, nullptr};
  const int code = RunProgram(1, argv, [statements] {
    auto* form = static_cast<TForm1*>(Application->MainForm());
    StartCounting();
    for (const QString& statement : statements) {
      form->edSQL->Lines().Clear();
      form->edSQL->Lines().Add(statement);
      // The editor colours and repaints the new text from posted events:
      // done now, outside the watch, not at a moment that depends on timing.
      QApplication::processEvents();
      WatchOwnMemory(true);
      form->btnSQLQuery->click();
      WatchOwnMemory(false);
      PrintLine(QStringLiteral("RAN ") + form->StatusBar1->SimpleText());
    }
    // From here to the end everything is the program's: the close, the
    // rollback, the teardown.
    QApplication::processEvents();
    WatchOwnMemory(true);
    form->close();
  });
  WatchOwnMemory(false);
  StopCounting();
  PrintPoints();
  return code;
}

int RunDirect(const char* synchronous, char** statements, int count) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2("welt.sdb", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 3;
  const std::string setup = std::string("PRAGMA synchronous=") + synchronous + "; PRAGMA cache_size=1";
  if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return 3;
  StartCounting();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < count; ++i) {
    const int rc = sqlite3_exec(db, statements[i], nullptr, nullptr, nullptr);
    std::printf("RAN %d\n", rc);
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  StopCounting();
  PrintPoints();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool direct = argc > 1 && std::strcmp(argv[1], "--direct") == 0;
  const int planAt = direct ? 3 : 1;
  FaultPlan plan;
  if (argc <= planAt || !ParsePlan(argv[planAt], plan)) return 2;
  ArmFault(plan);
  const std::string failure = InstallFaultLayer();
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 3;
  }
  if (direct) return RunDirect(argv[2], argv + planAt + 1, argc - planAt - 1);
  QStringList statements;
  for (int i = planAt + 1; i < argc; ++i) statements << QString::fromUtf8(argv[i]);
  return RunProgramWith(statements, argv[0]);
}
