#include "MemoryBudget.h"
#include "QueryFixture.h"
#include "RowStore.h"
#include "StatementDataSet.h"
#include "platform/MemoryLimits.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <algorithm>
#include <new>
#include <regex>

namespace {

constexpr const char* kEndless = "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT * FROM r";

// The bound lowered through the seam the data layer reads, for one test.
struct LoweredBound {
  explicit LoweredBound(std::size_t bytes) { SetMemoryBudgetOverride(bytes); }
  ~LoweredBound() { SetMemoryBudgetOverride(0); }
};

// The rows named in the message, or -1 when it is not the message.
long long RowsIn(const std::string& message) {
  static const std::regex form("^Das Ergebnis ist zu gro\xC3\x9F f\xC3\xBCr den Arbeitsspeicher: nach (\\d+) "
                               "Datens\xC3\xA4tzen abgebrochen\\.$");
  std::smatch m;
  return std::regex_match(message, m, form) ? std::stoll(m[1]) : -1;
}

TEST(MemoryBound, EndlessStatementStopsAtTheBoundAndReleasesEveryRow) {
  constexpr std::size_t kBound = std::size_t{4} << 20;
  const LoweredBound bound(kBound);
  StatementDataSet q;
  q.SetSQL(kEndless);
  q.Open();
  std::string first;
  try {
    q.Last();
    FAIL() << "no error";
  } catch (const EOutOfMemory& e) {
    first = e.Message();
  }
  const long long rows = RowsIn(first);
  // A row of one integer holds 8 bytes, its NULL bit's byte and the 16 bytes
  // the views keep for it.
  constexpr long long perRow = 8 + 1 + 16;
  EXPECT_LE(rows * perRow, static_cast<long long>(kBound)) << first;
  EXPECT_GT(rows * perRow * 2, static_cast<long long>(kBound)) << first;
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(q.FieldCount(), 1);
  EXPECT_EQ(q.RecordCount(), 0);
  EXPECT_EQ(q.RecNo(), 0);
  // Later fetches raise the same failure without holding anything again.
  try {
    q.FetchMore();
    FAIL() << "no error";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), first);
  }
  EXPECT_EQ(q.RecordCount(), 0);
}

TEST(MemoryBound, ResultWithinTheBoundIsHeldWhole) {
  const LoweredBound bound(std::size_t{4} << 20);
  StatementDataSet q;
  q.SetSQL(Numbers(50000, "x, 'Zeile ' || x"));
  q.Open();
  q.Last();
  EXPECT_EQ(q.RecordCount(), 50000);
  EXPECT_EQ(q.ValueAt(49999, 1).Bytes, "Zeile 50000");
}

// A finite result beyond the bound stops there as an endless one does, so
// that a bound that is not kept fails here within moments.
TEST(MemoryBound, FiniteResultBeyondTheBoundStopsThere) {
  const LoweredBound bound(std::size_t{4} << 20);
  StatementDataSet q;
  q.SetSQL(Numbers(1000000));
  q.Open();
  try {
    q.Last();
    FAIL() << "all " << q.RecordCount() << " rows held";
  } catch (const EOutOfMemory& e) {
    EXPECT_GT(RowsIn(e.Message()), 0) << e.Message();
  }
  EXPECT_EQ(q.RecordCount(), 0);
}

TEST(MemoryBound, FailedAllocationIsReportedTheSameWay) {
  class FailingAllocation : public StatementDataSet {
  protected:
    bool InternalFetch(RowStore& store) override {
      if (store.RowCount() == 25) throw std::bad_alloc();
      return StatementDataSet::InternalFetch(store);
    }
  };
  FailingAllocation q;
  q.SetSQL(Numbers(100));
  q.Open();
  try {
    q.Last();
    FAIL() << "no error";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(RowsIn(e.Message()), 25) << e.Message();
  }
  EXPECT_EQ(q.RecordCount(), 0);
}

using MemoryBoundQuery = QueryFixture;

// The budget and the engine's heap limit that follows it, without a process
// limit and under one that the process already fills (less than the reserve
// is left). HeadroomMiB: how far above what the process holds now its
// address space is limited, -1 for no limit.
struct BudgetCase {
  const char* Name;
  long long HeadroomMiB;
};
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.Name; }

class MemoryBudgetOfTheMachine : public QueryFixture, public testing::WithParamInterface<BudgetCase> {};

TEST_P(MemoryBudgetOfTheMachine, IsHalfItsMemoryAndNeverLiftsTheEnginesLimit) {
  if (platform::ProcessMemoryLimit() != 0) GTEST_SKIP() << "this process runs under a memory limit already";
  const long long headroom = GetParam().HeadroomMiB;
  Connection().SetConnected(true);
  std::string failure;
  std::size_t budget = 0;
  {
#if defined(_WIN32)
    if (headroom >= 0) GTEST_SKIP() << "a job object's limit cannot be lifted again";
#else
    // The soft limit only, so that it can be raised again right after.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    if (headroom >= 0) {
      rlimit lowered = saved;
      lowered.rlim_cur = platform::ProcessMemoryInUse() + (static_cast<rlim_t>(headroom) << 20);
      ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
    }
#endif
    budget = MemoryBudget();
    // Under the filled limit nothing of it fits, and the engine stops it for
    // want of memory; without a limit it runs.
    failure = OpenFailure(Query(), "CREATE TABLE t(x)");
#if !defined(_WIN32)
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
#endif
  }
  const sqlite3_int64 engineLimit = sqlite3_hard_heap_limit64(-1);
  if (headroom < 0) {
    const std::size_t half = platform::PhysicalMemory() / 2;
    EXPECT_EQ(budget, half);
    EXPECT_EQ(engineLimit, static_cast<sqlite3_int64>(std::min(half, std::size_t{512} << 20)));
    EXPECT_EQ(failure, "SQLQuery1 : Cannot open a non-select statement");
  } else {
    EXPECT_EQ(budget, 0u);
    EXPECT_EQ(engineLimit, 1) << "0 would lift the limit";
    EXPECT_EQ(failure, EngineOutOfMemoryMessage());
  }
  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "");
}

INSTANTIATE_TEST_SUITE_P(Limits, MemoryBudgetOfTheMachine,
                         testing::Values(BudgetCase{"NoProcessLimit", -1},
                                         BudgetCase{"ProcessLimitAlreadyFilled", 16}),
                         [](const auto& p) { return std::string(p.param.Name); });

// The engine's heap follows the same budget as the rows: under a lowered
// bound the engine runs out of memory itself, and each way it can is told
// apart. Lifting the bound lets every later statement run again.
TEST_F(MemoryBoundQuery, EngineMemoryFollowsTheBudget) {
  const std::string engineMessage = EngineOutOfMemoryMessage();
  const std::string concat = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
                             "SELECT length(group_concat(printf('%020d', x))) FROM c";
  {
    const LoweredBound bound(std::size_t{8} << 20);
    // A result whose one row cannot be built reads as the bound of the rows.
    const std::string select = OpenFailure(Query(), concat);
    EXPECT_EQ(RowsIn(select), 0) << select;
    // A statement without result columns has no rows to speak of.
    EXPECT_EQ(OpenFailure(Query(), "CREATE TABLE t AS " + concat), engineMessage);
    EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "") << "small statements still run";
  }
  EXPECT_EQ(OpenFailure(Query(), concat), "");
  EXPECT_EQ(OpenFailure(Query(), "SELECT 1"), "");
}

}  // namespace
