#pragma once

#include "PrintfGuard.h"
#include "RunObserver.h"
#include "SQLiteLibrary.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TSQLTransaction;
class TSQLQuery;

// Closes an engine handle. The engine answers SQLITE_BUSY while a compiled
// statement is left on the handle; every query has released its statement by
// then, so what is left is the program's own leak: it is finalized and the
// handle closed again, as the handle must not outlive the library.
struct SQLiteHandleCloser {
  const SQLiteApi* Api = nullptr;
  void operator()(sqlite3* handle) const noexcept;
};
using SQLiteHandlePtr = std::unique_ptr<sqlite3, SQLiteHandleCloser>;

// One row of the program's own statements, by column name.
class OwnStatementRow {
public:
  OwnStatementRow(const SQLiteApi& api, sqlite3_stmt* statement) : FApi(api), FStatement(statement) {}
  // The value of the column called `column` as text; nullopt when the row
  // has no such column or the value is NULL.
  std::optional<std::string> Text(std::string_view column) const;

private:
  const SQLiteApi& FApi;
  sqlite3_stmt* FStatement;
};

// The connection to one SQLite database file. Holds the engine's handle from
// connect to disconnect and one use of the engine library.
//
// It owns the graph of data objects: transactions and queries whose Database
// is this connection are attached to it (their SetDatabase calls Attach and
// Detach), and whichever of them is destroyed first lets go of the others
// through their public setters, so they may be destroyed in any order.
//
// Every statement is compiled under a guard: the engine's defensive
// configuration and an authorizer that refuses what RefusedByGuard names, with
// the engine's "not authorized". The file is never written while connected:
// changed pages are never spilled into it before a commit, and temporary
// tables, indexes and sorts live in memory; the engine's memory, bounded by
// the same budget as the rows, holds them. Statements are bounded by the
// engine's limits (EngineLimits), and printf() and format() by PrintfGuard.
class TSQLite3Connection {
public:
  TSQLite3Connection();
  ~TSQLite3Connection();  // disconnects; reports nothing
  TSQLite3Connection(const TSQLite3Connection&) = delete;
  TSQLite3Connection& operator=(const TSQLite3Connection&) = delete;

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }

  const std::string& DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(std::string name) { FDatabaseName = std::move(name); }

  // Setting True connects (library, sqlite3_open, no spilling, temporary
  // data in memory, the limits, printf's guard, the guard and the progress
  // handler); on failure it stays False, nothing is held and the error is thrown:
  // EDatabaseError naming this connection for an empty DatabaseName or the
  // engine's refusal, EInOutError when the library cannot be loaded.
  // Setting False disconnects and never throws: every transaction on this
  // connection ends by its Action (a refused ROLLBACK is swallowed), the
  // queries are closed and their statements released, the database is closed
  // and the library use given back. Setting the current value does nothing.
  bool Connected() const { return FHandle != nullptr; }
  void SetConnected(bool value);

  // The default transaction. Setting it also makes this connection the
  // transaction's Database.
  TSQLTransaction* Transaction() const { return FTransaction; }
  void SetTransaction(TSQLTransaction* transaction);

  // The engine library's file name; fixed for the program, changeable for tests.
  const std::string& LibraryName() const { return FLibraryName; }
  void SetLibraryName(std::string name) { FLibraryName = std::move(name); }

  // Whether the file is read through a memory mapping; set before
  // connecting, by the engine's own process only: an I/O error on the file
  // then ends the process (SIGBUS) instead of failing the statement.
  bool MappedReads() const { return FMappedReads; }
  void SetMappedReads(bool value) { FMappedReads = value; }
  static constexpr const char* kMappedReadsPragma = "PRAGMA mmap_size=1073741824;";

  bool LoginPrompt() const { return false; }
  bool KeepConnection() const { return true; }

  // Valid while connected.
  sqlite3* Handle() const { return FHandle.get(); }
  const SQLiteApi& Api() const { return FLibrary->Api(); }

  // Runs every statement of `sql` in turn, each compiled and stepped on its
  // own, so that no setting of the user's (how sqlite3_exec reports rows, for
  // one) changes what the program's own statements answer. An engine error,
  // or calling it while not connected, throws EDatabaseError naming this
  // connection. `onRow`, when given, is called for each row; whatever it
  // throws stops the run and is passed on unchanged.
  using RowCallback = std::function<void(const OwnStatementRow&)>;
  void Execute(const std::string& sql, const RowCallback& onRow = nullptr);
  // The transaction object's own COMMIT, the one the guard lets through.
  void ExecuteCommit();

  // True while connected and the engine is inside a transaction. The engine
  // can leave one on its own: a user's ROLLBACK, or its rollback after an I/O
  // error or a full disk.
  bool InTransaction() const;

  // The observer of the running statements; null for none. Not owned.
  // Setting it forgets a failure of the former observer not yet rethrown.
  void SetRunObserver(RunObserver* observer) {
    FRunObserver = observer;
    FObserverFailure = nullptr;
  }
  RunObserver* Observer() const { return FRunObserver; }
  // Tells the observer that a statement is busy (the query's fetch loop,
  // once per row: here, where the call can be inlined).
  void NotifyBusy() {
    if (FRunObserver != nullptr) FRunObserver->Busy();
  }
  // Makes the running statement fail with the engine's "interrupted" as soon
  // as the engine looks (a fraction of a second at most). Safe from Busy, and
  // from another thread while the connection's own thread runs a statement.
  void Interrupt() noexcept;
  // After the engine reported an error: rethrows what the observer threw and
  // so stopped the statement, if it did. The caller throws the engine's
  // error otherwise.
  void RethrowObserverFailure();

  // Sets the engine's heap limit to the memory budget as it is now; asked
  // before every statement of a query, as the budget follows the memory the
  // process may still take.
  void BoundEngineMemory() noexcept;

  // Called by SetDatabase of the transaction and the query. Attaching a
  // transaction makes it the default one when there is none; detaching it
  // clears the default and the Transaction of the attached queries that use
  // it. Attaching twice does nothing.
  void Attach(TSQLTransaction* transaction);
  void Detach(TSQLTransaction* transaction) noexcept;
  void Attach(TSQLQuery* query);
  void Detach(TSQLQuery* query) noexcept;
  // Closes the attached queries whose Transaction is `transaction`.
  void CloseQueries(const TSQLTransaction* transaction) noexcept;

private:
  void Connect();
  void Disconnect() noexcept;
  static int Authorize(void* connection, int action, const char* arg1, const char* arg2, const char* schema,
                       const char* trigger) noexcept;
  static int OnProgress(void* connection) noexcept;

  std::string FName = "DBConnection";
  std::string FDatabaseName;
  std::string FLibraryName = kSQLiteDefaultLibraryName;
  TSQLTransaction* FTransaction = nullptr;  // when set, its Database is this
  std::vector<TSQLTransaction*> FTransactions;  // all whose Database is this
  // The library before the handle: the handle is closed first.
  std::optional<SQLiteLibraryUse> FLibrary;
  PrintfGuard FPrintfGuard;  // closed after the handle, before the library
  SQLiteHandlePtr FHandle;
  std::vector<TSQLQuery*> FQueries;  // all whose Database is this
  RunObserver* FRunObserver = nullptr;
  std::exception_ptr FObserverFailure;
  bool FOwnCommit = false;  // while ExecuteCommit runs
  bool FMappedReads = false;
};
