#pragma once

#include <cstddef>

// Puts a memory limit on the calling process, as a school's deployment
// would: the address-space limit (RLIMIT_AS, as `prlimit --as` sets it) on
// Linux, a job object's process-memory limit on Windows. False if the
// system refuses.
bool LimitOwnMemory(std::size_t bytes);
