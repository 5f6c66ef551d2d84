/*
 * Slips fault checks between the engine and its own allocator and file layer. InstallFaultLayer
 * saves the engine's allocator table in gEngineMemory and gives the engine a copy whose malloc and
 * realloc first ask FaultHere, then forward to the saved functions. The default file layer is then
 * wrapped and the wrapper registered in its place. A step that fails ends the installation with
 * its message.
 */
#include "FaultLayer.h"

#include "FaultPlan.h"
#include "FaultVfsInternal.h"
#include "SQLiteLibrary.h"

#include <sqlite3.h>

#include <dlfcn.h>

namespace {

sqlite3_mem_methods gEngineMemory;

void* EngineMalloc(int size) {
  if (FaultHere(FaultSite::EngineMemory)) return nullptr;
  return gEngineMemory.xMalloc(size);
}

void* EngineRealloc(void* at, int size) {
  // Failing ahead of the real call leaves the old block valid and unmoved, as a failed realloc
  // must.
  if (FaultHere(FaultSite::EngineMemory)) return nullptr;
  return gEngineMemory.xRealloc(at, size);
}

template <typename F>
F Symbol(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

}  // namespace

std::string InstallFaultLayer() {
  // Never closed: the program's own loads and unloads must all find this one.
  void* library = dlopen(kSQLiteDefaultLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return "cannot load the engine";
  auto config = Symbol<int (*)(int, ...)>(library, "sqlite3_config");
  auto find = Symbol<sqlite3_vfs* (*)(const char*)>(library, "sqlite3_vfs_find");
  auto registerVfs = Symbol<int (*)(sqlite3_vfs*, int)>(library, "sqlite3_vfs_register");
  if (config == nullptr || find == nullptr || registerVfs == nullptr) return "engine without configuration functions";
  // The allocator can only be set before the engine initialises; finding a
  // file layer initialises it.
  if (config(SQLITE_CONFIG_GETMALLOC, &gEngineMemory) != SQLITE_OK) return "cannot read the engine's allocator";
  sqlite3_mem_methods failing = gEngineMemory;
  failing.xMalloc = EngineMalloc;
  failing.xRealloc = EngineRealloc;
  if (config(SQLITE_CONFIG_MALLOC, &failing) != SQLITE_OK) return "the engine initialised too early";
  // Looked up before the wrapper becomes the default; afterwards this call would return the
  // wrapper itself.
  sqlite3_vfs* real = find(nullptr);
  if (real == nullptr) return "engine without a file layer";
  if (registerVfs(FaultVfsOver(real), 1) != SQLITE_OK) return "cannot register the file layer";
  return {};
}
