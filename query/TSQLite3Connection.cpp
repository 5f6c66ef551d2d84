#include "TSQLite3Connection.h"

#include "Exception.h"
#include "StatementGuard.h"
#include "RunObserver.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Engine steps between two calls of the progress handler: often enough that a
// cancel stops a statement at once, rare enough to cost nothing measurable.
constexpr int kProgressSteps = 1000;

template <typename T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (item != nullptr && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <typename T>
void Remove(std::vector<T*>& list, T* item) noexcept {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

struct ExecContext {
  TSQLite3Connection::RowCallback OnRow;
  void* Context;
  std::exception_ptr Failure;
};

// The engine calls this from C: nothing may unwind through it.
int ExecRow(void* p, int columns, char** values, char** names) noexcept {
  auto* c = static_cast<ExecContext*>(p);
  try {
    c->OnRow(c->Context, columns, values, names);
    return 0;
  } catch (...) {
    c->Failure = std::current_exception();
    return 1;  // makes sqlite3_exec stop with SQLITE_ABORT
  }
}

}  // namespace

TSQLite3Connection::TSQLite3Connection() = default;

TSQLite3Connection::~TSQLite3Connection() {
  Disconnect();
  // Transactions first: each one that leaves takes itself out of the queries
  // attached here, which could not reach it once this connection is gone.
  // Each setter detaches, so the lists shrink to empty; nothing is active any
  // more, so nothing throws.
  while (!FTransactions.empty()) FTransactions.back()->SetDatabase(nullptr);
  while (!FQueries.empty()) FQueries.back()->SetDatabase(nullptr);
}

void TSQLite3Connection::SetConnected(bool value) {
  if (value == Connected()) return;
  if (value)
    Connect();
  else
    Disconnect();
}

void TSQLite3Connection::Connect() {
  if (FDatabaseName.empty())
    throw EDatabaseError::Named(FName, "Database connect string (DatabaseName) not filled in!");

  const SQLiteApi& api = SQLiteLibrary::Acquire(FLibraryName);  // throws EInOutError, nothing counted
  sqlite3* handle = nullptr;
  // One thread at a time uses the connection (the window's, or a run's
  // worker while the window waits): the engine's per-call mutex on it would
  // only cost time on every value read.
  const int rc = api.open_v2(FDatabaseName.c_str(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The engine hands back a handle even when it fails (unless it ran out of
    // memory); it carries the message and must still be closed.
    std::string message = handle != nullptr ? api.errmsg(handle) : "out of memory";
    if (handle != nullptr) api.close(handle);
    SQLiteLibrary::Release();
    throw EDatabaseError::Named(FName, message);
  }
  // The guard: the defensive configuration keeps statements from corrupting
  // the file (writable_schema, journal_mode=OFF, raw page writes); the
  // authorizer refuses what could make a change outlive the program's
  // transaction or write another file.
  int defensive = 0;
  if (api.db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK || defensive != 1) {
    std::string message = api.errmsg(handle);
    api.close(handle);
    SQLiteLibrary::Release();
    throw EDatabaseError::Named(FName, message);
  }
  api.set_authorizer(handle, Authorize, this);
  api.progress_handler(handle, kProgressSteps, OnProgress, this);
  FApi = &api;
  FHandle = handle;
}

int TSQLite3Connection::Authorize(void* connection, int action, const char* arg1, const char* arg2,
                                  const char* /*schema*/, const char* /*trigger*/) noexcept {
  const auto* c = static_cast<const TSQLite3Connection*>(connection);
  if (action == SQLITE_TRANSACTION && c->FOwnCommit) return SQLITE_OK;
  return RefusedByGuard(action, arg1, arg2) ? SQLITE_DENY : SQLITE_OK;
}

int TSQLite3Connection::OnProgress(void* connection) noexcept {
  auto* c = static_cast<TSQLite3Connection*>(connection);
  if (c->FRunObserver == nullptr || c->FObserverFailure) return 0;
  try {
    c->FRunObserver->Busy();
    return 0;
  } catch (...) {
    c->FObserverFailure = std::current_exception();
    return 1;  // the statement fails with SQLITE_INTERRUPT; the caller rethrows
  }
}

void TSQLite3Connection::NotifyBusy() {
  if (FRunObserver != nullptr) FRunObserver->Busy();
}

void TSQLite3Connection::Interrupt() noexcept {
  if (FHandle != nullptr) FApi->interrupt(FHandle);
}

void TSQLite3Connection::RethrowObserverFailure() {
  if (!FObserverFailure) return;
  std::exception_ptr failure = std::exchange(FObserverFailure, nullptr);
  std::rethrow_exception(failure);
}

bool TSQLite3Connection::InTransaction() const { return FHandle != nullptr && FApi->get_autocommit(FHandle) == 0; }

void TSQLite3Connection::Disconnect() noexcept {
  if (FHandle == nullptr) return;
  // By index, with the size read afresh: ending a transaction may not change
  // the lists, but a caller's object must not be able to invalidate the walk
  // either. No copy: the end of the program allocates nothing.
  for (std::size_t i = 0; i < FTransactions.size(); ++i) FTransactions[i]->EndTransaction();
  for (std::size_t i = 0; i < FQueries.size(); ++i) {
    FQueries[i]->Close();
    FQueries[i]->UnPrepare();
  }
  // Every statement is finalized now, so sqlite3_close really closes.
  FApi->close(FHandle);
  FHandle = nullptr;
  FApi = nullptr;
  SQLiteLibrary::Release();
}

void TSQLite3Connection::SetTransaction(TSQLTransaction* transaction) {
  if (transaction == FTransaction) return;
  if (transaction != nullptr && transaction->Database() != this) transaction->SetDatabase(this);
  FTransaction = transaction;
}

void TSQLite3Connection::Execute(const std::string& sql, RowCallback onRow, void* context) {
  if (FHandle == nullptr) throw EDatabaseError::Named(FName, "Database not connected");
  ExecContext c{onRow, context, nullptr};
  char* error = nullptr;
  const int rc = FApi->exec(FHandle, sql.c_str(), onRow != nullptr ? ExecRow : nullptr, &c, &error);
  std::string message;
  if (error != nullptr) {
    message = error;
    FApi->free(error);
  }
  if (c.Failure) std::rethrow_exception(c.Failure);
  if (rc != SQLITE_OK) {
    RethrowObserverFailure();
    throw EDatabaseError::Named(FName, message.empty() ? FApi->errmsg(FHandle) : message);
  }
}

void TSQLite3Connection::ExecuteCommit() {
  FOwnCommit = true;
  try {
    Execute("COMMIT");
  } catch (...) {
    FOwnCommit = false;
    throw;
  }
  FOwnCommit = false;
}

void TSQLite3Connection::Attach(TSQLTransaction* transaction) {
  AddOnce(FTransactions, transaction);
  if (FTransaction == nullptr) FTransaction = transaction;
}

void TSQLite3Connection::Detach(TSQLTransaction* transaction) noexcept {
  Remove(FTransactions, transaction);
  if (FTransaction == transaction) FTransaction = nullptr;
  for (TSQLQuery* q : std::vector<TSQLQuery*>(FQueries))
    if (q->Transaction() == transaction) q->SetTransaction(nullptr);
}

void TSQLite3Connection::Attach(TSQLQuery* query) { AddOnce(FQueries, query); }

void TSQLite3Connection::Detach(TSQLQuery* query) noexcept { Remove(FQueries, query); }

void TSQLite3Connection::CloseQueries(const TSQLTransaction* transaction) noexcept {
  for (std::size_t i = 0; i < FQueries.size(); ++i)
    if (FQueries[i]->Transaction() == transaction) FQueries[i]->Close();
}
