#pragma once

#include <string>

class TSQLite3Connection;

// How a transaction ends when its owner is destroyed; caNone ends it like a rollback.
enum TCommitRollbackAction { caNone, caCommit, caCommitRetaining, caRollback, caRollbackRetaining };

// The one transaction: started with "BEGIN" on demand, never committed by the
// program, ended with "ROLLBACK" at the end.
class TSQLTransaction {
public:
  TSQLTransaction() = default;
  ~TSQLTransaction();  // ends an active transaction by Action; reports nothing
  TSQLTransaction(const TSQLTransaction&) = delete;
  TSQLTransaction& operator=(const TSQLTransaction&) = delete;

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }

  TSQLite3Connection* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Connection* database);

  TCommitRollbackAction Action() const { return FAction; }
  void SetAction(TCommitRollbackAction action) { FAction = action; }

  // True from StartTransaction until the transaction is ended by Commit,
  // Rollback or the connection's disconnect; a user's own COMMIT does not
  // change it.
  bool Active() const { return FActive; }
  void SetActive(bool value);

  // Connects first when needed, then sends "BEGIN".
  void StartTransaction();
  void Commit();    // "COMMIT"
  void Rollback();  // closes the connection's queries, then "ROLLBACK"
  // Ends an active transaction the way Action says, swallowing the engine's
  // refusal (used at disconnect and destruction).
  void EndTransaction() noexcept;

private:
  std::string FName = "SQLTransaction1";
  TSQLite3Connection* FDatabase = nullptr;
  TCommitRollbackAction FAction = caNone;
  bool FActive = false;
};
