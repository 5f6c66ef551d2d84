/*
 * Keeps one process-wide record of the loaded engine library: its handle, name, use count and
 * table of entry points. The first Acquire opens the library, resolves every entry point into a
 * local table, offers the engine the platform's allocator and only then fills the record. Later
 * calls for the same name just raise the count and return the same table. Release lowers the count
 * and, at zero, closes the library and empties the record.
 */
#include "SQLiteLibrary.h"

#include "Exception.h"
#include "SQLiteApi.h"

#include "platform/EngineLibrary.h"
#include "platform/SharedLibrary.h"

namespace {

struct Loaded {
  void* handle = nullptr;
  std::string name;
  int uses = 0;
  SQLiteApi api;
};

// Built on the first call, so a use made during another file's static initialization still finds
// it constructed.
Loaded& State() {
  static Loaded state;
  return state;
}

// F is deduced from the member passed as `slot`, so the untyped symbol address is cast to exactly
// that member's function type.
template <typename F>
bool Resolve(void* handle, const char* symbol, F& slot) {
  slot = reinterpret_cast<F>(platform::SharedLibrarySymbol(handle, symbol));
  return slot != nullptr;
}

// Each member from the symbol of its own name, whose declaration gave the
// member its type.
#define QUORVEL_RESOLVE(member) Resolve(h, "sqlite3_" #member, a.member)

bool ResolveOwnFunctions(void* h, SQLiteApi& a) {
  return QUORVEL_RESOLVE(create_function) && QUORVEL_RESOLVE(context_db_handle) && QUORVEL_RESOLVE(user_data) &&
         QUORVEL_RESOLVE(bind_value) && QUORVEL_RESOLVE(bind_int64) && QUORVEL_RESOLVE(bind_double) &&
         QUORVEL_RESOLVE(bind_text) && QUORVEL_RESOLVE(clear_bindings) && QUORVEL_RESOLVE(result_int) &&
         QUORVEL_RESOLVE(result_text) && QUORVEL_RESOLVE(result_value) && QUORVEL_RESOLVE(result_null) &&
         QUORVEL_RESOLVE(result_error) && QUORVEL_RESOLVE(result_error_code) &&
         QUORVEL_RESOLVE(result_error_nomem) && QUORVEL_RESOLVE(result_error_toobig) &&
         QUORVEL_RESOLVE(value_dup) && QUORVEL_RESOLVE(value_free) && QUORVEL_RESOLVE(malloc64) &&
         QUORVEL_RESOLVE(realloc64) && QUORVEL_RESOLVE(free);
}

// The chain stops at the first missing symbol, leaving later members null, so a table is usable
// only after true. A member added to SQLiteApi must be listed here or in ResolveOwnFunctions;
// otherwise it stays null while the load still succeeds.
bool ResolveAll(void* h, SQLiteApi& a) {
  return QUORVEL_RESOLVE(open_v2) && QUORVEL_RESOLVE(close) && QUORVEL_RESOLVE(next_stmt) &&
         QUORVEL_RESOLVE(errmsg) && QUORVEL_RESOLVE(prepare) && QUORVEL_RESOLVE(prepare_v2) &&
         QUORVEL_RESOLVE(step) && QUORVEL_RESOLVE(reset) && QUORVEL_RESOLVE(finalize) &&
         QUORVEL_RESOLVE(column_count) && QUORVEL_RESOLVE(column_name) && QUORVEL_RESOLVE(column_decltype) &&
         QUORVEL_RESOLVE(column_type) && QUORVEL_RESOLVE(column_value) && QUORVEL_RESOLVE(value_type) &&
         QUORVEL_RESOLVE(value_text) && QUORVEL_RESOLVE(value_text16) && QUORVEL_RESOLVE(value_bytes) &&
         QUORVEL_RESOLVE(value_bytes16) && QUORVEL_RESOLVE(value_int64) && QUORVEL_RESOLVE(value_double) &&
         QUORVEL_RESOLVE(value_blob) && QUORVEL_RESOLVE(bind_null) && QUORVEL_RESOLVE(bind_parameter_count) &&
         QUORVEL_RESOLVE(db_config) && QUORVEL_RESOLVE(set_authorizer) && QUORVEL_RESOLVE(progress_handler) &&
         QUORVEL_RESOLVE(interrupt) && QUORVEL_RESOLVE(get_autocommit) && QUORVEL_RESOLVE(limit) &&
         QUORVEL_RESOLVE(hard_heap_limit64) && QUORVEL_RESOLVE(config) && ResolveOwnFunctions(h, a);
}

#undef QUORVEL_RESOLVE

}  // namespace

std::string SQLiteLibrary::LoadFailureMessage(const std::string& libraryName) {
  return "Can not load SQLite client library \"" + libraryName + "\". Check your installation.";
}

const SQLiteApi& SQLiteLibrary::Acquire(const std::string& libraryName) {
  Loaded& s = State();
  if (s.uses > 0) {
    // The names are compared as plain strings, so another spelling of the same file is refused
    // too.
    if (s.name != libraryName) throw EInOutError(LoadFailureMessage(libraryName));
    ++s.uses;
    return s.api;
  }
  // A bare file name only: the system's library search decides where it comes from.
  void* handle = platform::OpenSharedLibrary(libraryName);
  // Filled locally so that a failure halfway leaves the shared record untouched, with its count
  // still 0.
  SQLiteApi api;
  if (handle == nullptr || !ResolveAll(handle, api)) {
    if (handle != nullptr) platform::CloseSharedLibrary(handle);
    throw EInOutError(LoadFailureMessage(libraryName));
  }
  // Set before the engine starts, where the system asks for it. Refused once
  // the engine has started (another user of the same library in this
  // process came first), which leaves its own allocator.
  if (const sqlite3_mem_methods* methods = platform::EngineMemoryMethods())
    api.config(SQLITE_CONFIG_MALLOC, methods);
  s.handle = handle;
  s.name = libraryName;
  s.api = api;
  s.uses = 1;
  return s.api;
}

void SQLiteLibrary::Release() noexcept {
  Loaded& s = State();
  if (s.uses == 0) return;
  // With two uses the first release takes the count from 2 to 1 and the library stays; the second
  // reaches 0 and closes it.
  if (--s.uses == 0) {
    platform::CloseSharedLibrary(s.handle);
    // Clears the name and the entry points, which would otherwise point into the closed library;
    // the next Acquire may then name a different one.
    s = Loaded{};
  }
}

int SQLiteLibrary::UseCount() noexcept { return State().uses; }
