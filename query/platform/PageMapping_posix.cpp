/*
 * Takes anonymous private pages with mmap, returns them with munmap and probes a mapping through
 * msync.
 */
#include "PageMapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

void* MapPages(std::size_t size) {
  void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return at == MAP_FAILED ? nullptr : at;
}

void UnmapPages(void* at, std::size_t size) noexcept { munmap(at, size); }

bool IsPageMapped(const void* at) noexcept {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // msync wants a page-aligned address, so the low bits are cleared: with 4096-byte pages 0x12345
  // becomes 0x12000.
  void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(at) & ~(page - 1));
  return msync(start, page, MS_ASYNC) == 0 || errno != ENOMEM;
}

}  // namespace platform
