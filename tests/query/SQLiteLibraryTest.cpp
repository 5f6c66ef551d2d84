#include "Exception.h"
#include "SQLiteApi.h"
#include "SQLiteLibrary.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

TEST(SQLiteLibrary, CountsUsesAndUnloadsAtZero) {
  ASSERT_EQ(SQLiteLibrary::UseCount(), 0);
  {
    const SQLiteLibraryUse first;
    EXPECT_NE(first.Api().open_v2, nullptr);
    EXPECT_NE(first.Api().bind_null, nullptr);
    std::optional<SQLiteLibraryUse> second(std::in_place);
    EXPECT_EQ(SQLiteLibrary::UseCount(), 2);
    SQLiteLibraryUse moved(std::move(*second));
    second.reset();  // a moved-from use gives nothing back
    EXPECT_EQ(SQLiteLibrary::UseCount(), 2);
    SQLiteLibraryUse assigned(kSQLiteDefaultLibraryName);
    assigned = std::move(moved);  // the use it held ends, the moved one stays
    EXPECT_EQ(SQLiteLibrary::UseCount(), 2);
  }
  EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
}

TEST(SQLiteLibrary, FailedLoadLeavesNothingCountedAndCanBeRetried) {
  for (const char* bad : {"libno-such-sqlite.so.0", "libc.so.6" /* loads, lacks the symbols */,
                          "./libsqlite3.so.0" /* a path, not a name */}) {
    try {
      const SQLiteLibraryUse use(bad);
      FAIL() << bad << " loaded";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(),
                std::string("Can not load SQLite client library \"") + bad + "\". Check your installation.");
    }
    EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
  }
  const SQLiteLibraryUse use;
  EXPECT_EQ(SQLiteLibrary::UseCount(), 1);
  // While it is held, another name cannot be loaded beside it.
  EXPECT_THROW(SQLiteLibraryUse("libno-such-sqlite.so.0"), EInOutError);
  EXPECT_EQ(SQLiteLibrary::UseCount(), 1);
}
