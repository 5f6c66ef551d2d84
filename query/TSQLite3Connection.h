#pragma once

#include "SQLiteLibrary.h"

#include <string>
#include <vector>

class TSQLTransaction;
class TSQLQuery;

// The connection to one SQLite database file. Holds the engine's handle from
// connect to disconnect and one use of the engine library.
//
// Transactions and queries that point at a connection register with it, and
// whichever of them is destroyed first clears the others' pointers, so they
// may be destroyed in any order.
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

  // Setting True connects (library, sqlite3_open, nothing else sent); on
  // failure it stays False, nothing is held and the error is thrown:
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

  bool LoginPrompt() const { return false; }
  bool KeepConnection() const { return true; }

  // Valid while connected.
  sqlite3* Handle() const { return FHandle; }
  const SQLiteApi& Api() const { return *FApi; }

  // Runs `sql` with sqlite3_exec (every statement in it). An engine error, or
  // calling it while not connected, throws EDatabaseError naming this
  // connection. `onRow` may be null; whatever it throws stops the run and is
  // passed on unchanged.
  using RowCallback = void (*)(void* context, int columns, char** values, char** names);
  void Execute(const std::string& sql, RowCallback onRow = nullptr, void* context = nullptr);

  // Queries register so that disconnecting can release their statements.
  void RegisterQuery(TSQLQuery* query);
  void UnregisterQuery(TSQLQuery* query);

private:
  friend class TSQLTransaction;
  void Connect();
  void Disconnect() noexcept;
  void RegisterTransaction(TSQLTransaction* transaction);
  void UnregisterTransaction(TSQLTransaction* transaction) noexcept;

  std::string FName = "DBConnection";
  std::string FDatabaseName;
  std::string FLibraryName = kSQLiteDefaultLibraryName;
  TSQLTransaction* FTransaction = nullptr;  // when set, its Database is this
  std::vector<TSQLTransaction*> FTransactions;  // all whose Database is this
  sqlite3* FHandle = nullptr;
  const SQLiteApi* FApi = nullptr;
  std::vector<TSQLQuery*> FQueries;
};
