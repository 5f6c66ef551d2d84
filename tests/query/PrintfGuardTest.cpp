#include "EngineLimits.h"
#include "PrintfBound.h"
#include "QueryFixture.h"

#include <sqlite3.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// What one `SELECT expression` gives on a connection: the value's type and
// bytes, or the engine's error code and message.
struct Outcome {
  int Rc = SQLITE_OK;
  int Type = 0;
  std::string Bytes;
  std::string Message;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "rc " << o.Rc << " type " << o.Type << " " << o.Bytes.size() << " bytes";
  if (o.Bytes.size() <= 80) out << " \"" << o.Bytes << "\"";
  return out << (o.Message.empty() ? "" : " message ") << o.Message;
}

Outcome Select(sqlite3* db, const std::string& expression) {
  Outcome o;
  sqlite3_stmt* statement = nullptr;
  o.Rc = sqlite3_prepare_v2(db, ("SELECT " + expression).c_str(), -1, &statement, nullptr);
  if (o.Rc == SQLITE_OK) {
    o.Rc = sqlite3_step(statement);
    if (o.Rc == SQLITE_ROW) {
      o.Type = sqlite3_column_type(statement, 0);
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
      o.Bytes.assign(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    }
  }
  if (o.Rc != SQLITE_ROW) o.Message = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  return o;
}

// The engine's own printf on a connection of the test's, with the program's
// length limit.
class PlainConnection {
public:
  explicit PlainConnection(int maxLength = kMaxValueBytes) {
    if (sqlite3_open(":memory:", &FDb) != SQLITE_OK) throw std::runtime_error("cannot open");
    sqlite3_limit(FDb, SQLITE_LIMIT_LENGTH, maxLength);
  }
  ~PlainConnection() { sqlite3_close(FDb); }
  PlainConnection(const PlainConnection&) = delete;
  PlainConnection& operator=(const PlainConnection&) = delete;
  sqlite3* Handle() const { return FDb; }

private:
  sqlite3* FDb = nullptr;
};

// The argument lists, written once for printf and once for format. They
// cover every conversion the engine knows, each flag, widths and
// precisions as digits and as `*` (positive, negative, missing, not a
// number, beyond 32 bits), arguments of every type, too few of them, and
// formats the engine stops reading.
const std::vector<std::string> kArguments = {
    "'%d|%i|%u|%5d|%-5d|%05d|%+d|% d|%,d|%.3d|%,d', 42, -42, -1, 7, 7, -7, 7, 7, 1234567, 5, -9876543",
    "'%x|%X|%o|%#x|%#X|%#o|%#x|%08.3x|%lld|%lx|%llu|%ld', 255, 255, 8, 255, 255, 8, 0, 10, 9223372036854775807, -1, "
    "-1, 12",
    "'%f|%e|%E|%g|%G|%.2f|%10.3e|%-10.1f|%+g|% g|%#g|%!.20g|%012.4f|%!f', 3.14159, 31415.9, 0.000271, 1e-5, 1e20, "
    "2.5, -1.5, 1.25, 100.0, 0.5, 1.0, 0.1, -3.5, 2.0",
    "'%f|%g|%e|%.0f|%#.0f|%.400f|%.5000g', 1e308*10, -1e308*10, 0.0, 0.5, 1.5, 1.0/3, 2.0",
    "'%c|%5c|%-5c|%.3c|%5.3c|%-5.3c|%.0c|%.1c', 'xyz', 'a', 'b', 'c', 'd', 'e', 'f', 'g'",
    "'%c|%.3c|%5c|%!5c|%-4.2c|%c', 'ä', '€', '😀', 'ö', 'ß', ''",
    "'%s|%10s|%-10s|%.2s|%!.2s|%!6s|%.*s|%z', 'Chile', 'äöü', 'x', 'Belgien', 'äöü', 'äö', 3, 'Andorra', 'zz'",
    "'%q|%Q|%w|%Q|%q|%.3q|%!.2Q|%10q', 'it''s', 'it''s', 'a\"b', NULL, NULL, 'o''''k', 'äö''', 'x'",
    "'%p|%r|%r|%r|%r|%r|%n|%%|%5%|%-3%|', 255, 1, 2, 3, 11, 112",
    "'%*d|%-*d|%*d|%.*d|%.*f|%*.*s|%*c', 6, 1, 6, 2, -6, 3, 4, 5, -3, 2.5, 8, 2, 'abc', -4, 'q'",
    "'%*d|%.*d|%*s|%.*c', '3x', 7, 2.9, 8, x'3034', 'b', NULL, 'n'",
    "'%*d|%.*c|%*d|%.*d', 4294967301, 1, 2147483648, 'w', -2147483648, 3, -2147483649, 4",
    "'%2147483648c|%.2147483648c|%4294967301d|%.4294967299d|', 'a', 'b', 5, 6",
    "'%d %s %f %c %*d %.*c %q'",
    "'%d %s', 1",
    "'%s|%d|%f|%c|%s', NULL, NULL, NULL, NULL, x'616263'",
    "'%d|%f|%s|%c', 'abc', 'xyz', 12.5, 65",
    "'%d%y%d', 1, 2",
    "'%.*c%T%.*c', 3, 'a', 4, 'b'",
    "'%5%S', 1",
    "'%5'",
    "'abc%'",
    "'%-'",
    "'%ll'",
    "'%.3l'",
    "'%*l', 3",
    "'%5.3.4d', 1",
    "'%5-d', 1",
    "''",
    "'no conversion'",
    "NULL, 1, 2",
    "",
    "12345",
    "x'256425', 7",
    "'%s', x'610062'",
    "'%s|%.3s|%d|%c', zeroblob(3), zeroblob(2), zeroblob(1), zeroblob(4)",
    "'%f|%d|%.*s|%c|%s', x'33002e003500', x'34003200', x'0200', 'abc', x'e400', x'3dd800de'",
};

struct PrintfFunction {
  const char* Name;
};
void PrintTo(const PrintfFunction& function, std::ostream* out) { *out << function.Name; }

class PrintfDifferential : public QueryFixture, public testing::WithParamInterface<PrintfFunction> {
protected:
  std::string Call(const std::string& arguments) const {
    return std::string(GetParam().Name) + "(" + arguments + ")";
  }
};

TEST_P(PrintfDifferential, GivesTheEnginesOwnValueAndType) {
  Connection().SetConnected(true);
  PlainConnection engine;
  for (const std::string& arguments : kArguments) {
    const std::string call = Call(arguments);
    EXPECT_EQ(Select(Connection().Handle(), call), Select(engine.Handle(), call)) << call;
  }
}

// Past half the limit the engine grows a result to the size it needs and
// no more, so %c then reallocates for every few bytes: cheap where the
// allocator rounds large blocks up to pages, a copy of the whole result
// each time under AddressSanitizer's, which rounds up nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReallocationsCopy = true;
#else
constexpr bool kReallocationsCopy = false;
#endif

std::string RandomCall(std::mt19937& random);

// On a database kept in UTF-16 the engine hands both functions their texts
// in UTF-8 and takes the result back into the database's encoding.
TEST(PrintfOnUtf16, GivesTheEnginesOwnValueAndType) {
  TempDir dir;
  DataObjects objects(dir.File("utf16.sdb"));
  objects.DBConnection.SetConnected(true);
  sqlite3* own = objects.DBConnection.Handle();
  ASSERT_EQ(sqlite3_exec(own, "PRAGMA encoding='UTF-16le'; CREATE TABLE t(x);", nullptr, nullptr, nullptr), SQLITE_OK);
  PlainConnection engine;
  ASSERT_EQ(sqlite3_exec(engine.Handle(), "PRAGMA encoding='UTF-16le'; CREATE TABLE t(x);", nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(Select(own, "(SELECT encoding FROM pragma_encoding) = 'UTF-16le'").Bytes, "1");
  for (const std::string& arguments : kArguments) {
    const std::string call = "printf(" + arguments + ")";
    EXPECT_EQ(Select(own, call), Select(engine.Handle(), call)) << call;
  }
  std::mt19937 random(1225);
  for (int i = 0; i < 5000; ++i) {
    const std::string call = RandomCall(random);
    ASSERT_EQ(Select(own, call), Select(engine.Handle(), call)) << call;
  }
}

// Around the length limit: the engine's result reaches it (NULL), or the
// engine refuses a buffer of its own for a conversion whose output would
// still fit (an integer's precision needs ten bytes more); sums over several
// conversions count too, and so do conversions the engine never reaches.
struct NearTheLimit {
  std::string Arguments;
  bool ByteByByte = false;  // the engine's %c grows its result past half the limit
};

std::vector<NearTheLimit> AroundTheLimit(std::int64_t limit) {
  const auto n = [](std::int64_t v) { return std::to_string(v); };
  return {
      {"'%.*c', " + n(limit - 1) + ", 'a'", true},
      {"'%.*c', " + n(limit) + ", 'a'", true},
      {"'%.*c', " + n(limit + 1) + ", 'a'", true},
      {"'x%.*c', " + n(limit - 1) + ", 'a'", true},
      {"'%.*c%.*c', " + n(limit / 2) + ", 'a', " + n(limit / 2) + ", 'b'", true},
      {"'%.*c', " + n(limit / 2) + ", 'ä'", true},
      {"'%*d', " + n(limit - 1) + ", 5"},
      {"'%*d', " + n(limit) + ", 5"},
      {"'%-*s', " + n(-(limit - 1)) + ", 'x'"},
      {"'%*f', " + n(limit) + ", 1.5"},
      {"'%.*d', " + n(limit - 11) + ", 5"},
      {"'%.*d', " + n(limit - 1) + ", 5"},
      {"'%." + n(limit) + "d', 5"},
      {"'%" + n(limit) + "s', 'x'"},
      {"'%s%s', printf('%.*c', " + n(limit / 2) + ", 'a'), printf('%.*c', " + n(limit / 2) + ", 'b')"},
      {"'%.*c', 2147483648, 'a'"},
      {"'%.2147483648c', 'a'"},
      {"'%y%.*c', 2000000000, 'a'"},
      {"'%.*c%T%.*c', 3, 'a', 2000000000, 'b'"},
      {"'%.*q|%.*s|%!.*s', 2000000000, 'a', 2000000000, 'b', 2000000000, 'c'"},
  };
}

// At the program's own limit. Only rows the engine answers in about a second
// run on both sides; format() is the same function, compared at a small limit.
using PrintfAtTheProgramsLimit = QueryFixture;

TEST_F(PrintfAtTheProgramsLimit, GivesTheEnginesOutcome) {
  Connection().SetConnected(true);
  PlainConnection engine;
  for (const NearTheLimit& row : AroundTheLimit(kMaxValueBytes)) {
    if (row.ByteByByte && kReallocationsCopy) continue;
    const std::string call = "printf(" + row.Arguments + ")";
    EXPECT_EQ(Select(Connection().Handle(), call), Select(engine.Handle(), call)) << call;
  }
}

// The length limit of the guarded connection is read at each call, by the
// refusal and by the engine's printf behind it.
TEST_P(PrintfDifferential, FollowsTheConnectionsLengthLimit) {
  Connection().SetConnected(true);
  const int limit = 1000;
  PlainConnection engine(limit);
  sqlite3_limit(Connection().Handle(), SQLITE_LIMIT_LENGTH, limit);
  for (const NearTheLimit& row : AroundTheLimit(limit)) {
    const std::string call = Call(row.Arguments);
    EXPECT_EQ(Select(Connection().Handle(), call), Select(engine.Handle(), call)) << call;
  }
}

// Usable wherever the engine's own is: in an index on an expression, which
// takes only deterministic functions, and in a view read while the schema is
// not trusted, which takes only harmless ones.
TEST_P(PrintfDifferential, WorksInAnIndexAndAnUntrustedView) {
  Connection().SetConnected(true);
  const std::string call = Call("'%03d|%5.1f', x, x / 4.0");
  const std::string schema = "PRAGMA trusted_schema=OFF; CREATE TABLE t(x); CREATE INDEX ti ON t(" + call +
                             "); CREATE VIEW v AS SELECT " + call + " AS p FROM t; INSERT INTO t VALUES (7), (42);";
  ASSERT_EQ(sqlite3_exec(Connection().Handle(), schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(Connection().Handle());
  EXPECT_EQ(Select(Connection().Handle(), "group_concat(p, ';') FROM v"),
            (Outcome{SQLITE_ROW, SQLITE_TEXT, "007|  1.8;042| 10.5", ""}));
  EXPECT_EQ(Select(Connection().Handle(), "count(*) FROM t WHERE " + call + " = '042| 10.5'"),
            (Outcome{SQLITE_ROW, SQLITE_INTEGER, "1", ""}));
}

INSTANTIATE_TEST_SUITE_P(PrintfAndFormat, PrintfDifferential,
                         testing::Values(PrintfFunction{"printf"}, PrintfFunction{"format"}),
                         [](const testing::TestParamInfo<PrintfFunction>& p) { return std::string(p.param.Name); });

// Outcomes the engine would take seconds to tens of seconds for, through
// the program's query: the NULL the engine ends with, in one row. The
// engine would build its result up to the limit first; refused at once,
// the engine's heap never grows by more than the statement takes.
using PrintfThroughTheQuery = QueryFixture;

TEST_F(PrintfThroughTheQuery, ResultsBeyondTheLimitAreNull) {
  Connection().SetConnected(true);
  struct Case {
    const char* Call;
    bool AtOnce;
  };
  for (const Case& c : {Case{"printf('%.*c', 2000000000, 'a')", true}, Case{"format('%.*c', 2147483647, 'a')", true},
                        Case{"printf('%.2147483647c', 'a')", true}, Case{"printf('%2000000000c', 'a')", true},
                        Case{"printf('%-*c', -2000000000, 'a')", true},
                        Case{"printf('%.*c%.*c', 60000000, 'a', 60000000, 'b')", true},
                        Case{"printf('%.*c', 2000000000, x'00')", true},
                        // Text is not counted ahead: the engine's own printf ends this one.
                        Case{"printf('%s%.*c', 'x', 99999999, 'a')", false}}) {
    if (!c.AtOnce && kReallocationsCopy) continue;
    Query().Close();
    Query().SetSQL(std::string("SELECT ") + c.Call + " AS v, 1 AS n");
    const sqlite3_int64 before = sqlite3_memory_used();
    sqlite3_memory_highwater(1);
    ASSERT_NO_THROW(Query().Open()) << c.Call;
    const sqlite3_int64 grown = sqlite3_memory_highwater(0) - before;
    EXPECT_EQ(Query().RecordCount(), 1) << c.Call;
    EXPECT_TRUE(Query().Fields(0).IsNull()) << c.Call;
    if (c.AtOnce)
      EXPECT_LT(grown, 1 << 20) << c.Call;
    else
      EXPECT_GT(grown, kMaxValueBytes / 2) << c.Call;  // the measure sees the engine's result
  }
}

// The engine's allocator, failing its Nth allocation from the moment it is
// armed. The engine takes an allocator only before it starts, so it is shut
// down and started again around the test (no connection may be open then).
class EngineAllocationFaults {
public:
  EngineAllocationFaults() {
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_GETMALLOC, &Original);
    sqlite3_mem_methods failing = Original;
    failing.xMalloc = [](int n) { return Fails() ? nullptr : Original.xMalloc(n); };
    failing.xRealloc = [](void* p, int n) { return Fails() ? nullptr : Original.xRealloc(p, n); };
    sqlite3_config(SQLITE_CONFIG_MALLOC, &failing);
    sqlite3_initialize();
  }
  ~EngineAllocationFaults() {
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_MALLOC, &Original);
    sqlite3_initialize();
  }
  EngineAllocationFaults(const EngineAllocationFaults&) = delete;
  EngineAllocationFaults& operator=(const EngineAllocationFaults&) = delete;

  void Arm(long failAt) {
    FailAt = failAt;
    Seen = 0;
    Fired = false;
  }
  void Disarm() { FailAt = 0; }
  bool HasFired() const { return Fired; }

private:
  static bool Fails() {
    if (FailAt == 0 || ++Seen != FailAt) return false;
    Fired = true;
    return true;
  }
  static inline sqlite3_mem_methods Original{};
  static inline long FailAt = 0;
  static inline long Seen = 0;
  static inline bool Fired = false;
};

// Every allocation of one guarded call fails in turn, from the private
// connection's opening to the copy of its result: each gives the engine's
// out-of-memory error or the right value, and the next call works again.
TEST_F(PrintfThroughTheQuery, AFailedAllocationInTheGuardGivesAnError) {
  EngineAllocationFaults faults;
  const std::string call = "printf('%s-%d-%.3c', 'x', 5, 'y')";
  const Outcome right{SQLITE_ROW, SQLITE_TEXT, "x-5-yyy", ""};
  int errors = 0;
  for (long n = 1;; ++n) {
    Connection().SetConnected(true);
    sqlite3* db = Connection().Handle();
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("SELECT " + call).c_str(), -1, &statement, nullptr), SQLITE_OK);
    faults.Arm(n);
    const int rc = sqlite3_step(statement);
    faults.Disarm();
    if (rc == SQLITE_ROW) {
      EXPECT_EQ(sqlite3_column_type(statement, 0), SQLITE_TEXT) << n;
      EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "x-5-yyy") << n;
    } else {
      EXPECT_EQ(rc, SQLITE_NOMEM) << n;
      EXPECT_STREQ(sqlite3_errmsg(db), "out of memory") << n;
      ++errors;
    }
    sqlite3_finalize(statement);
    EXPECT_EQ(Select(db, call), right) << n;
    Connection().SetConnected(false);
    if (!faults.HasFired()) break;
  }
  EXPECT_GT(errors, 0);
}

// Every allocation of connecting fails in turn, the registration of both
// functions among them: the connect fails like any other, with nothing held,
// or connects with the guard in place.
TEST_F(PrintfThroughTheQuery, AFailedAllocationWhileConnectingFailsTheConnect) {
  EngineAllocationFaults faults;
  const std::string call = "format('%s-%d', 'x', 5)";
  int failures = 0;
  for (long n = 1;; ++n) {
    faults.Arm(n);
    bool failed = false;
    try {
      Connection().SetConnected(true);
    } catch (const EDatabaseError&) {
      failed = true;
    }
    faults.Disarm();
    EXPECT_EQ(Connection().Connected(), !failed) << n;
    if (failed) {
      EXPECT_EQ(SQLiteLibrary::UseCount(), 0) << n;
      ++failures;
    } else {
      EXPECT_EQ(Select(Connection().Handle(), call), (Outcome{SQLITE_ROW, SQLITE_TEXT, "x-5", ""})) << n;
      // The engine's own would build its result up to the limit first.
      for (const char* beyond : {"printf('%.*c', 150000000, 'a')", "format('%.*c', 150000000, 'a')"}) {
        const sqlite3_int64 before = sqlite3_memory_used();
        sqlite3_memory_highwater(1);
        EXPECT_EQ(Select(Connection().Handle(), beyond).Type, SQLITE_NULL) << n << " " << beyond;
        EXPECT_LT(sqlite3_memory_highwater(0) - before, 1 << 20) << n << " " << beyond;
      }
      Connection().SetConnected(false);
    }
    if (!faults.HasFired()) break;
  }
  EXPECT_GT(failures, 0);
}

// The pure rule against the engine: whatever the rule counts, the engine's
// output has at least as many bytes. A function of the test's runs the rule
// on the very values the engine's printf gets.
void LeastBytesFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  const auto* format = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (format == nullptr) return sqlite3_result_null(context);
  const PrintfArguments arguments{argc - 1,
                                  [](const void* values, int i) {
                                    return static_cast<std::int64_t>(
                                        sqlite3_value_int64(static_cast<sqlite3_value* const*>(values)[i]));
                                  },
                                  argv + 1};
  sqlite3_result_int64(context, PrintfLeastBytes(format, arguments, INT64_MAX));
}

TEST(PrintfLeastBytes, NeverExceedsWhatTheEngineWrites) {
  PlainConnection engine;
  ASSERT_EQ(sqlite3_create_function(engine.Handle(), "least_bytes", -1, SQLITE_UTF8, nullptr, LeastBytesFunction,
                                    nullptr, nullptr),
            SQLITE_OK);
  int compared = 0;
  for (const std::string& arguments : kArguments) {
    if (arguments.empty() || arguments.rfind("NULL", 0) == 0) continue;
    const Outcome least = Select(engine.Handle(), "least_bytes(" + arguments + ")");
    const Outcome written = Select(engine.Handle(), "length(CAST(printf(" + arguments + ") AS BLOB))");
    ASSERT_EQ(least.Rc, SQLITE_ROW) << arguments;
    ASSERT_EQ(written.Rc, SQLITE_ROW) << arguments;
    if (written.Type == SQLITE_NULL) continue;  // an empty result
    EXPECT_LE(std::stoll(least.Bytes), std::stoll(written.Bytes)) << arguments;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

// What the rule counts, and where it stops reading.
TEST(PrintfLeastBytes, CountsWidthsPrecisionsAndArgumentsAsTheEngineReadsThem) {
  struct Case {
    const char* Format;
    std::vector<std::int64_t> Integers;
    std::int64_t Least;
  };
  const Case cases[] = {
      {"abc", {}, 3},
      {"abc%", {}, 4},
      {"%5d|%.7d|%05.2f", {1, 2, 3}, 5 + 1 + 7 + 1 + 5},
      {"%*d", {-9, 1}, 9},
      {"%*d", {-2147483648, 1}, 1},                   // no magnitude: width 0
      {"%.*c", {-2147483648, 0}, 1},                  // no magnitude: no precision
      {"%.*c", {-5, 0}, 5},                           // a negative precision counts as its magnitude
      {"%.*c", {4294967296 + 7, 0}, 7},               // the low 32 bits
      {"%.2147483648c", {}, 1},                       // the top bit dropped: precision 0
      {"%4294967301d", {0}, 5},                       // digits wrap at 32 bits
      {"%.*s|%.*f|%.*g", {9, 0, 9, 0, 9, 0}, 1 + 1 + 1 + 1},  // a text or real may be shorter
      {"%10s%-3q%4w", {0, 0, 0}, 17},
      {"%n%n%5n", {}, 0},
      {"%%%5%", {}, 6},
      {"%*.*c|%c", {3, 8, 0}, 8 + 1 + 1},             // the second conversion reads the fourth argument
      {"%d%y%.*c", {1, 100, 0}, 1},                   // the output ends at an unknown conversion
      {"%T%.*c", {100, 0}, 0},
      {"%5", {}, 0},
      {"%ll", {}, 0},
      {"%5ld|%.3lld|%*lx", {0, 0, 4, 0}, 5 + 1 + 3 + 1 + 4},
      {"%.*c", {}, 1},                                // a missing argument reads as 0
      {"%.*c%.*c", {1000, 0, 2000}, 3000},
  };
  for (const Case& c : cases) {
    const PrintfArguments arguments{static_cast<int>(c.Integers.size()),
                                    [](const void* values, int i) {
                                      return static_cast<const std::int64_t*>(values)[i];
                                    },
                                    c.Integers.data()};
    EXPECT_EQ(PrintfLeastBytes(c.Format, arguments, INT64_MAX), c.Least) << c.Format;
  }
}

// Which argument the engine reads how: I(nteger), R(eal), T(ext), - (not at all).
TEST(PrintfLeastBytes, TellsHowEachArgumentIsRead) {
  struct Case {
    const char* Format;
    int Count;
    const char* Uses;
  };
  const Case cases[] = {
      {"%*.*d|%s|%f|%c|%n%%|%q", 7, "IIITRTT"},
      {"%x%X%o%u%i%p%r|%e%E%g%G|%z%Q%w", 14, "IIIIIIIRRRRTTT"},
      {"%ld%lld%lf", 4, "IIR-"},
      {"%d%y%d", 2, "I-"},
      {"%s%T%s", 2, "T-"},
      {"%5.*c", 3, "IT-"},
      {"%d%d%d", 2, "II"},
      {"no conversion", 2, "--"},
  };
  for (const Case& c : cases) {
    std::vector<PrintfUse> uses(static_cast<std::size_t>(c.Count), PrintfUse::None);
    const PrintfArguments arguments{c.Count, [](const void*, int) -> std::int64_t { return 1; }, nullptr, uses.data()};
    PrintfLeastBytes(c.Format, arguments, INT64_MAX);
    std::string read;
    for (PrintfUse use : uses) read += "-IRT"[static_cast<int>(use)];
    EXPECT_EQ(read, c.Uses) << c.Format;
  }
}

TEST(PrintfLeastBytes, ReachesTheLimitForTheEnginesLongLoops) {
  const std::int64_t limit = kMaxValueBytes;
  struct Case {
    std::string Format;
    std::vector<std::int64_t> Integers;
  };
  const Case cases[] = {
      {"%.*c", {2000000000, 0}},
      {"%.*c", {limit, 0}},
      {"%.2147483647c", {}},
      {"%." + std::to_string(limit) + "c", {}},
      {"%-*c", {-2000000000, 0}},
      {"%.*c%.*c", {limit / 2, 0, limit / 2, 0}},
      {"x%.*c", {limit - 1, 0}},
      {"%.*d", {limit, 0}},
      {"%*f", {limit, 0}},
      {"%" + std::to_string(limit) + "s", {0}},
  };
  for (const Case& c : cases) {
    const PrintfArguments arguments{static_cast<int>(c.Integers.size()),
                                    [](const void* values, int i) {
                                      return static_cast<const std::int64_t*>(values)[i];
                                    },
                                    c.Integers.data()};
    EXPECT_GE(PrintfLeastBytes(c.Format.c_str(), arguments, limit), limit) << c.Format;
  }
  const PrintfArguments below{2, [](const void*, int i) -> std::int64_t { return i == 0 ? 99'999'999 : 0; }, nullptr};
  EXPECT_LT(PrintfLeastBytes("%.*c", below, limit), limit);
}

// The digits the engine fills in for reals: each conversion's precision as
// the engine takes it (6 by default, %g one fewer, at most 100,000,000),
// counted where a finite value meets a working buffer the engine allows.
TEST(PrintfLeastBytes, CountsTheDigitsOfReals) {
  const std::int64_t limit = kMaxValueBytes;
  struct Case {
    std::string Format;
    std::vector<double> Reals;
    std::int64_t Digits;
  };
  const Case cases[] = {
      {"%f|%e|%E|%g|%G", {1, 1, 1, 1, 1}, 6 + 6 + 6 + 5 + 5},
      {"%.0g|%.1g|%.0f|%10.3f|%!.20g", {1, 1, 1, 1, 1}, 0 + 0 + 0 + 3 + 19},
      {"%.99999900g%.99999900g", {1.5, -2.5}, 2 * 99'999'899},
      {"%.2000000000f", {1.5}, 0},                          // capped, yet its buffer passes the limit
      {"%.99999985f|%.99999986f", {1.5, 1.5}, 99'999'985},  // the second buffer passes the limit
      {"%25.99999980f", {1.5}, 0},                          // so does this one, with its width
      {"%.99999900g%.99999900g", {1e308 * 10, -1e308 * 10}, 0},  // infinite: "Inf" without digits
      {"%.99999900g", {}, 99'999'899},                           // a missing argument is 0.0
      {"%d%s%c%.5d", {1, 1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    std::int64_t digits = 0;
    const PrintfArguments arguments{static_cast<int>(c.Reals.size()),
                                    [](const void*, int) -> std::int64_t { return 0; },
                                    c.Reals.data(),
                                    nullptr,
                                    &digits,
                                    [](const void* values, int i) { return static_cast<const double*>(values)[i]; }};
    PrintfLeastBytes(c.Format.c_str(), arguments, limit);
    EXPECT_EQ(digits, c.Digits) << c.Format;
  }
}

// More digits of reals in one call than five conversions of the largest
// precision, which the engine would fill in for seconds, fail as too big;
// five still run, and infinite reals and conversions the engine refuses a
// buffer for give the engine's own outcome, at once.
TEST_F(PrintfThroughTheQuery, TooManyDigitsOfRealsFailAsTooBig) {
  Connection().SetConnected(true);
  PlainConnection engine;
  const auto call = [](const std::string& conversion, int times, const std::string& value) {
    std::string format, arguments;
    for (int i = 0; i < times; ++i) {
      format += conversion;
      arguments += ", " + value;
    }
    return "printf('" + format + "'" + arguments + ")";
  };
  const Outcome refused = Select(Connection().Handle(), call("%.99999900g", 6, "1.5"));
  EXPECT_EQ(refused.Rc, SQLITE_TOOBIG) << refused;
  EXPECT_EQ(refused.Message, "string or blob too big");
  for (const std::string& c : {call("%.99999900g", 6, "1e308 * 10"), call("%.*g", 6, "200000000, 1.5"),
                               call("%.99999900g", 1, "1.5"), call("%.99999900g", 5, "1.5")})
    EXPECT_EQ(Select(Connection().Handle(), c), Select(engine.Handle(), c)) << c;
}

// Formats built at random from the pieces the engine reads (flags, digits,
// `*`, `.`, `l`, every conversion character, literal text), with arguments
// of every type, against the engine at a small limit: the guard's value is
// the engine's, and what the rule counts is never more than the engine
// writes. The values stay small or wrap to small ones, so that the engine's
// own loops stay short.
std::string RandomCall(std::mt19937& random) {
  static const char* const kPieces[] = {
      "%", "%", "%", "-", "+", " ", "#", "!", "0", ",", "l", "ll", ".", "*", "*", "1", "9", "25", "300", "999",
      "1000", "4294967301", "2147483648", "d", "i", "u", "x", "X", "o", "f", "e", "E", "g", "G", "c", "s", "z",
      "q", "Q", "w", "p", "r", "n", "T", "S", "y", "ab", "ä", "'", "\""};
  static const char* const kValues[] = {"0", "1", "-1", "7", "-7", "250", "-250", "999", "1000", "-1001",
                                            "4294967301", "2147483648", "-2147483648", "-2147483649", "3.75",
                                            "-0.5", "1e300", "'12x'", "'ä€'", "''", "'x''y'", "NULL",
                                            "x'6100'", "x''", "x'3100'", "x'e400'", "9223372036854775807"};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<std::size_t> argument(0, std::size(kValues) - 1);
  std::uniform_int_distribution<int> pieces(1, 12);
  std::uniform_int_distribution<int> arguments(0, 6);
  std::string format;
  for (int i = pieces(random); i > 0; --i) format += kPieces[piece(random)];
  std::string call = "printf('";
  for (char ch : format) call += ch == '\'' ? std::string("''") : std::string(1, ch);
  call += "'";
  for (int i = arguments(random); i > 0; --i) call += std::string(", ") + kValues[argument(random)];
  return call + ")";
}

TEST(PrintfRandomFormats, GiveTheEnginesOutcomeAndNoMoreThanItWrites) {
  const int limit = 1000;
  TempDir dir;
  DataObjects objects(dir.File("welt.sdb"));
  objects.DBConnection.SetConnected(true);
  sqlite3_limit(objects.DBConnection.Handle(), SQLITE_LIMIT_LENGTH, limit);
  PlainConnection engine(limit);
  ASSERT_EQ(sqlite3_create_function(engine.Handle(), "least_bytes", -1, SQLITE_UTF8, nullptr, LeastBytesFunction,
                                    nullptr, nullptr),
            SQLITE_OK);
  std::mt19937 random(20261225);
  for (int i = 0; i < 20000; ++i) {
    const std::string call = RandomCall(random);
    const Outcome own = Select(objects.DBConnection.Handle(), call);
    ASSERT_EQ(own, Select(engine.Handle(), call)) << call;
    const Outcome least = Select(engine.Handle(), "least_bytes" + call.substr(6));
    ASSERT_EQ(least.Rc, SQLITE_ROW) << call;
    if (own.Type != SQLITE_NULL) {
      EXPECT_LE(std::stoll(least.Bytes), static_cast<long long>(own.Bytes.size())) << call;
    }
  }
}

}  // namespace
