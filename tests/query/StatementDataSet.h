#pragma once

#include "Exception.h"
#include "ResultLoader.h"
#include "SQLiteApi.h"
#include "SQLiteLibrary.h"
#include "TDataSet.h"
#include "TDataSource.h"

#include <sqlite3.h>

#include <string>
#include <vector>

// A test-only data set over one statement on a private in-memory database:
// the three hooks done directly with the engine, as a query does them, so the
// rows under test are real engine results.
class StatementDataSet : public TDataSet {
public:
  StatementDataSet() {
    if (sqlite3_open(":memory:", &FDb) != SQLITE_OK) {
      FApi.close(FDb);
      throw EDatabaseError("cannot open an in-memory database");
    }
  }
  ~StatementDataSet() override {
    Close();
    FApi.close(FDb);
  }

  // Runs setup statements (CREATE, INSERT, ...); throws with the engine's message.
  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error != nullptr ? error : "exec failed";
      sqlite3_free(error);
      throw EDatabaseError(message);
    }
  }
  void SetSQL(std::string sql) { FSQL = std::move(sql); }
  const SQLiteApi& Api() const { return FApi; }

  int InternalOpens = 0;
  int InternalCloses = 0;
  int Steps = 0;
  bool StatementHeld() const { return FStmt != nullptr; }
  const std::vector<TFieldDef>& Defs() const { return FDefs; }

protected:
  void InternalOpen() override {
    ++InternalOpens;
    if (FApi.prepare(FDb, FSQL.c_str(), -1, &FStmt, nullptr) != SQLITE_OK) Fail();
    if (FStmt == nullptr) throw EDatabaseError("no statement");
    const int rc = FApi.step(FStmt);
    ++Steps;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail();
    FPending = rc == SQLITE_ROW;
    if (FApi.column_count(FStmt) == 0) throw EDatabaseError("Cannot open a non-select statement");
    FDefs = MakeFieldDefs(FApi, FStmt, FPending);
    SetFieldDefs(FDefs);
  }
  bool InternalFetch(RowStore& store) override {
    if (!FPending) {
      const int rc = FApi.step(FStmt);
      ++Steps;
      if (rc == SQLITE_DONE) return false;
      if (rc != SQLITE_ROW) Fail();
    }
    FPending = false;
    LoadRow(FApi, FStmt, FDefs, store);
    return true;
  }
  void InternalClose() noexcept override {
    ++InternalCloses;
    if (FStmt != nullptr) FApi.finalize(FStmt);
    FStmt = nullptr;
    FPending = false;
  }

private:
  [[noreturn]] void Fail() {
    // The legacy interface reports the real message only after a reset.
    if (FStmt != nullptr) FApi.reset(FStmt);
    throw EDatabaseError(FApi.errmsg(FDb));
  }

  const SQLiteLibraryUse FLibrary;  // before the handle: the handle is closed first
  const SQLiteApi& FApi = FLibrary.Api();
  sqlite3* FDb = nullptr;
  sqlite3_stmt* FStmt = nullptr;
  bool FPending = false;
  std::string FSQL;
  std::vector<TFieldDef> FDefs;
};

// A TDataLink that writes down every notification, for comparing sequences.
class RecordingLink : public TDataLink {
public:
  explicit RecordingLink(int bufferCount = 1) : FBufferCount(bufferCount) {}
  void ActiveChanged() override { Events.push_back("active"); }
  void DataSetChanged() override { Events.push_back("changed"); }
  void DataSetScrolled(int distance) override { Events.push_back("scrolled " + std::to_string(distance)); }
  void LayoutChanged() override { Events.push_back("layout"); }
  int BufferCount() const override { return FBufferCount; }
  std::vector<std::string> Take() {
    std::vector<std::string> e;
    e.swap(Events);
    return e;
  }
  std::vector<std::string> Events;

private:
  int FBufferCount;
};

// "WITH ... SELECT x" yielding the integers 1..n in order.
inline std::string Numbers(int n, const std::string& select = "x") {
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(n) +
         ") SELECT " + select + " FROM c";
}
