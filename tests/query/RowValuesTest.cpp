#include "RowValues.h"

#include "SQLiteLibrary.h"
#include "StatementDataSet.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A stand-in for the engine's column lookup: the value of column c of the
// current row lies at Cells[Rows[row][c]]; every lookup is counted.
struct FakeEngine {
  std::vector<std::vector<int>> Rows;  // per row, the cell of each column
  std::size_t Row = 0;
  int Lookups = 0;
  alignas(8) char Cells[4096] = {};
};
FakeEngine* Engine = nullptr;

sqlite3_value* FakeColumnValue(sqlite3_stmt*, int col) {
  ++Engine->Lookups;
  return reinterpret_cast<sqlite3_value*>(&Engine->Cells[Engine->Rows[Engine->Row][static_cast<std::size_t>(col)]]);
}

// Every column handed out is where the engine's lookup puts it, whatever the
// layout; a row lying where an array already checked lies costs one lookup.
TEST(RowValues, EveryValueIsWhereTheEngineKeepsIt) {
  const struct {
    const char* layout;
    std::vector<std::vector<int>> rows;
    int lookupsAfterFirstRow;  // per later row; -1: not counted
  } cases[] = {
      {"one array for every row", {{0, 56, 112, 168}, {0, 56, 112, 168}, {0, 56, 112, 168}}, 1},
      {"the array moves, then stays", {{0, 56, 112}, {800, 856, 912}, {800, 856, 912}}, -1},
      {"the row moves where no array lies", {{0, 56, 112}, {800, 856, 1500}, {0, 56, 112}}, -1},
      {"one column out of line", {{0, 56, 400, 168}, {0, 56, 400, 168}}, -1},
      {"every column the same value (no row)", {{64, 64, 64}, {64, 64, 64}}, -1},
      {"columns in falling order", {{200, 100, 0}, {200, 100, 0}}, -1},
      {"a single column", {{8}, {8}, {8}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    FakeEngine engine;
    engine.Rows = c.rows;
    Engine = &engine;
    SQLiteApi api;
    api.column_value = &FakeColumnValue;
    auto* stmt = reinterpret_cast<sqlite3_stmt*>(&engine);
    RowValues values;
    for (engine.Row = 0; engine.Row < c.rows.size(); ++engine.Row) {
      const std::vector<int>& cells = c.rows[engine.Row];
      const int count = static_cast<int>(cells.size());
      const int before = engine.Lookups;
      values.Take(api, stmt, count);
      for (int col = 0; col < count; ++col)
        EXPECT_EQ(reinterpret_cast<char*>(values[col]), &engine.Cells[cells[static_cast<std::size_t>(col)]])
            << "row " << engine.Row << " column " << col;
      if (engine.Row > 0 && c.lookupsAfterFirstRow >= 0) {
        EXPECT_EQ(engine.Lookups - before, c.lookupsAfterFirstRow);
      }
    }
  }
  Engine = nullptr;
}

// A checked array belongs to its statement: another statement, or the same
// one forgotten, is checked again before its values are taken from an array.
TEST(RowValues, ACheckedArrayIsNotCarriedToAnotherStatement) {
  FakeEngine engine;
  engine.Rows = {{0, 56, 112}, {0, 56, 400}};
  Engine = &engine;
  SQLiteApi api;
  api.column_value = &FakeColumnValue;
  char statements[2];
  const auto check = [&](RowValues& values, sqlite3_stmt* stmt) {
    values.Take(api, stmt, 3);
    EXPECT_EQ(reinterpret_cast<char*>(values[2]), &engine.Cells[engine.Rows[engine.Row][2]]);
  };
  RowValues values;
  check(values, reinterpret_cast<sqlite3_stmt*>(&statements[0]));
  engine.Row = 1;  // same start, a different layout
  check(values, reinterpret_cast<sqlite3_stmt*>(&statements[1]));
  engine.Row = 0;
  check(values, reinterpret_cast<sqlite3_stmt*>(&statements[1]));
  values.Forget();
  engine.Row = 1;
  check(values, reinterpret_cast<sqlite3_stmt*>(&statements[1]));
  Engine = nullptr;
}

// The real engine: rows of a compound statement, of arms with numbers, texts
// and NULLs, and of a sort, load as the values they are.
TEST(RowValues, EngineRowsLoadAsTheirValues) {
  StatementDataSet q;
  q.Exec("CREATE TABLE t(a INTEGER, b TEXT, c REAL); INSERT INTO t VALUES (3, 'drei', 0.5), (1, NULL, 2.5);");
  q.SetSQL(
      "SELECT a, b, c FROM t UNION ALL SELECT 7, 'sieben' || 7, NULL UNION ALL "
      "SELECT * FROM (SELECT a + 10, upper(b), c * 2 FROM t ORDER BY a)");
  q.Open();
  // Per row: the integer, the text and the real, "-" for NULL.
  const std::vector<std::string> expected = {"3|drei|0.5", "1|-|2.5", "7|sieben7|-", "11|-|5", "13|DREI|1"};
  std::vector<std::string> rows;
  for (q.First(); !q.Eof(); q.Next()) {
    const TFieldValue a = q.Fields(0).Value(), b = q.Fields(1).Value(), c = q.Fields(2).Value();
    std::ostringstream row;
    row << (a.IsNull ? "-" : std::to_string(a.Int)) << '|' << (b.IsNull ? "-" : std::string(b.Bytes)) << '|';
    if (c.IsNull)
      row << '-';
    else
      row << c.Float;
    rows.push_back(row.str());
  }
  EXPECT_EQ(rows, expected);
}

}  // namespace
