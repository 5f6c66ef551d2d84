#include "TSQLTransaction.h"

#include "Exception.h"
#include "TSQLite3Connection.h"

TSQLTransaction::~TSQLTransaction() {
  EndTransaction();
  if (FDatabase != nullptr) FDatabase->Detach(this);
}

void TSQLTransaction::SetDatabase(TSQLite3Connection* database) {
  if (database == FDatabase) return;
  if (FActive) throw EDatabaseError::Named(FName, "Cannot change the database of an active transaction");
  if (FDatabase != nullptr) FDatabase->Detach(this);
  FDatabase = database;
  if (FDatabase != nullptr) FDatabase->Attach(this);
}

void TSQLTransaction::SetActive(bool value) {
  if (value == FActive) return;
  if (value)
    StartTransaction();
  else
    End();
}

void TSQLTransaction::StartTransaction() {
  if (FActive) throw EDatabaseError::Named(FName, "Transaction already active");
  if (FDatabase == nullptr) throw EDatabaseError::Named(FName, "Database not assigned!");
  if (!FDatabase->Connected()) FDatabase->SetConnected(true);
  FDatabase->Execute("BEGIN");
  FActive = true;
}

void TSQLTransaction::Resume() {
  if (FActive && FDatabase != nullptr && FDatabase->Connected() && !FDatabase->InTransaction())
    FDatabase->Execute("BEGIN");
}

void TSQLTransaction::CloseQueries() noexcept {
  if (FDatabase != nullptr) FDatabase->CloseQueries(this);
}

void TSQLTransaction::Commit() {
  if (!FActive) return;
  CloseQueries();
  if (FDatabase != nullptr && FDatabase->Connected()) FDatabase->ExecuteCommit();
  FActive = false;
}

void TSQLTransaction::Rollback() {
  if (!FActive) return;
  CloseQueries();
  FActive = false;  // whatever the engine says, it holds no transaction of ours afterwards
  if (FDatabase != nullptr && FDatabase->Connected()) FDatabase->Execute("ROLLBACK");
}

void TSQLTransaction::End() {
  // Ending is final: the retaining kinds start no new transaction here.
  if (FAction == caCommit || FAction == caCommitRetaining)
    Commit();
  else
    Rollback();
}

void TSQLTransaction::EndTransaction() noexcept {
  if (!FActive) return;
  try {
    End();
  } catch (...) {
    // The engine refused (its transaction was already ended by a statement of
    // the user's own, for example); at the end there is no one to tell.
  }
  FActive = false;
}
