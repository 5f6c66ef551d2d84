// Fills a million rows of mixed kinds and prints what they cost: bytes per
// row against the payload, and the time to load and to walk them. First the
// row store alone, then the whole way through the engine and the loader.

#include "Exception.h"
#include "ResultLoader.h"
#include "RowStore.h"
#include "SQLiteApi.h"
#include "SQLiteLibrary.h"
#include "TDataSet.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Two independent measurements run one after the other. The first builds its values in a loop,
// appends them to a bare RowStore and reads each cell back. The second has SQLite generate a
// similar table and pulls it through Statement, whose open, fetch and close hooks drive one
// prepared statement row by row. Both walks add what they read to a printed checksum, so the reads
// have a visible result and cannot be optimised away.
constexpr int kRows = 1000000;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Takes the second figure of statm, the resident pages, times the page size in KiB: 500 pages of
// 4096 bytes give 2000. Yields 0 when the file cannot be opened or parsed.
long ResidentKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void StoreAlone() {
  // id, price, name (5-20 bytes), date, note (0-60 bytes, every 4th NULL), flag
  const std::vector<TFieldType> kinds = {ftLargeint, ftFloat, ftString, ftDate, ftMemo, ftBoolean};
  RowStore store(kinds);
  std::string name, note;
  std::size_t payload = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < kRows; ++r) {
    TFieldValue v[6];
    for (auto& x : v) x.IsNull = false;
    v[0].Int = r;
    v[1].Float = r * 0.25;
    // Row 27 gets 5 + 11 = 16 letters 'b'.
    name.assign(static_cast<std::size_t>(5 + r % 16), static_cast<char>('a' + r % 26));
    v[2].Bytes = name;
    v[3].Float = 42070.0 + r % 1000;
    note.assign(static_cast<std::size_t>(r % 61), 'n');
    v[4].Bytes = note;
    // NULL and empty are both covered: row 0 is NULL, while row 61 has a note of length 0 that is
    // not NULL.
    v[4].IsNull = r % 4 == 0;
    v[5].Int = r & 1;
    // the payload rule: 8 bytes for each number (the flag too, the date as the
    // day count it is held as), the bytes of each text
    payload += 8 * 4 + name.size() + (v[4].IsNull ? 0 : note.size());
    store.AppendRow(v);
  }
  // Includes making the values, not just appending them.
  const double load = Seconds(t0);

  const auto t1 = std::chrono::steady_clock::now();
  std::uint64_t sum = 0;
  for (int r = 0; r < store.RowCount(); ++r)
    for (int c = 0; c < store.ColumnCount(); ++c) {
      const TFieldValue v = store.Value(r, c);
      sum += static_cast<std::uint64_t>(v.Int) + v.Bytes.size() + (v.IsNull ? 1 : 0);
    }
  const double walk = Seconds(t1);

  const double perRow = static_cast<double>(store.AllocatedBytes()) / kRows;
  const double payloadPerRow = static_cast<double>(payload) / kRows;
  std::printf("row store, %d rows x %d columns (integer, float, string, date, memo, boolean)\n", kRows,
              store.ColumnCount());
  std::printf("  payload        %8.1f bytes/row\n", payloadPerRow);
  std::printf("  allocated      %8.1f bytes/row  (%.2f x payload)\n", perRow, perRow / payloadPerRow);
  std::printf("  load           %8.3f s  (%.0f ns/row)\n", load, load * 1e9 / kRows);
  std::printf("  walk           %8.3f s  (%.0f ns/value)  [checksum %llu]\n", walk,
              walk * 1e9 / (static_cast<double>(kRows) * store.ColumnCount()),
              static_cast<unsigned long long>(sum));
}

// The data set over one statement of an in-memory database, as a query does it.
class Statement : public TDataSet {
public:
  Statement(const SQLiteApi& api, sqlite3* db, std::string sql) : FApi(api), FDb(db), FSQL(std::move(sql)) {}
  // Closes here because, once the base destructor runs, a virtual call no longer reaches this
  // class's InternalClose and the statement would stay open.
  ~Statement() override { Close(); }

protected:
  void InternalOpen() override {
    if (FApi.prepare(FDb, FSQL.c_str(), -1, &FStmt, nullptr) != SQLITE_OK) throw EDatabaseError(FApi.errmsg(FDb));
    // Steps to the first row before the field definitions are made, since MakeFieldDefs is told
    // whether a row is there to look at. FPending remembers that this row is not stored yet.
    FPending = FApi.step(FStmt) == SQLITE_ROW;
    FDefs = MakeFieldDefs(FApi, FStmt, FPending);
    SetFieldDefs(FDefs);
  }
  // Stores one row per call. The first call takes the row InternalOpen already stepped to;
  // stepping again would lose it. The end of the result returns false, any other failure throws.
  bool InternalFetch(RowStore& store) override {
    if (!FPending) {
      const int rc = FApi.step(FStmt);
      if (rc == SQLITE_DONE) return false;
      if (rc != SQLITE_ROW) throw EDatabaseError(FApi.errmsg(FDb));
    }
    FPending = false;
    LoadRow(FApi, FStmt, FDefs, store);
    return true;
  }
  void InternalClose() noexcept override {
    if (FStmt != nullptr) FApi.finalize(FStmt);
    // Reset so that a repeated close does not finalise the same statement twice.
    FStmt = nullptr;
  }

private:
  const SQLiteApi& FApi;
  sqlite3* FDb;
  std::string FSQL;
  sqlite3_stmt* FStmt = nullptr;
  bool FPending = false;
  std::vector<TFieldDef> FDefs;
};

void ThroughTheEngine() {
  // Declared first so that it outlives the api reference and everything that calls through it.
  const SQLiteLibraryUse library;
  const SQLiteApi& api = library.Api();
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // The limit 999999 is written into the SQL and has to be changed together with kRows: x runs
  // from 0, which makes 1,000,000 rows.
  sqlite3_exec(db,
           "CREATE TABLE t(id INTEGER, price REAL, name VARCHAR(30), d DATE, note TEXT, flag BOOLEAN);"
           "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 999999) "
           "INSERT INTO t SELECT x, x * 0.25, substr('abcdefghijklmnopqrstuvwxyz', 1, 5 + x % 16), "
           "date('2015-03-07', '+' || (x % 1000) || ' days'), "
           "CASE WHEN x % 4 = 0 THEN NULL ELSE substr(printf('%60d', x), 1, x % 61) END, x & 1 FROM c",
           nullptr, nullptr, nullptr);
  {
    // The inner block destroys q, and so finalises its statement, before the connection is closed
    // below.
    Statement q(api, db, "SELECT * FROM t");
    // Read after the table is filled, so the memory the database already occupies is not charged
    // to the rows.
    const long before = ResidentKiB();
    const auto t0 = std::chrono::steady_clock::now();
    q.Open();
    q.Last();
    const double load = Seconds(t0);
    const long after = ResidentKiB();

    const auto t1 = std::chrono::steady_clock::now();
    // Unlike the first walk this one also adds Float, so the two checksums are not comparable.
    double sum = 0;
    for (int r = 0; r < q.RecordCount(); ++r)
      for (int c = 0; c < q.FieldCount(); ++c) {
        const TFieldValue v = q.ValueAt(r, c);
        sum += static_cast<double>(v.Int) + v.Float + static_cast<double>(v.Bytes.size());
      }
    const double walk = Seconds(t1);
    std::printf("through the engine: SELECT * over %d rows of the same kinds (date as text)\n", q.RecordCount());
    std::printf("  open + last    %8.3f s  (%.0f ns/row)\n", load, load * 1e9 / q.RecordCount());
    // KiB to bytes: growth of 97,656 KiB over a million rows prints as 100.0.
    std::printf("  resident grew  %8.1f bytes/row\n", (after - before) * 1024.0 / q.RecordCount());
    std::printf("  walk           %8.3f s  [checksum %.0f]\n", walk, sum);
  }
  api.close(db);
}

}  // namespace

// The bare store is destroyed when StoreAlone returns, so it is not alive beside the engine's
// rows.
int main() {
  StoreAlone();
  ThroughTheEngine();
  return 0;
}
