#include "EngineLibrary.h"

#include "EngineAllocator.h"

namespace platform {

extern const char kEngineLibraryName[] = "sqlite3.dll";

// The C library's realloc copies a large block each time it grows; the
// engine grows the texts it builds a few bytes at a time near the value
// limit.
const sqlite3_mem_methods* EngineMemoryMethods() noexcept { return &GrowingEngineAllocator(); }

}  // namespace platform
