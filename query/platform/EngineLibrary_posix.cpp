#include "EngineLibrary.h"

namespace platform {

#if defined(__APPLE__)
extern const char kEngineLibraryName[] = "libsqlite3.dylib";
#else
extern const char kEngineLibraryName[] = "libsqlite3.so.0";
#endif

// The engine's own allocator is the C library's, whose realloc grows a
// block of the sizes that matter (past half the value limit) by remapping
// its pages, without a copy.
const sqlite3_mem_methods* EngineMemoryMethods() noexcept { return nullptr; }

}  // namespace platform
