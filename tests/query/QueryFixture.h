#pragma once

#include "DataObjects.h"
#include "EngineProbe.h"
#include "Exception.h"
#include "SQLiteLibrary.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The message an opening of `sql` fails with, or "" when it opens.
inline std::string OpenFailure(TSQLQuery& query, const std::string& sql) {
  query.Close();
  query.SetSQL(sql);
  try {
    query.Open();
    return "";
  } catch (const Exception& e) {
    return e.Message();
  }
}

// A temporary folder with a database "welt.sdb" holding a table land of
// three rows, and the data objects on it. Every test must end with no use
// of the engine library left.
class QueryFixture : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(SQLiteLibrary::UseCount(), 0);
    ProbeConnection db(Path);
    db.Exec(
        "CREATE TABLE land(name TEXT PRIMARY KEY, einwohner INTEGER);"
        "INSERT INTO land VALUES ('Andorra', 79000), ('Belgien', 11500000), ('Chile', 19000000);");
    Objects = std::make_unique<DataObjects>(Path);
  }
  void TearDown() override {
    Objects.reset();
    EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
  }

  TSQLite3Connection& Connection() { return Objects->DBConnection; }
  TSQLTransaction& Transaction() { return Objects->SQLTransaction1; }
  TSQLQuery& Query() { return Objects->SQLQuery1; }

  // Connects and starts writing down what the connection sends to the engine.
  void TraceStatements() {
    Connection().SetConnected(true);
    Log.Install(Connection().Handle());
  }

  // Closes everything as the program's end does and connects again.
  void Reconnect() {
    Connection().SetConnected(false);
    Connection().SetConnected(true);
  }

  TempDir Dir;
  const std::string Path = Dir.File("welt.sdb");
  StatementLog Log;  // outlives the objects: TearDown destroys them first
  std::unique_ptr<DataObjects> Objects;
};
