#include "TSQLite3Connection.h"

#include "Exception.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>

namespace {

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
  for (TSQLTransaction* t : FTransactions) t->FDatabase = nullptr;
  for (TSQLQuery* q : FQueries) q->FDatabase = nullptr;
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
  // Everything runs on the one user-interface thread: the engine's per-call
  // mutex on the connection would only cost time on every value read.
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
  FApi = &api;
  FHandle = handle;
}

void TSQLite3Connection::Disconnect() noexcept {
  if (FHandle == nullptr) return;
  // Copies: ending a transaction may not change the lists, but a caller's
  // object must not be able to invalidate the walk either.
  for (TSQLTransaction* t : std::vector<TSQLTransaction*>(FTransactions)) t->EndTransaction();
  for (TSQLQuery* q : std::vector<TSQLQuery*>(FQueries)) {
    q->Close();
    q->UnPrepare();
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
  if (rc != SQLITE_OK) throw EDatabaseError::Named(FName, message.empty() ? FApi->errmsg(FHandle) : message);
}

void TSQLite3Connection::RegisterQuery(TSQLQuery* query) { AddOnce(FQueries, query); }

void TSQLite3Connection::UnregisterQuery(TSQLQuery* query) { Remove(FQueries, query); }

void TSQLite3Connection::RegisterTransaction(TSQLTransaction* transaction) { AddOnce(FTransactions, transaction); }

void TSQLite3Connection::UnregisterTransaction(TSQLTransaction* transaction) noexcept {
  Remove(FTransactions, transaction);
  if (FTransaction == transaction) FTransaction = nullptr;
}
