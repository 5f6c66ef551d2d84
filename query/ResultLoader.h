#pragma once

#include "FieldTypes.h"

#include <vector>

struct SQLiteApi;
struct sqlite3_stmt;
class RowStore;

// Turns an executed statement's result columns into field definitions:
// names made unique ("_1", "_2", ...), kinds from the declared types, and
// for untyped columns the storage class of the current row's value
// (`hasRow` false: no row, so untyped columns are ftString).
std::vector<TFieldDef> MakeFieldDefs(const SQLiteApi& api, sqlite3_stmt* stmt, bool hasRow);

// Appends the statement's current row to `store`, each value converted by
// its field's kind. Throws EConvertError for an out-of-range date, time or
// BCD value; nothing is appended then.
void LoadRow(const SQLiteApi& api, sqlite3_stmt* stmt, const std::vector<TFieldDef>& fields,
             RowStore& store);
