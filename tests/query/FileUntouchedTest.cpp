#include "QueryFixture.h"
#include "RunObserver.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kNonSelect = "SQLQuery1 : Cannot open a non-select statement";

// Every file this process holds open, as the system names it; a temporary
// file of the engine's is unlinked while open and shows as "(deleted)".
std::set<std::string> OpenFiles() {
  std::set<std::string> files;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(fd.path(), ec);
    if (!ec && target.string().front() == '/' && target.string().rfind("/dev/", 0) != 0 &&
        target.string().rfind("/proc/", 0) != 0)
      files.insert(target.string());
  }
  return files;
}

// Looks at the open files while the engine is inside a statement, where its
// temporary files live.
struct FileWatch : RunObserver {
  explicit FileWatch(std::set<std::string> allowed) : Allowed(std::move(allowed)) {}
  void Busy() override {
    ++Looks;
    for (const std::string& f : OpenFiles())
      if (Allowed.count(f) == 0) Unexpected.insert(f);
  }
  std::set<std::string> Allowed;
  std::set<std::string> Unexpected;
  int Looks = 0;
};

// Points the engine's temporary folder at an empty one of the test's own. The
// engine looks the folder up once per process, so the open files are the
// real witness; the folder tells where this test runs first.
struct TemporaryFolder {
  explicit TemporaryFolder(const fs::path& folder) {
    for (const char* name : {"SQLITE_TMPDIR", "TMPDIR"}) {
      if (const char* old = std::getenv(name)) Old.emplace_back(name, old);
      setenv(name, folder.c_str(), 1);
    }
  }
  ~TemporaryFolder() {
    unsetenv("SQLITE_TMPDIR");
    unsetenv("TMPDIR");
    for (const auto& [name, value] : Old) setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> Old;
};

using FileUntouched = QueryFixture;

// The changed pages, TEMP tables, statement journals and sorts all stay in
// memory: the file keeps its bytes until the end, another connection can
// read it meanwhile, and the journal is the only file written.
TEST_F(FileUntouched, WhileTheProgramRuns) {
  {
    ProbeConnection db(Path);
    db.Exec(
        "CREATE TABLE gross(id INTEGER PRIMARY KEY, b BLOB, n UNIQUE);"
        "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 3000)"
        " INSERT INTO gross SELECT x, randomblob(1000), x FROM r;");
  }
  const fs::path temporary = Dir.Path() / "tmp";
  fs::create_directory(temporary);
  const TemporaryFolder folder(temporary);
  const std::string before = FileBytes(Path);
  ProbeConnection other(Path);

  Connection().SetConnected(true);
  const std::set<std::string> atStart = OpenFiles();
  std::set<std::string> allowed = atStart;
  allowed.insert(Path + "-journal");
  FileWatch watch(allowed);
  Connection().SetRunObserver(&watch);

  const struct {
    std::string Sql;
    std::string Failure;
  } steps[] = {
      {"PRAGMA cache_size=1", kNonSelect},
      {"DELETE FROM gross WHERE id % 2 = 0", kNonSelect},
      {"UPDATE gross SET n = n + 10000, b = randomblob(1200)", kNonSelect},  // a statement journal
      {"CREATE TEMP TABLE t AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 5000)"
       " SELECT x, randomblob(1000) AS b FROM r",
       kNonSelect},
      {"SELECT b FROM t ORDER BY random()", ""},     // a sort far beyond the cache
      {"SELECT DISTINCT b FROM gross", ""},          // an ephemeral index
      {"CREATE INDEX gross_b ON gross(b)", kNonSelect},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(OpenFailure(Query(), step.Sql), step.Failure) << step.Sql;
    if (Query().Active()) Query().Last();
    EXPECT_TRUE(FileBytes(Path) == before) << "welt.sdb changed after " << step.Sql;
    EXPECT_EQ(other.Count("gross"), 3000) << "another connection reads the file as it was";
  }
  Connection().SetRunObserver(nullptr);
  EXPECT_GT(watch.Looks, 0);
  EXPECT_TRUE(watch.Unexpected.empty()) << *watch.Unexpected.begin();
  for (const std::string& f : OpenFiles())
    EXPECT_TRUE(allowed.count(f) != 0) << f << " held open";
  EXPECT_TRUE(fs::is_empty(temporary)) << "a temporary file was made";
  for (const auto& entry : fs::directory_iterator(Dir.Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "welt.sdb" || name == "welt.sdb-journal" || name == "tmp") << name << " was written";
  }

  Objects.reset();
  EXPECT_TRUE(FileBytes(Path) == before) << "the end rolls everything back";
  EXPECT_FALSE(fs::exists(Path + "-journal"));
}

}  // namespace
