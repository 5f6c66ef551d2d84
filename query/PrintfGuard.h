#pragma once

#include "PrintfBound.h"
#include "SQLiteLibrary.h"

#include <array>

// printf() and format() on a connection of the program's, with exactly the
// engine's results but without its one slow case: the engine stops storing
// a result at the connection's length limit (and answers NULL), yet still
// writes a %c's character precision times, one call each, for up to a
// precision of 2^31 - 1, which no interrupt can stop. A call whose widths
// and precisions alone (PrintfLeastBytes) reach the limit gets that NULL at
// once; every other call is handed to the engine's own printf, which the
// override hides on the guarded connection, on a private in-memory
// connection of the guard's (no overrides, the same length limit, read at
// each call), and its value or error comes back as it is. A blob the engine
// reads as a text or number is read in the guarded database's encoding, a
// bound one always as UTF-8: such an argument is handed over as the text or
// number the guarded connection reads.
//
// The guard runs on whichever thread runs the guarded connection's
// statement; like that connection, it is used by one thread at a time.
class PrintfGuard {
public:
  PrintfGuard() = default;
  ~PrintfGuard() { Release(); }
  PrintfGuard(const PrintfGuard&) = delete;
  PrintfGuard& operator=(const PrintfGuard&) = delete;

  // Registers both functions on `guarded`, through `api`, the library that
  // opened it; returns the engine's result code (the message is on
  // `guarded`). The guard must stay where it is while `guarded` is open.
  int Install(const SQLiteApi& api, sqlite3* guarded) noexcept;
  // Closes the private connection, opened at the first call. Called once no
  // statement of the guarded connection runs any more, at the latest when it
  // is closed; the next call would open it again.
  void Release() noexcept;

private:
  static void Call(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept;
  void Answer(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept;
  // `uses`: how the engine reads each argument after the format, or null
  // when that is not known.
  void Delegate(sqlite3_context* context, int argc, sqlite3_value** argv, int maxLength,
                const PrintfUse* uses) noexcept;
  // Binds the call's arguments to `statement`; the engine's result code.
  int Bind(sqlite3_stmt* statement, int argc, sqlite3_value** argv, const PrintfUse* uses) noexcept;
  // The engine's error `rc`, with the private connection's message, as the call's result.
  void Fail(sqlite3_context* context, int rc) const noexcept;
  // The private statement for `argc` arguments, prepared at its first use;
  // null with the engine's code in `rc` when it cannot be had.
  sqlite3_stmt* Statement(int argc, int& rc) noexcept;

  // The engine caps a function's arguments at 127 unless built otherwise;
  // calls with more get a statement of their own each time.
  static constexpr int kCachedArities = 128;

  const SQLiteApi* FApi = nullptr;
  sqlite3* FGuarded = nullptr;
  sqlite3* FEngine = nullptr;  // the private connection
  int FEngineLength = -1;      // the length limit set on it
  std::array<sqlite3_stmt*, kCachedArities> FStatements{};
};
