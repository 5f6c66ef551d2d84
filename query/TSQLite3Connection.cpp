#include "TSQLite3Connection.h"

#include "BoundedFunctions.h"
#include "EngineLimits.h"
#include "Exception.h"
#include "MemoryBudget.h"
#include "StatementGuard.h"
#include "RunObserver.h"
#include "SQLiteApi.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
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

// A compiled statement of the program's own, finalized when it goes.
struct OwnStatement {
  const SQLiteApi& Api;
  sqlite3_stmt* Statement = nullptr;
  ~OwnStatement() {
    if (Statement != nullptr) Api.finalize(Statement);
  }
};

// The heap limit the engine's memory keeps to: the budget, at most
// kMaxEngineHeapBytes. Zero would lift the limit.
std::int64_t EngineHeapLimit() {
  const std::size_t budget = std::min(MemoryBudget(), kMaxEngineHeapBytes);
  return budget == 0 ? 1 : static_cast<std::int64_t>(budget);
}

// Runs every statement of `sql` on `handle`, each compiled and stepped on its
// own; `fail` throws the failure of the statement that failed.
template <typename Fail>
void RunEach(const SQLiteApi& api, sqlite3* handle, const std::string& sql,
             const TSQLite3Connection::RowCallback& onRow, Fail fail) {
  const char* rest = sql.c_str();
  while (*rest != '\0') {
    OwnStatement own{api};
    const char* tail = nullptr;
    if (api.prepare_v2(handle, rest, -1, &own.Statement, &tail) != SQLITE_OK) fail();
    rest = tail != nullptr ? tail : "";
    if (own.Statement == nullptr) continue;  // blanks or a comment
    int rc;
    while ((rc = api.step(own.Statement)) == SQLITE_ROW)
      if (onRow) onRow(OwnStatementRow(api, own.Statement));
    if (rc != SQLITE_DONE) fail();
  }
}

}  // namespace

void SQLiteHandleCloser::operator()(sqlite3* handle) const noexcept {
  if (handle == nullptr || Api == nullptr) return;
  if (Api->close(handle) != SQLITE_BUSY) return;
  while (sqlite3_stmt* left = Api->next_stmt(handle, nullptr)) Api->finalize(left);
  Api->close(handle);
}

std::optional<std::string> OwnStatementRow::Text(std::string_view column) const {
  const int columns = FApi.column_count(FStatement);
  for (int i = 0; i < columns; ++i) {
    const char* name = FApi.column_name(FStatement, i);
    if (name == nullptr || column != name) continue;
    sqlite3_value* value = FApi.column_value(FStatement, i);
    if (value == nullptr || FApi.value_type(value) == SQLITE_NULL) return std::nullopt;
    const unsigned char* text = FApi.value_text(value);
    if (text == nullptr) return std::nullopt;  // the engine out of memory converting it
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(FApi.value_bytes(value)));
  }
  return std::nullopt;
}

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

  SQLiteLibraryUse library(FLibraryName);  // throws EInOutError, nothing counted
  const SQLiteApi& api = library.Api();
  sqlite3* opened = nullptr;
  // One thread at a time uses the connection (the window's, or a run's
  // worker while the window waits): the engine's per-call mutex on it would
  // only cost time on every value read.
  const int rc = api.open_v2(FDatabaseName.c_str(), &opened,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The engine hands back a handle even when it fails (unless it ran out of
  // memory); it carries the message and must still be closed.
  SQLiteHandlePtr handle(opened, SQLiteHandleCloser{&api});
  if (rc != SQLITE_OK) throw EDatabaseError::Named(FName, handle ? api.errmsg(handle.get()) : "out of memory");
  // The guard: the defensive configuration keeps statements from corrupting
  // the file (writable_schema, journal_mode=OFF, raw page writes); the
  // authorizer refuses what could make a change outlive the program's
  // transaction, write another file or lift the bounds set here.
  int defensive = 0;
  if (api.db_config(handle.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK || defensive != 1)
    throw EDatabaseError::Named(FName, api.errmsg(handle.get()));
  for (const auto& [id, value] : {std::pair{SQLITE_LIMIT_LENGTH, kMaxValueBytes},
                                  std::pair{SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMaxLikePatternBytes}})
    api.limit(handle.get(), id, value);
  api.hard_heap_limit64(EngineHeapLimit());
  if (RegisterBoundedFunctions(api, handle.get()) != SQLITE_OK)
    throw EDatabaseError::Named(FName, api.errmsg(handle.get()));
  // The statements run below call no printf(), so the guard's private
  // connection is still closed should a later step fail.
  if (FPrintfGuard.Install(api, handle.get()) != SQLITE_OK)
    throw EDatabaseError::Named(FName, api.errmsg(handle.get()));
  // Set before the first BEGIN, which fixes the pager's settings for the
  // transaction: changed pages stay in memory instead of being spilled into
  // the file, and TEMP tables, statement journals and sorts use no file.
  // Before the authorizer too, which refuses both to the user.
  RunEach(api, handle.get(), "PRAGMA cache_spill=OFF; PRAGMA temp_store=MEMORY;", nullptr,
          [&] { throw EDatabaseError::Named(FName, api.errmsg(handle.get())); });
  // Reading the file through a mapping spares a copy of each page; an I/O
  // error then arrives as SIGBUS, which only a process of its own may meet.
  if (FMappedReads)
    RunEach(api, handle.get(), kMappedReadsPragma, nullptr,
            [&] { throw EDatabaseError::Named(FName, api.errmsg(handle.get())); });
  if (api.set_authorizer(handle.get(), Authorize, this) != SQLITE_OK)
    throw EDatabaseError::Named(FName, api.errmsg(handle.get()));
  api.progress_handler(handle.get(), kProgressSteps, OnProgress, this);
  FLibrary.emplace(std::move(library));
  FHandle = std::move(handle);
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

void TSQLite3Connection::Interrupt() noexcept {
  if (FHandle != nullptr) Api().interrupt(FHandle.get());
}

void TSQLite3Connection::BoundEngineMemory() noexcept {
  if (FHandle != nullptr) Api().hard_heap_limit64(EngineHeapLimit());
}

void TSQLite3Connection::RethrowObserverFailure() {
  if (!FObserverFailure) return;
  std::exception_ptr failure = std::exchange(FObserverFailure, nullptr);
  std::rethrow_exception(failure);
}

bool TSQLite3Connection::InTransaction() const {
  return FHandle != nullptr && Api().get_autocommit(FHandle.get()) == 0;
}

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
  FHandle.reset();
  FPrintfGuard.Release();
  FLibrary.reset();
}

void TSQLite3Connection::SetTransaction(TSQLTransaction* transaction) {
  if (transaction == FTransaction) return;
  if (transaction != nullptr && transaction->Database() != this) transaction->SetDatabase(this);
  FTransaction = transaction;
}

void TSQLite3Connection::Execute(const std::string& sql, const RowCallback& onRow) {
  if (FHandle == nullptr) throw EDatabaseError::Named(FName, "Database not connected");
  RunEach(Api(), FHandle.get(), sql, onRow, [this] {
    RethrowObserverFailure();
    throw EDatabaseError::Named(FName, Api().errmsg(FHandle.get()));
  });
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
