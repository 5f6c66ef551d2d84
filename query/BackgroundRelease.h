#pragma once

#include <cstddef>
#include <vector>

// Large blocks given back to the system on a thread of their own, so that
// dropping a result of any size costs its owner nothing: unmapping gigabytes
// of rows takes the system most of a second.
struct ReleasedBlock {
  void* At;
  std::size_t Size;
};
using ReleaseFunction = void (*)(void* at, std::size_t size) noexcept;

// Starts the releasing thread if it is not running yet. Called where memory
// is taken anyway (a store's first large block), so that handing blocks over
// later allocates nothing; a thread that cannot be had is no failure.
void PrepareBackgroundRelease() noexcept;

// What becomes of a hand-over still queued when the program ends: pages
// mapped by the caller go with the process at once; heap memory is released
// then, so that nothing of it is left behind as lost.
enum class AtProgramEnd { LeaveToProcess, Release };

// Takes `blocks` over; each is released with `release` soon after, on the
// releasing thread. Never throws and allocates nothing: the hand-over's
// record is written into the first block, which is released last. Every
// block must be at least kReleaseRecordSize bytes. When no thread is running
// (none prepared, none to be had, the program ending), they are released
// here and now.
void ReleaseInBackground(std::vector<ReleasedBlock>&& blocks, ReleaseFunction release,
                         AtProgramEnd atEnd = AtProgramEnd::LeaveToProcess) noexcept;
inline constexpr std::size_t kReleaseRecordSize = 64;

// Returns once every block handed over before the call is released: for a
// caller that needs the memory back at once (a result that did not fit, an
// address-space limit).
void AwaitBackgroundRelease() noexcept;
