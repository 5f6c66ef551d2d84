#include "QueryFixture.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

const std::string kNonSelect = "SQLQuery1 : Cannot open a non-select statement";

// Settings of the user's that change how results arrive or what statements
// do. None may change what the program's own statements (BEGIN, ROLLBACK,
// the key lookup, the BEGIN after a user's ROLLBACK) answer.
class OwnStatements : public QueryFixture, public testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    QueryFixture::SetUp();
    ProbeConnection db(Path);
    db.Exec(
        "CREATE TABLE ohne(x, y);"  // no index at all
        "INSERT INTO ohne VALUES (1, 'a'), (2, 'b');"
        "CREATE TABLE paar(a INTEGER, b TEXT, c, PRIMARY KEY (b, a)) WITHOUT ROWID;"
        "CREATE INDEX paar_c ON paar(c);"
        "INSERT INTO paar VALUES (1, 'x', 0);"
        "CREATE VIEW sicht AS SELECT name FROM land;");
  }

  // Opens `sql` and fetches every row; the row count, or -1 when it fails.
  int Rows(const std::string& sql) {
    if (!OpenFailure(Query(), sql).empty()) return -1;
    Query().Last();
    return Query().RecordCount();
  }
};

TEST_P(OwnStatements, AnswerTheSameWhateverTheUserSet) {
  ProbeConnection other(Path);
  ASSERT_EQ(OpenFailure(Query(), "DELETE FROM land WHERE name = 'Andorra'"), kNonSelect);
  const std::string setting = OpenFailure(Query(), GetParam());
  EXPECT_TRUE(setting.empty() || setting == kNonSelect) << setting;

  TraceStatements();
  EXPECT_EQ(Rows("SELECT * FROM land"), 2);
  EXPECT_EQ(Query().PrimaryKeyFields(), std::vector<std::string>{"name"});
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"PRAGMA table_info(land);", "PRAGMA index_list(land);",
                                                  "PRAGMA index_info(\"sqlite_autoindex_land_1\");",
                                                  "SELECT * FROM land"}));
  EXPECT_EQ(Rows("SELECT * FROM ohne"), 2);
  EXPECT_TRUE(Query().PrimaryKeyFields().empty());
  EXPECT_EQ(Rows("SELECT * FROM paar"), 1);
  EXPECT_EQ(Query().PrimaryKeyFields(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(Rows("SELECT * FROM sicht"), 2);

  // The user's ROLLBACK undoes the deletion; the program begins again before
  // the next statement, so nothing after it reaches the file.
  EXPECT_EQ(OpenFailure(Query(), "ROLLBACK"), kNonSelect);
  EXPECT_EQ(Rows("SELECT * FROM land"), 3);
  EXPECT_TRUE(InEngineTransaction(Connection().Handle()));
  OpenFailure(Query(), "DELETE FROM land");  // refused as read-only under query_only
  Objects.reset();
  EXPECT_EQ(other.Count("land"), 3);
  EXPECT_EQ(other.Rows("PRAGMA integrity_check")[0][0], "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, OwnStatements,
    testing::Values("PRAGMA empty_result_callbacks=1", "PRAGMA full_column_names=1",
                    "PRAGMA short_column_names=0", "PRAGMA count_changes=1", "PRAGMA case_sensitive_like=1",
                    "PRAGMA reverse_unordered_selects=1", "PRAGMA query_only=1", "PRAGMA recursive_triggers=1",
                    "PRAGMA foreign_keys=1", "PRAGMA legacy_alter_table=1", "PRAGMA defer_foreign_keys=1",
                    "PRAGMA ignore_check_constraints=1", "PRAGMA automatic_index=0", "PRAGMA trusted_schema=0",
                    "PRAGMA cache_size=1", "PRAGMA encoding='UTF-16le'", "PRAGMA writable_schema=1",
                    "PRAGMA cell_size_check=1", "PRAGMA threads=4", "PRAGMA mmap_size=268435456",
                    "PRAGMA max_page_count=1"),
    [](const auto& p) {
      std::string name;
      for (const char* c = p.param + 7; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
