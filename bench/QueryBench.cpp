// One table of what a run costs, from the engine's own limit up to the
// window: for each size of a table of 7 mixed columns,
//   step only     prepare + step to the end, no value read (the engine's limit)
//   tight floor   a plain C loop that takes each value once, reads it with the
//                 one call its storage class needs and appends it to one
//                 arena: no allocation per value (the floor a store can reach)
//   copy floor    a plain C loop stepping and copying every value (malloc per text)
//   query + count TSQLQuery opened and counted as CountRecords does it
//   window run    TForm1's btnSQLQueryClick, offscreen, then "Abfrage löschen";
//                 the engine in its process, its memory counted with the window's
//   failed run    the same run failing late at a lowered memory bound
// each with its median time over rounds of all of them (at least five), its
// median ratio to step only, to the tight floor and to the copy floor, and
// the median time its clearing takes (for the window: "Abfrage löschen" with
// the events it posts). The memory columns are those of the first round: the
// resident growth held per payload byte (8 bytes per number, a DATE counted
// as the day count it is held as; the bytes of each text), and the resident
// size before, after and after clearing (MiB; after clearing means once
// everything handed away for release is gone).
//
// Before the table: how long the window takes from its construction to
// being usable (its engine started and connected).
//
//   query_bench [--big | rows]   (--big adds 10,000,000 rows; a number runs that size only)
//   query_bench --wide rows      the same for a table of (id, name, a 2 KB text)

#include "BackgroundRelease.h"
#include "Dialogs.h"
#include "MemoryBudget.h"
#include "SQLiteApi.h"
#include "SQLiteLibrary.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"
#include "fMain.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A field of /proc/<pid>/status in MiB ("VmRSS", "RssShmem"); 0 when unknown.
double StatusMiB(long pid, const char* field) {
  const std::string path = pid == 0 ? "/proc/self/status" : "/proc/" + std::to_string(pid) + "/status";
  double kib = 0;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char line[256];
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr)
      if (std::strncmp(line, field, n) == 0 && line[n] == ':') kib = std::atof(line + n + 1);
    std::fclose(f);
  }
  return kib / 1024.0;
}

// The window's engine, when a window is measured.
long gEnginePid = 0;

// What the program holds of its own, not the file's pages it maps: this
// process's, and its engine's, the rows they share counted once (the engine
// made every page of them).
double ResidentMiB() {
  double mib = StatusMiB(0, "RssAnon") + StatusMiB(0, "RssShmem");
  if (gEnginePid != 0)
    mib += StatusMiB(gEnginePid, "RssAnon") + StatusMiB(gEnginePid, "RssShmem") - StatusMiB(0, "RssShmem");
  return mib;
}

// The engine lets a result's memory go when the window tells it, on its own
// time: a clearing is measured once its memory has stopped going.
void AwaitEngineSettled() {
  if (gEnginePid == 0) return;
  double last = -1;
  for (int i = 0; i < 200; ++i) {
    const double now = StatusMiB(gEnginePid, "RssShmem");
    if (now == last) return;
    last = now;
    QThread::msleep(5);
  }
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Figures {
  double seconds = 0, clearSeconds = 0;
  double before = 0, after = 0, cleared = 0;  // MiB
};

// One measured run: `run` does the work and leaves it held, `clear` lets go.
Figures Measure(const std::function<void()>& run, const std::function<void()>& clear) {
  Figures f;
  f.before = ResidentMiB();
  const double t0 = Now();
  run();
  f.seconds = Now() - t0;
  f.after = ResidentMiB();
  const double t1 = Now();
  clear();
  f.clearSeconds = Now() - t1;
  AwaitBackgroundRelease();
  AwaitEngineSettled();
  f.cleared = ResidentMiB();
  return f;
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const char* kSelect = "SELECT * FROM t";
// The floors read the file as the engine's process does (QUORVEL_BENCH_UNMAPPED=1: without the mapping).
const bool gMappedReads = std::getenv("QUORVEL_BENCH_UNMAPPED") == nullptr;

// The limit and the floor open the file as the program does, without the
// engine's per-call mutex, so that the ratios compare like with like.
sqlite3* OpenAsTheProgram() {
  using OpenV2 = int (*)(const char*, sqlite3**, int, const char*);
  static const auto open = reinterpret_cast<OpenV2>(
      dlsym(dlopen(kSQLiteDefaultLibraryName, RTLD_NOW | RTLD_NOLOAD), "sqlite3_open_v2"));
  sqlite3* db = nullptr;
  if (open == nullptr || open("welt.sdb", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    std::exit(1);
  // As the engine's process reads the file: through a mapping.
  using Exec = int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
  static const auto exec = reinterpret_cast<Exec>(dlsym(dlopen(kSQLiteDefaultLibraryName, RTLD_NOW | RTLD_NOLOAD), "sqlite3_exec"));
  if (gMappedReads && exec(db, TSQLite3Connection::kMappedReadsPragma, nullptr, nullptr, nullptr) != SQLITE_OK) std::exit(1);
  return db;
}

void Check(int rc, sqlite3* db, const SQLiteApi& api) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "engine: %s\n", api.errmsg(db));
    std::exit(1);
  }
}

// welt.sdb in the current folder, made by `fill`; returns the payload in
// bytes that `payload` (a query of one number) counts.
double MakeDatabase(const SQLiteApi& api, const std::string& fill, const char* payloadSql) {
  std::remove("welt.sdb");
  sqlite3* db = nullptr;
  Check(sqlite3_open("welt.sdb", &db), db, api);
  Check(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), db, api);
  double payload = 0;
  const auto sum = [](void* p, int, char** v, char**) {
    *static_cast<double*>(p) = std::atof(v[0]);
    return 0;
  };
  Check(sqlite3_exec(db, payloadSql, sum, &payload, nullptr), db, api);
  api.close(db);
  return payload;
}

std::string Rows(long rows) {
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(rows) + ") ";
}

// `rows` rows of (id, name, a 2 KB text).
double MakeWideTable(const SQLiteApi& api, long rows) {
  return MakeDatabase(api,
                      "CREATE TABLE t(id INTEGER, name VARCHAR(40), text VARCHAR(2048));" + Rows(rows) +
                          "INSERT INTO t SELECT x, 'Name ' || x, printf('%.*c', 2048, char(97 + x % 26)) FROM c;",
                      "SELECT 8.0 * count(*) + total(length(name)) + total(length(text)) FROM t");
}

// `rows` rows of 7 mixed columns.
double MakeTable(const SQLiteApi& api, long rows) {
  return MakeDatabase(
      api,
      "CREATE TABLE t(id INTEGER, name VARCHAR(40), price REAL, born DATE, note TEXT, flag BOOLEAN, code VARCHAR(3));" +
          Rows(rows) +
          "INSERT INTO t SELECT x, 'Name ' || x, x * 0.25, date('1950-01-01', '+' || (x % 20000) || ' days'), "
          "CASE WHEN x % 4 = 0 THEN NULL ELSE substr('Lorem ipsum dolor sit amet, consectetur adipiscing elit', 1, 20 + x % 37) END, "
          "x & 1, 'DE' FROM c;",
      // Four numbers of 8 bytes (id, price, the date held as a day count, flag) and the texts' bytes.
      "SELECT 32.0 * count(*) + total(length(CAST(name AS BLOB))) + total(length(CAST(note AS BLOB))) "
      "+ total(length(CAST(code AS BLOB))) FROM t");
}

Figures StepOnly(const SQLiteApi& api) {
  sqlite3* db = OpenAsTheProgram();
  Figures f = Measure(
      [&] {
        sqlite3_stmt* s = nullptr;
        Check(api.prepare(db, kSelect, -1, &s, nullptr), db, api);
        while (api.step(s) == SQLITE_ROW) {
        }
        api.finalize(s);
      },
      [] {});
  api.close(db);
  return f;
}

// The tight floor: each value taken once from the statement, its storage
// class asked of it, and read with the one call that class needs (a text or
// blob: its bytes, then their count); the row's values are appended to one
// arena of large mapped chunks (a tag byte, then 8 bytes or a 4-byte length
// and the bytes), each row found by its start. Nothing is allocated per value.
class Arena {
public:
  ~Arena() { Clear(); }
  char* Here() const { return FFree; }
  // Room for `n` more bytes behind the row that begins at `row`; a row that
  // does not fit moves to a fresh chunk whole.
  char* Room(std::size_t n, char*& row) {
    if (FLeft < n) {
      const auto partial = static_cast<std::size_t>(FFree - row);
      if (partial + n > kChunk) std::exit(1);  // no value of the benchmark's table comes near
      char* old = row;
      NewChunk();
      if (partial > 0) std::memcpy(FFree, old, partial);
      row = FFree;
      FFree += partial;
      FLeft -= partial;
    }
    char* at = FFree;
    FFree += n;
    FLeft -= n;
    return at;
  }
  void Clear() {
    for (void* c : FChunks) munmap(c, kChunk);
    FChunks.clear();
    FChunks.shrink_to_fit();
    FFree = nullptr;
    FLeft = 0;
  }
  // Large enough that mapping costs nothing per row, small enough that the
  // last chunk's unused pages cost little.
  static constexpr std::size_t kChunk = std::size_t{4} << 20;

private:
  void NewChunk() {
    void* c = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (c == MAP_FAILED) std::exit(1);
    FChunks.push_back(c);
    FFree = static_cast<char*>(c);
    FLeft = kChunk;
  }
  std::vector<void*> FChunks;
  char* FFree = nullptr;
  std::size_t FLeft = 0;
};

Figures TightFloor(const SQLiteApi& api, long expected) {
  sqlite3* db = OpenAsTheProgram();
  Arena arena;
  std::vector<const char*> rows;  // grows geometrically: no copy per row
  Figures f = Measure(
      [&] {
        sqlite3_stmt* s = nullptr;
        Check(api.prepare(db, kSelect, -1, &s, nullptr), db, api);
        const int cols = api.column_count(s);
        while (api.step(s) == SQLITE_ROW) {
          char* row = arena.Here();
          for (int c = 0; c < cols; ++c) {
            sqlite3_value* v = api.column_value(s, c);
            const int type = api.value_type(v);
            if (type == SQLITE_INTEGER) {
              const sqlite3_int64 i = api.value_int64(v);
              char* at = arena.Room(9, row);
              at[0] = SQLITE_INTEGER;
              std::memcpy(at + 1, &i, 8);
            } else if (type == SQLITE_FLOAT) {
              const double d = api.value_double(v);
              char* at = arena.Room(9, row);
              at[0] = SQLITE_FLOAT;
              std::memcpy(at + 1, &d, 8);
            } else if (type == SQLITE_NULL) {
              arena.Room(1, row)[0] = SQLITE_NULL;
            } else {
              const void* p = type == SQLITE_TEXT ? static_cast<const void*>(api.value_text(v)) : api.value_blob(v);
              const auto n = static_cast<std::uint32_t>(api.value_bytes(v));
              char* at = arena.Room(5 + std::size_t{n}, row);
              at[0] = static_cast<char>(type);
              std::memcpy(at + 1, &n, 4);
              if (n > 0) std::memcpy(at + 5, p, n);
            }
          }
          rows.push_back(row);
        }
        api.finalize(s);
        if (static_cast<long>(rows.size()) != expected) std::exit(1);
      },
      [&] {
        arena.Clear();
        rows.clear();
        rows.shrink_to_fit();
      });
  api.close(db);
  return f;
}

// The floor: every value read once with the call its storage class needs and
// copied, texts each into a block of its own, as a plain C program would.
Figures CopyFloor(const SQLiteApi& api) {
  sqlite3* db = OpenAsTheProgram();
  struct Cell {
    int type;
    union {
      long long i;
      double d;
      char* p;
    };
  };
  std::vector<Cell*> rows;
  int cols = 0;
  Figures f = Measure(
      [&] {
        sqlite3_stmt* s = nullptr;
        Check(api.prepare(db, kSelect, -1, &s, nullptr), db, api);
        cols = api.column_count(s);
        while (api.step(s) == SQLITE_ROW) {
          auto* row = static_cast<Cell*>(std::malloc(sizeof(Cell) * static_cast<std::size_t>(cols)));
          for (int c = 0; c < cols; ++c) {
            row[c].type = api.column_type(s, c);
            switch (row[c].type) {
              case SQLITE_INTEGER:
                row[c].i = sqlite3_column_int64(s, c);
                break;
              case SQLITE_FLOAT:
                row[c].d = sqlite3_column_double(s, c);
                break;
              case SQLITE_NULL:
                row[c].p = nullptr;
                break;
              default: {
                const void* p = sqlite3_column_blob(s, c);
                const auto n = static_cast<std::size_t>(sqlite3_column_bytes(s, c));
                row[c].p = static_cast<char*>(std::malloc(n + 1));
                if (n > 0) std::memcpy(row[c].p, p, n);
                row[c].p[n] = 0;
              }
            }
          }
          rows.push_back(row);
        }
        api.finalize(s);
      },
      [&] {
        for (Cell* row : rows) {
          for (int c = 0; c < cols; ++c)
            if (row[c].type == SQLITE_TEXT || row[c].type == SQLITE_BLOB) std::free(row[c].p);
          std::free(row);
        }
        rows.clear();
        rows.shrink_to_fit();
        // Its free pages back as well, or the next clearing that trims
        // the heap would pay for this floor's.
        ReturnFreeMemory();
      });
  api.close(db);
  return f;
}

Figures QueryWithCount() {
  TSQLite3Connection connection;
  TSQLTransaction transaction;
  TSQLQuery query;
  connection.SetMappedReads(gMappedReads);
  connection.SetDatabaseName("welt.sdb");
  connection.SetTransaction(&transaction);
  transaction.SetDatabase(&connection);
  query.SetDatabase(&connection);
  query.SetTransaction(&transaction);
  connection.SetConnected(true);
  int count = 0;
  Figures f = Measure(
      [&] {
        query.SetSQL(kSelect);
        query.Open();
        query.DisableControls();
        query.Last();
        count = query.RecNo();
        query.First();
        query.EnableControls();
      },
      [&] { query.Close(); });
  if (count <= 0) std::exit(1);
  return f;
}

// The benchmark statement typed into the editor and run as a click does.
void RunInWindow(TForm1& form) {
  form.edSQL->Lines().Clear();
  form.edSQL->Lines().Add(QString::fromLatin1(kSelect));
  form.btnSQLQueryClick(nullptr);
  QCoreApplication::processEvents();
}

Figures WindowRun(TForm1& form) {
  QString status;
  gEnginePid = form.DBConnection->Link().ProcessId();
  Figures f = Measure(
      [&] {
        RunInWindow(form);
        status = form.StatusBar1->SimpleText();
      },
      [&] {
        form.btnClearClick(nullptr);
        QCoreApplication::processEvents();
      });
  if (!status.endsWith(QStringLiteral(" Datensätze gefunden"))) {
    std::fprintf(stderr, "window run failed: %s\n", status.toUtf8().constData());
    std::exit(1);
  }
  gEnginePid = 0;
  return f;
}

// A run that fails late: the memory bound lowered below what the result
// holds, so most rows are fetched before the Error dialog; the resident size
// after it shows what a failed run gives back.
Figures FailedWindowRun(TForm1& form, long rows, double payload) {
  SetMemoryBudgetOverride(static_cast<std::size_t>(payload / static_cast<double>(rows) * 0.8) * static_cast<std::size_t>(rows));
  gEnginePid = form.DBConnection->Link().ProcessId();
  Figures f = Measure(
      [&] { RunInWindow(form); },
      [] {});
  gEnginePid = 0;
  SetMemoryBudgetOverride(0);
  return f;
}

// Every way measured once per round, so that all of a round meet the same
// load of the machine; times and ratios are medians over the rounds, the
// resident sizes those of the first round.
struct Row {
  const char* what;
  std::vector<Figures> rounds;
};

enum { kStep, kTight, kCopy };  // the rows the ratios refer to

void PrintHeader() {
  std::printf("%10s  %-14s %9s %6s %6s %6s %8s | %-7s %8s %8s %8s\n", "", "", "", "", "", "", "", "round 1", "", "", "");
  std::printf("%10s  %-14s %9s %6s %6s %6s %8s | %7s %8s %8s %8s\n", "rows", "", "ms", "/step", "/tight", "/copy",
              "clear ms", "held/pl", "RSS MiB", "after", "cleared");
}

void Print(long rows, const std::vector<Row>& table, double payload) {
  const std::size_t n = table[0].rounds.size();
  for (const Row& r : table) {
    std::vector<double> ms, clearMs, toStep, toTight, toCopy;
    for (std::size_t i = 0; i < n; ++i) {
      const double t = r.rounds[i].seconds;
      ms.push_back(t * 1000);
      clearMs.push_back(r.rounds[i].clearSeconds * 1000);
      toStep.push_back(t / table[kStep].rounds[i].seconds);
      toTight.push_back(t / table[kTight].rounds[i].seconds);
      toCopy.push_back(t / table[kCopy].rounds[i].seconds);
    }
    // The first round: later ones may reuse what an allocator kept from it.
    const Figures& first = r.rounds.front();
    std::printf("%10ld  %-14s %9.1f %6.2f %6.2f %6.2f %8.1f | %7.2f %8.1f %8.1f %8.1f\n", rows, r.what, MedianOf(ms),
                MedianOf(toStep), MedianOf(toTight), MedianOf(toCopy), MedianOf(clearMs),
                (first.after - first.before) * 1024 * 1024 / payload, first.before, first.after, first.cleared);
  }
  std::printf("%10s  payload %.1f bytes/row, %zu rounds\n", "", payload / static_cast<double>(rows), n);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetDialogPresenter([](const DialogRequest&) { return true; });
  const bool big = argc > 1 && std::strcmp(argv[1], "--big") == 0;
  const bool wide = argc > 2 && std::strcmp(argv[1], "--wide") == 0;
  QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  const SQLiteLibraryUse library;
  const SQLiteApi& api = library.Api();
  std::vector<long> sizes = {10000, 100000, 1000000};
  if (big) sizes.push_back(10000000);
  if (argc > 1 && !big) sizes = {std::atol(argv[wide ? 2 : 1])};

  {
    // From the window's construction to a window that can run: its engine
    // started and connected, on the sample-sized table.
    MakeTable(api, 200);
    std::vector<double> ms;
    for (int i = 0; i < 11; ++i) {
      const double t0 = Now();
      std::unique_ptr<TForm1> form(CreateForm1());
      form->show();
      QCoreApplication::processEvents();
      ms.push_back((Now() - t0) * 1000);
      if (!form->DBConnection->Connected()) std::exit(1);
    }
    std::printf("start to a usable window: median %.1f ms, most %.1f ms\n", MedianOf(ms),
                *std::max_element(ms.begin(), ms.end()));
  }

  PrintHeader();
  for (long rows : sizes) {
    const double payload = wide ? MakeWideTable(api, rows) : MakeTable(api, rows);
    std::vector<Row> table = {{"step only", {}},     {"tight floor", {}}, {"copy floor", {}},
                              {"query + count", {}}, {"window run", {}},  {"failed run", {}}};
    std::unique_ptr<TForm1> form(CreateForm1());
    form->show();
    QCoreApplication::processEvents();
    const int rounds = rows >= 10000000 ? 5 : rows >= 1000000 ? 7 : 11;
    for (int i = 0; i < rounds; ++i) {
      // The floor last: the memory its allocator keeps after it would be
      // reused by the others and hide what they hold.
      table[kStep].rounds.push_back(StepOnly(api));
      table[kTight].rounds.push_back(TightFloor(api, rows));
      table[3].rounds.push_back(QueryWithCount());
      table[4].rounds.push_back(WindowRun(*form));
      table[5].rounds.push_back(FailedWindowRun(*form, rows, payload));
      table[kCopy].rounds.push_back(CopyFloor(api));
    }
    form.reset();
    Print(rows, table, payload);
  }
  return 0;
}
