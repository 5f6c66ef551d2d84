#pragma once

#include "TDataSet.h"

#include <string>
#include <vector>

struct sqlite3_stmt;
class TSQLite3Connection;
class TSQLTransaction;

// A query on the connection: its SQL text as lines, opened by the steps of
// opening a query, its result held as a TDataSet.
class TSQLQuery : public TDataSet {
public:
  TSQLQuery();
  ~TSQLQuery() override;

  TSQLite3Connection* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Connection* database);
  TSQLTransaction* Transaction() const { return FTransaction; }
  void SetTransaction(TSQLTransaction* transaction) { FTransaction = transaction; }

  // The text, split into lines at CR, LF or CR LF. Setting it releases the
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
  // Field names that the key lookup marked as the table's primary key.
  const std::vector<std::string>& PrimaryKeyFields() const { return FPrimaryKey; }

  // Releases the compiled statement without touching the rows (disconnect).
  void UnPrepare() noexcept;

protected:
  void InternalOpen() override;
  bool InternalFetch(RowStore& store) override;
  void InternalClose() noexcept override;

private:
  TSQLite3Connection* FDatabase = nullptr;
  TSQLTransaction* FTransaction = nullptr;
  std::vector<std::string> FSQL;
  std::vector<std::string> FParams;
  std::vector<std::string> FPrimaryKey;
  bool FParamCheck = true;
  bool FParseSQL = true;
  bool FUsePrimaryKeyAsKey = true;
  bool FReadOnly = false;
  sqlite3_stmt* FStatement = nullptr;
  bool FRowPending = false;  // the first step produced a row not yet stored
  std::vector<TFieldDef> FDefs;
};
