#pragma once

#include <string>

// Loads the engine under the file name the program loads it by, so that the
// program's own load finds this one and shares its state; installs the failing
// allocator (the engine must not have initialised yet) and registers the
// fault-injecting file layer over the engine's default one as the default.
// The library stays loaded for the whole process. Returns what went wrong, or
// an empty string.
std::string InstallFaultLayer();

// False where own allocations cannot be interposed (under AddressSanitizer,
// whose runtime owns malloc, new and mmap).
bool OwnMemoryInjectable();

// A simulated power loss also ends the parent process at once (SIGKILL),
// after printing "LOST POWER": the window that started the faulty engine.
void SetPowerLossEndsParent(bool ends);
