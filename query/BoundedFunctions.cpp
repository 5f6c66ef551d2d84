#include "BoundedFunctions.h"

#include "SQLiteApi.h"
#include "TextSearch.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// The functions get no argument of their own to find the engine's entry
// points through (sqlite3_user_data is one of them); there is one loaded
// engine at a time, and its table does not move.
std::atomic<const SQLiteApi*> gApi{nullptr};

const SQLiteApi& Api() noexcept { return *gApi.load(std::memory_order_relaxed); }

int LengthLimit(const SQLiteApi& api, sqlite3_context* context) noexcept {
  return api.limit(api.context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
}

ByteSpan Bytes(const void* data, int size) noexcept {
  return {static_cast<const unsigned char*>(data), static_cast<std::size_t>(size > 0 ? size : 0)};
}

// Every argument is read the way the engine's own function reads it, in the
// same order: reading converts a value in place (a number to text, text to
// the connection's encoding), so the same calls give the same bytes.
void Instr(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) noexcept {
  const SQLiteApi& api = Api();
  const int typeHaystack = api.value_type(argv[0]);
  const int typeNeedle = api.value_type(argv[1]);
  if (typeHaystack == SQLITE_NULL || typeNeedle == SQLITE_NULL) return;
  int nHaystack = api.value_bytes(argv[0]);
  int nNeedle = api.value_bytes(argv[1]);
  if (nNeedle <= 0) {
    api.result_int(context, 1);
    return;
  }
  const void* haystack = nullptr;
  const void* needle = nullptr;
  bool asText = true;
  // A blob and a text are both read as text, from copies, so that the
  // caller's blob stays a blob.
  sqlite3_value* copyHaystack = nullptr;
  sqlite3_value* copyNeedle = nullptr;
  bool outOfMemory = false;
  if (typeHaystack == SQLITE_BLOB && typeNeedle == SQLITE_BLOB) {
    haystack = api.value_blob(argv[0]);
    needle = api.value_blob(argv[1]);
    asText = false;
  } else if (typeHaystack != SQLITE_BLOB && typeNeedle != SQLITE_BLOB) {
    haystack = api.value_text(argv[0]);
    needle = api.value_text(argv[1]);
  } else {
    copyHaystack = api.value_dup(argv[0]);
    haystack = copyHaystack != nullptr ? api.value_text(copyHaystack) : nullptr;
    if (haystack != nullptr) {
      nHaystack = api.value_bytes(copyHaystack);
      copyNeedle = api.value_dup(argv[1]);
      needle = copyNeedle != nullptr ? api.value_text(copyNeedle) : nullptr;
      if (needle != nullptr) nNeedle = api.value_bytes(copyNeedle);
    }
    outOfMemory = haystack == nullptr;
  }
  if (outOfMemory || needle == nullptr || (nHaystack > 0 && haystack == nullptr))
    api.result_error_nomem(context);
  else
    api.result_int(context, static_cast<int>(InstrPosition(Bytes(haystack, nHaystack), Bytes(needle, nNeedle), asText)));
  api.value_free(copyHaystack);
  api.value_free(copyNeedle);
}

// The replacement's bytes in the engine's memory: first as much as the text
// (the engine takes that much before it looks), then growing as needed,
// never beyond the longest value the connection allows.
class EngineBuffer final : public ByteSink {
public:
  EngineBuffer(const SQLiteApi& api, std::size_t limit) noexcept : FApi(api), FLimit(limit) {}
  ~EngineBuffer() { FApi.free(FData); }
  EngineBuffer(const EngineBuffer&) = delete;
  EngineBuffer& operator=(const EngineBuffer&) = delete;

  bool Reserve(std::size_t bytes) noexcept {
    FReserved = bytes;
    return Grow(bytes);
  }

  bool Append(ByteSpan bytes) noexcept override {
    if (bytes.empty()) return true;
    const std::size_t need = FSize + bytes.size();
    if (need > FLimit) {
      FTooBig = true;
      return false;
    }
    // Twice what the result has grown beyond the room taken first, as the
    // engine grows: a little at first, so that the allocator can often
    // keep the block where it is.
    if (need > FCapacity && !Grow(std::min(FLimit, need + (need - std::min(need, FReserved))))) return false;
    std::memcpy(FData + FSize, bytes.data(), bytes.size());
    FSize = need;
    return true;
  }

  bool TooBig() const noexcept { return FTooBig; }

  // Hands the bytes to the engine as the function's text result.
  void Return(sqlite3_context* context) noexcept {
    FApi.result_text(context, reinterpret_cast<const char*>(FData), static_cast<int>(FSize), FApi.free);
    FData = nullptr;
  }

private:
  bool Grow(std::size_t capacity) noexcept {
    void* grown = FApi.realloc64(FData, std::max<std::size_t>(capacity, 1));
    if (grown == nullptr) return false;
    FData = static_cast<unsigned char*>(grown);
    FCapacity = capacity;
    return true;
  }

  const SQLiteApi& FApi;
  const std::size_t FLimit;
  unsigned char* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
  std::size_t FReserved = 0;
  bool FTooBig = false;
};

void Replace(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) noexcept {
  const SQLiteApi& api = Api();
  const unsigned char* text = api.value_text(argv[0]);
  if (text == nullptr) return;
  const int nText = api.value_bytes(argv[0]);
  const unsigned char* pattern = api.value_text(argv[1]);
  if (pattern == nullptr) return;
  // The engine reads the pattern up to its first NUL here: one that starts
  // with a NUL byte counts as empty, and the text comes back as it came.
  if (pattern[0] == 0) {
    api.result_value(context, argv[0]);
    return;
  }
  const int nPattern = api.value_bytes(argv[1]);
  const unsigned char* replacement = api.value_text(argv[2]);
  if (replacement == nullptr) return;
  const int nReplacement = api.value_bytes(argv[2]);
  const int limit = LengthLimit(api, context);
  // The engine refuses a text one byte short of the limit already: it asks
  // for room for a terminating NUL.
  if (static_cast<long long>(nText) + 1 > limit) {
    api.result_error_toobig(context);
    return;
  }
  EngineBuffer out(api, static_cast<std::size_t>(limit));
  if (!out.Reserve(static_cast<std::size_t>(nText) + 1) ||
      !ReplaceAll(Bytes(text, nText), Bytes(pattern, nPattern), Bytes(replacement, nReplacement), out)) {
    if (out.TooBig())
      api.result_error_toobig(context);
    else
      api.result_error_nomem(context);
    return;
  }
  out.Return(context);
}

// A trim set's table in the engine's memory.
class EngineScratch final : public ScratchMemory {
public:
  explicit EngineScratch(const SQLiteApi& api) noexcept : FApi(api) {}
  void* Allocate(std::size_t bytes) noexcept override { return FApi.malloc64(bytes); }
  void Release(void* block) noexcept override { FApi.free(block); }

private:
  const SQLiteApi& FApi;
};

template <TrimSides Sides>
void Trim(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
  const SQLiteApi& api = Api();
  if (api.value_type(argv[0]) == SQLITE_NULL) return;
  const unsigned char* text = api.value_text(argv[0]);
  if (text == nullptr) return;
  const int nText = api.value_bytes(argv[0]);
  static const unsigned char kBlank[] = {' '};
  ByteSpan characters(kBlank);
  if (argc == 2) {
    const unsigned char* set = api.value_text(argv[1]);
    if (set == nullptr) return;
    characters = Bytes(set, api.value_bytes(argv[1]));
  }
  EngineScratch scratch(api);
  TrimSet trimSet(characters, scratch);
  // The engine takes a pointer and a length for each character of the set
  // from its memory, and refuses a set that would need more than the
  // longest value: so do we, though the set here needs far less.
  const auto engineBytes =
      static_cast<unsigned long long>(trimSet.Count()) * (sizeof(unsigned char*) + sizeof(unsigned));
  if (argc == 2 && engineBytes > static_cast<unsigned long long>(LengthLimit(api, context))) {
    api.result_error_toobig(context);
    return;
  }
  ByteSpan rest;
  if (!trimSet.Trim(Bytes(text, nText), Sides, rest)) {
    api.result_error_nomem(context);
    return;
  }
  api.result_text(context, reinterpret_cast<const char*>(rest.data()), static_cast<int>(rest.size()),
                  SQLITE_TRANSIENT);
}

}  // namespace

int RegisterBoundedFunctions(const SQLiteApi& api, sqlite3* handle) noexcept {
  gApi.store(&api, std::memory_order_relaxed);
  using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
  struct Entry {
    const char* Name;
    int Arguments;
    Function Call;
  };
  static constexpr Entry kFunctions[] = {
      {"instr", 2, Instr},
      {"replace", 3, Replace},
      {"trim", 1, Trim<TrimSides::Both>},
      {"trim", 2, Trim<TrimSides::Both>},
      {"ltrim", 1, Trim<TrimSides::Left>},
      {"ltrim", 2, Trim<TrimSides::Left>},
      {"rtrim", 1, Trim<TrimSides::Right>},
      {"rtrim", 2, Trim<TrimSides::Right>},
  };
  constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (const Entry& f : kFunctions) {
    const int rc = api.create_function(handle, f.Name, f.Arguments, flags, nullptr, f.Call, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}
