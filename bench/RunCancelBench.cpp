// What running in the engine's process costs and how fast "Abbrechen" stops
// a run. First fast runs, timed in this process without any progress
// handler and then as the run command runs them (the engine's process, the
// run on RunProgress's worker thread while the window waits in its own
// loop); then endless statements and a call that never looks whether it is
// to stop, cancelled through the dialog's button, timed from the click to
// the end of the run; last, what starting a fresh engine and connecting
// takes.

#include "EngineLink.h"
#include "Exception.h"
#include "RemoteObjects.h"
#include "RunProgress.h"
#include "SQLiteApi.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

struct Objects {
  explicit Objects(const std::string& path) {
    DBConnection.SetDatabaseName(path);
    DBConnection.SetTransaction(&SQLTransaction1);
    SQLQuery1.SetDatabase(&DBConnection);
    SQLQuery1.SetTransaction(&SQLTransaction1);
    DBConnection.SetConnected(true);
  }
  TSQLite3Connection DBConnection;
  TSQLTransaction SQLTransaction1;
  TSQLQuery SQLQuery1;
};

// The window's objects, the engine in its process.
struct WindowObjects {
  explicit WindowObjects(const std::string& path) {
    DBConnection.SetDatabaseName(path);
    DBConnection.SetTransaction(&SQLTransaction1);
    SQLTransaction1.SetDatabase(&DBConnection);
    SQLQuery1.SetDatabase(&DBConnection);
    SQLQuery1.SetTransaction(&SQLTransaction1);
    DBConnection.SetConnected(true);
  }
  remote::TSQLite3Connection DBConnection;
  remote::TSQLTransaction SQLTransaction1;
  remote::TSQLQuery SQLQuery1;
};

// Open and fetch everything, in this process.
double Run(Objects& o, const std::string& sql) {
  o.SQLQuery1.Close();
  o.SQLQuery1.SetSQL(sql);
  const auto t0 = Clock::now();
  o.SQLQuery1.Open();
  o.SQLQuery1.Last();
  return Ms(t0);
}

// The same as the run command does it.
double Run(WindowObjects& o, QWidget* owner, const std::string& sql) {
  o.SQLQuery1.Close();
  o.SQLQuery1.SetSQL(sql);
  const auto t0 = Clock::now();
  RunProgress progress(owner, o.DBConnection);
  progress.Run([&] {
    o.SQLQuery1.Open();
    o.SQLQuery1.Last();
  });
  return Ms(t0);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs `sql` until the dialog shows, clicks "Abbrechen" and returns the time
// from the click to the run's end (the "interrupted" failure).
double CancelLatency(WindowObjects& o, QWidget* owner, const std::string& sql) {
  Clock::time_point clicked{};
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QStringLiteral("Abfrage läuft")) {
        poll.stop();
        clicked = Clock::now();
        w->findChild<QPushButton*>()->click();
      }
  });
  poll.start(50);
  o.SQLQuery1.Close();
  o.SQLQuery1.SetSQL(sql);
  std::string message;
  try {
    RunProgress progress(owner, o.DBConnection);
    progress.Run([&] {
      o.SQLQuery1.Open();
      o.SQLQuery1.Last();
    });
  } catch (const Exception& e) {
    message = e.Message();
  }
  o.SQLQuery1.Close();
  if (message.rfind("interrupted", 0) != 0) std::printf("  unexpected end: '%s'\n", message.c_str());
  // The window replaces an engine it had to end before it is idle again.
  if (!o.DBConnection.Link().Running()) o.DBConnection.Restart();
  return Ms(clicked);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QWidget owner;
  owner.show();
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quorvel-run-cancel-bench.sdb";
  std::filesystem::remove(path);
  Objects base(path.string());
  base.DBConnection.Execute(
      "CREATE TABLE land (code TEXT PRIMARY KEY, name TEXT, einwohner INTEGER);"
      "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 200)"
      "  INSERT INTO land SELECT printf('L%03d', x), 'Land ' || x, x * 1000 FROM r;");

  struct Case {
    const char* Name;
    std::string Sql;
    int Repeats;
  };
  const std::vector<Case> cases = {
      {"200 rows of a table", "SELECT * FROM land", 301},
      {"200,000 rows made by the engine",
       "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 200000) SELECT x, x * 2 FROM r", 21},
      {"1,000,000 steps, one row",
       "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 1000000) SELECT count(*) FROM r", 21},
  };
  base.SQLTransaction1.Commit();
  std::printf("fast runs, median time (ms): plain engine here | as the run command runs | ratio\n");
  // The baseline runs in this process without any progress handler; the
  // two take turns.
  base.DBConnection.Api().progress_handler(base.DBConnection.Handle(), 0, nullptr, nullptr);
  WindowObjects o(path.string());
  for (const Case& c : cases) {
    std::vector<double> plain, watched;
    Run(base, c.Sql);  // warm both
    Run(o, &owner, c.Sql);
    for (int i = 0; i < c.Repeats; ++i) {
      plain.push_back(Run(base, c.Sql));
      watched.push_back(Run(o, &owner, c.Sql));
    }
    std::printf("  %-34s %9.3f | %9.3f | %.3f\n", c.Name, Median(plain), Median(watched),
                Median(watched) / Median(plain));
  }

  std::printf("Abbrechen, click to the window idle again (ms; a stuck call is ended after %d ms):\n",
              RunProgress::kKillAfterMs);
  const std::vector<std::pair<const char*, std::string>> endless = {
      {"rows (fetch loop)", "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT * FROM r"},
      {"no row (inside the engine's step)",
       "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT count(*) FROM r"},
      {"one stuck call (json_patch)",
       "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<400000), j(v) AS (SELECT "
       "json_group_object('k'||i, i) FROM c) SELECT length(json_patch(v, v)) AS n FROM j"},
  };
  for (const auto& [name, sql] : endless) {
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) times.push_back(CancelLatency(o, &owner, sql));
    std::printf("  %-34s %.2f  %.2f  %.2f\n", name, times[0], times[1], times[2]);
  }
  std::vector<double> starts;
  for (int i = 0; i < 11; ++i) {
    const auto t0 = Clock::now();
    o.DBConnection.Restart();
    starts.push_back(Ms(t0));
  }
  std::printf("a fresh engine, started and connected (ms): median %.2f, most %.2f\n", Median(starts),
              *std::max_element(starts.begin(), starts.end()));
  base.SQLQuery1.Close();
  base.DBConnection.SetConnected(false);
  o.SQLQuery1.Close();
  o.DBConnection.End(500);
  std::filesystem::remove(path);
  return 0;
}
