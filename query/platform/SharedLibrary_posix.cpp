/*
 * Wraps dlopen, dlsym and dlclose behind untyped handles.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

void* OpenSharedLibrary(const std::string& name) {
  // dlopen takes a name with a slash as a path and skips its library search.
  if (name.find('/') != std::string::npos) return nullptr;
  return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LoadedSharedLibrary(const std::string& name) { return dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD); }

void* SharedLibrarySymbol(void* library, const char* symbol) { return dlsym(library, symbol); }

void CloseSharedLibrary(void* library) { dlclose(library); }

}  // namespace platform
