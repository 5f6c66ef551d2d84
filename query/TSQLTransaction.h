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

  // Setting it while active throws EDatabaseError. Detaches from the former
  // connection (whose queries then have no Transaction any more) and attaches
  // to the new one; a connection without a default transaction takes this one
  // as its Transaction.
  TSQLite3Connection* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Connection* database);

  TCommitRollbackAction Action() const { return FAction; }
  void SetAction(TCommitRollbackAction action) { FAction = action; }

  // True from StartTransaction until the transaction is ended by Commit,
  // Rollback or the connection's disconnect; a user's own COMMIT does not
  // change it (the guard refuses it anyway). Setting True starts it; setting
  // False ends it by Action and passes the engine's refusal on.
  bool Active() const { return FActive; }
  void SetActive(bool value);

  // Connects first when needed, then sends "BEGIN". Throws EDatabaseError
  // when there is no Database or the transaction is active already.
  void StartTransaction();
  // While active: sends "BEGIN" again when the engine has left the
  // transaction on its own (a user's ROLLBACK, its rollback after an I/O
  // error or a full disk), so that nothing a later statement does reaches the
  // file. Asked before every statement of a query.
  void Resume();
  // Both do nothing while inactive. They close the queries of the connection
  // that use this transaction first. Commit stays active when the engine refuses; Rollback
  // ends in any case (a refused ROLLBACK means the engine has none left).
  void Commit();    // "COMMIT"
  void Rollback();  // "ROLLBACK"
  // Ends an active transaction the way Action says, swallowing any failure
  // (used at disconnect and destruction). Like SetActive(false), it starts
  // no new transaction for the retaining kinds.
  void EndTransaction() noexcept;

private:
  void End();
  void CloseQueries() noexcept;

  std::string FName = "SQLTransaction1";
  TSQLite3Connection* FDatabase = nullptr;
  TCommitRollbackAction FAction = caNone;
  bool FActive = false;
};
