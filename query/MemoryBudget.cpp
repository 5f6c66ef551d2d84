#include "MemoryBudget.h"

#include "BackgroundRelease.h"

#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

std::atomic<std::size_t> gOverride{0};

// Room kept free under an address-space limit: the engine's page cache and
// sorter, the window repainting and the Error dialog all still allocate.
constexpr std::size_t kReserve = std::size_t{64} << 20;

std::size_t AddressSpaceInUse() {
  std::size_t pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

std::size_t MemoryBudget() {
  if (const std::size_t o = gOverride.load(); o != 0) return o;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  std::size_t budget = pages > 0 && pageSize > 0
                           ? static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize)
                           : SIZE_MAX;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    // The address space of a result dropped a moment ago counts until it is
    // really given back.
    AwaitBackgroundRelease();
    const std::size_t used = AddressSpaceInUse() + kReserve;
    const auto cap = static_cast<std::size_t>(limit.rlim_cur);
    budget = std::min(budget, cap > used ? cap - used : 0);
  }
  return budget;
}

void SetMemoryBudgetOverride(std::size_t bytes) { gOverride.store(bytes); }

std::string ResultTooLargeMessage(long long rows) {
  return "Das Ergebnis ist zu gro\xC3\x9F f\xC3\xBCr den Arbeitsspeicher: nach " + std::to_string(rows) +
         " Datens\xC3\xA4tzen abgebrochen.";
}

std::string EngineOutOfMemoryMessage() {
  return "Der Arbeitsspeicher reicht f\xC3\xBCr diese Anweisung nicht aus: sie wurde abgebrochen.";
}

std::string UndoneChangesLine() {
  return "Alle \xC3\x84nderungen seit dem Start des Programms (oder seit dem letzten ROLLBACK) wurden "
         "r\xC3\xBC" "ckg\xC3\xA4ngig gemacht.";
}

void ReturnFreeMemory() noexcept {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
