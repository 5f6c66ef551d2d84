#include "BoundedFunctions.h"
#include "QueryFixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// A value or the failure one evaluation ended with, exactly as the engine
// hands it out: its type and its bytes.
struct Outcome {
  int Type = SQLITE_NULL;
  std::string Bytes;  // text or blob bytes, an integer in decimal, or the error message
  bool operator==(const Outcome&) const = default;
};
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "type " << o.Type << " \"";
  for (unsigned char c : o.Bytes)
    if (c >= 0x20 && c < 0x7F)
      *os << c;
    else
      *os << "\\x" << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
  *os << '"';
}

constexpr int kFailed = -1;

// An argument bound to a statement.
struct Arg {
  int Type;  // SQLITE_TEXT, SQLITE_BLOB, SQLITE_INTEGER or SQLITE_NULL
  std::string Bytes;
  std::int64_t Int = 0;
};

// Two in-memory connections: one with the engine's own functions, one with
// the program's in their place.
class Engines {
public:
  Engines() {
    sqlite3_open(":memory:", &FPlain);
    sqlite3_open(":memory:", &FOurs);
    Registered = RegisterBoundedFunctions(FLibrary.Api(), FOurs);
  }
  ~Engines() {
    sqlite3_close(FPlain);
    sqlite3_close(FOurs);
  }
  Engines(const Engines&) = delete;
  Engines& operator=(const Engines&) = delete;

  void SetLengthLimit(int bytes) {
    sqlite3_limit(FPlain, SQLITE_LIMIT_LENGTH, bytes);
    sqlite3_limit(FOurs, SQLITE_LIMIT_LENGTH, bytes);
  }

  static Outcome Eval(sqlite3* db, const std::string& sql, const std::vector<Arg>& args = {}) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return {kFailed, sqlite3_errmsg(db)};
    for (std::size_t i = 0; i < args.size(); ++i) {
      const int at = static_cast<int>(i) + 1;
      const Arg& a = args[i];
      if (a.Type == SQLITE_TEXT)
        sqlite3_bind_text(stmt, at, a.Bytes.data(), static_cast<int>(a.Bytes.size()), SQLITE_TRANSIENT);
      else if (a.Type == SQLITE_BLOB)
        sqlite3_bind_blob(stmt, at, a.Bytes.data(), static_cast<int>(a.Bytes.size()), SQLITE_TRANSIENT);
      else if (a.Type == SQLITE_INTEGER)
        sqlite3_bind_int64(stmt, at, a.Int);
    }
    Outcome out;
    if (sqlite3_step(stmt) != SQLITE_ROW) {
      out = {kFailed, sqlite3_errmsg(db)};
    } else {
      out.Type = sqlite3_column_type(stmt, 0);
      if (out.Type == SQLITE_INTEGER || out.Type == SQLITE_FLOAT) {
        out.Bytes = std::to_string(sqlite3_column_int64(stmt, 0));
      } else if (out.Type != SQLITE_NULL) {
        const void* data = out.Type == SQLITE_BLOB ? sqlite3_column_blob(stmt, 0) : sqlite3_column_text(stmt, 0);
        out.Bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
      }
    }
    sqlite3_finalize(stmt);
    return out;
  }

  Outcome Plain(const std::string& sql, const std::vector<Arg>& args = {}) { return Eval(FPlain, sql, args); }
  Outcome Ours(const std::string& sql, const std::vector<Arg>& args = {}) { return Eval(FOurs, sql, args); }

  int Registered = SQLITE_ERROR;

private:
  SQLiteLibraryUse FLibrary;
  sqlite3* FPlain = nullptr;
  sqlite3* FOurs = nullptr;
};

// Expressions whose value the engine's functions and ours must agree on:
// NULLs, numbers, blobs and blob with text, empty arguments, invalid UTF-8,
// several characters fitting at one place, matches at the very end.
const char* const kEdgeCases[] = {
    // instr
    "instr(NULL, 'a')", "instr('a', NULL)", "instr(NULL, NULL)", "instr(12345, 34)", "instr(1.5, '.')",
    "instr(-7, 7)", "instr(x'616263', x'6263')", "instr(x'616263', 'bc')", "instr('abc', x'6263')",
    "instr('abc', x'')", "instr('abc', '')", "instr('', '')", "instr('', 'a')", "instr(x'', x'61')",
    "instr(x'', x'')", "instr('ab', 'abc')", "instr('abc', 'c')", "instr('aaaa', 'aaa')", "instr('abcabd', 'abd')",
    "instr('abababc', 'ababc')", "instr('aabaabaabaaab', 'aabaaab')", "instr('日本語', '語')",
    "instr('ééé', 'é')", "instr(CAST(x'80C3A9' AS TEXT), 'é')", "instr(CAST(x'C3A9C3' AS TEXT), x'C3')",
    "instr(CAST(x'C3A9C3' AS TEXT), CAST(x'C3' AS TEXT))", "instr(CAST(x'C3A9C3' AS TEXT), CAST(x'A9' AS TEXT))",
    "instr(CAST(x'80' AS TEXT), CAST(x'80' AS TEXT))", "instr(CAST(x'6180' AS TEXT), CAST(x'80' AS TEXT))",
    "instr(CAST(x'808061' AS TEXT), 'a')", "instr(x'6180', x'80')", "instr(CAST(x'410042' AS TEXT), CAST(x'0042' AS TEXT))",
    "instr(x'00', x'00')", "instr(CAST(x'F09F988061' AS TEXT), 'a')",
    // replace
    "replace('aaaa', 'aa', 'b')", "replace('aaa', 'a', 'aa')", "replace('abc', '', 'x')", "replace(123, '', 'x')",
    "typeof(replace(123, '', 'x'))", "replace(x'6162', '', 'x')", "typeof(replace(x'6162', '', 'x'))",
    "replace(NULL, 'a', 'b')", "replace('a', NULL, 'b')", "replace('a', 'a', NULL)", "replace('abc', '', NULL)",
    "replace(NULL, '', 'x')", "replace('abc', CAST(x'0062' AS TEXT), 'z')", "replace('a' || char(0) || 'b', char(0), '-')",
    "replace(CAST(x'610062' AS TEXT), CAST(x'0062' AS TEXT), 'z')", "replace(CAST(x'61006200' AS TEXT), 'b', 'c')",
    "replace(x'610062', 'b', 'c')", "typeof(replace(x'610062', 'b', 'c'))", "replace(12.5, '.', ',')",
    "replace(100, 0, 1)", "replace('abc', 'abcd', 'x')", "replace('abc', 'abc', '')", "replace('abc', 'c', '')",
    "replace('ééé', 'é', 'e')", "replace(CAST(x'C3A9' AS TEXT), CAST(x'A9' AS TEXT), 'x')", "replace('', 'a', 'b')",
    "replace('abab', 'ab', 'abab')", "replace('aXbXc', 'X', x'00')", "length(replace('aXbXc', 'X', x'00'))",
    // trim, ltrim, rtrim
    "trim('  a  ')", "ltrim('  a  ')", "rtrim('  a  ')", "trim(NULL)", "trim('xaX', 'x')", "trim('abc', NULL)",
    "trim(NULL, 'a')", "trim('abc', '')", "trim('abc', CAST(x'0061' AS TEXT))", "trim('aXa', 'a' || char(0) || 'X')",
    "trim(123, 1)", "typeof(trim(123))", "trim(x'20612020')", "typeof(trim(x'20612020'))", "trim(x'6100', x'00')",
    "trim(CAST(x'00612000' AS TEXT), ' ')", "trim('', 'a')", "trim(' ')", "trim('abc', 'cba')",
    "trim('ééaéé', 'é')", "ltrim('éa', 'e')", "trim(CAST(x'C3A9C3' AS TEXT), CAST(x'C3' AS TEXT))",
    "ltrim(CAST(x'C3A9C3' AS TEXT), CAST(x'C3' AS TEXT))", "rtrim(CAST(x'78C3A9' AS TEXT), CAST(x'A9C3A9' AS TEXT))",
    "rtrim(CAST(x'78C3A9' AS TEXT), CAST(x'C3A9A9' AS TEXT))", "rtrim(CAST(x'78C3A9' AS TEXT), CAST(x'C3A9' AS TEXT))",
    "ltrim(CAST(x'C3A980' AS TEXT), CAST(x'C3A9' AS TEXT))", "ltrim(CAST(x'C3A98061' AS TEXT), CAST(x'C3A980C3A9' AS TEXT))",
    "ltrim(CAST(x'C3A98061' AS TEXT), CAST(x'C3A9C3A980' AS TEXT))", "ltrim(CAST(x'C3A98061' AS TEXT), CAST(x'C3A9C3A98080' AS TEXT))",
    "rtrim(CAST(x'61C3A980' AS TEXT), CAST(x'80C3A980' AS TEXT))", "rtrim(CAST(x'61C3A980' AS TEXT), CAST(x'C3A98080' AS TEXT))",
    "ltrim(CAST(x'80' AS TEXT), CAST(x'80' AS TEXT))", "rtrim(CAST(x'8080' AS TEXT), CAST(x'C380' AS TEXT))",
    "trim(CAST(x'C3' AS TEXT), CAST(x'C3' AS TEXT))", "trim(CAST(x'C380' AS TEXT), CAST(x'C3' AS TEXT))",
    "rtrim(CAST(x'E282AC' AS TEXT), CAST(x'E282' AS TEXT))", "trim('€a€', '€')", "trim(x'C3A961', x'C3A9')",
};

class EdgeCase : public testing::TestWithParam<const char*> {};

TEST_P(EdgeCase, GivesTheEnginesResult) {
  Engines engines;
  ASSERT_EQ(engines.Registered, SQLITE_OK);
  const std::string sql = std::string("SELECT ") + GetParam();
  EXPECT_EQ(engines.Ours(sql), engines.Plain(sql)) << sql;
}

INSTANTIATE_TEST_SUITE_P(BoundedFunctions, EdgeCase, testing::ValuesIn(kEdgeCases));

// With the longest value lowered, both refuse the same results as too big:
// the replacement text, the text it starts from (the engine counts a
// terminating byte), and a trim set whose engine table would not fit.
TEST(BoundedFunctions, RefuseTheSameValuesAsTooBig) {
  Engines engines;
  ASSERT_EQ(engines.Registered, SQLITE_OK);
  engines.SetLengthLimit(50);
  const char* const cases[] = {
      "replace(printf('%.*c', 49, 'a'), 'b', 'c')", "replace(printf('%.*c', 50, 'a'), 'b', 'c')",
      "replace(printf('%.*c', 50, 'a'), '', 'c')",  "replace(printf('%.*c', 20, 'a'), 'a', 'xyz')",
      "replace(printf('%.*c', 25, 'a'), 'a', 'xy')", "replace(printf('%.*c', 26, 'a'), 'a', 'xy')",
      "replace(printf('%.*c', 40, 'a'), 'aa', 'b')", "trim('a', printf('%.*c', 4, 'b'))",
      "trim('a', printf('%.*c', 5, 'b'))",          "ltrim('a', '€€€€€')",
      "rtrim('a', 'ab')",                           "instr(printf('%.*c', 50, 'a'), 'b')",
  };
  bool refused = false;
  for (const char* c : cases) {
    const std::string sql = std::string("SELECT ") + c;
    const Outcome plain = engines.Plain(sql);
    EXPECT_EQ(engines.Ours(sql), plain) << sql;
    refused = refused || (plain.Type == kFailed && plain.Bytes == "string or blob too big");
  }
  EXPECT_TRUE(refused);
}

// Random arguments over a small alphabet with a two-byte character, a lone
// lead byte, stray continuation bytes and NUL, as text, blob, number and
// NULL: every function and form against the engine's.
TEST(BoundedFunctions, AgreeWithTheEngineOnRandomArguments) {
  Engines engines;
  ASSERT_EQ(engines.Registered, SQLITE_OK);
  std::mt19937 random(20261225);
  const std::vector<std::string> pieces = {"a", "b", "\xC3\xA9", "\xC3", "\x80", "\xA9", " ", std::string(1, '\0')};
  auto text = [&](int most) {
    std::string s;
    for (int n = static_cast<int>(random() % static_cast<unsigned>(most + 1)); n > 0; --n)
      s += pieces[random() % pieces.size()];
    return s;
  };
  auto arg = [&](int most) {
    switch (random() % 10) {
      case 0: return Arg{SQLITE_NULL, ""};
      case 1: return Arg{SQLITE_INTEGER, "", static_cast<std::int64_t>(random() % 200) - 50};
      case 2:
      case 3: return Arg{SQLITE_BLOB, text(most)};
      default: return Arg{SQLITE_TEXT, text(most)};
    }
  };
  const char* const forms[] = {"instr(?1, ?2)", "replace(?1, ?2, ?3)", "trim(?1)",     "ltrim(?1)", "rtrim(?1)",
                               "trim(?1, ?2)",  "ltrim(?1, ?2)",       "rtrim(?1, ?2)"};
  for (int i = 0; i < 4000; ++i) {
    const std::string sql = std::string("SELECT ") + forms[i % 8];
    // Sets of trim characters of a few bytes and of more than a few.
    const std::vector<Arg> args = {arg(12), arg(i % 3 == 0 ? 14 : 4), arg(3)};
    const Outcome ours = engines.Ours(sql, args);
    const Outcome plain = engines.Plain(sql, args);
    ASSERT_EQ(ours, plain) << sql << " case " << i;
  }
}

// Long texts made of a set's characters, so that trimming goes on over
// many places and the set is looked up through its sorted table; the set
// holds characters that are prefixes of one another.
TEST(BoundedFunctions, TrimLongRunsOfInvalidCharactersLikeTheEngine) {
  Engines engines;
  ASSERT_EQ(engines.Registered, SQLITE_OK);
  std::mt19937 random(1225);
  const std::vector<std::string> characters = {
      "\xC3\xA9", "\xC3", "\xC3\xA9\x80", "\xC3\x80\x80", "\x80", "\xA9", "a", "\xE2\x82\xAC", "\xE2\x82",
      "\xE2\x82\xAC\x80\x80", "\xF0\x9F\x98\x80", "\xC3\x80",
      // Longer than any valid character, prefixes of one another.
      "\xC3" + std::string(8, '\x80'), "\xC3" + std::string(9, '\x80'), "\xC3" + std::string(7, '\x80') + "\x81\x80",
      "\xC3" + std::string(12, '\x80'), "\xC3\xA9" + std::string(7, '\x80')};
  for (int i = 0; i < 150; ++i) {
    // Each case draws from a part of the characters only, so that which of
    // several fitting ones comes first decides what is left.
    std::vector<std::string> part;
    while (part.empty())
      for (const std::string& c : characters)
        if (random() % 2 == 0) part.push_back(c);
    auto join = [&](int n) {
      std::string s;
      for (; n > 0; --n) s += part[random() % part.size()];
      return s;
    };
    // Every one of them in the set, in a random order, some twice.
    std::vector<std::string> order = part;
    for (int n = static_cast<int>(random() % 20); n > 0; --n) order.push_back(part[random() % part.size()]);
    std::shuffle(order.begin(), order.end(), random);
    std::string set;
    for (const std::string& c : order) set += c;
    const std::string text = join(static_cast<int>(random() % 3000)) + "b" + join(static_cast<int>(random() % 3000));
    for (const char* form : {"trim(?1, ?2)", "ltrim(?1, ?2)", "rtrim(?1, ?2)"}) {
      const std::string sql = std::string("SELECT ") + form;
      const std::vector<Arg> args = {{SQLITE_TEXT, text}, {SQLITE_TEXT, set}};
      ASSERT_EQ(engines.Ours(sql, args), engines.Plain(sql, args)) << sql << " case " << i;
    }
  }
}

// A long run of one character and then one where several of the set fit:
// the run is trimmed through the set's sorted table, and the first of the
// fitting characters in the set decides where trimming ends.
TEST(BoundedFunctions, TrimWhereSeveralFitAfterALongRunLikeTheEngine) {
  Engines engines;
  ASSERT_EQ(engines.Registered, SQLITE_OK);
  std::string many;  // every two-byte character with the lead C3, after the case's own
  for (int c = 0x80; c < 0xC0; ++c) many += std::string("\xC3") + static_cast<char>(c);
  struct Case {
    std::string Set, Unit, Breaker;
  };
  const Case cases[] = {
      {"\xC3\xA9\xC3\xA9\x80", "\xC3\xA9", "\xC3\xA9\x80"},
      {"\xC3\xA9\x80\xC3\xA9", "\xC3\xA9", "\xC3\xA9\x80"},
      {"\xC3\xA9\x80\xC3\xA9\x80", "\xC3\xA9", "\xC3\xA9\x80"},
      {"\x80\xC3\xA9\x80\xC3\xA9\xA9", "\xC3\xA9", "\xC3\xA9\x80"},
      {"\xC3\xA9\xC3\xA9\x80\xA9", "\xC3\xA9", "\xC3\xA9\x80\x80"},
      // After a character below 0xC0 a continuation byte is one of its own.
      {"\xC3\xC3\xA9z\xA9\x80", "\xC3\xA9", "\xC3\xA9\x80"},
      {"\xC3\xC3\xA9\x80z\xA9", "\xC3\xA9", "\xC3\xA9\x80"},
      {"z\x80\xC3\xA9\x80z\xA9", "\xC3\xA9", "\xC3\xA9\x80"},
      {"\xE2\xE2\x82\xAC\x80z\x82\xAC", "\xC3\xA9", "\xE2\x82\xAC\x80"},
      // Longer than eight bytes: in the sorted table, prefixes of one another.
      {"\xC3" + std::string(9, '\x80') + "\xC3" + std::string(11, '\x80'), "\xC3\xA9", "\xC3" + std::string(11, '\x80')},
      {"\xC3" + std::string(11, '\x80') + "\xC3" + std::string(9, '\x80'), "\xC3\xA9", "\xC3" + std::string(11, '\x80')},
      {"\xC3" + std::string(9, '\x80') + "\xC3" + std::string(11, '\x80') + "z\x80",
       "\xC3" + std::string(9, '\x80') + "\xC3\x81", "\xC3" + std::string(12, '\x80')},
      {"z\x80\xC3" + std::string(9, '\x80') + "\xC3" + std::string(11, '\x80'), "\xC3" + std::string(11, '\x80'),
       "\xC3" + std::string(14, '\x80')},
      {"\xC3\x80\x80\x80\xC3\x80\xC3\x80\x80", "\xC3\x80\x80\x80", "\xC3\x80\x80\x80\x80"},
      {many + "\xC3\xA9\x80", "\xC3\x85", "\xC3\xA9\x80"},
  };
  for (const Case& c : cases) {
    // The run changes its character at every place, so each is looked up.
    std::string run;
    for (int i = 0; i < 2000; ++i) run += c.Unit + "\xC3" + static_cast<char>(0x80 + i % 64);
    const std::string text = run + c.Breaker + "m" + c.Breaker + run;
    for (const char* form : {"trim(?1, ?2)", "ltrim(?1, ?2)", "rtrim(?1, ?2)"}) {
      const std::string sql = std::string("SELECT ") + form;
      const std::vector<Arg> args = {{SQLITE_TEXT, text}, {SQLITE_TEXT, c.Set + many}};
      EXPECT_EQ(engines.Ours(sql, args), engines.Plain(sql, args)) << sql << " set " << testing::PrintToString(Outcome{0, c.Set});
    }
  }
}

// Periodic needles and texts, where a naive search falls back furthest;
// short ones and ones long enough for the two-way search.
TEST(BoundedFunctions, FindPeriodicNeedlesLikeTheEngine) {
  Engines engines;
  ASSERT_EQ(engines.Registered, SQLITE_OK);
  std::mt19937 random(7);
  for (int i = 0; i < 1500; ++i) {
    const std::string unit = i % 2 == 0 ? "ab" : (i % 3 == 0 ? "aab" : "a\xC3\xA9");
    const unsigned longest = i % 4 == 0 ? 12 : 400;
    std::string haystack, needle;
    for (int n = static_cast<int>(random() % longest); n > 0; --n) haystack += random() % 50 == 0 ? "b" : unit;
    for (int n = static_cast<int>(random() % (longest / 10 + 5)); n > 0; --n) needle += random() % 40 == 0 ? "a" : unit;
    for (const char* form : {"instr(?1, ?2)", "replace(?1, ?2, 'x')", "instr(CAST(?1 AS BLOB), CAST(?2 AS BLOB))"}) {
      const std::string sql = std::string("SELECT ") + form;
      const std::vector<Arg> args = {{SQLITE_TEXT, haystack}, {SQLITE_TEXT, needle}};
      ASSERT_EQ(engines.Ours(sql, args), engines.Plain(sql, args)) << sql << " case " << i;
    }
  }
}

// The program's connection uses them: arguments that keep the engine's own
// functions busy for seconds in one step give the right value here.
using ProgramConnection = QueryFixture;

TEST_F(ProgramConnection, AnswersHostileArgumentsWithTheEnginesValues) {
  struct Case {
    const char* Sql;
    std::int64_t Value;
  };
  const Case cases[] = {
      {"SELECT instr(printf('%.*c', 1000000, 'a') || 'b', printf('%.*c', 500000, 'a') || 'b')", 500001},
      {"SELECT instr(printf('%.*c', 1000000, 'a'), printf('%.*c', 500000, 'a') || 'b')", 0},
      {"SELECT length(replace(printf('%.*c', 1000000, 'a'), printf('%.*c', 500000, 'a') || 'b', 'x'))", 1000000},
      {"SELECT length(replace(printf('%.*c', 1000000, 'a'), printf('%.*c', 500000, 'a'), 'x'))", 2},
      {"SELECT length(trim(printf('%.*c', 100000, 'b'), printf('%.*c', 100000, 'a') || 'b'))", 0},
      {"SELECT length(ltrim(printf('%.*c', 100000, 'b') || 'c', printf('%.*c', 100000, 'a') || 'b'))", 1},
      {"SELECT length(rtrim('c' || printf('%.*c', 100000, 'b'), printf('%.*c', 100000, 'a') || 'b'))", 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(OpenFailure(Query(), c.Sql), "") << c.Sql;
    ASSERT_EQ(Query().RecordCount(), 1);
    EXPECT_EQ(Query().Fields(0).Value().Int, c.Value) << c.Sql;
  }
  // And the engine lists them as the program's own, beside its built-ins.
  ASSERT_EQ(OpenFailure(Query(), "SELECT count(*) FROM pragma_function_list WHERE builtin = 0 AND name IN "
                                 "('instr', 'replace', 'trim', 'ltrim', 'rtrim')"),
            "");
  EXPECT_EQ(Query().Fields(0).Value().Int, 8);
}

// A view, a CHECK constraint and an index on an expression made with the
// engine's functions keep working with ours, with the schema untrusted.
TEST_F(ProgramConnection, KeepsSchemaObjectsThatUseThemWorking) {
  {
    ProbeConnection db(Path);
    db.Exec(
        "CREATE TABLE wort(w TEXT CHECK (instr(w, '!') = 0 AND trim(w) = w));"
        "CREATE INDEX wort_ersetzt ON wort(replace(w, 'a', 'ä'));"
        "CREATE VIEW gestutzt AS SELECT ltrim(w, 'x') AS l, rtrim(w, 'x') AS r, instr(w, 'é') AS i FROM wort;"
        "INSERT INTO wort VALUES ('xaxé'), ('bax'), ('café');");
  }
  Connection().SetConnected(true);
  Connection().Execute("PRAGMA trusted_schema=OFF");
  Connection().Execute("INSERT INTO wort VALUES ('xyzzy')");
  EXPECT_THROW(Connection().Execute("INSERT INTO wort VALUES ('ja!')"), EDatabaseError);
  EXPECT_THROW(Connection().Execute("INSERT INTO wort VALUES (' ja')"), EDatabaseError);

  ASSERT_EQ(OpenFailure(Query(), "SELECT l || '|' || r || '|' || i FROM gestutzt ORDER BY l"), "");
  std::vector<std::string> rows;
  for (int row = 0; row < Query().RecordCount(); ++row) rows.emplace_back(Query().Fields(0).ValueAt(row).Bytes);
  EXPECT_EQ(rows, (std::vector<std::string>{"axé|xaxé|4", "bax|ba|0", "café|café|4", "yzzy|xyzzy|0"}));

  ASSERT_EQ(OpenFailure(Query(), "SELECT w FROM wort WHERE replace(w, 'a', 'ä') = 'bäx'"), "");
  ASSERT_EQ(Query().RecordCount(), 1);
  EXPECT_EQ(Query().Fields(0).Value().Bytes, "bax");
  ASSERT_EQ(OpenFailure(Query(), "PRAGMA integrity_check"), "");
  EXPECT_EQ(Query().Fields(0).Value().Bytes, "ok");
}

}  // namespace
