/*
 * Decides, point by point, whether the armed fault strikes. ParsePlan turns the text form into a
 * plan, ArmFault stores it, and FaultHere numbers the calls of each site and compares the number
 * with the plan. The plan is a plain object read without a lock, so it must be armed before
 * StartCounting.
 */
#include "FaultPlan.h"

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <string_view>

namespace {

// Indexed by FaultSite, so the order must follow the enum; SiteName and ParsePlan both depend on
// it.
constexpr std::array<const char*, kFaultSites> kSiteNames = {
    "read", "write", "sync", "truncate", "delete", "lock", "filesize", "power", "engine_memory", "own_memory"};

struct Code {
  const char* name;
  int value;
};
constexpr Code kCodes[] = {
    {"IOERR_READ", SQLITE_IOERR_READ},         {"IOERR_SHORT_READ", SQLITE_IOERR_SHORT_READ},
    {"IOERR_WRITE", SQLITE_IOERR_WRITE},       {"FULL", SQLITE_FULL},
    {"IOERR_FSYNC", SQLITE_IOERR_FSYNC},       {"IOERR_TRUNCATE", SQLITE_IOERR_TRUNCATE},
    {"IOERR_DELETE", SQLITE_IOERR_DELETE},     {"BUSY", SQLITE_BUSY},
    {"IOERR_LOCK", SQLITE_IOERR_LOCK},         {"IOERR_FSTAT", SQLITE_IOERR_FSTAT},
};

FaultPlan gPlan;
std::atomic<bool> gCounting{false};
std::atomic<bool> gOwnWatched{false};
std::array<std::atomic<long>, kFaultSites> gPoints{};
std::atomic<long> gFired{0};

// Relies on the I/O sites coming first in the enum, Read through FileSize.
bool IsIoSite(FaultSite s) { return static_cast<int>(s) <= static_cast<int>(FaultSite::FileSize); }

}  // namespace

const char* SiteName(FaultSite site) { return kSiteNames[static_cast<std::size_t>(site)]; }

bool ParsePlan(const std::string& text, FaultPlan& plan) {
  plan = FaultPlan{};
  if (text == "count") return true;
  const std::size_t a = text.find(':');
  const std::size_t b = text.rfind(':');
  // Two separate colons are required: "write:FULL/once:3" splits into write, FULL/once and 3,
  // while "write:3" is refused.
  if (a == std::string::npos || a == b) return false;
  const std::string_view site(text.data(), a);
  const std::string_view variant(text.data() + a + 1, b - a - 1);
  char* end = nullptr;
  plan.At = std::strtol(text.c_str() + b + 1, &end, 10);
  if (*end != '\0' || plan.At < 1) return false;
  bool found = false;
  for (int i = 0; i < kFaultSites; ++i)
    if (site == kSiteNames[static_cast<std::size_t>(i)]) {
      plan.Site = static_cast<FaultSite>(i);
      found = true;
    }
  if (!found) return false;
  if (plan.Site == FaultSite::PowerLoss) {
    plan.Torn = variant == "torn";
    return plan.Torn || variant == "drop";
  }
  std::string_view mode = variant;
  if (IsIoSite(plan.Site)) {
    const std::size_t slash = variant.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view code = variant.substr(0, slash);
    mode = variant.substr(slash + 1);
    for (const Code& c : kCodes)
      if (code == c.name) plan.Code = c.value;
    // No listed code is 0, so 0 here means the name matched none.
    if (plan.Code == 0) return false;
  }
  plan.ForGood = mode == "always";
  return plan.ForGood || mode == "once";
}

void ArmFault(const FaultPlan& plan) { gPlan = plan; }
const FaultPlan& ArmedFault() { return gPlan; }
void StartCounting() { gCounting = true; }
void StopCounting() { gCounting = false; }
void WatchOwnMemory(bool on) { gOwnWatched = on; }

bool FaultHere(FaultSite site) noexcept {
  if (!gCounting.load(std::memory_order_relaxed)) return false;
  if (site == FaultSite::OwnMemory && !gOwnWatched.load(std::memory_order_relaxed)) return false;
  // Counted before the plan is consulted, so a run without a fault still yields totals. The atomic
  // increment gives concurrent callers different numbers, so just one of them can equal At.
  const long n = ++gPoints[static_cast<std::size_t>(site)];
  if (gPlan.At == 0 || gPlan.Site != site) return false;
  // With At 3, "once" fails point 3 alone, "always" fails 3, 4, 5 and onwards.
  const bool fails = n == gPlan.At || (gPlan.ForGood && n > gPlan.At);
  if (fails) ++gFired;
  return fails;
}

long PointsReached(FaultSite site) noexcept { return gPoints[static_cast<std::size_t>(site)]; }
long FaultsFired() noexcept { return gFired; }
