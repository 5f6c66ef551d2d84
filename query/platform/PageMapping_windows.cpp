#include "PageMapping.h"

#include <windows.h>

namespace platform {

void* MapPages(std::size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void UnmapPages(void* at, std::size_t) noexcept { VirtualFree(at, 0, MEM_RELEASE); }

}  // namespace platform
