#pragma once

#include "SQLiteLibrary.h"

#include <cstddef>

// The values of a statement's current row, with one engine call per row
// instead of one per column. The engine keeps a row's values side by side
// in one array, and its column call only looks the column up there. Once
// the calls have shown, for a place a row starts at, that every column lies
// where such an array puts it, the values of later rows starting there are
// taken from the array; a row starting anywhere else is checked first, and
// one whose columns lie otherwise is read with a call per column. The
// checked place belongs to one statement (Forget it when that one goes).
class RowValues {
public:
  // Takes the current row of `stmt`, `count` columns.
  void Take(const SQLiteApi& api, sqlite3_stmt* stmt, int count) {
    if (stmt != FStatement) FChecked = nullptr;
    FApi = &api;
    FStatement = stmt;
    // Column 0 is looked up for every row: the call also takes the mark of a
    // failed allocation off the connection, as every column's call did.
    FFirst = count > 0 ? Address(api.column_value(stmt, 0)) : nullptr;
    FArray = count > 1 && FFirst == FChecked;
    if (!FArray && count > 1) Check(count);
  }
  // The value of column `col` (0 <= col < count) of the row taken.
  sqlite3_value* operator[](int col) const {
    if (col == 0) return reinterpret_cast<sqlite3_value*>(FFirst);
    if (FArray) return reinterpret_cast<sqlite3_value*>(FFirst + col * FStride);
    return FApi->column_value(FStatement, col);
  }
  void Forget() noexcept { FChecked = nullptr; }

private:
  static char* Address(sqlite3_value* v) { return reinterpret_cast<char*>(v); }
  void Check(int count);

  const SQLiteApi* FApi = nullptr;
  sqlite3_stmt* FStatement = nullptr;
  char* FFirst = nullptr;    // the row's first value
  char* FChecked = nullptr;  // where the row last checked as an array starts
  std::ptrdiff_t FStride = 0;
  bool FArray = false;       // the row taken lies in that array
};
