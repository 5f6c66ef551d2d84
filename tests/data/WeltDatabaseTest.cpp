// The sample database: rebuilt from data/welt.sql through the engine the
// program loads, then checked for the faults a class would meet first: a
// broken load, dangling keys, one-sided borders, missing capitals, values the
// grid would cut or wrap, and worksheet counts that do not match.

#include "DataObjects.h"
#include "Exception.h"
#include "FieldTypes.h"
#include "GridRules.h"
#include "SQLiteApi.h"
#include "SQLiteLibrary.h"
#include "TField.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QLocale>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder under the system's temporary directory, removed with the object.
class TempDir {
public:
  TempDir() {
    std::random_device rd;
    FPath = fs::temp_directory_path() / ("quorvel-welt-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(FPath);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
  fs::path FPath;
};

using Row = std::vector<std::optional<std::string>>;

std::string Show(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& row : rows) {
    out += "\n  (";
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ", ";
      out += row[i] ? *row[i] : "NULL";
    }
    out += ")";
  }
  return out;
}

struct QueryResult {
  std::vector<Row> rows;
  std::string error;       // the engine's message; empty on success
  bool extraStatement = false;  // something other than blanks and comments follows the first statement
};

// One engine connection. Failures come back as the engine's text, so that a
// test can say which case failed instead of stopping at the first one.
class Database {
public:
  Database(const SQLiteApi& api, const std::string& path) : FApi(api) {
    if (sqlite3_open(path.c_str(), &FDb) != SQLITE_OK) FOpenError = FDb ? FApi.errmsg(FDb) : "out of memory";
  }
  ~Database() {
    if (FDb != nullptr) FApi.close(FDb);
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& OpenError() const { return FOpenError; }

  // Runs every statement of `sql`; returns the engine's message, empty on success.
  std::string Exec(const std::string& sql) {
    if (!FOpenError.empty()) return FOpenError;
    char* message = nullptr;
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string text = message != nullptr ? message : FApi.errmsg(FDb);
    sqlite3_free(message);
    return text.empty() ? "unknown error" : text;
  }

  // Runs the first statement of `sql` and returns every row as text.
  QueryResult Query(const std::string& sql) {
    QueryResult result;
    if (!FOpenError.empty()) {
      result.error = FOpenError;
      return result;
    }
    Statement stmt(FApi);
    const char* tail = nullptr;
    if (FApi.prepare(FDb, sql.c_str(), -1, &stmt.handle, &tail) != SQLITE_OK) {
      result.error = FApi.errmsg(FDb);
      return result;
    }
    if (stmt.handle == nullptr) {
      result.error = "no statement";
      return result;
    }
    if (tail != nullptr && *tail != '\0') {
      Statement next(FApi);
      const char* ignored = nullptr;
      result.extraStatement = FApi.prepare(FDb, tail, -1, &next.handle, &ignored) != SQLITE_OK ||
                              next.handle != nullptr;
    }
    const int columns = FApi.column_count(stmt.handle);
    int rc;
    while ((rc = FApi.step(stmt.handle)) == SQLITE_ROW) {
      Row row;
      for (int i = 0; i < columns; ++i) {
        if (FApi.column_type(stmt.handle, i) == SQLITE_NULL) {
          row.emplace_back();
        } else {
          const auto* text = sqlite3_column_text(stmt.handle, i);
          row.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(stmt.handle, i))));
        }
      }
      result.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) result.error = FApi.errmsg(FDb);
    return result;
  }

  // The single value of a query that yields one row and one column.
  std::string Value(const std::string& sql) {
    QueryResult r = Query(sql);
    if (!r.error.empty()) return "error: " + r.error;
    if (r.rows.size() != 1 || r.rows[0].size() != 1 || !r.rows[0][0]) return "not one value:" + Show(r.rows);
    return *r.rows[0][0];
  }

  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    for (const Row& row : Query(sql).rows) values.push_back(row.at(0).value_or(""));
    return values;
  }

private:
  struct Statement {
    explicit Statement(const SQLiteApi& a) : api(a) {}
    ~Statement() {
      if (handle != nullptr) api.finalize(handle);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    const SQLiteApi& api;
    sqlite3_stmt* handle = nullptr;
  };

  const SQLiteApi& FApi;
  sqlite3* FDb = nullptr;
  std::string FOpenError;
};

// Loads the SQL source into a new database file at `path`; returns the
// engine's message, empty on success.
std::string BuildFromSource(const SQLiteApi& api, const std::string& path) {
  const std::string sql = ReadFile(QUORVEL_WELT_SQL);
  if (sql.empty()) return std::string("cannot read ") + QUORVEL_WELT_SQL;
  std::error_code ec;
  fs::remove(path, ec);
  Database db(api, path);
  const std::string error = db.Exec(sql);
  return error.empty() ? error : "welt.sql: " + error;
}

// The database rebuilt once for the whole run, shared by every test that only reads.
class Sample : public ::testing::Environment {
public:
  void SetUp() override {
    try {
      FLibrary.emplace();
      FApi = &FLibrary->Api();
    } catch (const Exception& e) {
      FLoadError = e.Message();
      return;
    }
    FDir = std::make_unique<TempDir>();
    FPath = FDir->File("welt.sdb");
    FLoadError = BuildFromSource(*FApi, FPath);
    FDb = std::make_unique<Database>(*FApi, FPath);
  }
  void TearDown() override {
    FDb.reset();
    FDir.reset();
    FApi = nullptr;
    FLibrary.reset();
  }

  Database& Db() const { return *FDb; }
  const std::string& LoadError() const { return FLoadError; }
  const std::string& Path() const { return FPath; }

  std::vector<std::string> Tables() const {
    return FDb->Column(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name");
  }

private:
  std::optional<SQLiteLibraryUse> FLibrary;
  const SQLiteApi* FApi = nullptr;
  std::unique_ptr<TempDir> FDir;
  std::unique_ptr<Database> FDb;
  std::string FPath;
  std::string FLoadError;
};

Sample* const TheSample = static_cast<Sample*>(::testing::AddGlobalTestEnvironment(new Sample));

class WeltDatabase : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(TheSample->LoadError(), "") << "the source does not load"; }
  Database& Db() { return TheSample->Db(); }
  const std::string& Path() { return TheSample->Path(); }
};

TEST_F(WeltDatabase, IsIntactAndEveryForeignKeyResolves) {
  EXPECT_EQ(Db().Value("PRAGMA integrity_check"), "ok");
  QueryResult dangling = Db().Query("PRAGMA foreign_key_check");
  EXPECT_EQ(dangling.error, "");
  EXPECT_TRUE(dangling.rows.empty()) << "table, rowid, parent, key:" << Show(dangling.rows);
  // Without declared keys the check above would be empty for nothing.
  for (const char* table : {"land", "stadt", "grenze", "sprache", "fluss_land"}) {
    EXPECT_FALSE(Db().Query(std::string("PRAGMA foreign_key_list(") + table + ")").rows.empty()) << table;
  }
}

// A query that lists whatever breaks the rule; it must find nothing.
struct Rule {
  const char* name;
  const char* violations;
};

void PrintTo(const Rule& rule, std::ostream* os) { *os << rule.name; }

class DataRule : public WeltDatabase, public ::testing::WithParamInterface<Rule> {};

TEST_P(DataRule, HasNoViolations) {
  QueryResult r = Db().Query(GetParam().violations);
  ASSERT_EQ(r.error, "") << GetParam().violations;
  EXPECT_TRUE(r.rows.empty()) << GetParam().violations << Show(r.rows);
}

const Rule kRules[] = {
    {"AboutEverySovereignState", "SELECT COUNT(*) FROM land HAVING COUNT(*) NOT BETWEEN 193 AND 197"},
    {"EveryBorderHasItsReverse",
     "SELECT g.land, g.nachbar FROM grenze g WHERE NOT EXISTS "
     "(SELECT 1 FROM grenze r WHERE r.land = g.nachbar AND r.nachbar = g.land)"},
    {"EveryCapitalIsAFlaggedCityOfItsCountry",
     "SELECT code, hauptstadt FROM land l WHERE NOT EXISTS "
     "(SELECT 1 FROM stadt s WHERE s.land = l.code AND s.name = l.hauptstadt AND s.hauptstadt = 1)"},
    {"OnlyTheCapitalIsFlagged",
     "SELECT s.land, s.name FROM stadt s JOIN land l ON l.code = s.land "
     "WHERE s.hauptstadt = 1 AND s.name <> l.hauptstadt"},
    {"NoCityTwiceInOneCountry", "SELECT land, name FROM stadt GROUP BY land, name HAVING COUNT(*) > 1"},
    {"EveryStateHasAnOfficialLanguage",
     "SELECT code FROM land WHERE code NOT IN (SELECT land FROM sprache WHERE amtlich = 1)"},
    {"EveryRiverCrossesAState", "SELECT name FROM fluss WHERE id NOT IN (SELECT fluss FROM fluss_land)"},
    {"CoordinatesOnTheGlobe",
     "SELECT name, breite, laenge FROM stadt WHERE breite NOT BETWEEN -90 AND 90 "
     "OR laenge NOT BETWEEN -180 AND 180"},
    {"PositiveFigures",
     "SELECT 'land', code FROM land WHERE flaeche <= 0 OR einwohner <= 0 "
     "UNION ALL SELECT 'stadt', name FROM stadt WHERE einwohner <= 0 "
     "UNION ALL SELECT 'fluss', name FROM fluss WHERE laenge <= 0 "
     "UNION ALL SELECT 'kontinent', name FROM kontinent WHERE flaeche <= 0"},
    // A digit too many or too few shows up as an impossible density or total.
    {"PlausibleDensity", "SELECT name, einwohner / flaeche FROM land WHERE einwohner / flaeche > 25000"},
    {"WorldPopulationAroundEightBillion",
     "SELECT SUM(einwohner) FROM land HAVING SUM(einwohner) NOT BETWEEN 7500000000 AND 8500000000"},
    {"NoCityLargerThanItsCountry",
     "SELECT s.name FROM stadt s JOIN land l ON s.land = l.code WHERE s.einwohner > l.einwohner"},
    {"IndependenceNotInTheFuture", "SELECT code FROM land WHERE unabhaengigkeit > '2023-12-31'"},
};

INSTANTIATE_TEST_SUITE_P(Welt, DataRule, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<Rule>& p) { return std::string(p.param.name); });

// Public facts that a lost row or a forgotten border would change.
struct Fact {
  const char* name;
  const char* query;
  const char* expected;
};

void PrintTo(const Fact& fact, std::ostream* os) { *os << fact.name; }

class KnownFact : public WeltDatabase, public ::testing::WithParamInterface<Fact> {};

TEST_P(KnownFact, Holds) { EXPECT_EQ(Db().Value(GetParam().query), GetParam().expected) << GetParam().query; }

const Fact kFacts[] = {
    {"EuropeanUnionHas27Members", "SELECT COUNT(*) FROM land WHERE eu = 1", "27"},
    {"AfricaHas54States", "SELECT COUNT(*) FROM land WHERE kontinent = 'Afrika'", "54"},
    {"SouthAmericaHas12States", "SELECT COUNT(*) FROM land WHERE kontinent = 'Südamerika'", "12"},
    {"AntarcticaHasNoState", "SELECT COUNT(*) FROM land WHERE kontinent = 'Antarktika'", "0"},
    {"GermanyHas9Neighbours", "SELECT COUNT(*) FROM grenze WHERE land = 'DEU'", "9"},
    {"ChinaHas14Neighbours", "SELECT COUNT(*) FROM grenze WHERE land = 'CHN'", "14"},
    {"BrazilBordersAllButTwoOfSouthAmerica",
     "SELECT group_concat(code) FROM (SELECT code FROM land WHERE kontinent = 'Südamerika' AND code <> 'BRA' "
     "AND code NOT IN (SELECT nachbar FROM grenze WHERE land = 'BRA') ORDER BY code)",
     "CHL,ECU"},
    {"NileFlowsThroughEthiopiaWithTheBlueNile",
     "SELECT COUNT(*) FROM fluss_land JOIN fluss ON fluss.id = fluss_land.fluss WHERE fluss.name = 'Nil' "
     "AND fluss_land.land = 'ETH'",
     "1"},
    {"DanubeFlowsThrough10States",
     "SELECT COUNT(*) FROM fluss_land JOIN fluss ON fluss.id = fluss_land.fluss WHERE fluss.name = 'Donau'", "10"},
    {"SwitzerlandHas4OfficialLanguages", "SELECT COUNT(*) FROM sprache WHERE land = 'CHE' AND amtlich = 1", "4"},
    {"IndependenceYearOfAfrica",
     "SELECT COUNT(*) FROM land WHERE kontinent = 'Afrika' AND unabhaengigkeit LIKE '1960-%'", "17"},
};

INSTANTIATE_TEST_SUITE_P(Welt, KnownFact, ::testing::ValuesIn(kFacts),
                         [](const ::testing::TestParamInfo<Fact>& p) { return std::string(p.param.name); });

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The grid shows a column by its declared type: VARCHAR(n) as text cut after
// n bytes, INTEGER as 32 bits that wrap, TEXT only as "(MEMO)". Each declared
// type that may occur, with a query for the values the grid would show wrongly.
std::optional<std::string> MisshownValues(const std::string& table, const std::string& column,
                                          const std::string& declared) {
  static const std::regex varchar(R"(VARCHAR\((\d+)\))", std::regex::icase);
  const std::string c = Quoted(column);
  std::string bad;
  std::smatch m;
  if (std::regex_match(declared, m, varchar)) {
    bad = "typeof(" + c + ") <> 'text' OR length(CAST(" + c + " AS BLOB)) > " + m[1].str();
  } else if (declared == "INTEGER") {
    bad = "typeof(" + c + ") <> 'integer' OR " + c + " NOT BETWEEN -2147483648 AND 2147483647";
  } else if (declared == "BIGINT") {
    bad = "typeof(" + c + ") <> 'integer'";
  } else if (declared == "REAL") {
    bad = "typeof(" + c + ") <> 'real'";
  } else if (declared == "BOOLEAN") {
    bad = "typeof(" + c + ") <> 'integer' OR " + c + " NOT IN (0, 1)";
  } else if (declared == "DATE") {
    // date() alone lets 30 February through; the round trip over the day number does not.
    bad = "typeof(" + c + ") <> 'text' OR date(julianday(" + c + ")) IS NOT " + c;
  } else {
    return std::nullopt;
  }
  return "SELECT " + c + " FROM " + Quoted(table) + " WHERE " + c + " IS NOT NULL AND (" + bad + ") LIMIT 5";
}

TEST_F(WeltDatabase, EveryValueShowsUncutInItsGridColumn) {
  const std::vector<std::string> tables = TheSample->Tables();
  ASSERT_FALSE(tables.empty());
  for (const std::string& table : tables) {
    for (const Row& info : Db().Query("PRAGMA table_info(" + Quoted(table) + ")").rows) {
      const std::string column = info.at(1).value_or("");
      const std::string declared = info.at(2).value_or("");
      const std::string where = table + "." + column + " " + declared;
      const std::optional<std::string> query = MisshownValues(table, column, declared);
      if (!query) {
        ADD_FAILURE() << where << ": a declared type the grid does not show as intended";
        continue;
      }
      QueryResult r = Db().Query(*query);
      EXPECT_EQ(r.error, "") << *query;
      EXPECT_TRUE(r.rows.empty()) << where << ":" << Show(r.rows);
    }
  }
}

// A plain SELECT on a table makes the program ask the engine for the table's
// columns and indexes by these statements; each must work on every table.
TEST_F(WeltDatabase, KeyLookupWorksOnEveryTable) {
  for (const std::string& table : TheSample->Tables()) {
    EXPECT_EQ(Db().Exec("PRAGMA table_info(" + table + ");"), "") << table;
    EXPECT_EQ(Db().Exec("PRAGMA index_list(" + table + ");"), "") << table;
    for (const Row& index : Db().Query("PRAGMA index_list(" + table + ")").rows) {
      EXPECT_EQ(Db().Exec("PRAGMA index_info(" + index.at(1).value_or("") + ");"), "") << table;
    }
    bool hasKey = false;
    for (const Row& info : Db().Query("PRAGMA table_info(" + table + ")").rows) hasKey |= info.at(5) != "0";
    EXPECT_TRUE(hasKey) << table << " has no primary key";
    EXPECT_EQ(Db().Query("SELECT * FROM " + table).error, "") << table;
  }
}

// Exercise number -> text under it (the expected count line, or a solution).
struct Exercises {
  std::map<int, std::string> entries;
  std::vector<std::string> problems;
};

// Walks `text` line by line (a trailing CR dropped): a line that matches
// `marker` starts the exercise its first group numbers; every other line goes
// to `onLine(current exercise or 0, line, out)`.
template <typename OnLine>
Exercises ParseExercises(const std::string& text, const std::regex& marker, OnLine onLine) {
  Exercises out;
  std::istringstream lines(text);
  std::string line;
  int current = 0;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_match(line, m, marker)) {
      current = std::stoi(m[1].str());
      if (out.entries.count(current) != 0) out.problems.push_back("Aufgabe " + m[1].str() + " twice");
      out.entries[current];
    } else {
      onLine(current, line, out);
    }
  }
  return out;
}

Exercises ParseWorksheet(const std::string& text) {
  static const std::regex heading(R"(^#+\s*Aufgabe\s+(\d+)\s*$)");
  static const std::regex expected(R"(^Erwartet:\s*(\d+)\s+(Datensatz|Datensätze)\s*$)");
  Exercises out = ParseExercises(text, heading, [](int current, const std::string& line, Exercises& ex) {
    std::smatch m;
    if (!std::regex_match(line, m, expected)) return;
    if (current == 0 || !ex.entries[current].empty()) {
      ex.problems.push_back("stray line: " + line);
    } else {
      ex.entries[current] = m[1].str();
    }
  });
  for (const auto& [number, count] : out.entries) {
    if (count.empty()) out.problems.push_back("Aufgabe " + std::to_string(number) + " states no count");
  }
  return out;
}

Exercises ParseSolutions(const std::string& text) {
  static const std::regex marker(R"(^--\s*Aufgabe\s+(\d+)\s*$)");
  return ParseExercises(text, marker, [](int current, const std::string& line, Exercises& ex) {
    if (current != 0) ex.entries[current] += line + "\n";
  });
}

TEST(Worksheet, ParsersFindNumbersCountsAndQueries) {
  const Exercises sheet = ParseWorksheet(
      "# Blatt\n### Aufgabe 1\nText\n\nErwartet: 195 Datensätze\r\n## Aufgabe 2\nErwartet: 1 Datensatz\n"
      "### Aufgabe 3\nohne Zahl\nErwartet: viele Datensätze\n");
  EXPECT_EQ(sheet.entries, (std::map<int, std::string>{{1, "195"}, {2, "1"}, {3, ""}}));
  EXPECT_EQ(sheet.problems, std::vector<std::string>{"Aufgabe 3 states no count"});

  const Exercises solutions = ParseSolutions("-- Kopf\nSELECT 0;\n-- Aufgabe 1\nSELECT 1;\n-- Aufgabe 2\n-- Hinweis\nSELECT\n  2;\n");
  EXPECT_EQ(solutions.entries,
            (std::map<int, std::string>{{1, "SELECT 1;\n"}, {2, "-- Hinweis\nSELECT\n  2;\n"}}));
  EXPECT_TRUE(solutions.problems.empty());
}

// One exercise as a pupil does it: its query with the count the sheet
// states; where the sheet asks for a change ("-- Danach:" in the solutions),
// that statement, and the query again with the count it then gives.
struct Exercise {
  int number = 0;
  std::string expected;
  std::string query;
  std::string change;
  std::string again;
};

// The sheet's exercises with their solutions, in order; what does not fit
// together goes to `problems`.
std::vector<Exercise> ReadExercises(std::vector<std::string>& problems) {
  const std::string sheetText = ReadFile(QUORVEL_WORKSHEET);
  const Exercises sheet = ParseWorksheet(sheetText);
  const Exercises solutions = ParseSolutions(ReadFile(QUORVEL_WORKSHEET_SOLUTIONS));
  problems = sheet.problems;
  problems.insert(problems.end(), solutions.problems.begin(), solutions.problems.end());
  static const std::regex change(R"(^-- Danach: (.*;)$)");
  static const std::regex again(R"(noch einmal: (\d+) Datens)");
  std::vector<Exercise> out;
  int expectedNumber = 1;
  for (const auto& [number, count] : sheet.entries) {
    if (number != expectedNumber++) problems.push_back("exercises are not numbered 1, 2, 3, ...");
    const auto solution = solutions.entries.find(number);
    if (solution == solutions.entries.end()) {
      problems.push_back("Aufgabe " + std::to_string(number) + " has no solution");
      continue;
    }
    Exercise e{number, count, solution->second, {}, {}};
    std::smatch m;
    std::istringstream lines(solution->second);
    for (std::string line; std::getline(lines, line);)
      if (std::regex_match(line, m, change)) e.change = m[1].str();
    if (std::regex_search(solution->second, m, again)) e.again = m[1].str();
    if (e.change.empty() != e.again.empty())
      problems.push_back("Aufgabe " + std::to_string(number) + ": a change without a count after it, or the other way round");
    // The pupil copies the statement from the sheet.
    if (!e.change.empty() && sheetText.find(e.change) == std::string::npos)
      problems.push_back("Aufgabe " + std::to_string(number) + ": the sheet does not give " + e.change);
    out.push_back(std::move(e));
  }
  for (const auto& entry : solutions.entries)
    if (sheet.entries.count(entry.first) == 0)
      problems.push_back("solution for Aufgabe " + std::to_string(entry.first) + " has no exercise");
  return out;
}

// Runs `e` on `db` as the pupil does; each count that differs from the
// sheet's is added to `failures`.
void Work(Database& db, const Exercise& e, std::vector<std::string>& failures) {
  const std::string name = "Aufgabe " + std::to_string(e.number);
  auto count = [&](const std::string& step, const std::string& want) {
    QueryResult r = db.Query(e.query);
    if (!r.error.empty()) failures.push_back(name + step + ": " + r.error);
    // The program carries out only the first statement of a text.
    else if (r.extraStatement) failures.push_back(name + " holds more than one statement");
    else if (std::to_string(r.rows.size()) != want)
      failures.push_back(name + step + ": the sheet says " + want + ", the query finds " + std::to_string(r.rows.size()));
  };
  count("", e.expected);
  if (e.change.empty()) return;
  const std::string error = db.Exec(e.change);
  if (!error.empty()) failures.push_back(name + ", the change: " + error);
  count(", after the change", e.again);
}

// Each exercise alone, as when a class starts at an exercise of its own:
// every change is undone before the next one.
TEST_F(WeltDatabase, EachWorksheetExerciseDoneAloneGivesItsStatedCounts) {
  std::vector<std::string> problems, failures;
  const std::vector<Exercise> exercises = ReadExercises(problems);
  EXPECT_EQ(problems, std::vector<std::string>{});
  ASSERT_FALSE(exercises.empty()) << "no exercise found in " << QUORVEL_WORKSHEET;
  for (const Exercise& e : exercises) {
    ASSERT_EQ(Db().Exec("BEGIN"), "");
    Work(Db(), e, failures);
    ASSERT_EQ(Db().Exec("ROLLBACK"), "");
  }
  EXPECT_EQ(failures, std::vector<std::string>{});
}

// The whole sheet in order on one connection, as in one lesson: every
// change stays in the one transaction; after it is rolled back (the program
// ends), each exercise finds what the sheet states again.
TEST_F(WeltDatabase, TheWorksheetDoneInOrderInOneSittingGivesEveryStatedCount) {
  std::vector<std::string> problems, failures;
  const std::vector<Exercise> exercises = ReadExercises(problems);
  ASSERT_FALSE(exercises.empty());
  ASSERT_EQ(Db().Exec("BEGIN"), "");
  for (const Exercise& e : exercises) Work(Db(), e, failures);
  ASSERT_EQ(Db().Exec("ROLLBACK"), "");
  EXPECT_EQ(failures, std::vector<std::string>{});
  for (const Exercise& e : exercises)
    EXPECT_EQ(std::to_string(Db().Query(e.query).rows.size()), e.expected) << "Aufgabe " << e.number << " after the restart";
}

// What the sheet tells pupils they will see, as the program's data layer
// and the grid's text rules show it on a German desktop.
TEST_F(WeltDatabase, WhatTheWorksheetSaysThePupilsSeeHolds) {
  DataObjects objects(Path());
  TSQLQuery& SQLQuery1 = objects.SQLQuery1;
  const QLocale german(QLocale::German, QLocale::Germany);

  // The kind of the first column and the grid's text of its first cell, or the failure.
  auto firstCell = [&](const std::string& sql) -> std::pair<TFieldType, std::string> {
    SQLQuery1.Close();
    SQLQuery1.SetSQL(sql);
    try {
      SQLQuery1.Open();
    } catch (const Exception& e) {
      return {ftUnknown, "failed: " + e.Message()};
    }
    const TField& field = SQLQuery1.Fields(0);
    return {field.DataType(), GridRules::DisplayText(field.DataType(), field.ValueAt(0), field.ClassName(), german).toStdString()};
  };
  struct Seen {
    const char* note;
    const char* sql;
    TFieldType kind;
    const char* text;
  };
  const Seen seen[] = {
      {"eu is a tick box, without text", "SELECT eu FROM land WHERE code = 'DEU'", ftBoolean, ""},
      {"a stored date in the desktop's form", "SELECT unabhaengigkeit FROM land WHERE code = 'NAM'", ftDate, "21.03.1990"},
      {"a computed date in the stored form", "SELECT MIN(unabhaengigkeit) FROM land", ftString, "1776-07-04"},
      {"a decimal comma in the grid", "SELECT breite FROM stadt WHERE name = 'Wien'", ftFloat, "48,21"},
      {"sqlite_master's names show (MEMO)", "SELECT name FROM sqlite_master WHERE name = 'land'", ftMemo, "(MEMO)"},
      {"cast, they show", "SELECT CAST(name AS VARCHAR(30)) AS name FROM sqlite_master WHERE name = 'land'", ftString, "land"},
  };
  for (const Seen& s : seen) {
    const auto [kind, text] = firstCell(s.sql);
    EXPECT_EQ(kind, s.kind) << s.note;
    EXPECT_EQ(text, s.text) << s.note;
  }
  // The sheet's example dates each find their country.
  EXPECT_EQ(Db().Value("SELECT name FROM land WHERE unabhaengigkeit = '1990-03-21'"), "Namibia");
  EXPECT_EQ(Db().Value("SELECT name FROM land WHERE unabhaengigkeit = '1922-02-28'"), "Ägypten");
  EXPECT_EQ(Db().Value("SELECT COUNT(*) FROM land WHERE unabhaengigkeit = '28.02.1922'"), "0");

  // The engine's messages, in English, as the sheet quotes them.
  const std::pair<const char*, const char*> messages[] = {
      {"SELECT * FROM laender", "no such table: laender"},
      {"SELECT einwohnerzahl FROM land", "no such column: einwohnerzahl"},
      {"SELECT * FORM land", "near \"FORM\": syntax error"},
  };
  for (const auto& [sql, message] : messages) {
    const std::string got = firstCell(sql).second;
    EXPECT_NE(got.find(message), std::string::npos) << sql << ": " << got;
    EXPECT_NE(ReadFile(QUORVEL_WORKSHEET).find(std::string(message).substr(0, 16)), std::string::npos)
        << "the sheet does not quote " << message;
  }
  SQLQuery1.Close();
}

// What a pupil meets: the program's own data layer, wired as the main window
// wires it, opens every table and every worksheet solution with the key
// lookup and the value conversions, and counts what the engine counts.
TEST_F(WeltDatabase, TheProgramOpensEveryTableAndSolution) {
  DataObjects objects(Path());
  TSQLQuery& SQLQuery1 = objects.SQLQuery1;

  // Opens `sql`, moves to the last row and returns the row count, or the failure.
  auto countRows = [&SQLQuery1](const std::string& sql) -> std::string {
    SQLQuery1.Close();
    SQLQuery1.SetSQL(sql);
    try {
      SQLQuery1.Open();
      SQLQuery1.Last();
      return std::to_string(SQLQuery1.RecNo());
    } catch (const Exception& e) {
      return "failed: " + e.Message();
    }
  };

  for (const std::string& table : TheSample->Tables()) {
    const std::string sql = "SELECT * FROM " + table;
    EXPECT_EQ(countRows(sql), Db().Value("SELECT COUNT(*) FROM " + table)) << sql;
    for (int i = 0; SQLQuery1.Active() && i < SQLQuery1.FieldCount(); ++i) {
      const TField& field = SQLQuery1.Fields(i);
      EXPECT_TRUE(field.DataType() != ftMemo && field.DataType() != ftWideMemo && field.DataType() != ftBlob)
          << table << "." << field.FieldName() << " would show no values in the grid";
    }
  }
  const Exercises solutions = ParseSolutions(ReadFile(QUORVEL_WORKSHEET_SOLUTIONS));
  ASSERT_FALSE(solutions.entries.empty());
  for (const auto& [number, sql] : solutions.entries) {
    EXPECT_EQ(countRows(sql), std::to_string(Db().Query(sql).rows.size())) << "Aufgabe " << number;
  }
  SQLQuery1.Close();
}

// The build turns the same source into build/data/welt.sdb with the sqlite3
// shell; it must hold exactly what the source says.
TEST_F(WeltDatabase, BuiltSampleHoldsWhatTheSourceSays) {
  ASSERT_TRUE(fs::exists(QUORVEL_WELT_SDB)) << QUORVEL_WELT_SDB << " was not built";
  ASSERT_EQ(Db().Exec(std::string("ATTACH DATABASE '") + QUORVEL_WELT_SDB + "' AS built"), "");
  EXPECT_EQ(Db().Value("SELECT COUNT(*) FROM (SELECT type, name, sql FROM main.sqlite_master "
                       "EXCEPT SELECT type, name, sql FROM built.sqlite_master)"),
            "0");
  EXPECT_EQ(Db().Value("SELECT COUNT(*) FROM built.sqlite_master"), Db().Value("SELECT COUNT(*) FROM main.sqlite_master"));
  for (const std::string& table : TheSample->Tables()) {
    EXPECT_EQ(Db().Value("SELECT COUNT(*) FROM built." + table), Db().Value("SELECT COUNT(*) FROM main." + table))
        << table;
    EXPECT_EQ(Db().Value("SELECT COUNT(*) FROM (SELECT * FROM main." + table + " EXCEPT SELECT * FROM built." +
                         table + ")"),
              "0")
        << table << " differs from the source";
  }
  EXPECT_EQ(Db().Exec("DETACH DATABASE built"), "");
}

TEST(WeltSource, BuildsTheSameBytesEachTime) {
  const SQLiteLibraryUse library;
  const SQLiteApi& api = library.Api();
  TempDir dir;
  const std::string first = dir.File("a.sdb");
  const std::string second = dir.File("b.sdb");
  EXPECT_EQ(BuildFromSource(api, first), "");
  EXPECT_EQ(BuildFromSource(api, second), "");
  const std::string bytes = ReadFile(first);
  EXPECT_FALSE(bytes.empty());
  EXPECT_TRUE(bytes == ReadFile(second)) << "two builds from welt.sql differ";
}

}  // namespace
