#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;

// The engine's entry points, resolved at run time. Only the functions the
// program uses are listed; signatures mirror <sqlite3.h>.
struct SQLiteApi {
  int (*open_v2)(const char*, sqlite3**, int, const char*) = nullptr;
  int (*close)(sqlite3*) = nullptr;
  sqlite3_stmt* (*next_stmt)(sqlite3*, sqlite3_stmt*) = nullptr;
  const char* (*errmsg)(sqlite3*) = nullptr;
  // The user's statement compiles with the legacy interface; the program's
  // own statements with the current one, which reports the real error of a step.
  int (*prepare)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
  int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
  int (*step)(sqlite3_stmt*) = nullptr;
  int (*reset)(sqlite3_stmt*) = nullptr;
  int (*finalize)(sqlite3_stmt*) = nullptr;
  int (*column_count)(sqlite3_stmt*) = nullptr;
  const char* (*column_name)(sqlite3_stmt*, int) = nullptr;
  const char* (*column_decltype)(sqlite3_stmt*, int) = nullptr;
  int (*column_type)(sqlite3_stmt*, int) = nullptr;
  sqlite3_value* (*column_value)(sqlite3_stmt*, int) = nullptr;
  int (*value_type)(sqlite3_value*) = nullptr;
  const unsigned char* (*value_text)(sqlite3_value*) = nullptr;
  const void* (*value_text16)(sqlite3_value*) = nullptr;
  int (*value_bytes)(sqlite3_value*) = nullptr;
  int (*value_bytes16)(sqlite3_value*) = nullptr;
  std::int64_t (*value_int64)(sqlite3_value*) = nullptr;
  double (*value_double)(sqlite3_value*) = nullptr;
  const void* (*value_blob)(sqlite3_value*) = nullptr;
  int (*bind_null)(sqlite3_stmt*, int) = nullptr;
  int (*bind_parameter_count)(sqlite3_stmt*) = nullptr;
  // The guard around the user's statements and the cancellation of a run.
  int (*db_config)(sqlite3*, int, ...) = nullptr;
  int (*set_authorizer)(sqlite3*, int (*)(void*, int, const char*, const char*, const char*, const char*),
                        void*) = nullptr;
  void (*progress_handler)(sqlite3*, int, int (*)(void*), void*) = nullptr;
  void (*interrupt)(sqlite3*) = nullptr;
  int (*get_autocommit)(sqlite3*) = nullptr;
  // The bounds of what one statement may do.
  int (*limit)(sqlite3*, int, int) = nullptr;
  std::int64_t (*hard_heap_limit64)(std::int64_t) = nullptr;
  // The program's own functions in place of the engine's: instr, replace
  // and trim (BoundedFunctions.h), and printf and format, which hand the call
  // to the engine's own printf on a private connection (PrintfGuard.h).
  int (*create_function)(sqlite3*, const char*, int, int, void*, void (*)(sqlite3_context*, int, sqlite3_value**),
                         void (*)(sqlite3_context*, int, sqlite3_value**), void (*)(sqlite3_context*)) = nullptr;
  sqlite3* (*context_db_handle)(sqlite3_context*) = nullptr;
  void* (*user_data)(sqlite3_context*) = nullptr;
  int (*bind_value)(sqlite3_stmt*, int, const sqlite3_value*) = nullptr;
  int (*bind_int64)(sqlite3_stmt*, int, std::int64_t) = nullptr;
  int (*bind_double)(sqlite3_stmt*, int, double) = nullptr;
  int (*bind_text)(sqlite3_stmt*, int, const char*, int, void (*)(void*)) = nullptr;
  int (*clear_bindings)(sqlite3_stmt*) = nullptr;
  void (*result_int)(sqlite3_context*, int) = nullptr;
  void (*result_text)(sqlite3_context*, const char*, int, void (*)(void*)) = nullptr;
  void (*result_value)(sqlite3_context*, sqlite3_value*) = nullptr;
  void (*result_null)(sqlite3_context*) = nullptr;
  void (*result_error)(sqlite3_context*, const char*, int) = nullptr;
  void (*result_error_code)(sqlite3_context*, int) = nullptr;
  void (*result_error_nomem)(sqlite3_context*) = nullptr;
  void (*result_error_toobig)(sqlite3_context*) = nullptr;
  sqlite3_value* (*value_dup)(const sqlite3_value*) = nullptr;
  void (*value_free)(sqlite3_value*) = nullptr;
  void* (*malloc64)(std::uint64_t) = nullptr;
  void* (*realloc64)(void*, std::uint64_t) = nullptr;
  void (*free)(void*) = nullptr;
#if defined(_WIN32)
  // The engine's allocator, set before the engine starts (EngineAllocator.h).
  int (*config)(int, ...) = nullptr;
#endif
};

// The engine library's file name on this platform.
#if defined(_WIN32)
inline constexpr const char* kSQLiteDefaultLibraryName = "sqlite3.dll";
#elif defined(__APPLE__)
inline constexpr const char* kSQLiteDefaultLibraryName = "libsqlite3.dylib";
#else
inline constexpr const char* kSQLiteDefaultLibraryName = "libsqlite3.so.0";
#endif

// A counted, process-wide load of the engine library: each use adds one,
// each use that ends removes one, and the library is unloaded when none is
// left. A failed load leaves nothing counted, so the next one tries again.
class SQLiteLibrary {
public:
  static int UseCount() noexcept;
  static std::string LoadFailureMessage(const std::string& libraryName);

private:
  friend class SQLiteLibraryUse;
  static const SQLiteApi& Acquire(const std::string& libraryName);
  static void Release() noexcept;
};

// One use of the engine library, held for the object's lifetime.
// Constructing loads `libraryName` (a plain file name, found by the system's
// library search) unless it is loaded already; it throws EInOutError with the
// fixed "Can not load SQLite client library" message when loading or
// resolving fails, and while a use is held a use of another name fails the
// same way. Movable; a moved-from object holds no use.
class SQLiteLibraryUse {
public:
  explicit SQLiteLibraryUse(const std::string& libraryName = kSQLiteDefaultLibraryName)
      : FApi(&SQLiteLibrary::Acquire(libraryName)) {}
  ~SQLiteLibraryUse() {
    if (FApi != nullptr) SQLiteLibrary::Release();
  }
  SQLiteLibraryUse(SQLiteLibraryUse&& other) noexcept : FApi(other.FApi) { other.FApi = nullptr; }
  SQLiteLibraryUse& operator=(SQLiteLibraryUse&& other) noexcept {
    if (this != &other) {
      if (FApi != nullptr) SQLiteLibrary::Release();
      FApi = other.FApi;
      other.FApi = nullptr;
    }
    return *this;
  }
  SQLiteLibraryUse(const SQLiteLibraryUse&) = delete;
  SQLiteLibraryUse& operator=(const SQLiteLibraryUse&) = delete;

  const SQLiteApi& Api() const { return *FApi; }

private:
  const SQLiteApi* FApi;
};
