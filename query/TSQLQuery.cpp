#include "TSQLQuery.h"

#include "Exception.h"
#include "MemoryBudget.h"
#include "ParamMarkers.h"
#include "QuotedIdentifier.h"
#include "ResultLoader.h"
#include "RowStore.h"
#include "SQLiteApi.h"
#include "SingleTableRule.h"
#include "SqlLines.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// What the engine will read of a text: it stops at the first NUL whatever
// length it is given, so the outline, the markers and the key lookup must
// stop there too, or they would judge text the engine never sees.
std::string_view UpToFirstNul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string_view WithoutTrailingControls(std::string_view text) {
  std::size_t end = text.size();
  // Compared as unsigned: the bytes of UTF-8 sequences are no control characters.
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) < 33) --end;
  return text.substr(0, end);
}

// A failure that made the engine end the transaction on its own (an
// interrupted or failed write, a full disk, an I/O error, its memory running
// out) took every change of the user's with it; the message must say so.
std::string WithUndoneChanges(std::string message, bool undone) {
  if (undone) message += "\r\n" + UndoneChangesLine();
  return message;
}

}  // namespace

void SQLiteStatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
  if (Finalize != nullptr) Finalize(statement);
}

TSQLQuery::TSQLQuery() { SetName("SQLQuery1"); }

TSQLQuery::~TSQLQuery() {
  Close();
  if (FDatabase != nullptr) FDatabase->Detach(this);
}

void TSQLQuery::SetDatabase(TSQLite3Connection* database) {
  if (database == FDatabase) return;
  Close();
  if (FDatabase != nullptr) FDatabase->Detach(this);
  FDatabase = database;
  if (FDatabase != nullptr) {
    FDatabase->Attach(this);
    if (FTransaction == nullptr && FDatabase->Transaction() != nullptr) SetTransaction(FDatabase->Transaction());
  }
}

void TSQLQuery::SetTransaction(TSQLTransaction* transaction) {
  if (transaction == FTransaction) return;
  Close();
  FTransaction = transaction;
}

std::string TSQLQuery::SQLText() const { return JoinSqlLines(FSQL); }

void TSQLQuery::SetSQL(const std::string& text) {
  Close();  // also releases the compiled statement of the former text
  FSQL = SplitSqlLines(text);
  FParams = ReplaceParamMarkers(UpToFirstNul(SQLText())).Names;
}

void TSQLQuery::UnPrepare() noexcept {
  FStatement.reset();
  FRowPending = false;
}

void TSQLQuery::InternalOpen() {
  InternalClose();
  if (FDatabase == nullptr) throw EDatabaseError("Database not assigned!");
  if (FTransaction == nullptr) throw EDatabaseError("Transaction not set");
  if (!FDatabase->Connected()) FDatabase->SetConnected(true);
  if (!FTransaction->Active())
    FTransaction->StartTransaction();
  else
    FTransaction->Resume();

  FDatabase->BoundEngineMemory();

  const std::string joined = SQLText();
  const std::string text(WithoutTrailingControls(UpToFirstNul(joined)));
  if (text.empty()) throw EDatabaseError("SQL statement not set");

  try {
    const std::optional<std::string> table = FParseSQL ? SingleTableName(text) : std::nullopt;
    Prepare(FParamCheck ? ReplaceParamMarkers(text).Sql : text);
    if (table) LookUpKeys(*table);

    const SQLiteApi& api = FDatabase->Api();
    sqlite3_stmt* stmt = FStatement.get();
    if (stmt != nullptr) {
      // Freshly compiled, so neither can fail but for a misuse of ours.
      if (api.reset(stmt) != SQLITE_OK) throw EDatabaseError(api.errmsg(FDatabase->Handle()));
      const int parameters = api.bind_parameter_count(stmt);
      for (int i = 1; i <= parameters; ++i)
        if (api.bind_null(stmt, i) != SQLITE_OK) throw EDatabaseError(api.errmsg(FDatabase->Handle()));
      FInTransactionBefore = FDatabase->InTransaction();
      const int rc = api.step(stmt);
      if (rc == SQLITE_ROW)
        FRowPending = true;
      else if (rc == SQLITE_DONE)
        FFetchDone = true;
      else
        FailStep(0);
    }
    // A text of comments only compiles to no statement: no result columns either.
    if (stmt == nullptr || api.column_count(stmt) == 0)
      throw EDatabaseError::Named(Name(), "Cannot open a non-select statement");

    FDefs = MakeFieldDefs(api, stmt, FRowPending);
    SetFieldDefs(FDefs);
  } catch (...) {
    InternalClose();
    throw;
  }
}

void TSQLQuery::Prepare(const std::string& text) {
  const SQLiteApi& api = FDatabase->Api();
  sqlite3_stmt* stmt = nullptr;
  // The length with the terminator spares the engine a copy; beyond int's
  // range the engine measures it itself (and refuses it as too long).
  const int length = text.size() < static_cast<std::size_t>(INT_MAX) ? static_cast<int>(text.size() + 1) : -1;
  const int rc = api.prepare(FDatabase->Handle(), text.c_str(), length, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    if (stmt != nullptr) api.finalize(stmt);
    FDatabase->RethrowObserverFailure();
    // No statement, so no result that could have been too large.
    if (rc == SQLITE_NOMEM) throw EOutOfMemory(EngineOutOfMemoryMessage());
    throw EDatabaseError(api.errmsg(FDatabase->Handle()));
  }
  FStatement = SQLiteStatementPtr(stmt, SQLiteStatementFinalizer{api.finalize});
}

void TSQLQuery::LookUpKeys(const std::string& table) {
  std::vector<std::pair<long, std::string>> key;  // position in the key, name
  FDatabase->Execute("PRAGMA table_info(" + table + ");", [&key](const OwnStatementRow& row) {
    const std::optional<std::string> name = row.Text("name"), pk = row.Text("pk");
    if (!name || !pk) return;
    const long position = std::strtol(pk->c_str(), nullptr, 10);
    if (position > 0) key.emplace_back(position, *name);
  });
  std::vector<std::string> indexes;
  FDatabase->Execute("PRAGMA index_list(" + table + ");", [&indexes](const OwnStatementRow& row) {
    if (std::optional<std::string> name = row.Text("name")) indexes.push_back(std::move(*name));
  });
  // The engine gives index names back as they were created, keywords and
  // blanks included, and such names are no valid bare argument of a PRAGMA.
  for (const std::string& index : indexes) FDatabase->Execute("PRAGMA index_info(" + QuotedIdentifier(index) + ");");

  if (!FUsePrimaryKeyAsKey) return;
  std::stable_sort(key.begin(), key.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& column : key) FPrimaryKey.push_back(std::move(column.second));
}

void TSQLQuery::FailStep(int rowsRead) {
  // The legacy interface reports only a generic error from the step; the
  // reset puts the real one (constraint, lock, ...) into the handle.
  const SQLiteApi& api = FDatabase->Api();
  const int rc = api.reset(FStatement.get());
  FDatabase->RethrowObserverFailure();
  const bool undone = FInTransactionBefore && !FDatabase->InTransaction();
  // The engine out of memory while rows arrive is the same failure as the
  // rows being too many; a statement without result columns has no rows.
  if (rc == SQLITE_NOMEM)
    throw EOutOfMemory(WithUndoneChanges(
        api.column_count(FStatement.get()) > 0 ? ResultTooLargeMessage(rowsRead) : EngineOutOfMemoryMessage(),
        undone));
  throw EDatabaseError(WithUndoneChanges(api.errmsg(FDatabase->Handle()), undone));
}

bool TSQLQuery::InternalFetch(RowStore& store) {
  if (!FStatement || FFetchDone) return false;
  const SQLiteApi& api = FDatabase->Api();
  // A cancel here makes the step below fail with "interrupted".
  FDatabase->NotifyBusy();
  if (!FRowPending) {
    FInTransactionBefore = FDatabase->InTransaction();
    const int rc = api.step(FStatement.get());
    if (rc == SQLITE_DONE) {
      FFetchDone = true;
      return false;
    }
    if (rc != SQLITE_ROW) {
      // Stepping on after a reset would start the statement over.
      FFetchDone = true;
      FailStep(store.RowCount());
    }
    FRowPending = true;
  }
  // A row that cannot be loaded stays pending: it is neither skipped nor lost.
  LoadRow(api, FStatement.get(), FDefs, store);
  FRowPending = false;
  return true;
}

void TSQLQuery::InternalClose() noexcept {
  FStatement.reset();
  FRowPending = false;
  FFetchDone = false;
  FDefs.clear();
  FPrimaryKey.clear();
}
