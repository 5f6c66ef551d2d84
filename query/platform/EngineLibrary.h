#pragma once

struct sqlite3_mem_methods;

// What the engine library is on each system: its file name and the
// allocator it runs on.
namespace platform {

// The engine library's file name, for OpenSharedLibrary's search.
extern const char kEngineLibraryName[];

// The allocator the engine is given before it starts, or nullptr to leave
// it the one it was built with.
const sqlite3_mem_methods* EngineMemoryMethods() noexcept;

}  // namespace platform
