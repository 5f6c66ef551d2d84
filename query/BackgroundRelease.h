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

// Takes `blocks` over; each is released with `release` soon after, on the
// releasing thread. Never throws: when that thread cannot take them (no
// memory to queue them, no thread to be had, the program ending), they are
// released here and now. At the program's end whatever is still queued goes
// with the process.
void ReleaseInBackground(std::vector<ReleasedBlock>&& blocks, ReleaseFunction release) noexcept;

// Returns once every block handed over before the call is released: for a
// caller that needs the memory back at once (a result that did not fit, an
// address-space limit).
void AwaitBackgroundRelease() noexcept;
