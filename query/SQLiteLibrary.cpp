/*
 * Opens the SQLite engine at run time and gathers the addresses of its functions in one table that
 * all its users share. A SQLiteLibraryUse enters through Acquire, which opens the library,
 * resolves every entry and only then fills the process-wide record; its end goes through Release,
 * which closes the library with the last use. Engine calls go through the pointers in that
 * record's table, so they are valid only while a use is held.
 */
#include "SQLiteLibrary.h"

#include "EngineAllocator.h"
#include "Exception.h"

#include "platform/SharedLibrary.h"

#include <sqlite3.h>

namespace {

// With `uses` at 0 nothing is loaded and the other members hold their defaults; Acquire and
// Release keep it so.
struct Loaded {
  void* handle = nullptr;
  std::string name;
  int uses = 0;
  SQLiteApi api;
};

Loaded& State() {
  static Loaded state;
  return state;
}

// The cast takes its type from the slot, so nothing here checks a signature declared in SQLiteApi
// against the library's. A symbol not found leaves the slot null and gives false.
template <typename F>
bool Resolve(void* handle, const char* symbol, F& slot) {
  slot = reinterpret_cast<F>(platform::SharedLibrarySymbol(handle, symbol));
  return slot != nullptr;
}

// The chain stops at the first missing symbol and leaves the later slots null, so a table is
// usable only when the result is true.
bool ResolveOwnFunctions(void* h, SQLiteApi& a) {
  return Resolve(h, "sqlite3_create_function", a.create_function) &&
         Resolve(h, "sqlite3_context_db_handle", a.context_db_handle) &&
         Resolve(h, "sqlite3_user_data", a.user_data) && Resolve(h, "sqlite3_bind_value", a.bind_value) &&
         Resolve(h, "sqlite3_bind_int64", a.bind_int64) && Resolve(h, "sqlite3_bind_double", a.bind_double) &&
         Resolve(h, "sqlite3_bind_text", a.bind_text) &&
         Resolve(h, "sqlite3_clear_bindings", a.clear_bindings) &&
         Resolve(h, "sqlite3_result_int", a.result_int) && Resolve(h, "sqlite3_result_text", a.result_text) &&
         Resolve(h, "sqlite3_result_value", a.result_value) && Resolve(h, "sqlite3_result_null", a.result_null) &&
         Resolve(h, "sqlite3_result_error", a.result_error) &&
         Resolve(h, "sqlite3_result_error_code", a.result_error_code) &&
         Resolve(h, "sqlite3_result_error_nomem", a.result_error_nomem) &&
         Resolve(h, "sqlite3_result_error_toobig", a.result_error_toobig) &&
         Resolve(h, "sqlite3_value_dup", a.value_dup) && Resolve(h, "sqlite3_value_free", a.value_free) &&
         Resolve(h, "sqlite3_malloc64", a.malloc64) && Resolve(h, "sqlite3_realloc64", a.realloc64) &&
         Resolve(h, "sqlite3_free", a.free)
#if defined(_WIN32)
         && Resolve(h, "sqlite3_config", a.config)
#endif
      ;
}

// A function added to SQLiteApi needs its entry here or in ResolveOwnFunctions; without one the
// load still succeeds and the pointer stays null.
bool ResolveAll(void* h, SQLiteApi& a) {
  return Resolve(h, "sqlite3_open_v2", a.open_v2) &&
         Resolve(h, "sqlite3_close", a.close) &&
         Resolve(h, "sqlite3_next_stmt", a.next_stmt) &&
         Resolve(h, "sqlite3_errmsg", a.errmsg) && Resolve(h, "sqlite3_prepare", a.prepare) &&
         Resolve(h, "sqlite3_prepare_v2", a.prepare_v2) &&
         Resolve(h, "sqlite3_step", a.step) && Resolve(h, "sqlite3_reset", a.reset) &&
         Resolve(h, "sqlite3_finalize", a.finalize) &&
         Resolve(h, "sqlite3_column_count", a.column_count) &&
         Resolve(h, "sqlite3_column_name", a.column_name) &&
         Resolve(h, "sqlite3_column_decltype", a.column_decltype) &&
         Resolve(h, "sqlite3_column_type", a.column_type) &&
         Resolve(h, "sqlite3_column_value", a.column_value) && Resolve(h, "sqlite3_value_type", a.value_type) &&
         Resolve(h, "sqlite3_value_text", a.value_text) && Resolve(h, "sqlite3_value_text16", a.value_text16) &&
         Resolve(h, "sqlite3_value_bytes", a.value_bytes) && Resolve(h, "sqlite3_value_bytes16", a.value_bytes16) &&
         Resolve(h, "sqlite3_value_int64", a.value_int64) && Resolve(h, "sqlite3_value_double", a.value_double) &&
         Resolve(h, "sqlite3_value_blob", a.value_blob) &&
         Resolve(h, "sqlite3_bind_null", a.bind_null) &&
         Resolve(h, "sqlite3_bind_parameter_count", a.bind_parameter_count) &&
         Resolve(h, "sqlite3_db_config", a.db_config) && Resolve(h, "sqlite3_set_authorizer", a.set_authorizer) &&
         Resolve(h, "sqlite3_progress_handler", a.progress_handler) &&
         Resolve(h, "sqlite3_interrupt", a.interrupt) && Resolve(h, "sqlite3_get_autocommit", a.get_autocommit) &&
         Resolve(h, "sqlite3_limit", a.limit) && Resolve(h, "sqlite3_hard_heap_limit64", a.hard_heap_limit64) &&
         ResolveOwnFunctions(h, a);
}

}  // namespace

std::string SQLiteLibrary::LoadFailureMessage(const std::string& libraryName) {
  return "Can not load SQLite client library \"" + libraryName + "\". Check your installation.";
}

const SQLiteApi& SQLiteLibrary::Acquire(const std::string& libraryName) {
  Loaded& s = State();
  if (s.uses > 0) {
    // Names are compared as exact text, so another spelling of the same file is refused too.
    if (s.name != libraryName) throw EInOutError(LoadFailureMessage(libraryName));
    ++s.uses;
    return s.api;
  }
  // A bare file name only: the system's library search decides where it comes from.
  void* handle = platform::OpenSharedLibrary(libraryName);
  // Resolved into a local table, so that a library lacking one function leaves the shared record
  // untouched.
  SQLiteApi api;
  if (handle == nullptr || !ResolveAll(handle, api)) {
    if (handle != nullptr) platform::CloseSharedLibrary(handle);
    throw EInOutError(LoadFailureMessage(libraryName));
  }
#if defined(_WIN32)
  // The C library's realloc copies a large block each time it grows; the
  // engine grows the texts it builds a few bytes at a time near the value
  // limit. Refused once the engine has started (another user of the same
  // library in this process came first), which leaves its own allocator.
  api.config(SQLITE_CONFIG_MALLOC, &GrowingEngineAllocator());
#endif
  s.handle = handle;
  s.name = libraryName;
  // Callers get a reference to this static copy, which outlives the call; the local table does
  // not.
  s.api = api;
  s.uses = 1;
  return s.api;
}

void SQLiteLibrary::Release() noexcept {
  Loaded& s = State();
  if (s.uses == 0) return;
  // Two uses of one name count 1, 2; the first Release leaves 1 and the library open, the second
  // reaches 0 and closes it.
  if (--s.uses == 0) {
    platform::CloseSharedLibrary(s.handle);
    // Clears the pointers into the closed library, and the name, so that the next Acquire may load
    // a different one.
    s = Loaded{};
  }
}

int SQLiteLibrary::UseCount() noexcept { return State().uses; }
