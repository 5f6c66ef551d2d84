/*
 * Drives a connection, its transaction and its query against real database files, checking what
 * connecting, failing, locking, interrupting and destroying leave behind. Most tests go through
 * OpenFailure, which opens a statement on a query and hands back the failure's message, empty on
 * success; that one call also connects and starts the transaction where needed. Outcomes are
 * checked from several sides: the objects' own flags, the engine's transaction state through
 * InEngineTransaction, the library's use count, and the file's content through a separate
 * ProbeConnection, which sees committed rows only. Where the order of statements matters,
 * TraceStatements has to be called first, and Log.Take then returns what was sent since the last
 * take.
 */
#include "MemoryBudget.h"
#include "QueryFixture.h"
#include "RunObserver.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Runs a test body in another working directory and comes back.
class WorkingDirectory {
public:
  // The member is initialized before the body runs, so the old directory is recorded before the
  // change. If the change throws, the destructor does not run and there is nothing to restore.
  explicit WorkingDirectory(const fs::path& dir) : FOld(fs::current_path()) { fs::current_path(dir); }
  ~WorkingDirectory() { fs::current_path(FOld); }

private:
  fs::path FOld;
};

using Connecting = QueryFixture;

TEST_F(Connecting, RelativeNameCreatesAnEmptyFileInTheWorkingDirectory) {
  const fs::path folder = Dir.Path() / "start";
  fs::create_directory(folder);
  // Declared before the objects, so that they are destroyed first, while their relative name still
  // refers to this folder.
  WorkingDirectory cwd(folder);
  DataObjects objects("welt.sdb");

  objects.DBConnection.SetConnected(true);
  EXPECT_TRUE(objects.DBConnection.Connected());
  // One connected object holds one use of the library. The count has to stay at one when
  // connecting again, or the single disconnect below could not bring it to zero.
  EXPECT_EQ(SQLiteLibrary::UseCount(), 1);
  EXPECT_FALSE(objects.SQLTransaction1.Active()) << "connecting starts no transaction";
  EXPECT_FALSE(InEngineTransaction(objects.DBConnection.Handle()));
  ASSERT_TRUE(fs::exists(folder / "welt.sdb"));
  // SQLite creates the file when opening it but writes its header with the first change. An empty
  // file counts as an empty database, which is why the query below fails over the missing table
  // and not over the file's format.
  EXPECT_EQ(fs::file_size(folder / "welt.sdb"), 0u) << "nothing written at connect";

  objects.DBConnection.SetConnected(true);  // already connected: nothing happens
  EXPECT_EQ(SQLiteLibrary::UseCount(), 1);

  EXPECT_EQ(OpenFailure(objects.SQLQuery1, "SELECT * FROM land"), "no such table: land");
  objects.DBConnection.SetConnected(false);
  EXPECT_FALSE(objects.DBConnection.Connected());
  EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
  // The failed query opened a transaction by then, yet a transaction without a write leaves the
  // file empty.
  EXPECT_EQ(fs::file_size(folder / "welt.sdb"), 0u);
}

// One way in which connecting fails. Message is the whole text expected, including the name of the
// component that the failure is reported for.
struct ConnectFailure {
  const char* Name;
  std::string DatabaseName;  // relative to the test's folder unless empty
  std::string Message;
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const ConnectFailure& c, std::ostream* os) { *os << c.Name; }

class ConnectFailures : public QueryFixture, public testing::WithParamInterface<ConnectFailure> {};

// Connects once directly and once by way of the query. Both attempts have to fail alike and leave
// no library use behind, and the same objects have to work as soon as the name is right.
TEST_P(ConnectFailures, NameTheConnectionHoldNothingAndAllowARetry) {
  const ConnectFailure& c = GetParam();
  // Needed by the case that names a folder as its database; the folder "missing" is deliberately
  // left uncreated.
  fs::create_directory(Dir.Path() / "folder");
  // An empty name is passed on as it is, because joining it to the test's folder would make it
  // non-empty and miss the check for a name not filled in.
  Connection().SetDatabaseName(c.DatabaseName.empty() ? "" : Dir.File(c.DatabaseName));
  try {
    Connection().SetConnected(true);
    FAIL() << "connected";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), c.Message);
  }
  EXPECT_FALSE(Connection().Connected());
  EXPECT_EQ(SQLiteLibrary::UseCount(), 0);

  // Opening the query tries to connect again, and fails the same way.
  EXPECT_EQ(OpenFailure(Query(), "SELECT 1"), c.Message);
  // The transaction may count as active only after a successful connect; otherwise the retry below
  // would find it active without a BEGIN having been sent.
  EXPECT_FALSE(Transaction().Active());
  EXPECT_EQ(SQLiteLibrary::UseCount(), 0);

  Connection().SetDatabaseName(Path);
  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "");
  EXPECT_TRUE(Connection().Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailures,
    testing::Values(
        ConnectFailure{"EmptyDatabaseName", "", "DBConnection : Database connect string (DatabaseName) not filled in!"},
        ConnectFailure{"MissingFolder", "missing/welt.sdb", "DBConnection : unable to open database file"},
        ConnectFailure{"NameOfAFolder", "folder", "DBConnection : unable to open database file"}),
    [](const auto& p) { return std::string(p.param.Name); });

// A relative name is resolved against the working directory. Once that directory is removed, the
// file cannot be created in it, although the name itself is fine.
TEST_F(Connecting, WorkingFolderWhereTheFileCannotBeCreated) {
  const fs::path gone = Dir.Path() / "gone";
  fs::create_directory(gone);
  {
    WorkingDirectory cwd(gone);
    fs::remove(gone);  // the working directory no longer exists
    DataObjects objects("welt.sdb");
    EXPECT_EQ(OpenFailure(objects.SQLQuery1, "SELECT 1"), "DBConnection : unable to open database file");
    EXPECT_FALSE(objects.DBConnection.Connected());
    EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
  }
  // Built only after the block above has restored the old directory: the constructor asks for the
  // current path, and that fails in a directory that no longer exists.
  WorkingDirectory cwd(Dir.Path());
  DataObjects objects("welt.sdb");
  EXPECT_EQ(OpenFailure(objects.SQLQuery1, "SELECT count(*) FROM land"), "");
}

TEST_F(Connecting, MissingLibraryFailsAtEveryTryUntilItsNameIsRight) {
  const std::string message = "Can not load SQLite client library \"libsqlite3-missing.so.0\". Check your installation.";
  Connection().SetLibraryName("libsqlite3-missing.so.0");
  // The second round shows that a failed load is neither remembered as a success nor counted as a
  // use.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      Connection().SetConnected(true);
      FAIL() << "connected";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
  }
  Query().SetSQL("SELECT * FROM land");
  // Open is called directly to check the exception's type, which differs from the EDatabaseError
  // of the other connect failures; OpenFailure yields just the message.
  EXPECT_THROW(Query().Open(), EInOutError);
  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), message);
  EXPECT_FALSE(Query().Active());
  EXPECT_FALSE(Transaction().Active());

  Connection().SetLibraryName(kSQLiteDefaultLibraryName);
  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "");
  EXPECT_EQ(SQLiteLibrary::UseCount(), 1);
}

using TransactionLife = QueryFixture;

TEST_F(TransactionLife, BeginAtTheFirstOpeningOnlyNeverCommitRollbackAtTheEnd) {
  // Tracing starts before the first opening, so that the BEGIN is recorded too.
  TraceStatements();

  EXPECT_EQ(OpenFailure(Query(), "SELECT 1"), "");
  EXPECT_TRUE(Transaction().Active());
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"BEGIN", "SELECT 1"}));

  // The message does not mean that the statement was held back: the trace below shows that it was
  // sent, and its deletion is real within the transaction.
  EXPECT_EQ(OpenFailure(Query(), "DELETE FROM land"), "SQLQuery1 : Cannot open a non-select statement");
  EXPECT_EQ(OpenFailure(Query(), "SELECT 2"), "");
  Query().Close();
  EXPECT_TRUE(Transaction().Active()) << "closing the query does not end the transaction";
  EXPECT_TRUE(InEngineTransaction(Connection().Handle()));
  // No second BEGIN appears, since the engine's transaction is still open from the first opening.
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"DELETE FROM land", "SELECT 2"}));

  // Destroying the objects without a commit ends the open transaction, so the deletion above does
  // not reach the file and all three rows remain.
  Objects.reset();
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"ROLLBACK"}));
  EXPECT_EQ(ProbeConnection(Path).Count("land"), 3);
}

// A statement with which users try to end the transaction themselves, the message they get, and
// whether the engine's transaction is gone afterwards.
struct UserEnding {
  const char* Statement;
  const char* Message;
  bool EndsTheEngineTransaction;
};
void PrintTo(const UserEnding& c, std::ostream* os) { *os << c.Statement; }

class UserEndsTheTransaction : public QueryFixture, public testing::WithParamInterface<UserEnding> {};

// A user's COMMIT is refused; a user's ROLLBACK undoes only their own changes,
// and the next statement runs in a transaction begun again.
TEST_P(UserEndsTheTransaction, NothingReachesTheFile) {
  const UserEnding& c = GetParam();
  ProbeConnection other(Path);

  EXPECT_EQ(OpenFailure(Query(), "DELETE FROM land WHERE name = 'Andorra'"),
            "SQLQuery1 : Cannot open a non-select statement");
  EXPECT_EQ(OpenFailure(Query(), c.Statement), c.Message);
  // After a user's ROLLBACK the two states differ: the object counts itself active while the
  // engine is outside a transaction. Code that relies on Active alone would then let the next
  // change commit at once.
  EXPECT_TRUE(Transaction().Active()) << "the object keeps counting itself active";
  EXPECT_EQ(InEngineTransaction(Connection().Handle()), !c.EndsTheEngineTransaction);
  EXPECT_EQ(other.Count("land"), 3);

  TraceStatements();
  EXPECT_EQ(OpenFailure(Query(), "DELETE FROM land WHERE name = 'Belgien'"),
            "SQLQuery1 : Cannot open a non-select statement");
  std::vector<std::string> sent{"DELETE FROM land WHERE name = 'Belgien'"};
  // After a ROLLBACK the trace is BEGIN, then DELETE; after a refused COMMIT the old transaction
  // is still open and the DELETE goes out alone.
  if (c.EndsTheEngineTransaction) sent.insert(sent.begin(), "BEGIN");
  EXPECT_EQ(Log.Take(), sent);
  EXPECT_TRUE(InEngineTransaction(Connection().Handle()));
  EXPECT_EQ(other.Count("land"), 3);

  Objects.reset();
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"ROLLBACK"}));
  EXPECT_EQ(other.Count("land"), 3);
}

// Synonyms, longer forms and lower case are included, so that comparing the text with a single
// spelling would not be enough to pass.
INSTANTIATE_TEST_SUITE_P(Statements, UserEndsTheTransaction,
                         testing::Values(UserEnding{"COMMIT", "not authorized", false},
                                         UserEnding{"END", "not authorized", false},
                                         UserEnding{"end transaction", "not authorized", false},
                                         UserEnding{"ROLLBACK", "SQLQuery1 : Cannot open a non-select statement", true},
                                         UserEnding{"rollback transaction",
                                                    "SQLQuery1 : Cannot open a non-select statement", true}));

struct ActionCase {
  TCommitRollbackAction Action;
  int RowsAfterTheEnd;
};
void PrintTo(const ActionCase& c, std::ostream* os) { *os << "action " << c.Action; }

class EndingAction : public QueryFixture, public testing::WithParamInterface<ActionCase> {};

// The deletion empties the table within the transaction, so the rows left in the file tell how it
// ended: three if it was undone, none if it was committed. With caNone three remain as well,
// because SQLite rolls back an open transaction when its handle is closed.
TEST_P(EndingAction, DecidesWhatTheEndDoes) {
  Transaction().SetAction(GetParam().Action);
  EXPECT_EQ(OpenFailure(Query(), "DELETE FROM land"), "SQLQuery1 : Cannot open a non-select statement");
  Objects.reset();
  EXPECT_EQ(ProbeConnection(Path).Count("land"), GetParam().RowsAfterTheEnd);
}

INSTANTIATE_TEST_SUITE_P(Actions, EndingAction,
                         testing::Values(ActionCase{caNone, 3}, ActionCase{caRollback, 3}, ActionCase{caRollbackRetaining, 3},
                                         ActionCase{caCommit, 0}, ActionCase{caCommitRetaining, 0}));

TEST_F(TransactionLife, DisconnectClosesTheQueryAndRollsBack) {
  EXPECT_EQ(OpenFailure(Query(), "DELETE FROM land"), "SQLQuery1 : Cannot open a non-select statement");
  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "");
  // The query runs in the same transaction as the deletion and therefore sees the table empty,
  // while the file still holds its rows.
  EXPECT_EQ(Query().RecordCount(), 0);

  Connection().SetConnected(false);
  EXPECT_FALSE(Query().Active());
  EXPECT_FALSE(Transaction().Active());
  EXPECT_EQ(SQLiteLibrary::UseCount(), 0);

  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "");  // connects and begins again
  // Moves to the end first, so that the count covers the whole result.
  Query().Last();
  EXPECT_EQ(Query().RecordCount(), 3);
  EXPECT_TRUE(Transaction().Active());
}

// The objects pointing at each other are destroyed in every order.
TEST(DataObjectLifetime, AnyDestructionOrderIsSafe) {
  // A use left over from an earlier test would make the count at the end of each round
  // meaningless.
  ASSERT_EQ(SQLiteLibrary::UseCount(), 0);
  TempDir dir;
  const std::string path = dir.File("welt.sdb");
  ProbeConnection(path).Exec("CREATE TABLE land(name TEXT); INSERT INTO land VALUES ('a'), ('b');");

  // The array has to start sorted: next_permutation goes on from there and returns false after the
  // last order, which gives all six orders of the three objects.
  std::array<int, 3> order{0, 1, 2};  // 0 query, 1 transaction, 2 connection
  do {
    auto connection = std::make_unique<TSQLite3Connection>();
    auto transaction = std::make_unique<TSQLTransaction>();
    auto query = std::make_unique<TSQLQuery>();
    connection->SetDatabaseName(path);
    // Set before the query gets its connection, because the query takes over the transaction that
    // the connection has at that moment.
    connection->SetTransaction(transaction.get());
    query->SetDatabase(connection.get());
    EXPECT_EQ(transaction->Database(), connection.get());
    EXPECT_EQ(query->Transaction(), transaction.get()) << "a query takes its connection's transaction";

    EXPECT_EQ(OpenFailure(*query, "DELETE FROM land"), "SQLQuery1 : Cannot open a non-select statement");
    EXPECT_EQ(OpenFailure(*query, "SELECT * FROM land"), "");
    EXPECT_TRUE(query->Active());

    // After each destruction the survivors are checked for pointers to what is gone. With the
    // order 2, 0, 1 the connection goes first: query and transaction must both lose their
    // database, and the query must be closed although its transaction still exists.
    for (int which : order) {
      if (which == 0) query.reset();
      if (which == 1) transaction.reset();
      if (which == 2) connection.reset();
      if (query && !connection) {
        EXPECT_EQ(query->Database(), nullptr);
      }
      if (query && !transaction) {
        EXPECT_EQ(query->Transaction(), nullptr);
      }
      if (transaction && !connection) {
        EXPECT_EQ(transaction->Database(), nullptr);
      }
      if (connection && !transaction) {
        EXPECT_EQ(connection->Transaction(), nullptr);
      }
      if (query && (!connection || !transaction)) {
        EXPECT_FALSE(query->Active());
      }
    }
    EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
    // Each round deletes both rows and uses the same file again, so a deletion that got committed
    // in one round would show here.
    EXPECT_EQ(ProbeConnection(path).Count("land"), 2) << "rolled back whatever went first";
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(DataObjectLifetime, MovingTheTransactionToAnotherConnection) {
  TSQLite3Connection first, second;
  TSQLTransaction transaction;
  first.SetTransaction(&transaction);
  EXPECT_EQ(transaction.Database(), &first);
  // Moving the transaction has to cut the link on both sides: the first connection must not keep a
  // pointer to a transaction that now belongs to the second.
  transaction.SetDatabase(&second);
  EXPECT_EQ(first.Transaction(), nullptr) << "no longer each other's";
  EXPECT_EQ(second.Transaction(), &transaction) << "a connection without one takes it";

  TempDir dir;
  second.SetDatabaseName(dir.File("x.sdb"));
  // Starting the transaction also connects its database, which was not connected before.
  transaction.StartTransaction();
  EXPECT_TRUE(second.Connected());
  EXPECT_THROW(transaction.StartTransaction(), EDatabaseError);
  // An active transaction cannot change its connection, since the engine's transaction lives on
  // the old one's handle. The refusal leaves the link as it was, and after the commit the same
  // move succeeds.
  EXPECT_THROW(transaction.SetDatabase(&first), EDatabaseError);
  EXPECT_EQ(transaction.Database(), &second);
  transaction.Commit();
  EXPECT_FALSE(transaction.Active());
  transaction.SetDatabase(&first);
  EXPECT_EQ(first.Transaction(), &transaction);
}

using EngineRefusal = QueryFixture;

TEST_F(EngineRefusal, FileThatIsNoDatabase) {
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // the connection opens it. It is longer than SQLite's 100-byte header and does not start like
  // one.
  std::ofstream(Dir.File("text.sdb")) << std::string(200, 'x') << "\n";
  Connection().SetDatabaseName(Dir.File("text.sdb"));
  Connection().SetConnected(true);  // the engine reads nothing yet

  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "file is not a database");
  EXPECT_FALSE(Query().Active());
  EXPECT_TRUE(Connection().Connected());
  // A plain BEGIN does not read the file, so it succeeds here, and only the statement that needs
  // the schema fails.
  EXPECT_TRUE(Transaction().Active());
  EXPECT_EQ(OpenFailure(Query(), "SELECT 1"), "") << "a statement that needs no table still runs";

  Connection().SetConnected(false);
  Connection().SetDatabaseName(Path);
  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "");
}

// A lock that another connection takes with OtherHolds, and a statement of the query that cannot
// run beside it.
struct LockCase {
  const char* Name;
  const char* OtherHolds;
  const char* Statement;
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.Name; }

class LockedDatabase : public QueryFixture, public testing::WithParamInterface<LockCase> {};

TEST_P(LockedDatabase, GivesTheEnginesMessageAndWorksAfterwards) {
  ProbeConnection other(Path);
  other.Exec(GetParam().OtherHolds);
  EXPECT_EQ(OpenFailure(Query(), GetParam().Statement), "database is locked");
  EXPECT_FALSE(Query().Active());
  EXPECT_TRUE(Connection().Connected());
  EXPECT_TRUE(Transaction().Active());

  // Gives up the other connection's lock; the query then works again on the same connection,
  // without a reconnect.
  other.Exec("ROLLBACK");
  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "");
  Query().Last();
  EXPECT_EQ(Query().RecordCount(), 3);
}

// BEGIN EXCLUSIVE keeps even readers out, so a SELECT is enough to fail. BEGIN IMMEDIATE only
// reserves the right to write and lets readers in, so that case needs a DELETE.
INSTANTIATE_TEST_SUITE_P(Cases, LockedDatabase,
                         testing::Values(LockCase{"ReadWhileAnotherWrites", "BEGIN EXCLUSIVE", "SELECT * FROM land"},
                                         LockCase{"WriteWhileAnotherReserved", "BEGIN IMMEDIATE", "DELETE FROM land"}),
                         [](const auto& p) { return std::string(p.param.Name); });

}  // namespace

namespace {

// Interrupts the running statement at the observer's first call.
class InterruptAtOnce : public RunObserver {
public:
  explicit InterruptAtOnce(TSQLite3Connection& connection) : FConnection(connection) {}
  void Busy() override {
    ++Calls;
    FConnection.Interrupt();
  }
  // Lets a test make sure that the observer was really reached and the statement did not end for
  // another reason.
  int Calls = 0;

private:
  TSQLite3Connection& FConnection;
};

}  // namespace

// An interrupted write makes the engine roll back the whole transaction by
// itself; the next statement must not run outside one.
TEST_F(TransactionLife, EngineRollbackOfItsOwnIsFollowedByANewBegin) {
  ProbeConnection other(Path);
  EXPECT_EQ(OpenFailure(Query(), "DELETE FROM land WHERE name = 'Andorra'"),
            "SQLQuery1 : Cannot open a non-select statement");
  InterruptAtOnce observer(Connection());
  Connection().SetRunObserver(&observer);
  // The hundred thousand rows keep the statement running long enough for the observer to be
  // called. The expected message has two parts: the engine's text, and after a line break the note
  // that earlier changes are gone.
  EXPECT_EQ(OpenFailure(Query(),
                        "INSERT INTO land WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x < 100000)"
                        " SELECT 'n' || x, x FROM r"),
            "interrupted\r\n" + UndoneChangesLine())
      << "the user is told that the deletion is undone";
  // Taken back as soon as the statement is over: the observer would interrupt the following
  // statements as well, and the fixture's objects can outlive this local.
  Connection().SetRunObserver(nullptr);
  EXPECT_GT(observer.Calls, 0);
  EXPECT_FALSE(InEngineTransaction(Connection().Handle())) << "the engine ended the transaction";
  EXPECT_TRUE(Transaction().Active());

  TraceStatements();
  EXPECT_EQ(OpenFailure(Query(), "DELETE FROM land"), "SQLQuery1 : Cannot open a non-select statement");
  // The BEGIN shows that the engine's own state was asked before sending, as the transaction
  // object still counted itself active. Without it this deletion would be committed at once, and
  // the count below would be zero.
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"BEGIN", "DELETE FROM land"}));
  EXPECT_EQ(other.Count("land"), 3);
  Objects.reset();
  EXPECT_EQ(other.Count("land"), 3);
}

// What the observer throws stops the statement and reaches the caller unchanged.
TEST_F(TransactionLife, ObserverFailureEndsTheStatement) {
  struct Failing : RunObserver {
    void Busy() override { throw EConvertError("observer failed"); }
  } observer;
  Connection().SetRunObserver(&observer);
  // The recursion has no limit, so only the observer's exception can end this statement.
  Query().SetSQL("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT count(*) FROM r");
  EXPECT_THROW(Query().Open(), EConvertError);
  Connection().SetRunObserver(nullptr);
  EXPECT_FALSE(Query().Active());
  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "");
}

namespace {

// A failing statement run after an earlier change, with the conditions it fails under and whether
// the earlier change survives it.
struct LossCase {
  const char* Name;
  std::string Failing;  // run after the deletion of two rows of land
  bool Interrupt;       // the run observer interrupts it at once
  std::string Message;  // the engine's part of the failure's message
  bool Undone;          // the engine ended the transaction: the deletion is gone
  std::size_t Bound = 0;  // a lowered memory budget for the failing statement
};
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.Name; }

class ChangesAfterAFailure : public QueryFixture, public testing::WithParamInterface<LossCase> {};

// The user is told exactly when a failure took their changes with it.
TEST_P(ChangesAfterAFailure, AreKeptOrReportedUndone) {
  const LossCase& c = GetParam();
  // Two of the three rows go, so the count at the end tells the outcomes apart: one row if the
  // deletion was kept, three if it was undone.
  ASSERT_EQ(OpenFailure(Query(), "DELETE FROM land WHERE einwohner > 100000"),
            "SQLQuery1 : Cannot open a non-select statement");
  InterruptAtOnce observer(Connection());
  if (c.Interrupt) Connection().SetRunObserver(&observer);
  SetMemoryBudgetOverride(c.Bound);
  const std::string message = OpenFailure(Query(), c.Failing);
  // Zero lifts the override again. Both this and the observer are reset before the checks, so that
  // the SELECT below runs under normal conditions.
  SetMemoryBudgetOverride(0);
  Connection().SetRunObserver(nullptr);
  EXPECT_EQ(message, c.Undone ? c.Message + "\r\n" + UndoneChangesLine() : c.Message);
  EXPECT_EQ(OpenFailure(Query(), "SELECT * FROM land"), "");
  Query().Last();
  EXPECT_EQ(Query().RecordCount(), c.Undone ? 3 : 1);
}

// The million steps give the observer time to step in while a write is under way. SQLite answers
// an interrupted write by rolling back the whole transaction, but an interrupted SELECT leaves it
// open.
const std::string kLongUpdate =
    "UPDATE land SET einwohner = (WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 1000000)"
    " SELECT count(*) FROM r)";

// Only the interrupted write loses the earlier deletion; the other failures undo at most their own
// statement. The bound of 16 << 20 is 16,777,216 bytes, while the temporary table asks for 100,000
// times 1,000 bytes and the insert for 100,000 times 500, so both exceed it. The abs case
// overflows because the smallest 64-bit integer has no positive counterpart. The constraint case
// inserts the same name twice, so it fails whatever rows are left.
INSTANTIATE_TEST_SUITE_P(
    Failures, ChangesAfterAFailure,
    testing::Values(LossCase{"InterruptedUpdate", kLongUpdate, true, "interrupted", true},
                    LossCase{"InterruptedSelect",
                             "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT count(*) FROM r",
                             true, "interrupted", false},
                    LossCase{"FailingSelectStep", "SELECT abs(-9223372036854775807 - 1)", false, "integer overflow",
                             false},
                    LossCase{"CompileError", "SELECT * FROM fluss", false, "no such table: fluss", false},
                    LossCase{"TempTableBeyondTheEnginesMemory",
                             "CREATE TEMP TABLE gross AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r"
                             " WHERE x < 100000) SELECT randomblob(1000) FROM r",
                             false, EngineOutOfMemoryMessage(), false, std::size_t{16} << 20},
                    LossCase{"WriteBeyondTheEnginesMemory",
                             "INSERT INTO land WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r"
                             " WHERE x < 100000) SELECT printf('%0500d', x), x FROM r",
                             false, EngineOutOfMemoryMessage(), false, std::size_t{16} << 20},
                    LossCase{"ConstraintOfAWrite", "INSERT INTO land VALUES ('Andorra', 1), ('Andorra', 2)", false,
                             "UNIQUE constraint failed: land.name", false}),
    [](const auto& p) { return std::string(p.param.Name); });

}  // namespace

namespace {

using HandleLife = QueryFixture;

// The engine refuses to close a handle with a statement left on it
// (SQLITE_BUSY); the disconnect still closes it, and gives up its locks.
TEST_F(HandleLife, DisconnectClosesAHandleWithAStatementLeftOnIt) {
  Connection().SetConnected(true);
  sqlite3_stmt* left = nullptr;
  // Prepared directly on the handle, past the query object, so none of the program's own objects
  // will finalize it.
  ASSERT_EQ(sqlite3_prepare_v2(Connection().Handle(), "SELECT * FROM land", -1, &left, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(left), SQLITE_ROW);  // holds the file's shared lock
  ProbeConnection other(Path);
  EXPECT_THROW(other.Exec("BEGIN EXCLUSIVE"), std::runtime_error);

  // The test leaves the statement to the disconnect and does not use or finalize it afterwards,
  // since it belonged to the closed handle.
  Connection().SetConnected(false);
  EXPECT_EQ(SQLiteLibrary::UseCount(), 0);
  // An exclusive lock is granted only when no other connection holds a shared one, so success here
  // proves that the leftover statement's lock is gone.
  EXPECT_NO_THROW(other.Exec("BEGIN EXCLUSIVE; ROLLBACK")) << "the handle kept its lock";
}

}  // namespace
