// The window's stand-ins against the real engine process: a result read
// through the shared rows holds exactly what the same statement gives in
// this process, failures arrive as the class and message they were, and a
// cancel is kept for every statement of the run.
#include "Exception.h"
#include "RemoteObjects.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char* const kSchema =
    "CREATE TABLE t (i INTEGER, r REAL, s VARCHAR(20), m TEXT, d DATE, b BOOLEAN, w NVARCHAR(10), x BLOB);"
    "INSERT INTO t VALUES (1, 1.5, 'eins', 'memo', '2015-02-28', 1, 'Übel', x'00ff');"
    "INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO t VALUES (-9223372036854775808, -0.0, '', '', '1899-12-30', 0, '', x'');"
    "INSERT INTO t SELECT i + 2, r * 3, s || s, m, d, b, w, x FROM t WHERE i IS NOT NULL;"
    "CREATE TABLE falsch (d DATE); INSERT INTO falsch VALUES ('2015-02-30');";

class Remote : public ::testing::Test {
protected:
  void SetUp() override {
    ::TSQLite3Connection setup;
    setup.SetDatabaseName(FDir.File("t.sdb"));
    setup.SetConnected(true);
    setup.Execute(kSchema);
    setup.SetConnected(false);
    FConnection.SetDatabaseName(FDir.File("t.sdb"));
    FConnection.SetTransaction(&FTransaction);
    FTransaction.SetDatabase(&FConnection);
    FQuery.SetDatabase(&FConnection);
    FQuery.SetTransaction(&FTransaction);
    FConnection.SetConnected(true);
  }

  // The rows of `sql` as read here, in this process, for comparison.
  std::vector<std::vector<TFieldValue>> Local(const std::string& sql, ::TSQLQuery& query) {
    query.SetSQL(sql);
    query.Open();
    query.Last();
    std::vector<std::vector<TFieldValue>> rows;
    for (int r = 0; r < query.RecordCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < query.FieldCount(); ++c) rows.back().push_back(query.ValueAt(r, c));
    }
    return rows;
  }

  TempDir FDir;
  remote::TSQLite3Connection FConnection;
  remote::TSQLTransaction FTransaction;
  remote::TSQLQuery FQuery;
};

TEST_F(Remote, RowsReadAsInThisProcess) {
  ::TSQLite3Connection connection;
  ::TSQLTransaction transaction;
  ::TSQLQuery local;
  connection.SetDatabaseName(FDir.File("t.sdb"));
  connection.SetTransaction(&transaction);
  local.SetDatabase(&connection);
  for (const char* sql : {
           "SELECT * FROM t",
           "SELECT * FROM t ORDER BY i DESC",
           // Texts long enough for the store's long form and more blocks than one.
           "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 5000) "
           "SELECT n, printf('%.*c', n * 20, 'a') AS s, CAST(n AS REAL) / 7 AS q FROM r",
           "SELECT i FROM t WHERE 0",
       }) {
    SCOPED_TRACE(sql);
    const auto expected = Local(sql, local);
    FQuery.SetSQL(sql);
    FQuery.Open();
    FQuery.Last();
    ASSERT_EQ(FQuery.RecordCount(), static_cast<int>(expected.size()));
    ASSERT_EQ(FQuery.FieldCount(), local.FieldCount());
    for (int c = 0; c < FQuery.FieldCount(); ++c) {
      EXPECT_EQ(FQuery.Fields(c).FieldName(), local.Fields(c).FieldName());
      EXPECT_EQ(FQuery.Fields(c).DataType(), local.Fields(c).DataType());
      EXPECT_EQ(FQuery.Fields(c).Size(), local.Fields(c).Size());
    }
    for (int r = 0; r < FQuery.RecordCount(); ++r)
      for (int c = 0; c < FQuery.FieldCount(); ++c) {
        const TFieldValue got = FQuery.ValueAt(r, c), want = expected[r][c];
        ASSERT_EQ(got.IsNull, want.IsNull) << r << "," << c;
        EXPECT_EQ(got.Int, want.Int) << r << "," << c;
        EXPECT_EQ(std::memcmp(&got.Float, &want.Float, sizeof got.Float), 0) << r << "," << c;
        EXPECT_EQ(got.Bytes, want.Bytes) << r << "," << c;
      }
    FQuery.Close();
    local.Close();
  }
}

TEST_F(Remote, FailuresArriveAsTheyWereRaised) {
  struct Case {
    const char* Sql;
    const char* Message;
    bool Convert;
  };
  for (const Case& c : {
           Case{"SELECT * FROM nirgends", "no such table: nirgends", false},
           Case{"DELETE FROM t WHERE i = 1", "SQLQuery1 : Cannot open a non-select statement", false},
           Case{"SELECT d FROM falsch", "2015-2-30 is not a valid date specification", true},
       }) {
    SCOPED_TRACE(c.Sql);
    FQuery.SetSQL(c.Sql);
    try {
      FQuery.Open();
      FQuery.Last();
      ADD_FAILURE() << "no failure";
    } catch (const EConvertError& e) {
      EXPECT_TRUE(c.Convert);
      EXPECT_EQ(e.Message(), c.Message);
    } catch (const EDatabaseError& e) {
      EXPECT_FALSE(c.Convert);
      EXPECT_EQ(e.Message(), c.Message);
    }
    FQuery.Close();
  }
  // The change stays in the one transaction, which the engine keeps.
  EXPECT_TRUE(FTransaction.Active());
  FQuery.SetSQL("SELECT * FROM t WHERE i = 1");
  FQuery.Open();
  FQuery.Last();
  EXPECT_EQ(FQuery.RecordCount(), 0);
}

TEST_F(Remote, ACancelIsKeptForTheWholeRun) {
  // Asked before the run has started any statement: every statement of the
  // run sees it, the key lookup's and the query's, and one too short for
  // the engine to look during it, which must then have done nothing.
  for (const char* sql : {"SELECT * FROM t", "DELETE FROM t"}) {
    SCOPED_TRACE(sql);
    FConnection.Link().Control()->Cancel.store(1);
    FQuery.SetSQL(sql);
    try {
      FQuery.Open();
      ADD_FAILURE() << "the run was not stopped";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "interrupted");
    }
    FQuery.Close();
    FConnection.Link().Control()->Cancel.store(0);
    FQuery.SetSQL("SELECT * FROM t");
    FQuery.Open();
    FQuery.Last();
    EXPECT_EQ(FQuery.RecordCount(), 5);
    FQuery.Close();
  }
}

TEST_F(Remote, AKilledEngineFailsTheRequestAndIsStartedAgain) {
  FConnection.Link().Kill();
  FQuery.SetSQL("SELECT * FROM t");
  try {
    FQuery.Open();
    ADD_FAILURE() << "a run without an engine";
  } catch (const EEngineLost& e) {
    EXPECT_EQ(e.Message(), EngineLink::KilledMessage());
  }
  EXPECT_FALSE(FConnection.Link().Running());
  FConnection.Restart();
  EXPECT_TRUE(FConnection.Connected());
  FQuery.Open();
  FQuery.Last();
  EXPECT_EQ(FQuery.RecordCount(), 5);
}

}  // namespace
