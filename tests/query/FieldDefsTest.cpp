/*
 * Runs statements through a data set and checks what its fields report about each result column:
 * name, kind, size, precision and display properties. The kind comes from the column's declared
 * type where that is recognised, and otherwise from the value in the first row, with a
 * 255-character string as the fallback. Each case builds its own data set, gives it a statement,
 * opens it and reads the fields from the open result. Several cases create a table under the same
 * name, so they rely on a new data set starting from a database without it.
 */
#include "StatementDataSet.h"

#include <gtest/gtest.h>

namespace {

// One declared type and what the field must report for it. For the BCD kinds `size` carries the
// scale and `precision` the total digits, so NUMERIC(10,2) expects 2 and 10; for strings and bytes
// `size` is the length.
struct DeclCase {
  const char* declared;
  TFieldType kind;
  int size;
  int precision;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DeclCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const DeclCase& c, std::ostream* os) { *os << '"' << c.declared << '"'; }

class DeclaredType : public testing::TestWithParam<DeclCase> {};

// Each declared type goes through a real table, so the text is the one the
// engine hands back; the table is empty, so no storage class can help.
TEST_P(DeclaredType, GivesKindSizeAndPrecision) {
  const DeclCase& c = GetParam();
  StatementDataSet q;
  // An empty `declared` yields "CREATE TABLE t(c )", which SQLite accepts as a column without a
  // type.
  q.Exec(std::string("CREATE TABLE t(c ") + c.declared + ")");
  q.SetSQL("SELECT c FROM t");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 1);
  const TField& f = q.Fields(0);
  EXPECT_EQ(f.FieldName(), "c");
  EXPECT_EQ(f.DataType(), c.kind);
  EXPECT_EQ(f.Size(), c.size);
  EXPECT_EQ(f.Precision(), c.precision);
}

// NUMERIC and DECIMAL split on digits and scale. With scale 0, up to 18 digits give ftLargeint and
// 19 give ftFMTBcd; a scale of 1 to 4 gives ftBCD up to 18 digits, and either limit passed gives
// ftFMTBcd, as in (19,4) and (10,5). String lengths are capped at 32767, a negative one falls back
// to 255 and an explicit 0 stays 0. Too large a precision is capped at 2147483647. Matching
// ignores case and goes by prefix, so INTERVAL is taken as INT.
INSTANTIATE_TEST_SUITE_P(
    Table, DeclaredType,
    testing::Values(
        // every entry, in the order they are tried
        DeclCase{"INT", ftInteger, 0, 0}, DeclCase{"integer", ftInteger, 0, 0},
        DeclCase{"LARGEINT", ftLargeint, 0, 0}, DeclCase{"BIGINT", ftLargeint, 0, 0},
        DeclCase{"SMALLINT", ftSmallint, 0, 0}, DeclCase{"TINYINT", ftSmallint, 0, 0},
        DeclCase{"WORD", ftWord, 0, 0}, DeclCase{"Boolean", ftBoolean, 0, 0},
        DeclCase{"REAL", ftFloat, 0, 0}, DeclCase{"FLOAT", ftFloat, 0, 0},
        DeclCase{"DOUBLE PRECISION", ftFloat, 0, 0}, DeclCase{"TIMESTAMP", ftDateTime, 0, 0},
        DeclCase{"DATETIME", ftDateTime, 0, 0}, DeclCase{"date", ftDate, 0, 0},
        DeclCase{"TIME", ftTime, 0, 0}, DeclCase{"CURRENCY", ftCurrency, 0, 0},
        DeclCase{"MONEY", ftCurrency, 0, 0}, DeclCase{"VARCHAR", ftString, 255, 0},
        DeclCase{"CHAR(10)", ftFixedChar, 10, 0}, DeclCase{"NUMERIC", ftLargeint, 0, 0},
        DeclCase{"DECIMAL", ftLargeint, 0, 0}, DeclCase{"TEXT", ftMemo, 0, 0},
        DeclCase{"CLOB", ftMemo, 0, 0}, DeclCase{"BLOB", ftBlob, 0, 0},
        DeclCase{"NCHAR(4)", ftFixedWideChar, 4, 0}, DeclCase{"NVARCHAR(7)", ftWideString, 7, 0},
        DeclCase{"NCLOB", ftWideMemo, 0, 0}, DeclCase{"VARBINARY(16)", ftVarBytes, 16, 0},
        DeclCase{"BINARY(8)", ftBytes, 8, 0},
        // prefixes: the first entry that fits wins
        DeclCase{"CHARACTER VARYING(20)", ftFixedChar, 20, 0}, DeclCase{"INTERVAL", ftInteger, 0, 0},
        DeclCase{"DATETIME2", ftDateTime, 0, 0}, DeclCase{"TIMESTAMPTZ", ftDateTime, 0, 0},
        DeclCase{"TIMETZ", ftTime, 0, 0}, DeclCase{"TEXT(5)", ftMemo, 0, 0},
        // no entry: untyped, and no row, so a string
        DeclCase{"STRING", ftString, 255, 0}, DeclCase{"NUMBER", ftString, 255, 0},
        DeclCase{"", ftString, 255, 0}, DeclCase{"UNSIGNED BIG INT", ftString, 255, 0},
        // sizes
        DeclCase{"VARCHAR(30)", ftString, 30, 0}, DeclCase{"varchar( 12 )", ftString, 12, 0},
        DeclCase{"VARCHAR(32767)", ftString, 32767, 0}, DeclCase{"VARCHAR(40000)", ftString, 32767, 0},
        DeclCase{"VARCHAR(99999999999999999999)", ftString, 32767, 0}, DeclCase{"VARCHAR(0)", ftString, 0, 0},
        DeclCase{"VARCHAR(+5)", ftString, 5, 0},
        DeclCase{"VARCHAR(-5)", ftString, 255, 0}, DeclCase{"CHAR(10,2)", ftFixedChar, 10, 0},
        // NUMERIC and DECIMAL precision and scale
        DeclCase{"NUMERIC(18)", ftLargeint, 0, 0}, DeclCase{"NUMERIC(10,0)", ftLargeint, 0, 0},
        DeclCase{"NUMERIC(19)", ftFMTBcd, 0, 19}, DeclCase{"NUMERIC(10,2)", ftBCD, 2, 10},
        DeclCase{"DECIMAL(18, 4)", ftBCD, 4, 18}, DeclCase{"DECIMAL(19,4)", ftFMTBcd, 4, 19},
        DeclCase{"NUMERIC(10,5)", ftFMTBcd, 5, 10}, DeclCase{"NUMERIC(14)", ftLargeint, 0, 0},
        DeclCase{"NUMERIC(4,4)", ftBCD, 4, 4}, DeclCase{"NUMERIC(2,6)", ftFMTBcd, 6, 2},
        DeclCase{"DECIMAL(99999999999,2)", ftFMTBcd, 2, 2147483647}));

// These expressions have no declared type, so the value decides: count(*) yields an integer and
// gives ftLargeint, avg(x) yields a real and gives ftFloat. A NULL tells nothing and ends as a
// string of 255.
TEST(FieldDefs, UntypedColumnsTakeTheStorageClassOfTheFirstRow) {
  struct Case {
    const char* expression;
    TFieldType kind;
    int size;
  } cases[] = {
      {"count(*)", ftLargeint, 0},  {"avg(x)", ftFloat, 0},      {"x'00ff'", ftBlob, 0},
      {"'a' || x", ftString, 255},  {"NULL", ftString, 255},     {"x + 0.5", ftFloat, 0},
      {"max(x)", ftLargeint, 0},
  };
  for (const Case& c : cases) {
    StatementDataSet q;
    q.SetSQL(Numbers(3, c.expression));
    q.Open();
    // A wrong count ends the whole test, not just this case, because Fields(0) is read next; the
    // EXPECTs below let the remaining cases run.
    ASSERT_EQ(q.FieldCount(), 1);
    EXPECT_EQ(q.Fields(0).DataType(), c.kind) << c.expression;
    EXPECT_EQ(q.Fields(0).Size(), c.size) << c.expression;
  }
}

// Names are settled from left to right, and a column already named is not renamed for a later one.
// For a, a, A_2, a, a the second becomes a_1 and A_2 is free and stays; the fourth finds _1 and _2
// taken and becomes a_3, the fifth a_4. Each column keeps its own spelling, so A after a becomes
// A_1.
TEST(FieldDefs, NamesAreMadeUniqueIgnoringCase) {
  struct Case {
    const char* select;
    std::vector<std::string> names;
  } cases[] = {
      {"SELECT 1 AS name, 2 AS name", {"name", "name_1"}},
      {"SELECT 1 AS a, 2 AS A, 3 AS a", {"a", "A_1", "a_2"}},
      {"SELECT 1 AS a, 2 AS a_1, 3 AS a", {"a", "a_1", "a_2"}},
      {"SELECT 1 AS a, 2 AS a, 3 AS a_1", {"a", "a_1", "a_1_1"}},
      // A suffix taken by a later column is skipped by every search after it.
      {"SELECT 1 AS a, 2 AS a, 3 AS A_2, 4 AS a, 5 AS a", {"a", "a_1", "A_2", "a_3", "a_4"}},
      {"SELECT 1 AS a_1, 2 AS a, 3 AS a, 4 AS A", {"a_1", "a", "a_2", "A_3"}},
      {"SELECT 1 AS \"\", 2 AS \"\"", {"", "_1"}},
      {"SELECT 1 AS \"Ä\", 2 AS \"ä\"", {"Ä", "ä"}},  // ASCII folding only
  };
  for (const Case& c : cases) {
    StatementDataSet q;
    q.SetSQL(c.select);
    q.Open();
    std::vector<std::string> names;
    for (int i = 0; i < q.FieldCount(); ++i) names.push_back(q.Fields(i).FieldName());
    // Comparing whole lists also catches a missing or extra column.
    EXPECT_EQ(names, c.names) << c.select;
  }
}

TEST(FieldDefs, ExpressionAndJoinColumnsOfTables) {
  StatementDataSet q;
  q.Exec("CREATE TABLE a(id INTEGER, name VARCHAR(20)); CREATE TABLE b(id INTEGER, name TEXT)");
  // The joined row is needed for `a.id + 0`: with no row that untyped column would come out as a
  // string, not ftLargeint.
  q.Exec("INSERT INTO a VALUES (1, 'x'); INSERT INTO b VALUES (1, 'y')");
  q.SetSQL("SELECT a.name, b.name, a.id + 0, a.id FROM a JOIN b ON a.id = b.id");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 4);
  EXPECT_EQ(q.Fields(0).FieldName(), "name");
  EXPECT_EQ(q.Fields(0).DataType(), ftString);
  // SQLite names both columns plain "name", without the table, so the second takes a suffix; its
  // type still comes from b's own declaration.
  EXPECT_EQ(q.Fields(1).FieldName(), "name_1");
  EXPECT_EQ(q.Fields(1).DataType(), ftMemo);
  EXPECT_EQ(q.Fields(2).DataType(), ftLargeint);  // an expression has no declared type
  EXPECT_EQ(q.Fields(3).DataType(), ftInteger);
}

// Strings are as wide as their size and booleans 5; NUMERIC(20,2) takes 21, one more than its
// precision, and the other kinds here take 10. Numeric kinds align right, while dates, booleans,
// text and binary align left.
TEST(FieldProperties, DisplayWidthAlignmentAndClassByKind) {
  struct Case {
    const char* declared;
    int width;
    TAlignment alignment;
    const char* className;
  } cases[] = {
      {"VARCHAR(30)", 30, taLeftJustify, "TStringField"},
      {"CHAR(3)", 3, taLeftJustify, "TStringField"},
      {"NVARCHAR(9)", 9, taLeftJustify, "TWideStringField"},
      {"NCHAR(2)", 2, taLeftJustify, "TWideStringField"},
      {"", 255, taLeftJustify, "TStringField"},
      {"BOOLEAN", 5, taLeftJustify, "TBooleanField"},
      {"NUMERIC(10,2)", 10, taRightJustify, "TBCDField"},
      {"NUMERIC(20,2)", 21, taRightJustify, "TFMTBCDField"},
      {"INTEGER", 10, taRightJustify, "TIntegerField"},
      {"SMALLINT", 10, taRightJustify, "TSmallintField"},
      {"WORD", 10, taRightJustify, "TWordField"},
      {"BIGINT", 10, taRightJustify, "TLargeintField"},
      {"REAL", 10, taRightJustify, "TFloatField"},
      {"MONEY", 10, taRightJustify, "TCurrencyField"},
      {"DATE", 10, taLeftJustify, "TDateField"},
      {"TIME", 10, taLeftJustify, "TTimeField"},
      {"DATETIME", 10, taLeftJustify, "TDateTimeField"},
      {"TEXT", 10, taLeftJustify, "TMemoField"},
      {"NCLOB", 10, taLeftJustify, "TWideMemoField"},
      {"BLOB", 10, taLeftJustify, "TBlobField"},
      {"BINARY(4)", 10, taLeftJustify, "TBytesField"},
      {"VARBINARY(4)", 10, taLeftJustify, "TVarBytesField"},
  };
  for (const Case& c : cases) {
    StatementDataSet q;
    q.Exec(std::string("CREATE TABLE t(c ") + c.declared + ")");
    q.SetSQL("SELECT c FROM t");
    q.Open();
    const TField& f = q.Fields(0);
    EXPECT_EQ(f.DisplayWidth(), c.width) << c.declared;
    EXPECT_EQ(f.Alignment(), c.alignment) << c.declared;
    // Compares the characters of the two names, not their addresses.
    EXPECT_STREQ(f.ClassName(), c.className) << c.declared;
    // Visibility and label are the same for every kind: a field starts visible and is labelled
    // with its column name.
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(f.DisplayLabel(), "c");
  }
}

}  // namespace
