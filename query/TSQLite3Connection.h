#pragma once

#include "SQLiteLibrary.h"

#include <string>
#include <vector>

class TSQLTransaction;
class TSQLQuery;

// The connection to one SQLite database file. Holds the engine's handle from
// connect to disconnect and one use of the engine library.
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
  // failure it stays False and the error is thrown. Setting False
  // disconnects: the transaction ends (rollback), statements are released,
  // the database is closed and the library use given back.
  bool Connected() const { return FHandle != nullptr; }
  void SetConnected(bool value);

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

  // Runs `sql` with sqlite3_exec; on an engine error throws its message
  // naming this connection. `onRow` may be empty.
  using RowCallback = void (*)(void* context, int columns, char** values, char** names);
  void Execute(const std::string& sql, RowCallback onRow = nullptr, void* context = nullptr);

  // Queries register so that disconnecting can release their statements.
  void RegisterQuery(TSQLQuery* query);
  void UnregisterQuery(TSQLQuery* query);

private:
  std::string FName = "DBConnection";
  std::string FDatabaseName;
  std::string FLibraryName = kSQLiteDefaultLibraryName;
  TSQLTransaction* FTransaction = nullptr;
  sqlite3* FHandle = nullptr;
  const SQLiteApi* FApi = nullptr;
  std::vector<TSQLQuery*> FQueries;
};
