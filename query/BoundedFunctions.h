#pragma once

struct sqlite3;
struct SQLiteApi;

// Puts the program's own instr(), replace(), trim(), ltrim() and rtrim() in
// place of the engine's on `handle`. The engine's versions compare every
// place of one argument with all of another, so one call on values of some
// megabytes keeps a single step busy for minutes where no interrupt reaches
// it; these give the same results (TextSearch.h) in linear time. They are
// deterministic and innocuous like the engine's, so views, CHECK
// constraints and indexes that use them keep working. Their memory comes
// from the engine's allocator, within its heap limit.
//
// The engine's result code: SQLITE_OK when every one is in place. `api`
// must stay loaded while `handle` is open.
int RegisterBoundedFunctions(const SQLiteApi& api, sqlite3* handle) noexcept;
