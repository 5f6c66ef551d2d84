// What one engine step of a hostile statement costs, with the engine's
// defaults and with the limits the connection sets (query/EngineLimits.h)
// and its own instr, replace and trim (query/BoundedFunctions.h). Each row:
// the statement's prepare and first step, its time, the engine's peak heap
// during it and its outcome. Figures for choosing the limits; the machine
// should be otherwise idle. At the end, the throughput of the engine's
// string functions and of ours on ordinary short strings, and what the
// guard in front of printf() adds to a short call. An argument keeps only
// the rows (and sections) whose label contains it.
#include "BoundedFunctions.h"
#include "EngineLimits.h"
#include "SQLiteLibrary.h"
#include "TextSearch.h"
#include "Exception.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The rows to run: those whose label contains the program's argument.
const char* gOnly = nullptr;
bool Wanted(const std::string& label) { return gOnly == nullptr || label.find(gOnly) != std::string::npos; }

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
  static const SQLiteLibraryUse library;
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  if (program) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMaxLikePatternBytes);
    sqlite3_hard_heap_limit64(static_cast<sqlite3_int64>(kMaxEngineHeapBytes));
    RegisterBoundedFunctions(library.Api(), db);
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

// `label` filled with blanks to `width` characters (printf counts bytes).
std::string Padded(std::string label, std::size_t width) {
  std::size_t characters = 0;
  for (unsigned char c : label) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  if (characters < width) label.append(width - characters, ' ');
  return label;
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

// The engine's functions and ours on a table of a million short strings
// such as pupils' tables hold, each the best of five; the rows' own cost
// is printed too.
void CompareThroughput() {
  static const SQLiteLibraryUse library;
  sqlite3* engine = nullptr;
  sqlite3* ours = nullptr;
  sqlite3_open(":memory:", &engine);
  sqlite3_open(":memory:", &ours);
  RegisterBoundedFunctions(library.Api(), ours);
  for (sqlite3* db : {engine, ours})
    sqlite3_exec(db,
                 "CREATE TABLE r(w TEXT); WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000)"
                 " INSERT INTO r SELECT '  Hauptstadt ' || x || ' von Ländern ' FROM n",
                 nullptr, nullptr, nullptr);
  const std::string word = "w";
  const std::pair<const char*, std::string> expressions[] = {
      {"rows alone: length(w)", "length(" + word + ")"},
      {"instr(w, 'st')", "instr(" + word + ", 'st')"},
      {"instr(w, 'Länder')", "instr(" + word + ", 'Länder')"},
      {"instr(w, 'xyz')", "instr(" + word + ", 'xyz')"},
      {"replace(w, 'a', 'ä')", "length(replace(" + word + ", 'a', 'ä'))"},
      {"replace(w, 'von', 'aus')", "length(replace(" + word + ", 'von', 'aus'))"},
      {"trim(w)", "length(trim(" + word + "))"},
      {"ltrim(w, ' H')", "length(ltrim(" + word + ", ' H'))"},
      {"trim(w, ' änrdeL')", "length(trim(" + word + ", ' änrdeL'))"},
  };
  std::printf("\n%-44s %11s %11s  %s\n", "1,000,000 short strings", "engine", "ours", "ours / engine, per call");
  bool first = true;
  for (const auto& [label, expression] : expressions) {
    const std::string sql = "SELECT sum(" + expression + ") FROM r";
    double best[2] = {1e9, 1e9};
    for (int round = 0; round < 5; ++round) {
      best[0] = std::min(best[0], StepSeconds(engine, sql));
      best[1] = std::min(best[1], StepSeconds(ours, sql));
    }
    if (first) {
      first = false;
      std::printf("%s %9.3f s %9.3f s\n", Padded(label, 44).c_str(), best[0], best[1]);
    } else {
      std::printf("%s %9.3f s %9.3f s  %.2f  %+.0f ns\n", Padded(label, 44).c_str(), best[0], best[1],
                  best[1] / best[0], (best[1] - best[0]) * 1e9 / 1e6);
    }
    std::fflush(stdout);
  }
  sqlite3_close(engine);
  sqlite3_close(ours);
}

// The costliest trim sets for ours: distinct four-byte characters in a
// random order, and a text of 25,000,000 of them (100 MB) in a random order
// that trimming goes through to the end, every place a new look-up.
void TrimWorstCase() {
  struct Heap final : ScratchMemory {
    void* Allocate(std::size_t bytes) noexcept override { return std::malloc(bytes); }
    void Release(void* block) noexcept override { std::free(block); }
  } heap;
  std::printf("\n%-44s %11s  %s\n", "trim set alone", "time", "left");
  for (std::uint32_t count : {262'144u, 4'194'304u}) {
    std::mt19937 random(1);
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    auto character = [](std::uint32_t i) {
      return std::string{static_cast<char>(0xF0 | (i >> 18)), static_cast<char>(0x80 | ((i >> 12) & 63)),
                         static_cast<char>(0x80 | ((i >> 6) & 63)), static_cast<char>(0x80 | (i & 63))};
    };
    std::string set, text;
    for (std::uint32_t i : order) set += character(i);
    text.reserve(100'000'000);
    for (int i = 0; i < 25'000'000; ++i) text += character(static_cast<std::uint32_t>(random() % count));
    for (TrimSides sides : {TrimSides::Left, TrimSides::Right}) {
      const auto start = std::chrono::steady_clock::now();
      TrimSet trimSet({reinterpret_cast<const unsigned char*>(set.data()), set.size()}, heap);
      ByteSpan rest;
      const bool done = trimSet.Trim({reinterpret_cast<const unsigned char*>(text.data()), text.size()}, sides, rest);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const std::string label = std::string(sides == TrimSides::Left ? "ltrim" : "rtrim") + ", 100 MB random, " +
                                std::to_string(set.size() / 1'000'000) + " MB set";
      std::printf("%-44s %9.3f s  %zu bytes%s\n", label.c_str(), seconds, rest.size(), done ? "" : " (no memory)");
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gOnly = argv[1];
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
  for (int text : {100'000, 300'000, 1'000'000})
    cases.push_back({"replace, " + std::to_string(text / 1000) + " KB in itself",
                     "SELECT length(replace(" + Repeat(text, "a") + ", " + Repeat(text / 2, "a") + "||'b', 'x'))",
                     true});
  for (int text : {20'000, 50'000, 100'000})
    cases.push_back({"trim, " + std::to_string(text / 1000) + " K of a set of as many",
                     "SELECT length(trim(" + Repeat(text, "b") + ", " + Repeat(text, "a") + "||'b'))", text < 100'000});
  // Ours alone from here: the engine's would take minutes to hours.
  for (int text : {10'000'000, 100'000'000 - 1}) {
    const std::string n = std::to_string((text + 1) / 1'000'000) + " MB";
    cases.push_back({"instr, " + n + " in itself",
                     "SELECT instr(" + Repeat(text, "a") + ", " + Repeat(text / 2, "a") + "||'b')", false});
    cases.push_back({"replace, " + n + " in itself",
                     "SELECT length(replace(" + Repeat(text, "a") + ", " + Repeat(text / 2, "a") + "||'b', 'x'))",
                     false});
    // Not hostile to the engine's: dense matches, for the common path.
    cases.push_back({"replace, " + n + " of 'a' by 'bb'",
                     "SELECT length(replace(" + Repeat(text / 2, "a") + ", 'a', 'bb'))", true});
  }
  for (int text : {1'000'000, 8'000'000})
    cases.push_back({"trim, " + std::to_string(text / 1'000'000) + " M of a set of as many",
                     "SELECT length(trim(" + Repeat(text, "b") + ", " + Repeat(text, "a") + "||'b'))", false});
  // Every long character of the set differs, and the text is made of them:
  // trimming looks each one up in the set's sorted table.
  const std::string distinct = "(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 262143)"
                               " SELECT group_concat(char(65536 + i), '') FROM n)";
  cases.push_back({"trim, 262,144 four-byte characters, 1 MB set", "SELECT length(trim(" + distinct + ", " + distinct + "))",
                   false});
  cases.push_back({"trim, 40 MB text of 10 M characters, 1 MB set",
                   "SELECT length(trim(replace(printf('%.*c', 40, 'x'), 'x', " + distinct + "), " + distinct + "))",
                   false});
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
    if (!Wanted(c.Label)) continue;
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
    std::vector<std::pair<std::string, std::string>> opened;
    for (int links : {16, 18, 21}) opened.emplace_back("chain of " + std::to_string(links) + " doubling CTEs", Chain(links));
    opened.emplace_back("instr, 1 MB in itself",
                        "SELECT instr(" + Repeat(1'000'000, "a") + ", " + Repeat(500'000, "a") + "||'b')");
    opened.emplace_back("replace, 1 MB in itself", "SELECT length(replace(" + Repeat(1'000'000, "a") + ", " +
                                                       Repeat(500'000, "a") + "||'b', 'x'))");
    opened.emplace_back("trim, 100 K of a set of as many",
                        "SELECT length(trim(" + Repeat(100'000, "b") + ", " + Repeat(100'000, "a") + "||'b'))");
    opened.emplace_back("printf('%.*c') of 2,000,000,000", "SELECT length(" + Repeat(2'000'000'000, "a") + ")");
    opened.emplace_back("printf('%.*c') of 99,999,999", "SELECT length(" + Repeat(99'999'999, "a") + ")");
    // Each real conversion fills its precision in a buffer of its own before
    // the trailing zeros go, and the output stays short: five of the longest
    // still run, ten fail as too big (kMaxPrintfRealDigits).
    for (int count : {5, 10}) {
      std::string reals;
      for (int i = 0; i < count; ++i) reals += "%.99999900g";
      opened.emplace_back("printf() of " + std::string(count == 5 ? "five" : "ten") + " '%.99999900g'",
                          "SELECT length(printf('" + reals + "'))");
    }
    for (const auto& [label, sql] : opened) {
      if (!Wanted(label)) continue;
      query.Close();
      query.SetSQL(sql);
      const auto start = std::chrono::steady_clock::now();
      std::string outcome = "runs";
      try {
        query.Open();
      } catch (const Exception& e) {
        outcome = e.Message();
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (outcome == "runs" && query.Fields(0).IsNull()) outcome = "NULL";
      std::printf("%-44s %9.3f s  %s\n", label.c_str(), seconds, outcome.c_str());
      std::fflush(stdout);
    }
    query.Close();

    // What the guard costs a short call: the engine's own printf on a plain
    // connection against the program's connection, a million calls each.
    if (Wanted("a million calls of")) {
      std::printf("\n%-44s %11s %11s %8s %14s\n", "a million calls of", "engine", "program", "ratio",
                  "more per call");
      connection.SetConnected(true);  // opening a query connects it, unless no row above ran
      sqlite3* plain = nullptr;
      sqlite3_open(":memory:", &plain);
      sqlite3_limit(plain, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
      const std::string rows = "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 1000000) ";
      for (const char* call : {"printf('%05d|%s', x, 'ab')", "format('%.3f', x / 7.0)", "printf('%c%d', 'q', x)"}) {
        const std::string sql = rows + "SELECT sum(length(" + call + ")) FROM r";
        const double engine = StepSeconds(plain, sql);
        const double program = StepSeconds(connection.Handle(), sql);
        std::printf("%-44s %9.3f s %9.3f s %7.2fx %11.0f ns\n", call, engine, program, program / engine,
                    (program - engine) * 1e3);
        std::fflush(stdout);
      }
      sqlite3_close(plain);
    }
  }
  std::remove(path.c_str());
  rmdir(folder);

  if (Wanted("1,000,000 short strings")) CompareThroughput();
  if (Wanted("trim set alone")) TrimWorstCase();
  return 0;
}
