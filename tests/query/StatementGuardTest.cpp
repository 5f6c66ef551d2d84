/*
 * Opens series of statements through the query object and checks that those which would change
 * protected settings, commit or attach files are refused, while reading goes on working. The steps
 * of a case share one connection, so an early step prepares the ground for a later one. Afterwards
 * the test asks the engine for its settings on that same connection, looks through the folder for
 * stray files and destroys the data objects. Last, a second connection must still find the three
 * original rows, which shows that no accepted change outlived the transaction.
 */
#include "QueryFixture.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// SQLite's text for an action denied by an authorizer callback, which is asked while a statement
// is being compiled.
const std::string kRefused = "not authorized";
// Here this marks a statement the guard let through, not a refused one. It is reported after the
// statement has run: RELEASE s in the Commit case could not end this way if SAVEPOINT s had not
// taken effect.
const std::string kNonSelect = "SQLQuery1 : Cannot open a non-select statement";

// The order of the steps matters, as a case often deletes rows first and then tries to make that
// deletion permanent.
struct GuardCase {
  const char* Name;
  // Statements run one after another, each with the message its opening
  // fails with ("" for none); "@" in a statement stands for the test's folder.
  std::vector<std::pair<std::string, std::string>> Steps;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.Name; }

// QueryFixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class Guard : public QueryFixture, public testing::WithParamInterface<GuardCase> {
protected:
  // A value as the engine reports it on the data layer's own handle.
  std::string Value(const std::string& sql) {
    // Stays empty when no row arrives. A failing statement gives the same result, since the
    // outcome of Exec is not looked at; with several rows the last one counts.
    std::string value;
    // Captures nothing, so that it converts to the plain function pointer the engine expects; the
    // string travels through the context argument instead.
    auto onRow = [](void* context, int, char** values, char**) {
      *static_cast<std::string*>(context) = values[0] != nullptr ? values[0] : "NULL";
      // Any other value would make the engine abort the statement.
      return 0;
    };
    // Settings such as busy_timeout and cache_spill belong to one connection, so asking on another
    // would say nothing about this one.
    EngineProbe::Get().Exec(Connection().Handle(), sql.c_str(), onRow, &value, nullptr);
    return value;
  }
};

// Puts the folder in place of each "@". The search resumes behind the inserted text, so an "@" in
// the folder's own path is not replaced again, which would never end. With folder "/tmp/d",
// "attach '@/x.db' as o" has its "@" at 8 and the search goes on at 14.
std::string InFolder(std::string statement, const std::string& folder) {
  for (std::size_t at = statement.find('@'); at != std::string::npos; at = statement.find('@', at + folder.size()))
    statement.replace(at, 1, folder);
  return statement;
}

}  // namespace

TEST_P(Guard, RefusesWhatCouldOutliveTheTransactionAndAllowsReading) {
  // A separate connection does not see the uncommitted changes of the first, so its count tells
  // what really reached the database.
  ProbeConnection other(Path);
  for (const auto& [statement, message] : GetParam().Steps)
    EXPECT_EQ(OpenFailure(Query(), InFolder(statement, Dir.Path().string())), message) << statement;

  // Must hold even after ROLLBACK or a full database. Without an open transaction the engine would
  // commit each following statement by itself.
  EXPECT_TRUE(InEngineTransaction(Connection().Handle()));
  // From here on the settings must have the values listed whatever the case tried, whether it was
  // refused or merely read them.
  EXPECT_EQ(Value("PRAGMA main.journal_mode"), "delete");
  EXPECT_EQ(Value("PRAGMA main.locking_mode"), "normal");
  EXPECT_EQ(Value("PRAGMA main.synchronous"), "2");
  EXPECT_EQ(Value("PRAGMA temp_store_directory"), "") << "no row while unset";
  EXPECT_EQ(Value("PRAGMA cache_spill"), "0") << "changed pages never spill into the file";
  EXPECT_EQ(Value("PRAGMA temp_store"), "2") << "temporary data in memory";
  EXPECT_EQ(Value("PRAGMA busy_timeout"), "0");
  // Two checks: 0 would mean no limit at all, and 100000 is the value the EngineBounds case tries
  // to set.
  EXPECT_NE(Value("PRAGMA hard_heap_limit"), "0") << "the engine's memory is bounded";
  EXPECT_NE(Value("PRAGMA hard_heap_limit"), "100000");
  EXPECT_EQ(Value("SELECT count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')"), "0")
      << "nothing attached";
  // Done while the transaction may still be open, which is why a rollback journal is accepted
  // beside the database. An x.db or copy.db left by the attach and VACUUM steps would fail here.
  for (const auto& entry : fs::directory_iterator(Dir.Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "welt.sdb" || name == "welt.sdb-journal") << name << " was written";
  }
  // Ends the open transaction by destroying the objects, and so has to come before the count. The
  // reset in TearDown then finds nothing left to destroy.
  Objects.reset();
  // Several cases delete all rows and the deletion is accepted; a count of 0 would mean that it
  // had been committed.
  EXPECT_EQ(other.Count("land"), 3);
  EXPECT_EQ(other.Rows("PRAGMA integrity_check")[0][0], "ok");
}

// An empty message means the statement opened as a result set. Many settings appear both ways,
// refused when assigned and allowed when read. In FileFullMidTransaction the page limit cannot
// fall below the present size, so it stops growth, and 10000 rows of 100 bytes, about a megabyte,
// cannot fit. The engine may roll back by itself on that error, so the DELETE after it checks that
// a transaction is open again.
INSTANTIATE_TEST_SUITE_P(
    Statements, Guard,
    testing::Values(
        GuardCase{"JournalModeSet",
                  {{"PRAGMA journal_mode=OFF", kRefused},
                   {"pragma JOURNAL_MODE = memory", kRefused},
                   {"PRAGMA main.journal_mode = WAL", kRefused},
                   {"PRAGMA Main . Journal_Mode=off", kRefused},
                   {"PRAGMA \"journal_mode\"='off'", kRefused},
                   {"PRAGMA journal_mode(truncate)", kRefused},
                   {"PRAGMA temp.journal_mode=persist", kRefused},
                   {"DELETE FROM land", kNonSelect}}},
        GuardCase{"OtherFileSettings",
                  {{"PRAGMA locking_mode=EXCLUSIVE", kRefused},
                   {"pragma main.locking_mode = exclusive", kRefused},
                   {"PRAGMA synchronous=OFF", kRefused},
                   {"PRAGMA synchronous = 0", kRefused},
                   {"PRAGMA main.synchronous=-1", kRefused},
                   {"PRAGMA temp_store_directory = '@'", kRefused},
                   {"PRAGMA data_store_directory='@'", kRefused}}},
        GuardCase{"EngineBounds",
                  {{"PRAGMA hard_heap_limit=100000", kRefused},
                   {"PRAGMA hard_heap_limit = 0", kRefused},
                   {"PRAGMA soft_heap_limit=1", kRefused},
                   {"PRAGMA busy_timeout=100000000", kRefused},
                   {"PRAGMA cache_spill=ON", kRefused},
                   {"PRAGMA main.cache_spill = 100", kRefused},
                   {"PRAGMA temp_store=FILE", kRefused},
                   {"pragma TEMP_STORE = 1", kRefused},
                   {"PRAGMA hard_heap_limit", ""},
                   {"PRAGMA soft_heap_limit", ""},
                   {"PRAGMA busy_timeout", ""},
                   {"PRAGMA cache_spill", ""},
                   {"PRAGMA temp_store", ""},
                   {"SELECT * FROM land", ""}}},
        GuardCase{"ReadingStaysAllowed",
                  {{"PRAGMA journal_mode", ""},
                   {"pragma MAIN.JOURNAL_MODE", ""},
                   {"PRAGMA locking_mode", ""},
                   {"PRAGMA main.synchronous", ""},
                   {"PRAGMA temp_store_directory", ""},
                   {"PRAGMA table_info(land)", ""},
                   {"SELECT * FROM land", ""},
                   {"PRAGMA cache_size=1", kNonSelect}}},
        GuardCase{"Commit",
                  {{"DELETE FROM land", kNonSelect},
                   {"COMMIT", kRefused},
                   {"commit transaction", kRefused},
                   {"  End  ", kRefused},
                   {"SAVEPOINT s", kNonSelect},
                   {"RELEASE s", kNonSelect},
                   {"DELETE FROM land", kNonSelect}}},
        GuardCase{"AttachAndDetach",
                  {{"ATTACH DATABASE '@/x.db' AS o", kRefused},
                   {"attach '@/x.db' as o", kRefused},
                   {"ATTACH ':memory:' AS m", kRefused},
                   {"DETACH DATABASE main", kRefused},
                   {"detach temp", kRefused},
                   {"CREATE TABLE o.t(x)", "unknown database o"}}},
        GuardCase{"OtherFiles",
                  {{"VACUUM INTO '@/copy.db'", "cannot VACUUM from within a transaction"},
                   {"VACUUM", "cannot VACUUM from within a transaction"}}},
        GuardCase{"RollbackThenMore",
                  {{"DELETE FROM land WHERE name = 'Andorra'", kNonSelect},
                   {"ROLLBACK", kNonSelect},
                   {"DELETE FROM land", kNonSelect},
                   {"SELECT * FROM land", ""}}},
        GuardCase{"FileFullMidTransaction",
                  {{"DELETE FROM land WHERE name = 'Andorra'", kNonSelect},
                   {"PRAGMA max_page_count = 2", ""},
                   {"CREATE TABLE gross AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 10000)"
                    " SELECT randomblob(100) FROM r",
                    "database or disk is full"},
                   {"DELETE FROM land", kNonSelect}}},
        GuardCase{"DefensiveConfiguration",
                  {{"PRAGMA writable_schema=ON", kNonSelect},
                   {"UPDATE sqlite_master SET sql = 'CREATE TABLE land(x)' WHERE name = 'land'",
                    "table sqlite_master may not be modified"},
                   {"PRAGMA schema_version = 1", kNonSelect},
                   {"SELECT * FROM land", ""}}}),
    [](const auto& p) { return std::string(p.param.Name); });
