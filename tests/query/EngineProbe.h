#pragma once

#include "SQLiteLibrary.h"
#include "platform/SharedLibrary.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// The engine seen from outside the data layer: a second connection to the
// same file, the statements a connection sends and whether it is inside a
// transaction. The library is opened with a load of its own that is never
// closed, so the data layer's use count is not touched.
class EngineProbe {
public:
  static EngineProbe& Get() {
    static EngineProbe probe;
    return probe;
  }

  decltype(&sqlite3_open) Open = nullptr;
  decltype(&sqlite3_close) Close = nullptr;
  decltype(&sqlite3_exec) Exec = nullptr;
  decltype(&sqlite3_free) Free = nullptr;
  decltype(&sqlite3_errmsg) ErrMsg = nullptr;
  decltype(&sqlite3_trace_v2) TraceV2 = nullptr;
  decltype(&sqlite3_get_autocommit) GetAutocommit = nullptr;
  decltype(&sqlite3_next_stmt) NextStmt = nullptr;

private:
  EngineProbe() {
    void* lib = platform::OpenSharedLibrary(kSQLiteDefaultLibraryName);
    if (lib == nullptr) throw std::runtime_error("the engine library cannot be loaded");
    Resolve(lib, "sqlite3_open", Open);
    Resolve(lib, "sqlite3_close", Close);
    Resolve(lib, "sqlite3_exec", Exec);
    Resolve(lib, "sqlite3_free", Free);
    Resolve(lib, "sqlite3_errmsg", ErrMsg);
    Resolve(lib, "sqlite3_trace_v2", TraceV2);
    Resolve(lib, "sqlite3_get_autocommit", GetAutocommit);
    Resolve(lib, "sqlite3_next_stmt", NextStmt);
  }
  template <typename F>
  static void Resolve(void* lib, const char* name, F& slot) {
    slot = reinterpret_cast<F>(platform::SharedLibrarySymbol(lib, name));
    if (slot == nullptr) throw std::runtime_error(std::string("missing ") + name);
  }
};

// A connection of the test's own to a database file.
class ProbeConnection {
public:
  explicit ProbeConnection(const std::string& path) {
    if (P().Open(path.c_str(), &FDb) != SQLITE_OK) {
      const std::string message = P().ErrMsg(FDb);
      P().Close(FDb);
      throw std::runtime_error(message);
    }
  }
  ~ProbeConnection() { P().Close(FDb); }
  ProbeConnection(const ProbeConnection&) = delete;
  ProbeConnection& operator=(const ProbeConnection&) = delete;

  // Runs `sql`; throws std::runtime_error with the engine's message.
  void Exec(const std::string& sql) { Rows(sql); }

  // Every row of `sql`, values as text ("NULL" for NULL).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    char* error = nullptr;
    auto onRow = [](void* context, int n, char** values, char**) {
      auto* out = static_cast<std::vector<std::vector<std::string>>*>(context);
      out->emplace_back();
      for (int i = 0; i < n; ++i) out->back().emplace_back(values[i] != nullptr ? values[i] : "NULL");
      return 0;
    };
    if (P().Exec(FDb, sql.c_str(), onRow, &rows, &error) != SQLITE_OK) {
      const std::string message = error != nullptr ? error : "exec failed";
      P().Free(error);
      throw std::runtime_error(message);
    }
    return rows;
  }

  int Count(const std::string& table) { return std::stoi(Rows("SELECT count(*) FROM " + table)[0][0]); }

private:
  static EngineProbe& P() { return EngineProbe::Get(); }
  sqlite3* FDb = nullptr;
};

// Writes down the text of every statement that a connection's handle runs.
// Install it on a connected handle; it must outlive that handle, since the
// trace stays installed until the handle is closed.
class StatementLog {
public:
  StatementLog() = default;
  void Install(sqlite3* handle) {
    EngineProbe::Get().TraceV2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* text) {
          static_cast<StatementLog*>(context)->Statements.emplace_back(static_cast<const char*>(text));
          return 0;
        },
        this);
  }
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;

  std::vector<std::string> Take() {
    std::vector<std::string> s;
    s.swap(Statements);
    return s;
  }
  std::vector<std::string> Statements;
};

inline bool InEngineTransaction(sqlite3* handle) { return EngineProbe::Get().GetAutocommit(handle) == 0; }

// Whether the handle has any compiled statement that is not finalized.
inline bool HoldsStatements(sqlite3* handle) { return EngineProbe::Get().NextStmt(handle, nullptr) != nullptr; }

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
