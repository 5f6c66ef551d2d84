#pragma once

#include "EngineLink.h"
#include "EngineProtocol.h"
#include "TDataSet.h"
#include "TSQLTransaction.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The window's data objects. The engine's process holds the real connection,
// transaction and query; these stand for them in the window, with the same
// names and settings, and carry out each operation by a request to it. What
// they report of the engine's state (connected, the transaction active) is
// what its last answer said.
namespace remote {

class TSQLTransaction;

class TSQLite3Connection {
public:
  TSQLite3Connection();
  ~TSQLite3Connection();  // ends the engine; reports nothing
  TSQLite3Connection(const TSQLite3Connection&) = delete;
  TSQLite3Connection& operator=(const TSQLite3Connection&) = delete;

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  const std::string& DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(std::string name) { FDatabaseName = std::move(name); }
  // The engine library's file name, as the engine loads it.
  const std::string& LibraryName() const { return FLibraryName; }
  void SetLibraryName(std::string name) { FLibraryName = std::move(name); }
  TSQLTransaction* Transaction() const { return FTransaction; }
  void SetTransaction(TSQLTransaction* transaction) { FTransaction = transaction; }
  bool LoginPrompt() const { return false; }
  bool KeepConnection() const { return true; }

  // Setting True starts the engine's process when none runs (on the
  // window's thread: the process is tied to the thread that starts it) and
  // connects there; its failure is thrown as the engine raised it. Setting
  // False disconnects; it never throws.
  bool Connected() const { return FState.Connected; }
  void SetConnected(bool value);

  EngineLink& Link() { return FLink; }
  // Takes the engine's state from an answer.
  void Mirror(const engine::State& state);
  bool TransactionActive() const { return FState.TransactionActive; }

  // After the engine was lost: a fresh one, connected if it can be; a
  // failure is left for the next run to meet. Reports nothing.
  void Restart() noexcept;
  // The program's end: the engine rolls back and ends, within `waitMs` or
  // killed. Never throws.
  void End(int waitMs) noexcept;

private:
  void StartEngine();

  std::string FName = "DBConnection";
  std::string FDatabaseName;
  std::string FLibraryName;
  TSQLTransaction* FTransaction = nullptr;
  EngineLink FLink;
  engine::State FState;
};

class TSQLTransaction {
public:
  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  TSQLite3Connection* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Connection* database) { FDatabase = database; }
  TCommitRollbackAction Action() const { return FAction; }
  void SetAction(TCommitRollbackAction action) { FAction = action; }
  // Active from the first run's "BEGIN" until the engine's transaction ends
  // (the program's end, or the engine lost).
  bool Active() const { return FDatabase != nullptr && FDatabase->TransactionActive(); }

private:
  std::string FName = "SQLTransaction1";
  TSQLite3Connection* FDatabase = nullptr;
  TCommitRollbackAction FAction = caNone;
};

// The query: its text here, its statement and loading in the engine. Opening
// asks the engine to run the text and read the whole result; the rows then
// become visible here as they are fetched, from the memory the engine wrote
// them into.
class TSQLQuery : public TDataSet {
public:
  TSQLQuery();
  ~TSQLQuery() override;

  TSQLite3Connection* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Connection* database);
  TSQLTransaction* Transaction() const { return FTransaction; }
  void SetTransaction(TSQLTransaction* transaction);

  const std::vector<std::string>& SQL() const { return FSQL; }
  std::string SQLText() const;
  // Closes an open query and replaces the text; nothing is sent.
  void SetSQL(const std::string& text);

  const std::vector<std::string>& PrimaryKeyFields() const { return FPrimaryKey; }

protected:
  void InternalOpen() override;
  bool InternalFetch(RowStore& store) override;
  void InternalClose() noexcept override;

private:
  TSQLite3Connection* FDatabase = nullptr;
  TSQLTransaction* FTransaction = nullptr;
  std::vector<std::string> FSQL;
  std::vector<std::string> FPrimaryKey;
  std::optional<engine::Error> FFailure;  // what ends the rows
  bool FHoldsRows = false;  // the engine holds the open result's region
};

}  // namespace remote
