#include "PrintfGuard.h"

#include "EngineLimits.h"
#include "PrintfBound.h"
#include "SQLiteApi.h"

#include <sqlite3.h>

#include <atomic>
#include <new>
#include <string>

namespace {

// How the engine's calls find their guard again: sqlite3_user_data comes
// from the loaded library, which is one per process (SQLiteLibrary) and stays
// loaded while a guarded connection is open.
std::atomic<void* (*)(sqlite3_context*)> gUserData{nullptr};

// The arguments as the engine's printf reads them: a `*` and an integer as a
// 64-bit integer, a real conversion's as a real.
struct ArgumentReader {
  const SQLiteApi* Api;
  sqlite3_value** Values;
};

std::int64_t ReadInteger(const void* context, int index) {
  const auto* reader = static_cast<const ArgumentReader*>(context);
  return reader->Api->value_int64(reader->Values[index]);
}

double ReadReal(const void* context, int index) {
  const auto* reader = static_cast<const ArgumentReader*>(context);
  return reader->Api->value_double(reader->Values[index]);
}

constexpr int kFunctionFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

}  // namespace

int PrintfGuard::Install(const SQLiteApi& api, sqlite3* guarded) noexcept {
  Release();
  FApi = &api;
  FGuarded = guarded;
  gUserData.store(api.user_data, std::memory_order_relaxed);
  // The engine's printf is deterministic and harmless in a schema, and is
  // registered for text in UTF-8; so is its stand-in, to be usable wherever it is.
  for (const char* name : {"printf", "format"}) {
    const int rc = api.create_function(guarded, name, -1, kFunctionFlags, this, Call, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

void PrintfGuard::Release() noexcept {
  if (FEngine == nullptr) return;
  for (sqlite3_stmt*& statement : FStatements) {
    if (statement != nullptr) FApi->finalize(statement);
    statement = nullptr;
  }
  // Every statement is finalized, so the close cannot be refused as busy.
  FApi->close(FEngine);
  FEngine = nullptr;
  FEngineLength = -1;
}

void PrintfGuard::Call(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
  auto* guard = static_cast<PrintfGuard*>(gUserData.load(std::memory_order_relaxed)(context));
  guard->Answer(context, argc, argv);
}

void PrintfGuard::Answer(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
  const SQLiteApi& api = *FApi;
  // Read at every call, as the engine's printf reads it.
  const int maxLength = api.limit(FGuarded, SQLITE_LIMIT_LENGTH, -1);
  std::array<PrintfUse, kCachedArities> uses{};
  bool read = false;
  if (argc >= 1) {
    // A NULL format, or one the engine runs out of memory converting, gives
    // the engine's answer for it below.
    if (const unsigned char* format = api.value_text(argv[0])) {
      const ArgumentReader reader{&api, argv + 1};
      const bool fits = static_cast<std::size_t>(argc - 1) <= uses.size();
      std::int64_t realDigits = 0;
      const PrintfArguments arguments{argc - 1, ReadInteger, &reader, fits ? uses.data() : nullptr, &realDigits,
                                      ReadReal};
      // The engine gives up on a result that reaches the limit, and answers
      // NULL, not an error.
      if (PrintfLeastBytes(reinterpret_cast<const char*>(format), arguments, maxLength) >= maxLength) {
        api.result_null(context);
        return;
      }
      // The one bound of the program's own: the engine would give a value,
      // after seconds that no interrupt shortens.
      if (realDigits > kMaxPrintfRealDigits) {
        api.result_error_toobig(context);
        return;
      }
      read = fits;
    }
  }
  Delegate(context, argc, argv, maxLength, read ? uses.data() : nullptr);
}

void PrintfGuard::Delegate(sqlite3_context* context, int argc, sqlite3_value** argv, int maxLength,
                           const PrintfUse* uses) noexcept {
  const SQLiteApi& api = *FApi;
  if (FEngine == nullptr) {
    sqlite3* opened = nullptr;
    const int rc = api.open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    if (rc != SQLITE_OK) {
      // A failed open hands back a handle (unless memory ran out) that must still be closed.
      if (opened != nullptr) api.close(opened);
      if (rc == SQLITE_NOMEM)
        api.result_error_nomem(context);
      else
        api.result_error_code(context, rc);
      return;
    }
    FEngine = opened;
  }
  if (FEngineLength != maxLength) {
    api.limit(FEngine, SQLITE_LIMIT_LENGTH, maxLength);
    FEngineLength = maxLength;
  }
  int rc = SQLITE_OK;
  sqlite3_stmt* statement = Statement(argc, rc);
  if (statement == nullptr) {
    Fail(context, rc);
    return;
  }
  rc = Bind(statement, argc, argv, uses);
  if (rc == SQLITE_OK) {
    rc = api.step(statement);
    if (rc == SQLITE_ROW)
      api.result_value(context, api.column_value(statement, 0));
    else
      Fail(context, rc);
  } else {
    Fail(context, rc);
  }
  // The error, if any, is passed on already; the reset repeats it. The
  // bindings go too: they copy the arguments, a text of up to the limit.
  api.reset(statement);
  api.clear_bindings(statement);
  if (argc >= kCachedArities) api.finalize(statement);
}

int PrintfGuard::Bind(sqlite3_stmt* statement, int argc, sqlite3_value** argv, const PrintfUse* uses) noexcept {
  const SQLiteApi& api = *FApi;
  for (int i = 0; i < argc; ++i) {
    sqlite3_value* value = argv[i];
    const PrintfUse use = i == 0 ? PrintfUse::Text : uses != nullptr ? uses[i - 1] : PrintfUse::None;
    int rc = SQLITE_OK;
    // Texts reach both functions in UTF-8 and numbers are numbers, so only
    // a blob read as something needs the guarded connection's reading.
    if (api.value_type(value) != SQLITE_BLOB || use == PrintfUse::None) {
      rc = api.bind_value(statement, i + 1, value);
    } else if (use == PrintfUse::Integer) {
      rc = api.bind_int64(statement, i + 1, api.value_int64(value));
    } else if (use == PrintfUse::Real) {
      rc = api.bind_double(statement, i + 1, api.value_double(value));
    } else {
      const unsigned char* text = api.value_text(value);
      rc = text == nullptr ? SQLITE_NOMEM
                           : api.bind_text(statement, i + 1, reinterpret_cast<const char*>(text),
                                           api.value_bytes(value), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

void PrintfGuard::Fail(sqlite3_context* context, int rc) const noexcept {
  const SQLiteApi& api = *FApi;
  switch (rc) {
    case SQLITE_NOMEM:
      api.result_error_nomem(context);
      break;
    case SQLITE_TOOBIG:
      api.result_error_toobig(context);
      break;
    default:
      api.result_error(context, api.errmsg(FEngine), -1);
      api.result_error_code(context, rc);
      break;
  }
}

sqlite3_stmt* PrintfGuard::Statement(int argc, int& rc) noexcept {
  sqlite3_stmt** slot = argc < kCachedArities ? &FStatements[static_cast<std::size_t>(argc)] : nullptr;
  if (slot != nullptr && *slot != nullptr) return *slot;
  std::string sql;
  try {
    sql = "SELECT printf(";
    for (int i = 0; i < argc; ++i) sql += i == 0 ? "?" : ",?";
    sql += ")";
  } catch (const std::bad_alloc&) {  // the engine's way to say it is SQLITE_NOMEM
    rc = SQLITE_NOMEM;
    return nullptr;
  }
  sqlite3_stmt* statement = nullptr;
  rc = FApi->prepare_v2(FEngine, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) {
    FApi->finalize(statement);  // null after a failed prepare; harmless
    return nullptr;
  }
  if (slot != nullptr) *slot = statement;
  return statement;
}
