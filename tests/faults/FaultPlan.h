#pragma once

#include <string>

// Where a fault can be injected. Every call of one of these in the child
// process is a point, counted from the moment counting starts.
enum class FaultSite {
  Read,          // xRead of any file the engine opens
  Write,         // xWrite
  Sync,          // xSync
  Truncate,      // xTruncate
  Delete,        // the file layer's xDelete
  Lock,          // xLock
  FileSize,      // xFileSize
  PowerLoss,     // before each xWrite or xSync: the machine loses power
  EngineMemory,  // the engine's allocator: xMalloc and xRealloc
  OwnMemory,     // malloc, calloc, realloc, new and mmap called from the program's own code
};
inline constexpr int kFaultSites = 10;

const char* SiteName(FaultSite site);

// The one fault of a run, or none (At == 0: the run only counts).
// Code: the engine's result code an I/O point answers with. ForGood: every
// later point of the site fails too. Torn: a power loss keeps part of each
// unsynced write instead of dropping it whole.
struct FaultPlan {
  FaultSite Site = FaultSite::Read;
  long At = 0;
  int Code = 0;
  bool ForGood = false;
  bool Torn = false;
};

// The text form passed to the child: "count", or
// "SITE:VARIANT:N" with VARIANT an error code name and "/once" or "/always"
// for the I/O sites, "drop" or "torn" for a power loss, "once" or "always"
// for the allocators. Returns false for anything else.
bool ParsePlan(const std::string& text, FaultPlan& plan);

// The child's side. Arming sets the plan; nothing is counted before
// StartCounting. A point asks FaultHere, which counts it and says whether it
// must fail now. Own allocations are also watched only between
// WatchOwnMemory(true) and (false), so that the test's own driving of the
// window stays out of them. Everything here is lock-free and allocates nothing.
void ArmFault(const FaultPlan& plan);
const FaultPlan& ArmedFault();
void StartCounting();
void StopCounting();
void WatchOwnMemory(bool on);
bool FaultHere(FaultSite site) noexcept;
long PointsReached(FaultSite site) noexcept;
long FaultsFired() noexcept;

// The exit code of a simulated power loss.
inline constexpr int kPowerLossExit = 86;
