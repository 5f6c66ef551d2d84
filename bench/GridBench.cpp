// The result grid over a small and a huge result: opening with the count,
// repainting at the top and far down, moving by keys and jumps. Prints the
// figures and the ratios huge / small; a grid that reads rows on demand keeps
// every ratio but the opening's near 1.
//
//   grid_bench [rows]    (default 1000000; runs offscreen)
//   grid_bench wide      180 cells of 10 MB each, one a row (a single row
//                        of them would exceed the engine's heap limit): one
//                        key, one resize and one paint
//   grid_bench end [rows] the window's thread at the end of a run of `rows`
//                        (default 30000000) and at its clear, and the jumps

#include "SQLiteApi.h"
#include "SQLiteLibrary.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <fstream>
#include <string>

namespace {

struct Data {
  Data() {
    DBConnection.SetDatabaseName(":memory:");
    DBConnection.SetTransaction(&SQLTransaction1);
    SQLTransaction1.SetDatabase(&DBConnection);
    SQLQuery1.SetDatabase(&DBConnection);
    SQLQuery1.SetTransaction(&SQLTransaction1);
    Datasource1.SetDataSet(&SQLQuery1);
  }
  ~Data() { Datasource1.SetDataSet(nullptr); }
  TSQLite3Connection DBConnection;
  TSQLTransaction SQLTransaction1;
  TSQLQuery SQLQuery1;
  TDataSource Datasource1;
};

std::string Rows(long rows) {
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<" + std::to_string(rows) +
         ") SELECT x, 'Zeile ' || x AS text, x * 0.5 AS half, x % 2 = 0 AS even FROM c";
}

// Resident memory in kB.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

// Opening as the run command does it: open, count with the controls suspended.
void Run(TSQLQuery& q, const std::string& sql) {
  q.Close();
  q.SetSQL(sql);
  q.Open();
  q.DisableControls();
  q.Last();
  q.First();
  q.EnableControls();
}

struct Figures {
  double stepMs = 0, runMs = 0, runBareMs = 0, bindMs = 0, paintTopMs = 0, paintFarMs = 0, keyMs = 0, jumpMs = 0;
  long gridKb = 0;
};

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double PerRepaint(TDBGrid& grid, int times) {
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < times; ++i) grid.viewport()->grab();
  return double(t.nsecsElapsed()) / 1e6 / times;
}

Figures Measure(long rows) {
  Figures f;
  const std::string sql = Rows(rows);
  Data data;
  TDBGrid grid;
  grid.resize(635, 272);
  grid.show();
  QCoreApplication::processEvents();
  QElapsedTimer t;

  // The floor beside the run: the engine stepping the same statement, no value read.
  {
    const SQLiteLibraryUse library;
    const SQLiteApi& api = library.Api();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    f.stepMs = 1e300;
    for (int i = 0; i < 3; ++i) {
      sqlite3_stmt* stmt = nullptr;
      t.start();
      api.prepare(db, sql.c_str(), -1, &stmt, nullptr);
      while (api.step(stmt) == SQLITE_ROW) {
      }
      api.finalize(stmt);
      f.stepMs = std::min(f.stepMs, Ms(t));
    }
    api.close(db);
  }

  // The same run without and with the grid bound, best of three each (the
  // first runs also pay for the allocator's first growth).
  f.runBareMs = f.runMs = 1e300;
  for (int i = 0; i < 3; ++i) {
    t.start();
    Run(data.SQLQuery1, sql);
    f.runBareMs = std::min(f.runBareMs, Ms(t));
  }
  grid.SetDataSource(&data.Datasource1);
  for (int i = 0; i < 3; ++i) {
    t.start();
    Run(data.SQLQuery1, sql);
    QCoreApplication::processEvents();
    f.runMs = std::min(f.runMs, Ms(t));
  }

  // What the grid itself holds and costs: binding it to the open, counted
  // result builds its model and columns.
  grid.SetDataSource(nullptr);
  QCoreApplication::processEvents();
  const long before = ResidentKb();
  t.start();
  grid.SetDataSource(&data.Datasource1);
  QCoreApplication::processEvents();
  f.bindMs = Ms(t);
  f.gridKb = ResidentKb() - before;

  f.paintTopMs = PerRepaint(grid, 50);
  grid.RowScrollBar()->setValue(static_cast<int>(rows * 9 / 10));  // as a released thumb
  f.paintFarMs = PerRepaint(grid, 50);

  const int keys = 200;
  t.restart();
  for (int i = 0; i < keys; ++i) {
    QKeyEvent down(QEvent::KeyPress, i % 2 ? Qt::Key_Down : Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&grid, &down);
    grid.viewport()->grab();
  }
  f.keyMs = double(t.nsecsElapsed()) / 1e6 / keys;

  const int jumps = 50;
  t.restart();
  for (int i = 0; i < jumps; ++i) {
    if (i % 2) data.SQLQuery1.First(); else data.SQLQuery1.Last();
    grid.viewport()->grab();
  }
  f.jumpMs = double(t.nsecsElapsed()) / 1e6 / jumps;
  grid.SetDataSource(nullptr);
  return f;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

template <typename Step>
double MedianMs(int times, Step step) {
  std::vector<double> ms;
  QElapsedTimer t;
  for (int i = 0; i < times; ++i) {
    t.start();
    step(i);
    ms.push_back(Ms(t));
  }
  return Median(ms);
}

// 180 cells of 10 MB: what one key, one resize and one paint cost the
// window's thread, whatever the values' length.
int Wide() {
  constexpr int kCells = 180;
  const std::string sql = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<" +
                          std::to_string(kCells) + ") SELECT hex(zeroblob(5000000)) AS h, x FROM c";
  Data data;
  TDBGrid grid;
  grid.resize(635, 272);
  grid.show();
  grid.SetDataSource(&data.Datasource1);
  QCoreApplication::processEvents();
  QElapsedTimer t;
  t.start();
  Run(data.SQLQuery1, sql);
  const double runMs = Ms(t);
  t.start();
  grid.viewport()->grab();
  const double firstPaintMs = Ms(t);
  grid.setFocus();
  const double keyMs = MedianMs(20, [&](int i) {
    QKeyEvent key(QEvent::KeyPress, (i / 5) % 2 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&grid, &key);
    grid.viewport()->grab();
  });
  const double resizeMs = MedianMs(20, [&](int i) {
    grid.resize(635 + (i % 2 ? 0 : 40), 272 + (i % 2 ? 0 : 30));
    QCoreApplication::processEvents();
    grid.viewport()->grab();
  });
  const double paintMs = MedianMs(20, [&](int) { grid.viewport()->grab(); });
  std::printf("%d cells of 10 MB, one a row (window's thread, ms)\n", kCells);
  std::printf("%-40s %10.1f\n", "run with count (engine and rows)", runMs);
  std::printf("%-40s %10.3f\n", "first paint", firstPaintMs);
  std::printf("%-40s %10.3f\n", "key Down/Up + repaint (median)", keyMs);
  std::printf("%-40s %10.3f\n", "resize + repaint (median)", resizeMs);
  std::printf("%-40s %10.3f\n", "repaint (median)", paintMs);
  std::printf("%-40s %10ld\n", "resident (MB)", ResidentKb() / 1024);
  grid.SetDataSource(nullptr);
  return 0;
}

// A run of many small rows: what the grid costs the window's thread at the
// run's end (the resume after the count), on the jumps, and at the clear.
int End(long rows) {
  const std::string sql = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<" +
                          std::to_string(rows) + ") SELECT x FROM c";
  Data data;
  TDBGrid grid;
  grid.resize(635, 272);
  grid.show();
  grid.SetDataSource(&data.Datasource1);
  QCoreApplication::processEvents();
  TSQLQuery& q = data.SQLQuery1;
  QElapsedTimer t;
  q.SetSQL(sql);
  t.start();
  q.Open();
  const double openMs = Ms(t);
  q.DisableControls();
  t.start();
  q.Last();
  const double countMs = Ms(t);
  q.First();
  t.start();
  q.EnableControls();  // the grid follows here: the end of the run's block
  grid.viewport()->grab();
  const double endMs = Ms(t);
  grid.setFocus();
  const double ctrlEndMs = MedianMs(11, [&](int i) {
    QKeyEvent key(QEvent::KeyPress, i % 2 ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &key);
    grid.viewport()->grab();
  });
  const double jumpMs = MedianMs(11, [&](int i) {
    if (i % 2) q.First(); else q.Last();
    grid.viewport()->grab();
  });
  const long beforeKb = ResidentKb();
  t.start();
  q.Close();  // the clear command
  grid.viewport()->grab();
  const double clearMs = Ms(t);
  std::printf("%ld rows (window's thread, ms)\n", rows);
  std::printf("%-40s %10.1f\n", "open (first packets)", openMs);
  std::printf("%-40s %10.1f\n", "count: Last, suspended (fetches all)", countMs);
  std::printf("%-40s %10.3f\n", "end of run: resume + paint", endMs);
  std::printf("%-40s %10.3f\n", "Ctrl+End / Ctrl+Home + paint (median)", ctrlEndMs);
  std::printf("%-40s %10.3f\n", "Last / First + paint (median)", jumpMs);
  std::printf("%-40s %10.3f\n", "clear: Close + paint", clearMs);
  std::printf("%-40s %10ld\n", "resident before the clear (MB)", beforeKb / 1024);
  grid.SetDataSource(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "wide") == 0) return Wide();
  if (argc > 1 && std::strcmp(argv[1], "end") == 0) return End(argc > 2 ? std::stol(argv[2]) : 30'000'000);
  const long huge = argc > 1 ? std::stol(argv[1]) : 1'000'000;
  const long small = 100;
  const Figures s = Measure(small), h = Measure(huge);
  std::printf("%-34s %14s %14s %10s\n", "", (std::to_string(small) + " rows").c_str(),
              (std::to_string(huge) + " rows").c_str(), "ratio");
  const auto line = [](const char* what, double a, double b) {
    std::printf("%-34s %14.3f %14.3f %10.2f\n", what, a, b, a > 0 ? b / a : 0.0);
  };
  // The statement is recursive: most of the run is the engine computing it,
  // so the run is only to be read against the step beside it (bench/run has
  // the table over stored rows).
  line("step only, same statement (ms)", s.stepMs, h.stepMs);
  line("run with count, no grid (ms)", s.runBareMs, h.runBareMs);
  line("run with count, grid bound (ms)", s.runMs, h.runMs);
  line("binding the grid to it (ms)", s.bindMs, h.bindMs);
  line("repaint at the top (ms)", s.paintTopMs, h.paintTopMs);
  line("repaint 90% down (ms)", s.paintFarMs, h.paintFarMs);
  line("key move + repaint (ms)", s.keyMs, h.keyMs);
  line("First/Last jump + repaint (ms)", s.jumpMs, h.jumpMs);
  std::printf("%-34s %14ld %14ld\n", "resident growth by binding (kB)", s.gridKb, h.gridKb);
  return 0;
}
