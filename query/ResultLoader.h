#pragma once

#include "FieldTypes.h"

#include <string_view>
#include <vector>

struct SQLiteApi;
struct sqlite3_stmt;
class RowStore;

// The kind, size and precision of a declared column type (Name untouched):
// the first entry of the declared-type table that the upper-cased text begins
// with, the size from its first parenthesised number (255 when none, at most
// 32767) and NUMERIC/DECIMAL(p,s) turned into ftLargeint, ftBCD or ftFMTBcd.
// False, and `def` untouched, when no entry fits.
bool FieldDefFromDeclaredType(std::string_view declared, TFieldDef& def);

// Turns an executed statement's result columns into field definitions:
// names made unique ("_1", "_2", ...), kinds from the declared types, and
// for untyped columns the storage class of the current row's value
// (`hasRow` false: no row, so untyped columns are ftString). Names are
// compared with ASCII case folding only: "É" and "é" count as different.
// Untyped text columns get size 255.
std::vector<TFieldDef> MakeFieldDefs(const SQLiteApi& api, sqlite3_stmt* stmt, bool hasRow);

// Appends the statement's current row to `store`, each value converted by
// its field's kind. Throws EConvertError for an out-of-range date, time or
// BCD value, and std::bad_alloc when the engine finds no memory to turn a
// value into the text or bytes its field needs; nothing is appended then.
void LoadRow(const SQLiteApi& api, sqlite3_stmt* stmt, const std::vector<TFieldDef>& fields,
             RowStore& store);
