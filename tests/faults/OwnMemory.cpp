// Failing allocations of the program's own code. This library is a shared
// object loaded before the C and C++ runtimes, so its malloc, calloc,
// realloc, operator new and mmap stand in for theirs in the whole process; a
// call counts as a point only when it comes straight from the executable's
// own code (the program's libraries are linked into it statically), not from
// Qt, the engine or the runtimes. What the C++ runtime does out of line on
// the program's behalf (std::string members the compiler did not inline) is
// therefore not seen.
#include "FaultLayer.h"
#include "FaultPlan.h"

#if defined(__SANITIZE_ADDRESS__)

// AddressSanitizer's runtime defines these functions itself and tracks every
// block it hands out; a second definition would bypass it.
bool OwnMemoryInjectable() { return false; }

#else

#include <link.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* at, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::uintptr_t gOwnBegin = 0;
std::uintptr_t gOwnEnd = 0;
bool gTrace = false;  // QUORVEL_FAULT_TRACE set: each point's caller goes to stderr, for addr2line

// The executable's code segments: the first object dl_iterate_phdr reports.
int FindOwnCode(dl_phdr_info* info, std::size_t, void*) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD || (p.p_flags & PF_X) == 0) continue;
    const std::uintptr_t begin = info->dlpi_addr + p.p_vaddr;
    if (gOwnBegin == 0 || begin < gOwnBegin) gOwnBegin = begin;
    if (begin + p.p_memsz > gOwnEnd) gOwnEnd = begin + p.p_memsz;
  }
  return 1;
}

__attribute__((constructor)) void FindOwnCodeOnce() {
  dl_iterate_phdr(FindOwnCode, nullptr);
  gTrace = std::getenv("QUORVEL_FAULT_TRACE") != nullptr;
}

bool OwnCallFails(void* caller) {
  const auto at = reinterpret_cast<std::uintptr_t>(caller);
  if (at < gOwnBegin || at >= gOwnEnd) return false;
  const long before = PointsReached(FaultSite::OwnMemory);
  const bool fails = FaultHere(FaultSite::OwnMemory);
  if (gTrace && PointsReached(FaultSite::OwnMemory) != before) {
    // The offset into the code segment: add the segment's file address for addr2line.
    char line[64];
    const int n = std::snprintf(line, sizeof line, "OWN %ld 0x%lx\n", before + 1, static_cast<unsigned long>(at - gOwnBegin));
    if (write(2, line, static_cast<std::size_t>(n)) < 0) return fails;
  }
  return fails;
}

void* New(std::size_t size, void* caller) {
  if (OwnCallFails(caller)) throw std::bad_alloc();
  void* at = __libc_malloc(size == 0 ? 1 : size);
  if (at == nullptr) throw std::bad_alloc();
  return at;
}

void* NewAligned(std::size_t size, std::align_val_t alignment, void* caller) {
  if (OwnCallFails(caller)) throw std::bad_alloc();
  void* at = __libc_memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size);
  if (at == nullptr) throw std::bad_alloc();
  return at;
}

}  // namespace

bool OwnMemoryInjectable() { return true; }

extern "C" {

void* malloc(std::size_t size) noexcept {
  if (OwnCallFails(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  if (OwnCallFails(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(count, size);
}

void* realloc(void* at, std::size_t size) noexcept {
  if (OwnCallFails(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(at, size);
}

void* mmap(void* at, std::size_t size, int protection, int flags, int fd, off_t offset) noexcept {
  if (OwnCallFails(__builtin_return_address(0))) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return reinterpret_cast<void*>(syscall(SYS_mmap, at, size, protection, flags, fd, offset));
}

void* mmap64(void* at, std::size_t size, int protection, int flags, int fd, off_t offset) noexcept {
  if (OwnCallFails(__builtin_return_address(0))) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return reinterpret_cast<void*>(syscall(SYS_mmap, at, size, protection, flags, fd, offset));
}

}  // extern "C"

void* operator new(std::size_t size) { return New(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return New(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, std::align_val_t a) { return NewAligned(size, a, __builtin_return_address(0)); }
void* operator new[](std::size_t size, std::align_val_t a) { return NewAligned(size, a, __builtin_return_address(0)); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (OwnCallFails(__builtin_return_address(0))) return nullptr;
  return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (OwnCallFails(__builtin_return_address(0))) return nullptr;
  return __libc_malloc(size == 0 ? 1 : size);
}

#endif
