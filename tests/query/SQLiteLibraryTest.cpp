#include "Exception.h"
#include "SQLiteLibrary.h"

#include <gtest/gtest.h>

TEST(SQLiteLibrary, CountsUsesAndUnloadsAtZero) {
  ASSERT_EQ(SQLiteLibrary::UseCount(), 0);
  const SQLiteApi& api = SQLiteLibrary::Acquire(kSQLiteDefaultLibraryName);
  EXPECT_NE(api.open, nullptr);
  EXPECT_NE(api.bind_null, nullptr);
  SQLiteLibrary::Acquire(kSQLiteDefaultLibraryName);
  EXPECT_EQ(SQLiteLibrary::UseCount(), 2);
  SQLiteLibrary::Release();
  SQLiteLibrary::Release();
  EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
  SQLiteLibrary::Release();  // one too many changes nothing
  EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
}

TEST(SQLiteLibrary, FailedLoadLeavesNothingCountedAndCanBeRetried) {
  for (const char* bad : {"libno-such-sqlite.so.0", "libc.so.6" /* loads, lacks the symbols */,
                          "./libsqlite3.so.0" /* a path, not a name */}) {
    try {
      SQLiteLibrary::Acquire(bad);
      FAIL() << bad << " loaded";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(),
                std::string("Can not load SQLite client library \"") + bad + "\". Check your installation.");
    }
    EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
  }
  SQLiteLibrary::Acquire(kSQLiteDefaultLibraryName);
  EXPECT_EQ(SQLiteLibrary::UseCount(), 1);
  SQLiteLibrary::Release();
}
