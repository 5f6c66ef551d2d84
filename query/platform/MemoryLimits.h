#pragma once

#include <cstddef>

// What the system tells about memory, for the bound on one result.
namespace platform {

// The machine's physical memory in bytes, 0 when it cannot be told.
std::size_t PhysicalMemory();

// The limit the system puts on this process's memory, 0 when there is none:
// the address-space limit (RLIMIT_AS) on Linux, the committed-memory limit
// of a job object the process runs in on Windows.
std::size_t ProcessMemoryLimit();

// What the process holds now of what ProcessMemoryLimit limits.
std::size_t ProcessMemoryInUse();

// Gives the allocator's free pages back to the system where the C library
// can do that.
void ReturnFreeHeapMemory() noexcept;

}  // namespace platform
