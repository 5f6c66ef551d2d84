// The engine's process with one fault injected, for the fault-injection test:
//   quorvel_fault_engine PLAN --channel=R,W
// started by the window of quorvel_fault_driver in place of the real
// engine: the fault layer and the plan armed, then it serves the window as
// the engine does. Points are counted from the end of the window's connect
// to the engine's end; after each
// request and at the end "POINTS <site>=<n>..." and "FIRED <n>" are printed
// (the last line counts). A simulated power loss prints "LOST POWER" and
// ends the window too. The plan "restarted" arms nothing and prints nothing:
// an engine the window started again after losing the first.
//   quorvel_fault_engine --direct full|off PLAN STATEMENT...
// The same file layer under a connection of its own (the engine linked in:
// the same library the fault layer loads) with synchronous=FULL or OFF and
// a one-page cache, the statements in one transaction that is rolled back:
// the control of the model.
// PLAN: see ParsePlan. With QUORVEL_FAULT_TRACE set, each own-allocation
// point prints "OWN <n> <offset>" to stderr: the caller's offset into the
// executable's code segment, for addr2line.
#include "EngineServer.h"
#include "FaultLayer.h"
#include "FaultPlan.h"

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

// Between two requests: the report's own allocations are not the engine's.
// Points count from the first run on, as the window's start (its connect)
// is not part of the session.
void ReportAfterRequest() {
  static bool counting = false;
  if (!counting) {
    counting = true;
    StartCounting();
    WatchOwnMemory(true);
    return;
  }
  WatchOwnMemory(false);
  PrintPoints();
  WatchOwnMemory(true);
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
  if (!direct && argc > 1 && std::strcmp(argv[1], "restarted") == 0) return ServeWindow(argc, argv);
  FaultPlan plan;
  if (argc <= planAt || !ParsePlan(argv[planAt], plan)) return 2;
  ArmFault(plan);
  const std::string failure = InstallFaultLayer();
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 3;
  }
  if (direct) return RunDirect(argv[2], argv + planAt + 1, argc - planAt - 1);
  SetPowerLossEndsParent(true);
  // Everything from the first run on is the engine's: serving, the
  // rollback, the end.
  const int code = ServeWindow(argc, argv, ReportAfterRequest);
  WatchOwnMemory(false);
  StopCounting();
  PrintPoints();
  return code;
}
