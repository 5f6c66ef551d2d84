#include "EngineAllocator.h"

#include "platform/EngineLibrary.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The program sets the allocator its system asks for (this one on Windows)
// as it loads the engine, before the engine starts; the tests' process
// starts the engine itself before that, so it is set here, as the process
// starts, for every test to run as the program does.
[[maybe_unused]] const int kProgramsAllocator =
    platform::EngineMemoryMethods() != nullptr ? sqlite3_config(SQLITE_CONFIG_MALLOC, platform::EngineMemoryMethods())
                                               : SQLITE_OK;

const sqlite3_mem_methods& M() { return GrowingEngineAllocator(); }

bool Aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 8 == 0; }

// Small blocks take what they ask for, rounded to the engine's eight bytes;
// a large one that grows takes half its size more room, and grows within it
// in place, its bytes kept throughout. The engine sees the size it asked for.
TEST(GrowingEngineAllocator, GrowsLargeBlocksByHalfAndSmallOnesExactly) {
  void* small = M().xMalloc(13);
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(Aligned(small));
  EXPECT_EQ(M().xSize(small), 16);
  EXPECT_EQ(M().xRoundup(13), 16);
  std::memcpy(small, "Liechtenstein", 13);
  small = M().xRealloc(small, 100);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(M().xSize(small), 104);
  EXPECT_EQ(GrowingEngineBlockCapacity(small), 104u);
  EXPECT_EQ(std::string(static_cast<char*>(small), 13), "Liechtenstein");
  EXPECT_EQ(M().xRealloc(small, 50), small);  // shrinking keeps the block
  EXPECT_EQ(M().xSize(small), 56);
  M().xFree(small);

  const int large = static_cast<int>(kGrowingBlockFrom) * 4;
  auto* block = static_cast<char*>(M().xMalloc(large));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(M().xSize(block), large);
  block[0] = 'A';
  block[large - 1] = 'Z';
  auto* grown = static_cast<char*>(M().xRealloc(block, large + 3));
  ASSERT_NE(grown, nullptr);
  EXPECT_TRUE(Aligned(grown));
  EXPECT_EQ(M().xSize(grown), large + 8);
  EXPECT_EQ(GrowingEngineBlockCapacity(grown), static_cast<std::size_t>(large + large / 2));
  EXPECT_EQ(grown[0], 'A');
  EXPECT_EQ(grown[large - 1], 'Z');
  // Growing on a few bytes at a time stays in the room it got.
  for (int size = large + 16; size <= large + large / 2; size += large / 64) {
    ASSERT_EQ(M().xRealloc(grown, size), grown);
    EXPECT_EQ(M().xSize(grown), size);
  }
  // A growth beyond half at once takes just what it asks for.
  auto* leap = static_cast<char*>(M().xRealloc(grown, large * 3));
  ASSERT_NE(leap, nullptr);
  EXPECT_EQ(M().xSize(leap), large * 3);
  EXPECT_EQ(GrowingEngineBlockCapacity(leap), static_cast<std::size_t>(large * 3));
  EXPECT_EQ(leap[large - 1], 'Z');
  M().xFree(leap);

  EXPECT_EQ(M().xSize(nullptr), 0);
  M().xFree(nullptr);
  void* fresh = M().xRealloc(nullptr, 24);
  EXPECT_EQ(M().xSize(fresh), 24);
  M().xFree(fresh);
}

// The engine runs on it with its own outcomes: a text built up to the value
// limit one repeated character at a time (the case it is there for), NULL
// at the limit as under the engine's own allocator, and a sort.
TEST(GrowingEngineAllocator, TheEngineRunsOnIt) {
  sqlite3_shutdown();
  sqlite3_mem_methods original{};
  ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_GETMALLOC, &original), SQLITE_OK);
  ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_MALLOC, &M()), SQLITE_OK);
  ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 20'000'000);
    const auto single = [&](const char* sql) {
      sqlite3_stmt* statement = nullptr;
      std::string value = "(failed: ";
      if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      else
        value += std::string(sqlite3_errmsg(db)) + ")";
      sqlite3_finalize(statement);
      return value;
    };
    EXPECT_EQ(single("SELECT length(printf('%.*c', 19999999, 'a'))"), "19999999");
    EXPECT_EQ(single("SELECT printf('%.*c', 20000000, 'a') IS NULL"), "1");
    EXPECT_EQ(single("SELECT sum(x) FROM (WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r "
                     "WHERE x < 200000) SELECT x FROM r ORDER BY random())"),
              "20000100000");
    EXPECT_GT(sqlite3_memory_used(), 0);
    sqlite3_close(db);
  }
  sqlite3_shutdown();
  ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_MALLOC, &original), SQLITE_OK);
  sqlite3_initialize();
}

}  // namespace
