#pragma once

#include <string>

// Loading a shared library at run time, apart for each system.
namespace platform {

// Loads the library `name`, a bare file name: one with a folder in it is
// refused. Linux searches as the dynamic linker does; Windows only the
// program's own folder and System32, never the working folder, so that a
// library planted beside the pupil's files is not loaded. nullptr when it
// fails.
void* OpenSharedLibrary(const std::string& name);

// The library `name` if the process has it loaded already, with one more
// use to close, without loading it; nullptr otherwise.
void* LoadedSharedLibrary(const std::string& name);

// The address of `symbol` in the library, nullptr if it has none.
void* SharedLibrarySymbol(void* library, const char* symbol);

void CloseSharedLibrary(void* library);

}  // namespace platform
