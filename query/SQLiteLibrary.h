#pragma once

#include "platform/EngineLibrary.h"

#include <string>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;

// The engine's entry points (SQLiteApi.h, included where the calls are).
struct SQLiteApi;

// The engine library's file name on this system.
inline constexpr const char* kSQLiteDefaultLibraryName = platform::kEngineLibraryName;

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
