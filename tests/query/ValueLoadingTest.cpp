/*
 * Checks how values stored in SQLite come out of the loader, by kind. Each LoadCase is written
 * into a one-column table, read back through a StatementDataSet and compared by Check, which picks
 * the member of the field value from the alternative held in the expected variant. The case tables
 * at namespace scope feed a single parameterised test body, so a new conversion rule needs a new
 * row rather than a new test. The tests after them look at whole result sets: they open, call Last
 * so that the rows are fetched, then read by row and column. The final test calls LoadRow itself
 * on a plain statement, to control the engine's memory around that one call.
 */
#include "StatementDataSet.h"

#include "RowStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

namespace {

// Marks an expected SQL NULL. It has its own type because 0 and the empty string are also expected
// results, and a NULL must not be mistaken for them.
struct Null {};
// Holds the exact text expected from an EConvertError. It wraps the string so that the variant can
// tell an expected failure from an expected text value.
struct Error {
  std::string message;
};
using Expected = std::variant<Null, std::int64_t, double, std::string, Error>;

// One conversion: an expression, the column type it is stored under, and what must come back. The
// alternative in expected selects the member that is compared: std::int64_t means Int, double
// means Float and std::string means Bytes. A scaled decimal therefore belongs in the integer
// alternative, as with 12.345 expected as 123450.
struct LoadCase {
  const char* declared;
  const char* value;  // an SQL expression, stored into a column of that type
  TFieldType kind;
  Expected expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoadCase. Without it a failing case would be reported as a dump of the struct's bytes instead
// of, say, "INTEGER <- 2.9".
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.declared << " <- " << c.value; }

// Gives the bytes of a UTF-16 text in the machine's own byte order, two for each code unit, to
// compare with Bytes directly. For u"abcdef" that makes 12 bytes.
std::string U16(std::u16string_view s) {
  return std::string(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(char16_t));
}

// The SQL literal 9e999 is too large for a double and becomes infinity in the engine, so this is
// what such cases expect.
const double kInf = std::numeric_limits<double>::infinity();
constexpr const char* kMax = "9223372036854775807";
// Written as a subtraction because 9223372036854775808 without its sign does not fit a signed
// 64-bit integer. Both operands here do, so the result stays an integer. The brackets keep it one
// expression wherever it is pasted.
constexpr const char* kMin = "(-9223372036854775807 - 1)";

// Opens the prepared query and compares its single row with the case. The order matters: the row
// count and the kind are asserted first, because reading field 0 or choosing a member makes no
// sense if either is wrong. The ASSERT macros leave just this function, so a caller that did more
// work afterwards would still go on.
void Check(StatementDataSet& q, const LoadCase& c) {
  if (const auto* e = std::get_if<Error>(&c.expected)) {
    try {
      q.Open();
      // ADD_FAILURE records the failure and carries on, where FAIL would return and skip the
      // checks of the data set's state below.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& x) {
      EXPECT_EQ(x.Message(), e->message);
    }
    // InternalOpen has stepped the statement and set the field definitions before LoadRow converts
    // anything. A value that cannot be converted is therefore expected to leave the data set open,
    // with the failed row not counted.
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 0);
    return;
  }
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  ASSERT_EQ(q.Fields(0).DataType(), c.kind);
  const TFieldValue v = q.Fields(0).Value();
  // For a NULL the value members carry nothing to compare, so the check ends here.
  if (std::holds_alternative<Null>(c.expected)) {
    EXPECT_TRUE(v.IsNull);
    return;
  }
  ASSERT_FALSE(v.IsNull);
  if (const auto* i = std::get_if<std::int64_t>(&c.expected)) {
    EXPECT_EQ(v.Int, *i);
  } else if (const auto* d = std::get_if<double>(&c.expected)) {
    // Infinity is compared exactly because EXPECT_DOUBLE_EQ accepts neighbours within four units
    // in the last place. The largest finite double is the direct neighbour of infinity and would
    // pass for it.
    if (std::isinf(*d)) {
      EXPECT_EQ(v.Float, *d);
    } else {
      // The tolerance allows for the order of the arithmetic: an expected 42070.0 + 10.25 / 24 may
      // differ in the last bits from the same moment computed by the loader.
      EXPECT_DOUBLE_EQ(v.Float, *d);
    }
  } else if (const auto* s = std::get_if<std::string>(&c.expected)) {
    EXPECT_EQ(v.Bytes, *s);
  }
}

// An empty fixture that carries the LoadCase parameter. The suites below share it, and with it the
// one test body.
class LoadByKind : public testing::TestWithParam<LoadCase> {};

// The value goes through a real table because a column has a declared type, which a bare
// expression lacks, and because storing applies the engine's own column rules first. With INTEGER
// and 2.9 the SQL reads CREATE TABLE t(c INTEGER); INSERT INTO t VALUES (2.9). The engine keeps
// 2.9 as a real, and the loader then has to make 2 of it.
TEST_P(LoadByKind, StoresTheConvertedValue) {
  const LoadCase& c = GetParam();
  StatementDataSet q;
  q.Exec(std::string("CREATE TABLE t(c ") + c.declared + "); INSERT INTO t VALUES (" + c.value + ")");
  q.SetSQL("SELECT c FROM t");
  Check(q, c);
}

const std::int64_t kMaxI = std::numeric_limits<std::int64_t>::max();
const std::int64_t kMinI = std::numeric_limits<std::int64_t>::min();

// The numbers are chosen so that a narrowing somewhere would show. 4294967301 is 2^32 + 5 and
// would come back as 5 through 32 bits; 40000 would turn negative in 16 bits. For BOOLEAN,
// 4294967296 has all its low 32 bits clear, so a cut before the test for non-zero would give
// false. Fractions are dropped towards zero: 2.9 gives 2 and -2.9 gives -2. Text without leading
// digits gives 0, even 'true' in a BOOLEAN column, and so does an empty blob; neither becomes
// NULL.
INSTANTIATE_TEST_SUITE_P(
    Integers, LoadByKind,
    testing::Values(
        // The stored integer whole, whatever the kind's nominal width.
        LoadCase{"INTEGER", "4294967301", ftInteger, std::int64_t{4294967301LL}},
        LoadCase{"INTEGER", "2147483647", ftInteger, std::int64_t{2147483647}},
        LoadCase{"INTEGER", "2147483648", ftInteger, std::int64_t{2147483648LL}},
        LoadCase{"INTEGER", "-2147483649", ftInteger, std::int64_t{-2147483649LL}},
        LoadCase{"INTEGER", kMax, ftInteger, kMaxI}, LoadCase{"INTEGER", kMin, ftInteger, kMinI},
        LoadCase{"INTEGER", "'12abc'", ftInteger, std::int64_t{12}},
        LoadCase{"INTEGER", "2.9", ftInteger, std::int64_t{2}},
        LoadCase{"SMALLINT", "32767", ftSmallint, std::int64_t{32767}},
        LoadCase{"SMALLINT", "40000", ftSmallint, std::int64_t{40000}},
        LoadCase{"SMALLINT", "-32769", ftSmallint, std::int64_t{-32769}},
        LoadCase{"SMALLINT", kMax, ftSmallint, kMaxI}, LoadCase{"TINYINT", kMin, ftSmallint, kMinI},
        LoadCase{"WORD", "65535", ftWord, std::int64_t{65535}}, LoadCase{"WORD", "-5", ftWord, std::int64_t{-5}},
        LoadCase{"WORD", "70000", ftWord, std::int64_t{70000}}, LoadCase{"WORD", kMax, ftWord, kMaxI},
        LoadCase{"BIGINT", kMax, ftLargeint, kMaxI}, LoadCase{"BIGINT", kMin, ftLargeint, kMinI},
        LoadCase{"BIGINT", "-2.9", ftLargeint, std::int64_t{-2}},  // the fraction is lost
        LoadCase{"BIGINT", "1e300", ftLargeint, kMaxI},            // the engine saturates
        LoadCase{"NUMERIC", "2.5", ftLargeint, std::int64_t{2}},
        LoadCase{"BOOLEAN", "0", ftBoolean, std::int64_t{0}}, LoadCase{"BOOLEAN", "-7", ftBoolean, std::int64_t{1}},
        LoadCase{"BOOLEAN", "4294967296", ftBoolean, std::int64_t{1}},
        LoadCase{"BOOLEAN", kMin, ftBoolean, std::int64_t{1}}, LoadCase{"BOOLEAN", "'true'", ftBoolean, std::int64_t{0}},
        LoadCase{"INTEGER", "NULL", ftInteger, Null{}}, LoadCase{"BOOLEAN", "NULL", ftBoolean, Null{}},
        LoadCase{"INTEGER", "0", ftInteger, std::int64_t{0}}, LoadCase{"INTEGER", "'abc'", ftInteger, std::int64_t{0}},
        LoadCase{"INTEGER", "x''", ftInteger, std::int64_t{0}}));

// Three representations meet here. REAL and MONEY arrive as doubles. NUMERIC(10,2) is an integer
// scaled by 10,000: 12.345 becomes 123450, so the declared two decimals do not cut it, and
// -0.00005 scales to -0.5, which rounds to -1. NUMERIC(20,2) is a decimal text with no needless
// zeros, where a value that cannot be represented becomes "0" instead of raising the error the
// scaled kind raises. The row for -0.0 passes with either sign of zero, since the comparison
// treats them as equal.
INSTANTIATE_TEST_SUITE_P(
    Numbers, LoadByKind,
    testing::Values(
        LoadCase{"REAL", "2.5", ftFloat, 2.5}, LoadCase{"REAL", "9e999", ftFloat, kInf},
        LoadCase{"REAL", "0.0", ftFloat, 0.0}, LoadCase{"REAL", "-0.0", ftFloat, 0.0},
        LoadCase{"REAL", "'x'", ftFloat, 0.0}, LoadCase{"MONEY", "NULL", ftCurrency, Null{}},
        LoadCase{"DOUBLE", "-9e999", ftFloat, -kInf}, LoadCase{"REAL", "9e999 - 9e999", ftFloat, Null{}},  // NaN: the engine stores NULL
        LoadCase{"MONEY", "12.34", ftCurrency, 12.34},
        LoadCase{"NUMERIC(10,2)", "12.345", ftBCD, std::int64_t{123450}},
        LoadCase{"NUMERIC(10,2)", "-0.00005", ftBCD, std::int64_t{-1}},  // four decimals, half away from zero
        LoadCase{"NUMERIC(10,2)", "'x'", ftBCD, std::int64_t{0}},
        LoadCase{"NUMERIC(10,2)", "900000000000000", ftBCD, std::int64_t{9000000000000000000LL}},
        // The bound of the type, ±922337203685477.5807; doubles step by 0.125 there.
        LoadCase{"NUMERIC(10,2)", "922337203685477.5", ftBCD, std::int64_t{9223372036854775000LL}},
        LoadCase{"NUMERIC(10,2)", "-922337203685477.5", ftBCD, std::int64_t{-9223372036854775000LL}},
        // Stored as -922337203685477.625: beyond the bound, not clamped to it.
        LoadCase{"NUMERIC(10,2)", "-922337203685477.58", ftBCD, Error{"-922337203685477.6 is not a valid BCD value"}},
        LoadCase{"NUMERIC(10,2)", "922337203685477.58", ftBCD, Error{"922337203685477.6 is not a valid BCD value"}},
        LoadCase{"NUMERIC(10,2)", "922337203685478", ftBCD, Error{"922337203685478 is not a valid BCD value"}},
        LoadCase{"NUMERIC(10,2)", "-1e300", ftBCD, Error{"-1e+300 is not a valid BCD value"}},
        LoadCase{"NUMERIC(10,2)", "9e999", ftBCD, Error{"inf is not a valid BCD value"}},
        LoadCase{"NUMERIC(10,2)", "-9e999", ftBCD, Error{"-inf is not a valid BCD value"}},
        LoadCase{"NUMERIC(10,2)", "9e999 - 9e999", ftBCD, Null{}},
        LoadCase{"NUMERIC(10,2)", "NULL", ftBCD, Null{}},
        LoadCase{"NUMERIC(20,2)", "'00123.4500'", ftFMTBcd, std::string("123.45")},
        LoadCase{"NUMERIC(20,2)", "-0.5", ftFMTBcd, std::string("-0.5")},
        LoadCase{"NUMERIC(20,2)", "12", ftFMTBcd, std::string("12")},
        LoadCase{"NUMERIC(20,2)", "1e300", ftFMTBcd, std::string("0")},  // "1.0e+300" has 301 digits
        LoadCase{"NUMERIC(20,2)", "1.5e10", ftFMTBcd, std::string("15000000000")},
        LoadCase{"NUMERIC(20,2)", "'abc'", ftFMTBcd, std::string("0")},
        LoadCase{"NUMERIC(20,2)", "''", ftFMTBcd, std::string("0")},
        LoadCase{"NUMERIC(20,2)", "'1' || printf('%.64d', 0)", ftFMTBcd, std::string("0")},  // 65 bytes
        LoadCase{"NUMERIC(20,2)", "printf('%.64d', 7)", ftFMTBcd, std::string("7")},         // 64 bytes
        LoadCase{"NUMERIC(20,2)", "NULL", ftFMTBcd, Null{}}));

// Expected values that contain a zero byte need the explicit length, as in std::string("a\0b\xFF",
// 4); without it the literal would end at the zero. The wide kinds are compared as UTF-16 bytes:
// U+1F600 followed by x is three code units, hence 6 bytes, and is kept whole under NVARCHAR(2).
// Empty texts and empty blobs expect an empty string and not Null, so the two must stay
// distinguishable after loading.
INSTANTIATE_TEST_SUITE_P(
    Texts, LoadByKind,
    testing::Values(
        // Texts longer than the declared size are kept whole.
        LoadCase{"VARCHAR(5)", "'abcdefgh'", ftString, std::string("abcdefgh")},
        LoadCase{"VARCHAR(5)", "'Müller'", ftString, std::string("Müller")},  // 7 bytes
        LoadCase{"VARCHAR(1)", "'ä'", ftString, std::string("ä")},  // a byte cut would fall inside it
        LoadCase{"VARCHAR(2)", "'äb'", ftString, std::string("äb")},
        LoadCase{"VARCHAR(0)", "'abc'", ftString, std::string("abc")},
        LoadCase{"CHAR(2)", "'Straße'", ftFixedChar, std::string("Straße")},
        LoadCase{"VARCHAR(9)", "CAST(x'610062ff' AS TEXT)", ftString, std::string("a\0b\xFF", 4)},
        LoadCase{"CHAR(3)", "2.5", ftFixedChar, std::string("2.5")},
        LoadCase{"VARCHAR", "''", ftString, std::string()},
        LoadCase{"VARCHAR", "x''", ftString, std::string()},  // an empty blob: no text pointer, still no NULL
        LoadCase{"TEXT", "x''", ftMemo, std::string()},
        LoadCase{"NVARCHAR(4)", "x''", ftWideString, std::string()},
        LoadCase{"VARCHAR", "0", ftString, std::string("0")},
        LoadCase{"VARCHAR", "printf('%300d', 1)", ftString, std::string(299, ' ') + '1'},  // beyond 255 bytes
        LoadCase{"TEXT", "printf('%100000d', 1)", ftMemo, std::string(99999, ' ') + '1'},
        LoadCase{"TEXT", "CAST(x'00c3' AS TEXT)", ftMemo, std::string("\0\xC3", 2)},
        LoadCase{"TEXT", "NULL", ftMemo, Null{}},
        LoadCase{"NVARCHAR(3)", "'abcdef'", ftWideString, U16(u"abcdef")},
        LoadCase{"NVARCHAR(2)", "'\xF0\x9F\x98\x80x'", ftWideString, U16(u"\U0001F600x")},
        LoadCase{"NCHAR(1)", "'\xF0\x9F\x98\x80'", ftFixedWideChar, U16(u"\U0001F600")},  // both halves of the pair
        LoadCase{"NCLOB", "printf('%5000d', 1)", ftWideMemo, U16(std::u16string(4999, u' ') + u'1')},
        LoadCase{"NVARCHAR(4)", "''", ftWideString, std::string()},
        LoadCase{"NVARCHAR(4)", "NULL", ftWideString, Null{}}));

// Unlike the texts above, BINARY(2) does cut to its declared size: x'010203' gives the bytes 01
// 02, and the text 'abc' gives "ab". A shorter VARBINARY value is not padded. The 70,000 zero
// bytes exceed what a 16-bit length could hold, and check that zeros do not end a value.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LoadByKind,
    testing::Values(
        LoadCase{"BLOB", "x''", ftBlob, std::string()}, LoadCase{"BLOB", "x'00ff00'", ftBlob, std::string("\0\xFF\0", 3)},
        LoadCase{"BLOB", "zeroblob(70000)", ftBlob, std::string(70000, '\0')},
        LoadCase{"BINARY(2)", "x'010203'", ftBytes, std::string("\x01\x02")},
        LoadCase{"BINARY(2)", "'abc'", ftBytes, std::string("ab")},
        LoadCase{"VARBINARY(8)", "x'0102'", ftVarBytes, std::string("\x01\x02")},
        LoadCase{"BLOB", "NULL", ftBlob, Null{}}));

// Day counts: 2015-03-07 is day 42070; its Julian day number is 2457088.5.
INSTANTIATE_TEST_SUITE_P(
    DatesAndTimes, LoadByKind,
    testing::Values(
        LoadCase{"DATE", "'2015-03-07'", ftDate, 42070.0},
        LoadCase{"DATE", "julianday('2015-03-07')", ftDate, 42070.0},
        LoadCase{"DATE", "42070", ftDate, 42070.0}, LoadCase{"DATE", "1721059.5", ftDate, 1721059.5},
        LoadCase{"DATE", "1721060", ftDate, 1721060 - 2415018.5},
        LoadCase{"DATE", "-9e999", ftDate, -kInf},
        LoadCase{"DATE", "'2015-03-07 23:59:59'", ftDate, 42070.0},
        LoadCase{"DATE", "'2016-02-29'", ftDate, 42429.0},
        LoadCase{"DATE", "'2015-02-30'", ftDate, Error{"2015-2-30 is not a valid date specification"}},
        LoadCase{"DATE", "'2015-02-29'", ftDate, Error{"2015-2-29 is not a valid date specification"}},
        LoadCase{"DATE", "'0-0-0'", ftDate, Error{"0-0-0 is not a valid date specification"}},
        LoadCase{"DATE", "'99999-1-1'", ftDate, Error{"99999-1-1 is not a valid date specification"}},
        LoadCase{"DATE", "'99999999999-1-1'", ftDate, 0.0},  // beyond int: not an integer
        LoadCase{"DATE", "'2015-03'", ftDate, 0.0}, LoadCase{"DATE", "'heute'", ftDate, 0.0},
        LoadCase{"DATE", "x'ff00'", ftDate, 0.0},
        LoadCase{"DATETIME", "'2015-03-07 12:00:00'", ftDateTime, 42070.5},
        // The engine's own shapes: without seconds, with "T", with a fraction of a second.
        LoadCase{"DATETIME", "'2015-03-07 10:15'", ftDateTime, 42070.0 + 10.25 / 24},
        LoadCase{"DATETIME", "'2015-03-07T10:15:30'", ftDateTime, 42070.0 + (36930.0 / 86400)},
        LoadCase{"DATETIME", "'2015-03-07T10:15'", ftDateTime, 42070.0 + 10.25 / 24},
        LoadCase{"DATETIME", "'2015-03-07 12:00:00.5'", ftDateTime, 42070.5 + 500 / 86400000.0},
        LoadCase{"DATETIME", "'2015-03-07'", ftDateTime, 42070.0},
        LoadCase{"DATETIME", "'06:00:00'", ftDateTime, 0.25},
        LoadCase{"DATETIME", "'06:00'", ftDateTime, 0.25},
        LoadCase{"DATE", "'2015-03-07T10:15:30'", ftDate, 42070.0},
        LoadCase{"DATE", "'2015-03-07 10:15'", ftDate, 42070.0},
        LoadCase{"TIME", "'10:15'", ftTime, 10.25 / 24},
        LoadCase{"TIME", "'2015-03-07 10:15'", ftTime, 10.25 / 24},
        LoadCase{"TIME", "'10:15:20.05'", ftTime, (36920000.0 + 50) / 86400000},
        LoadCase{"TIME", "'10:15:20.123456'", ftTime, (36920000.0 + 123) / 86400000},
        LoadCase{"TIME", "'10:15:20.9996'", ftTime, 36921000.0 / 86400000},  // rounds up into the next second
        LoadCase{"TIME", "'1:2:3.5'", ftTime, (3723000.0 + 5) / 86400000},  // no engine shape: the old rule
        LoadCase{"DATETIME", "'2015-02-30 25:61:61.9999'", ftDateTime,
                 Error{"2015-2-30 is not a valid date specification"}},
        LoadCase{"DATETIME", "'2015-03-07 24:00:00'", ftDateTime, Error{"24:0:0.0 is not a valid time specification"}},
        LoadCase{"TIMESTAMP", "'1899-12-29 06:00:00'", ftDateTime, -1.25},
        LoadCase{"TIME", "'10:15:20.5'", ftTime, (36920000.0 + 500) / 86400000},
        LoadCase{"TIME", "'25:30:00'", ftTime, 25.5 / 24},
        LoadCase{"TIME", "'24:00:00'", ftTime, 1.0},
        LoadCase{"TIME", "'10h15'", ftTime, 0.0},
        LoadCase{"TIME", "'10:60:00'", ftTime, Error{"10:60:0.0 is not a valid time specification"}},
        LoadCase{"TIME", "'1:2:3.1000'", ftTime, Error{"1:2:3.1000 is not a valid time specification"}},
        LoadCase{"TIME", "0.75", ftTime, 0.75}, LoadCase{"TIME", "NULL", ftTime, Null{}}));

// The edge cases a pupil meets, each against the table it needs.
TEST(LoadEdgeCases, ColumnsOfOneTable) {
  StatementDataSet q;
  q.Exec("CREATE TABLE t(big INTEGER, num NUMERIC, r REAL, v VARCHAR(5), d DATE, dt DATETIME, name TEXT)");
  q.Exec("INSERT INTO t VALUES (5000000000, 2.5, 2.5, 'Mississippi', '2015-03-07', '2015-03-07 10:15', 'x')");
  // big + 0 is an expression and so has no declared type: its kind comes from the value,
  // ftLargeint, while the plain column stays ftInteger. Selecting name twice provokes a duplicate
  // field name.
  q.SetSQL("SELECT big, big + 0, num, r, v, d, dt, name, name FROM t");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 9);
  EXPECT_EQ(q.Fields(0).DataType(), ftInteger);
  EXPECT_EQ(q.Fields(0).Value().Int, 5000000000);
  EXPECT_EQ(q.Fields(1).DataType(), ftLargeint);
  EXPECT_EQ(q.Fields(1).Value().Int, 5000000000);
  // A NUMERIC column declared without precision is an integer kind, so the stored 2.5 loses its
  // fraction.
  EXPECT_EQ(q.Fields(2).Value().Int, 2);
  EXPECT_DOUBLE_EQ(q.Fields(3).Value().Float, 2.5);
  EXPECT_EQ(q.Fields(4).Value().Bytes, "Mississippi");  // whole, though declared VARCHAR(5)
  // Size still reports the declared 5 although the value has 11 bytes, so it must not be used as a
  // bound for the data.
  EXPECT_EQ(q.Fields(4).Size(), 5);
  EXPECT_DOUBLE_EQ(q.Fields(5).Value().Float, 42070.0);
  EXPECT_DOUBLE_EQ(q.Fields(6).Value().Float, 42070.0 + 10.25 / 24);  // without seconds, the time kept
  EXPECT_EQ(q.Fields(7).FieldName(), "name");
  // The second of two equal column names gets a suffix, which keeps field names distinct.
  EXPECT_EQ(q.Fields(8).FieldName(), "name_1");
}

// MakeFieldDefs runs once, in InternalOpen, with just the first row at hand. A NULL without a
// declared type settles on ftString, and the later rows have to fit that: 42 becomes "42" and the
// blob x'41' becomes "A".
TEST(LoadEdgeCases, UntypedColumnFirstNullStaysStringForLaterNumbers) {
  StatementDataSet q;
  q.SetSQL("SELECT NULL AS v UNION ALL SELECT 42 UNION ALL SELECT 2.5 UNION ALL SELECT x'41'");
  q.Open();
  // Last moves to the end of the result, so that all four rows are in the store before ValueAt
  // asks for them.
  q.Last();
  ASSERT_EQ(q.Fields(0).DataType(), ftString);
  EXPECT_TRUE(q.ValueAt(0, 0).IsNull);
  EXPECT_EQ(q.ValueAt(1, 0).Bytes, "42");
  EXPECT_EQ(q.ValueAt(2, 0).Bytes, "2.5");
  EXPECT_EQ(q.ValueAt(3, 0).Bytes, "A");
}

// The reverse of the test above: a first value of 7 settles the kind as ftLargeint. Later rows are
// then converted to integers, 'abc' to 0 and 2.9 to 2, while a NULL stays a NULL.
TEST(LoadEdgeCases, UntypedColumnFirstIntegerLaterOthers) {
  StatementDataSet q;
  q.SetSQL("SELECT 7 AS v UNION ALL SELECT 'abc' UNION ALL SELECT 2.9 UNION ALL SELECT NULL");
  q.Open();
  q.Last();
  ASSERT_EQ(q.Fields(0).DataType(), ftLargeint);
  EXPECT_EQ(q.ValueAt(0, 0).Int, 7);
  EXPECT_EQ(q.ValueAt(1, 0).Int, 0);
  EXPECT_EQ(q.ValueAt(2, 0).Int, 2);
  EXPECT_TRUE(q.ValueAt(3, 0).IsNull);
}

// Reads every value after all 3,000 rows are loaded, so a view left pointing at memory that moved
// while the store grew would show up as wrong bytes. The lengths vary on purpose: the text is
// padded to x % 300 digits and the blob has x % 5 bytes.
TEST(LoadEdgeCases, ViewsStayValidAcrossManyRowsAndKinds) {
  StatementDataSet q;
  q.SetSQL(Numbers(3000, "x, printf('%0*d', x % 300, x), CAST(x AS REAL) / 4, zeroblob(x % 5), NULL"));
  q.Open();
  q.Last();
  ASSERT_EQ(q.RecordCount(), 3000);
  for (int row = 0; row < 3000; ++row) {
    const int x = row + 1;
    // The width is at most 299, so 400 bytes hold the longest text with its terminator. A width of
    // 0, at x = 300, simply prints the number.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%0*d", x % 300, x);
    ASSERT_EQ(q.ValueAt(row, 0).Int, x);
    ASSERT_EQ(q.ValueAt(row, 1).Bytes, std::string(buf));
    ASSERT_DOUBLE_EQ(q.ValueAt(row, 2).Float, x / 4.0);
    ASSERT_EQ(q.ValueAt(row, 3).Bytes.size(), static_cast<std::size_t>(x % 5));
    // Every fifth row has a blob of length 0. It must still differ from the real NULL in the next
    // column.
    ASSERT_FALSE(q.ValueAt(row, 3).IsNull);
    ASSERT_TRUE(q.ValueAt(row, 4).IsNull);
  }
}

}  // namespace

namespace {

// More columns than one bitmap byte and than the loader keeps on its stack.
TEST(LoadEdgeCases, WideRowsKeepEveryColumnAndNull) {
  // The column number modulo 3 selects NULL, an integer or a text, so NULLs are spread over the
  // whole row. For x = 2, column 4 holds 8 and column 5 holds "t7".
  constexpr int kColumns = 70;
  std::string select;
  for (int c = 0; c < kColumns; ++c) {
    if (c > 0) select += ", ";
    // The brackets around the sum are needed because || binds tighter than + in SQLite. Without
    // them 't' || x + 5 would add 5 to a text and give a number.
    select += c % 3 == 0 ? "NULL" : c % 3 == 1 ? "x * " + std::to_string(c) : "'t' || (x + " + std::to_string(c) + ")";
  }
  StatementDataSet q;
  q.SetSQL(Numbers(300, select));
  q.Open();
  q.Last();
  ASSERT_EQ(q.FieldCount(), kColumns);
  ASSERT_EQ(q.RecordCount(), 300);
  for (int row = 0; row < 300; ++row) {
    const int x = row + 1;
    for (int c = 0; c < kColumns; ++c) {
      const TFieldValue v = q.ValueAt(row, c);
      ASSERT_EQ(v.IsNull, c % 3 == 0) << row << ' ' << c;
      if (c % 3 == 1) {
        ASSERT_EQ(v.Int, std::int64_t{x} * c);
      } else if (c % 3 == 2) {
        ASSERT_EQ(v.Bytes, "t" + std::to_string(x + c));
      }
    }
  }
}

// A number read as text or bytes is converted by the engine, with memory of
// its own. Without that memory the row fails to load: the value never passes
// for an empty one. (The engine leaves the value NULL then, which is why a
// data set never fetches again after a failure.)
TEST(LoadEdgeCases, ValueThatFindsNoMemoryToBeReadFailsTheRow) {
  // Declared first so that it is released last: the function table behind api belongs to the
  // loaded library.
  const SQLiteLibraryUse library;
  const SQLiteApi& api = library.Api();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  const struct {
    const char* select;
    TFieldType kind;
  } cases[] = {{"SELECT 2.5", ftString},     {"SELECT 42", ftMemo},          {"SELECT 2.5", ftWideString},
               {"SELECT 42", ftBlob},        {"SELECT 2.5", ftVarBytes}};
  // A negative argument leaves the limit as it is and returns it, so this reads the value to
  // restore later.
  const sqlite3_int64 limit = sqlite3_hard_heap_limit64(-1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, c.select, -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The kind is taken from the case and not from the statement, which for SELECT 42 would give
    // an integer kind and need no conversion to text.
    const std::vector<TFieldDef> defs = {{"v", c.kind, 20, 0}};
    RowStore store({c.kind});
    // Sets the limit to what is in use at this moment, so any further allocation by the engine
    // fails. This must come after prepare and step, which need memory themselves.
    sqlite3_hard_heap_limit64(sqlite3_memory_used());
    EXPECT_THROW(LoadRow(api, stmt, defs, store), std::bad_alloc);
    // The limit holds for the whole process, so it is restored at once, before the statement is
    // finalized and the next case prepared. EXPECT_THROW above matters here: an ASSERT would
    // return with the limit still in force.
    sqlite3_hard_heap_limit64(limit);
    // The row that was begun must not remain in the store as a partial one.
    EXPECT_EQ(store.RowCount(), 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}

}  // namespace
