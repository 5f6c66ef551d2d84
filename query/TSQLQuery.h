#pragma once

#include "TDataSet.h"

#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;
class TSQLite3Connection;
class TSQLTransaction;

// Finalizes a compiled statement through the entry point it was compiled with.
struct SQLiteStatementFinalizer {
  int (*Finalize)(sqlite3_stmt*) = nullptr;
  void operator()(sqlite3_stmt* statement) const noexcept;
};
using SQLiteStatementPtr = std::unique_ptr<sqlite3_stmt, SQLiteStatementFinalizer>;

// A query on the connection: its SQL text as lines, opened by the steps of
// opening a query, its result held as a TDataSet.
//
// Opening (Open) runs, in this order: the Database and Transaction checks
// ("Database not assigned!", "Transaction not set"); connect when closed;
// "BEGIN" when the transaction is inactive, or when it is active but the
// engine has left it (Resume); the text cut at its first NUL
// (the engine reads no further) and stripped of trailing characters below 33,
// "SQL statement not set" when nothing is left; the single-table outline
// (ParseSQL); compiling the first statement with the markers replaced by "?"
// (ParamCheck); the key lookup for a single-table read (errors name the
// connection); reset, every parameter bound to NULL and the first step, the
// connection's run observer told of every row fetched; and
// "<Name()> : Cannot open a non-select statement" when the statement has no
// result columns, its effect kept. Engine errors of compiling and stepping
// carry the engine's message alone; when the failing step made the engine end
// the transaction on its own, UndoneChangesLine follows it on a line of its
// own. The engine out of memory in a statement without result rows gives
// EngineOutOfMemoryMessage, while rows arrive ResultTooLargeMessage. Any
// failure leaves the query closed with no statement held.
class TSQLQuery : public TDataSet {
public:
  TSQLQuery();
  ~TSQLQuery() override;

  // Changing either closes the query first. The query attaches to its
  // connection, and one without a transaction takes its new connection's
  // default one. The connection clears the Transaction when that transaction
  // leaves it or the connection ends; a transaction that belongs to no
  // connection must outlive the query or be unset first.
  TSQLite3Connection* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Connection* database);
  TSQLTransaction* Transaction() const { return FTransaction; }
  void SetTransaction(TSQLTransaction* transaction);

  // The text, split into lines at CR, LF or CR LF (a final line break makes
  // no empty last line). Setting it closes an open query, releases the
  // compiled statement and rebuilds the parameter list; nothing is sent.
  const std::vector<std::string>& SQL() const { return FSQL; }
  std::string SQLText() const;  // lines joined with CR LF
  void SetSQL(const std::string& text);

  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool value) { FParamCheck = value; }
  bool ParseSQL() const { return FParseSQL; }
  void SetParseSQL(bool value) { FParseSQL = value; }
  bool UsePrimaryKeyAsKey() const { return FUsePrimaryKeyAsKey; }
  void SetUsePrimaryKeyAsKey(bool value) { FUsePrimaryKeyAsKey = value; }
  bool ReadOnly() const { return FReadOnly; }
  bool UniDirectional() const { return false; }

  // The parameter names found in the text, in order (":name" gives "name", "?" gives "").
  const std::vector<std::string>& Params() const { return FParams; }
  // Field names that the key lookup marked as the table's primary key, in
  // key order; empty while closed and for any other kind of statement.
  const std::vector<std::string>& PrimaryKeyFields() const { return FPrimaryKey; }

  // Releases the compiled statement without touching the rows (disconnect);
  // an open query then has no more rows to fetch.
  void UnPrepare() noexcept;

protected:
  void InternalOpen() override;
  bool InternalFetch(RowStore& store) override;
  void InternalClose() noexcept override;

private:
  void Prepare(const std::string& text);
  void LookUpKeys(const std::string& table);
  [[noreturn]] void FailStep(int rowsRead);

  TSQLite3Connection* FDatabase = nullptr;
  TSQLTransaction* FTransaction = nullptr;
  std::vector<std::string> FSQL;
  std::vector<std::string> FParams;
  std::vector<std::string> FPrimaryKey;
  bool FParamCheck = true;
  bool FParseSQL = true;
  bool FUsePrimaryKeyAsKey = true;
  bool FReadOnly = false;
  SQLiteStatementPtr FStatement;
  bool FRowPending = false;  // the first step produced a row not yet stored
  bool FFetchDone = false;   // the statement reported its end; never step it again
  bool FInTransactionBefore = false;  // the engine's transaction before the last step
  std::vector<TFieldDef> FDefs;
};
