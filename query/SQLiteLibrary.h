#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// The engine's entry points, resolved at run time. Only the functions the
// program uses are listed; signatures mirror <sqlite3.h>.
struct SQLiteApi {
  int (*open)(const char*, sqlite3**) = nullptr;
  int (*open_v2)(const char*, sqlite3**, int, const char*) = nullptr;
  int (*close)(sqlite3*) = nullptr;
  int (*exec)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**) = nullptr;
  void (*free)(void*) = nullptr;
  const char* (*errmsg)(sqlite3*) = nullptr;
  int (*prepare)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
  int (*step)(sqlite3_stmt*) = nullptr;
  int (*reset)(sqlite3_stmt*) = nullptr;
  int (*finalize)(sqlite3_stmt*) = nullptr;
  int (*changes)(sqlite3*) = nullptr;
  int (*column_count)(sqlite3_stmt*) = nullptr;
  const char* (*column_name)(sqlite3_stmt*, int) = nullptr;
  const char* (*column_decltype)(sqlite3_stmt*, int) = nullptr;
  int (*column_type)(sqlite3_stmt*, int) = nullptr;
  const unsigned char* (*column_text)(sqlite3_stmt*, int) = nullptr;
  const void* (*column_text16)(sqlite3_stmt*, int) = nullptr;
  int (*column_bytes)(sqlite3_stmt*, int) = nullptr;
  int (*column_bytes16)(sqlite3_stmt*, int) = nullptr;
  int (*column_int)(sqlite3_stmt*, int) = nullptr;
  std::int64_t (*column_int64)(sqlite3_stmt*, int) = nullptr;
  double (*column_double)(sqlite3_stmt*, int) = nullptr;
  const void* (*column_blob)(sqlite3_stmt*, int) = nullptr;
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
};

// The engine library's file name on this platform.
#if defined(_WIN32)
inline constexpr const char* kSQLiteDefaultLibraryName = "sqlite3.dll";
#elif defined(__APPLE__)
inline constexpr const char* kSQLiteDefaultLibraryName = "libsqlite3.dylib";
#else
inline constexpr const char* kSQLiteDefaultLibraryName = "libsqlite3.so.0";
#endif

// A counted, process-wide load of the engine library: each Acquire adds one
// use, each Release removes one, and the library is unloaded when none is
// left. A failed Acquire leaves nothing counted, so the next one tries again.
class SQLiteLibrary {
public:
  // Loads `libraryName` (a plain file name, found by the system's library
  // search) unless it is loaded already, and returns its entry points.
  // Throws EInOutError with the fixed "Can not load SQLite client library"
  // message when loading or resolving fails. While a use is held, a second
  // Acquire with another name fails the same way.
  static const SQLiteApi& Acquire(const std::string& libraryName);
  static void Release() noexcept;
  static int UseCount() noexcept;
  static std::string LoadFailureMessage(const std::string& libraryName);
};
