/*
 * Reserves, commits, releases and queries pages through the Windows virtual memory calls.
 */
#include "PageMapping.h"

#include <windows.h>

namespace platform {

void* MapPages(std::size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

// MEM_RELEASE frees the whole reservation and demands a size of 0.
void UnmapPages(void* at, std::size_t) noexcept { VirtualFree(at, 0, MEM_RELEASE); }

bool IsPageMapped(const void* at) noexcept {
  MEMORY_BASIC_INFORMATION info{};
  return VirtualQuery(at, &info, sizeof info) != 0 && info.State == MEM_COMMIT;
}

}  // namespace platform
