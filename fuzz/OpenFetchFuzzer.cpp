// The whole way from a typed statement to the cells of the grid: a fresh
// connection to an in-memory copy of the sample database (data/welt.sql, plus
// a table with a column of every declared type the loader knows), fuzzed
// values stored into its rows, then the fuzzed statement opened by the query
// inside its transaction, moved through, and every fetched value turned into
// the grid's display and clipboard texts.
//
// Input: the statement, optionally followed by the bytes 00 FF and a value
// section (which column of which row gets which value of which storage class).
//
// The connection keeps its own configuration (the authorizer of its statement
// guard, its progress handler); the fuzzer's step bound is an observer of the
// connection's runs, as the window's progress dialog is.
//
// Checks: a failure is always one of our Exception family; values fit their
// field's kind (booleans, sizes, UTF-16 length, the FMTBcd plain form); the
// integer kinds hold the stored integer whole, the very one the engine reads
// for the same statement run again (when it only reads and gives the same
// rows each time).
//
// Bounds, so that one input stays quick and small: the run is interrupted
// after a fixed number of the observer's calls (one per thousand virtual
// machine steps and one per fetched row), values are at most 4 KB, results
// and tables at most 64 columns, the heap at most 256 MB.
//
// No statement may write a file: an input whose statement contains ATTACH or
// VACUUM (in any letter case) is skipped, because ATTACH creates database
// files and VACUUM INTO writes one. Temporary tables and sorts are kept in
// memory by the connection itself. The connection is fresh for every input, so nothing carries over.
#include "Exception.h"
#include "GridRules.h"
#include "MemoryBudget.h"
#include "QuotedIdentifier.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "RunObserver.h"
#include "TSQLite3Connection.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <QLocale>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// QUORVEL_FUZZ_VERBOSE=1 tells what each input did, for looking at a finding.
void Tell(const std::string& what) {
  static const bool verbose = std::getenv("QUORVEL_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "%s\n", what.c_str());
}

// Every kind the loader knows, with typical sizes, three rows of NULLs.
constexpr const char* kTypesTable =
    "CREATE TABLE typen (i INT, li LARGEINT, bi BIGINT, si SMALLINT, ti TINYINT, w WORD, b BOOLEAN,"
    " r REAL, f FLOAT, dbl DOUBLE, ts TIMESTAMP, dt DATETIME, d DATE, t TIME, cur CURRENCY, m MONEY,"
    " vc VARCHAR(5), ch CHAR(3), n NUMERIC, n10 NUMERIC(10), n18_4 NUMERIC(18,4), dec30 DECIMAL(30,10),"
    " d8_2 DECIMAL(8,2), d19 DECIMAL(19), tx TEXT, cl CLOB, bl BLOB, nc NCHAR(4), nvc NVARCHAR(6), ncl NCLOB,"
    " vb VARBINARY(4), bin BINARY(3), vc0 VARCHAR(0), untyped, odd STRANGE);"
    "INSERT INTO typen (rowid) VALUES (1), (2), (3);";

// Calls of the run observer per input: the connection tells it every
// thousand virtual machine steps and at every row the query fetches.
constexpr int kMaxBusyCalls = 400;

// Interrupts the connection's statement once it has been busy for the bound,
// and every statement after it, until Restart.
class StepBound final : public RunObserver {
public:
  explicit StepBound(TSQLite3Connection& connection) : FConnection(connection) {}
  void Busy() override {
    if (++FCalls > kMaxBusyCalls) FConnection.Interrupt();
  }
  void Restart() { FCalls = 0; }

private:
  TSQLite3Connection& FConnection;
  int FCalls = 0;
};

struct Column {
  std::string Table;
  std::string Name;
};

struct Template {
  sqlite3* Db = nullptr;
  std::vector<Column> Columns;
};

const Template& Sample() {
  static const Template t = [] {
    Template s;
    std::ifstream file(QUORVEL_WELT_SQL, std::ios::binary);
    std::stringstream sql;
    sql << file.rdbuf();
    if (!file || sqlite3_open(":memory:", &s.Db) != SQLITE_OK ||
        sqlite3_exec(s.Db, sql.str().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(s.Db, kTypesTable, nullptr, nullptr, nullptr) != SQLITE_OK)
      std::abort();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(s.Db,
                       "SELECT m.name, p.name FROM sqlite_schema m, pragma_table_info(m.name) p"
                       " WHERE m.type = 'table' ORDER BY m.name, p.cid",
                       -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
      s.Columns.push_back({reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                           reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))});
    sqlite3_finalize(stmt);
    if (s.Columns.empty()) std::abort();
    // The connection sets the engine's heap limit from the budget at every run.
    SetMemoryBudgetOverride(std::size_t{256} << 20);
    return s;
  }();
  return t;
}

bool WritesFiles(std::string_view sql) {
  std::string lower(sql);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower.find("attach") != std::string::npos || lower.find("vacuum") != std::string::npos;
}

// Stores the value section's values into the copy, inside the transaction.
void StoreValues(sqlite3* db, std::string_view section) {
  const Template& sample = Sample();
  FuzzedDataProvider in(reinterpret_cast<const std::uint8_t*>(section.data()), section.size());
  for (int n = 0; n < 8 && in.remaining_bytes() > 0; ++n) {
    const Column& column = sample.Columns[in.ConsumeIntegral<std::uint16_t>() % sample.Columns.size()];
    const int row = in.ConsumeIntegralInRange(1, 3);
    const std::string update =
        "UPDATE " + QuotedIdentifier(column.Table) + " SET " + QuotedIdentifier(column.Name) + " = ?1 WHERE rowid = ?2";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, update.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      continue;
    }
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0: sqlite3_bind_null(stmt, 1); break;
      case 1: sqlite3_bind_int64(stmt, 1, in.ConsumeIntegral<std::int64_t>()); break;
      case 2: {
        const auto bits = in.ConsumeIntegral<std::uint64_t>();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        sqlite3_bind_double(stmt, 1, v);
        break;
      }
      case 3: {
        const std::string text = in.ConsumeRandomLengthString(64);
        sqlite3_bind_text(stmt, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        const std::string bytes = in.ConsumeRandomLengthString(64);
        sqlite3_bind_blob(stmt, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
      }
    }
    sqlite3_bind_int(stmt, 2, row);
    sqlite3_step(stmt);  // constraints may refuse it; then the row keeps its value
    sqlite3_finalize(stmt);
  }
}

bool IsPlainDecimal(std::string_view s) {
  if (s == "0") return true;
  if (s.starts_with('-')) s.remove_prefix(1);
  if (s.empty() || (s.front() == '0' && (s.size() == 1 || s[1] != '.'))) return false;
  const std::size_t point = s.find('.');
  if (point != std::string_view::npos && (point + 1 == s.size() || s.back() == '0')) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (i != point && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

void CheckValue(const TField& field, const TFieldValue& v) {
  if (v.IsNull) return;
  const auto size = static_cast<std::size_t>(std::max(field.Size(), 0));
  switch (field.DataType()) {
    case ftBoolean: Check(v.Int == 0 || v.Int == 1); break;
    // Texts are whole whatever their declared size; only bytes are cut to it.
    case ftBytes:
    case ftVarBytes: Check(v.Bytes.size() <= size); break;
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
      Check(v.Bytes.size() % 2 == 0);
      Check(reinterpret_cast<std::uintptr_t>(v.Bytes.data()) % 2 == 0 || v.Bytes.empty());
      break;
    case ftFMTBcd: Check(IsPlainDecimal(v.Bytes)); break;
    default: break;
  }
}

void ShowCells(TSQLQuery& query) {
  static const QLocale german(QLocale::German, QLocale::Germany);
  static const QLocale c = QLocale::c();
  for (int f = 0; f < query.FieldCount(); ++f) {
    const TField& field = query.Fields(f);
    field.DisplayWidth();
    GridRules::CellAlignment(field.DataType(), field.Alignment());
    Check(field.ClassName() != nullptr);
  }
  // Every value is checked; the texts are made for the first rows only, as
  // many as a grid shows and then some, which keeps long results quick.
  const int rows = query.RecordCount();
  for (int r = 0; r < rows; ++r) {
    for (int f = 0; f < query.FieldCount(); ++f) {
      const TField& field = query.Fields(f);
      const TFieldValue v = field.ValueAt(r);
      CheckValue(field, v);
      if (r >= 200) continue;
      for (const QLocale* locale : {&german, &c}) {
        GridRules::DisplayText(field.DataType(), v, field.ClassName(), *locale);
        GridRules::PlainText(field.DataType(), v, *locale);
      }
    }
  }
}

bool IsIntegerKind(TFieldType kind) {
  return kind == ftSmallint || kind == ftWord || kind == ftInteger || kind == ftLargeint || kind == ftBoolean;
}

// Words of statements that may give other rows when run again.
bool MayDiffer(std::string_view sql) {
  std::string lower(sql);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* word : {"random", "now", "changes", "last_insert", "current_", "sqlite_offset", "pragma"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// The integer kinds against the engine's own reading of the stored values:
// the statement prepared again on the same connection and transaction, its
// rows stepped beside the fetched ones.
void CompareIntegers(TSQLite3Connection& connection, StepBound& bound, std::string sql, TSQLQuery& query) {
  // The text the query runs: up to a NUL, without the control characters at its end.
  sql = sql.substr(0, sql.find('\0'));
  while (!sql.empty() && static_cast<unsigned char>(sql.back()) < 33) sql.pop_back();
  if (MayDiffer(sql)) return;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(connection.Handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK || stmt == nullptr) {
    sqlite3_finalize(stmt);
    return;
  }
  if (sqlite3_stmt_readonly(stmt) && sqlite3_bind_parameter_count(stmt) == 0 &&
      sqlite3_column_count(stmt) == query.FieldCount()) {
    bound.Restart();
    const int rows = query.RecordCount();
    for (int r = 0; r < rows && sqlite3_step(stmt) == SQLITE_ROW; ++r) {
      for (int f = 0; f < query.FieldCount(); ++f) {
        const TField& field = query.Fields(f);
        if (!IsIntegerKind(field.DataType())) continue;
        const TFieldValue v = field.ValueAt(r);
        Check(v.IsNull == (sqlite3_column_type(stmt, f) == SQLITE_NULL));
        if (v.IsNull) continue;
        const sqlite3_int64 stored = sqlite3_column_int64(stmt, f);
        Check(v.Int == (field.DataType() == ftBoolean ? (stored != 0 ? 1 : 0) : stored));
      }
    }
  }
  sqlite3_finalize(stmt);
}

void Run(std::string_view sql, std::string_view values, std::uint8_t moves) {
  const Template& sample = Sample();
  TSQLite3Connection connection;
  connection.SetDatabaseName(":memory:");
  TSQLTransaction transaction;
  transaction.SetDatabase(&connection);
  TSQLQuery query;
  query.SetDatabase(&connection);
  query.SetTransaction(&transaction);
  query.SetPacketRecords(moves % 4 == 0 ? -1 : moves % 32);

  connection.SetConnected(true);
  sqlite3* db = connection.Handle();
  sqlite3_backup* copy = sqlite3_backup_init(db, "main", sample.Db, "main");
  Check(copy != nullptr);
  Check(sqlite3_backup_step(copy, -1) == SQLITE_DONE);
  sqlite3_backup_finish(copy);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 4096);
  sqlite3_limit(db, SQLITE_LIMIT_COLUMN, 64);
  StepBound bound(connection);
  connection.SetRunObserver(&bound);

  transaction.StartTransaction();
  StoreValues(db, values);
  query.SetSQL(std::string(sql));
  try {
    query.Open();
  } catch (const Exception& e) {
    Tell("open: " + e.Message());
    // A failed fetch leaves the query open with the rows so far.
    if (!query.Active()) return;
  }
  try {
    switch (moves / 4 % 4) {
      case 0: query.Last(); break;
      case 1: query.MoveBy(moves); break;
      case 2: query.SetRecNo(moves / 2); query.Prior(); break;
      default: while (!query.Eof()) query.Next(); query.First(); break;
    }
  } catch (const Exception& e) {
    Tell("fetch: " + e.Message());
    // The rows fetched before the failure stay and are shown.
  }
  Tell(std::to_string(query.RecordCount()) + " rows, " + std::to_string(query.FieldCount()) + " fields");
  ShowCells(query);
  CompareIntegers(connection, bound, query.SQLText(), query);
  query.Close();
  connection.SetRunObserver(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = input.find(std::string_view("\0\xff", 2));
  const std::string_view sql = input.substr(0, split);
  const std::string_view values = split == std::string_view::npos ? std::string_view() : input.substr(split + 2);
  if (WritesFiles(sql)) return 0;
  Run(sql, values, data[0]);
  return 0;
}
