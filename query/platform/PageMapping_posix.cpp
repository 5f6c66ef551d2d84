#include "PageMapping.h"

#include <sys/mman.h>

namespace platform {

void* MapPages(std::size_t size) {
  void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return at == MAP_FAILED ? nullptr : at;
}

void UnmapPages(void* at, std::size_t size) noexcept { munmap(at, size); }

}  // namespace platform
