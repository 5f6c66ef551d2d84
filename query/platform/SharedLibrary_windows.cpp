/*
 * Loads libraries by UTF-8 name through the Windows loader and hands module handles around as
 * plain pointers; each handle from either opening function needs one CloseSharedLibrary.
 */
#include "SharedLibrary.h"
#include "WideText_windows.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

// The colon is refused too: "C:x.dll" has no slash yet names a drive.
bool IsBareName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

void* OpenSharedLibrary(const std::string& name) {
  if (!IsBareName(name)) return nullptr;
  const std::wstring wide = Wide(name);
  if (wide.empty()) return nullptr;
  // Neither the working folder nor PATH: the program's folder and System32 only.
  return LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void* LoadedSharedLibrary(const std::string& name) {
  HMODULE module = nullptr;
  const std::wstring wide = Wide(name);
  // Flag 0 adds a reference, so the module stays loaded until the caller closes it.
  if (wide.empty() || !GetModuleHandleExW(0, wide.c_str(), &module)) return nullptr;
  return module;
}

void* SharedLibrarySymbol(void* library, const char* symbol) {
  const FARPROC address = GetProcAddress(static_cast<HMODULE>(library), symbol);
  // Copied as bytes, since casting a function pointer to void* is only conditionally supported in
  // C++.
  void* result = nullptr;
  static_assert(sizeof result == sizeof address);
  std::memcpy(&result, &address, sizeof result);
  return result;
}

void CloseSharedLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace platform
