#include "MemoryBudget.h"

#include "BackgroundRelease.h"
#include "platform/MemoryLimits.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

std::atomic<std::size_t> gOverride{0};
std::atomic<std::size_t> gCap{0};

// Room kept free under an address-space limit: the engine's page cache and
// sorter, the window repainting and the Error dialog all still allocate.
constexpr std::size_t kReserve = std::size_t{64} << 20;

}  // namespace

std::size_t MemoryBudget() {
  if (const std::size_t o = gOverride.load(); o != 0) return o;
  const std::size_t physical = platform::PhysicalMemory();
  std::size_t budget = physical > 0 ? physical / 2 : SIZE_MAX;
  if (const std::size_t cap = platform::ProcessMemoryLimit(); cap != 0) {
    // The address space of a result dropped a moment ago counts until it is
    // really given back.
    AwaitBackgroundRelease();
    const std::size_t used = platform::ProcessMemoryInUse() + kReserve;
    budget = std::min(budget, cap > used ? cap - used : 0);
  }
  if (const std::size_t c = gCap.load(); c != 0) budget = std::min(budget, c);
  return budget;
}

void SetMemoryBudgetOverride(std::size_t bytes) { gOverride.store(bytes); }

void SetMemoryBudgetCap(std::size_t bytes) { gCap.store(bytes); }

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

void ReturnFreeMemory() noexcept { platform::ReturnFreeHeapMemory(); }
