// What one engine step of a hostile statement costs, with the engine's
// defaults and with the limits the connection sets (query/EngineLimits.h).
// Each row: the statement's prepare and first step, its time, the engine's
// peak heap during it and its outcome. Figures for choosing the limits; the
// machine should be otherwise idle. Then statements opened by the program's
// query (printf's guard among the connection's bounds), and the guard's cost
// for short printf() calls against the engine's own.
#include "EngineLimits.h"
#include "Exception.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"

#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Limits {
  const char* Name;
  bool Program;  // the connection's limits, else the engine's defaults
};

std::string Repeat(int n, const char* c) { return "printf('%.*c'," + std::to_string(n) + ",'" + c + "')"; }

// A chain of `links` common table expressions, each reading the one before
// twice; kept inline so that every link copies the whole chain before it.
std::string Chain(int links) {
  std::string sql = "WITH c0(x) AS (SELECT 1)";
  for (int i = 1; i <= links; ++i)
    sql += ", c" + std::to_string(i) + "(x) AS NOT MATERIALIZED (SELECT x FROM c" + std::to_string(i - 1) +
           " UNION ALL SELECT x FROM c" + std::to_string(i - 1) + ")";
  return sql + " SELECT * FROM c" + std::to_string(links) + " LIMIT 1";
}

void Run(const std::string& label, const std::string& sql, bool program) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  if (program) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMaxLikePatternBytes);
    sqlite3_hard_heap_limit64(static_cast<sqlite3_int64>(kMaxEngineHeapBytes));
  } else {
    sqlite3_hard_heap_limit64(0);  }
  sqlite3_memory_highwater(1);
  const sqlite3_int64 base = sqlite3_memory_used();
  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double peakMiB = static_cast<double>(sqlite3_memory_highwater(0) - base) / (1 << 20);
  const std::string outcome = rc == SQLITE_ROW || rc == SQLITE_DONE ? "runs" : sqlite3_errmsg(db);
  std::printf("%-44s %-8s %9.3f s %9.1f MiB  %s\n", label.c_str(), program ? "limits" : "default", seconds, peakMiB,
              outcome.c_str());
  std::fflush(stdout);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// The time of `sql`'s prepare and steps to its end on `db`; negative when it fails.
double StepSeconds(sqlite3* db, const std::string& sql) {
  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// With an argument, only the rows whose label contains it.
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const auto chosen = [&](const std::string& label) { return label.find(only) != std::string::npos; };
  std::printf("limits: value %d bytes, LIKE/GLOB pattern %d bytes, engine heap %zu MiB\n\n",
              kMaxValueBytes, kMaxLikePatternBytes, kMaxEngineHeapBytes >> 20);
  std::printf("%-44s %-8s %11s %13s  %s\n", "one step of", "", "time", "engine peak", "outcome");
  const int pattern = kMaxLikePatternBytes - 2;  // '%', the letters, 'b'
  struct Case {
    std::string Label, Sql;
    bool WithDefaults;
  };
  std::vector<Case> cases;
  for (int text : {1'000'000, 10'000'000})
    for (int p : {pattern, 998, 40'000}) {
      if (text == 100'000'000 && p != pattern) continue;  // minutes
      const std::string n = std::to_string(text / 1'000'000) + " MB";
      cases.push_back({"LIKE, " + n + " text, pattern " + std::to_string(p + 2),
                       "SELECT " + Repeat(text, "a") + " LIKE '%'||" + Repeat(p, "a") + "||'b'", p < 40'000});
      cases.push_back({"GLOB, " + n + " text, pattern " + std::to_string(p + 2),
                       "SELECT " + Repeat(text, "a") + " GLOB '*'||" + Repeat(p, "a") + "||'b'", p < 40'000});
    }
  for (int text : {100'000, 300'000, 1'000'000})
    cases.push_back({"instr, " + std::to_string(text / 1000) + " KB in itself",
                     "SELECT instr(" + Repeat(text, "a") + ", " + Repeat(text / 2, "a") + "||'b')", true});
  for (int bytes : {10'000'000, 100'000'000, 200'000'000})
    cases.push_back({"a value of " + std::to_string(bytes / 1'000'000) + " MB",
                     "SELECT length(" + Repeat(bytes, "a") + ")", true});
  // The engine stops storing at the limit but still counts the precision
  // out one character at a time: no limit shortens this step (the program's
  // connection answers it at once, below).
  cases.push_back({"printf('%.*c') of 2,000,000,000", "SELECT length(" + Repeat(2'000'000'000, "a") + ")", false});
  cases.push_back({"upper() of 100 MB", "SELECT length(upper(" + Repeat(100'000'000, "a") + "))", true});
  cases.push_back({"sort of 1,000,000 rows in memory",
                   "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 1000000)"
                   " SELECT x FROM r ORDER BY random() LIMIT 1",
                   true});
  for (int links : {12, 14, 16})
    cases.push_back({"chain of " + std::to_string(links) + " doubling CTEs (" + std::to_string(Chain(links).size()) +
                         " bytes)",
                     Chain(links), true});
  for (const Case& c : cases) {
    if (!chosen(c.Label)) continue;
    if (c.WithDefaults) Run(c.Label, c.Sql, false);
    Run(c.Label, c.Sql, true);
  }

  // Through the program's query, with every bound the connection sets.
  std::printf("\n%-44s %11s  %s\n", "opened by the program's query", "time", "outcome");
  char folder[] = "/tmp/engine-step-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string path = std::string(folder) + "/welt.sdb";
  {
    TSQLite3Connection connection;
    TSQLTransaction transaction;
    TSQLQuery query;
    connection.SetDatabaseName(path);
    connection.SetTransaction(&transaction);
    query.SetDatabase(&connection);
    query.SetTransaction(&transaction);
    struct Opened {
      std::string Label, Sql;
    };
    std::vector<Opened> opened;
    for (int links : {16, 18, 21})
      opened.push_back({"chain of " + std::to_string(links) + " doubling CTEs", Chain(links)});
    opened.push_back({"printf('%.*c') of 2,000,000,000", "SELECT length(" + Repeat(2'000'000'000, "a") + ")"});
    opened.push_back({"printf('%.*c') of 99,999,999", "SELECT length(" + Repeat(99'999'999, "a") + ")"});
    // Not bounded: each real conversion fills its precision in a buffer of
    // its own before the trailing zeros go, and the output stays short.
    std::string reals;
    for (int i = 0; i < 10; ++i) reals += "%.99999900g";
    opened.push_back({"printf() of ten '%.99999900g'", "SELECT length(printf('" + reals + "'))"});
    for (const Opened& o : opened) {
      if (!chosen(o.Label)) continue;
      query.Close();
      query.SetSQL(o.Sql);
      const auto start = std::chrono::steady_clock::now();
      std::string outcome = "runs";
      try {
        query.Open();
      } catch (const Exception& e) {
        outcome = e.Message();
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (outcome == "runs" && query.Fields(0).IsNull()) outcome = "NULL";
      std::printf("%-44s %9.3f s  %s\n", o.Label.c_str(), seconds, outcome.c_str());
      std::fflush(stdout);
    }
    query.Close();

    // What the guard costs a short call: the engine's own printf on a plain
    // connection against the program's connection, a million calls each.
    std::printf("\n%-44s %11s %11s %8s %14s\n", "a million calls of", "engine", "program", "ratio",
                "more per call");
    connection.SetConnected(true);  // opening a query connects it, unless no row above ran
    sqlite3* plain = nullptr;
    sqlite3_open(":memory:", &plain);
    sqlite3_limit(plain, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    const std::string rows = "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 1000000) ";
    for (const char* call : {"printf('%05d|%s', x, 'ab')", "format('%.3f', x / 7.0)", "printf('%c%d', 'q', x)"}) {
      if (!chosen("a million calls of " + std::string(call))) continue;
      const std::string sql = rows + "SELECT sum(length(" + call + ")) FROM r";
      const double engine = StepSeconds(plain, sql);
      const double program = StepSeconds(connection.Handle(), sql);
      std::printf("%-44s %9.3f s %9.3f s %7.2fx %11.0f ns\n", call, engine, program, program / engine,
                  (program - engine) * 1e3);
      std::fflush(stdout);
    }
    sqlite3_close(plain);
  }
  std::remove(path.c_str());
  rmdir(folder);
  return 0;
}
