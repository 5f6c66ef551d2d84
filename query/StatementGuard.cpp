/*
 * Decides from the action code and its two arguments alone, keeping no state between calls; an
 * action without a case of its own is allowed.
 */
#include "StatementGuard.h"

#include "AsciiCase.h"

#include <sqlite3.h>

#include <string_view>

namespace {

bool SetsFileHandlingOrBounds(std::string_view pragma) noexcept {
  for (std::string_view name : {"journal_mode", "locking_mode", "synchronous", "temp_store_directory",
                                "data_store_directory", "cache_spill", "temp_store", "hard_heap_limit",
                                "soft_heap_limit", "busy_timeout"})
    if (EqualsNoCase(pragma, name)) return true;
  return false;
}

}  // namespace

bool RefusedByGuard(int action, const char* arg1, const char* arg2) noexcept {
  switch (action) {
    case SQLITE_TRANSACTION:
      // END arrives as COMMIT.
      return arg1 != nullptr && EqualsNoCase(arg1, "COMMIT");
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      return true;
    case SQLITE_PRAGMA:
      return arg1 != nullptr && arg2 != nullptr && SetsFileHandlingOrBounds(arg1);
    default:
      return false;
  }
}
