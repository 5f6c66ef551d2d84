#include "MemoryLimits.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>

namespace platform {

std::size_t PhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? static_cast<std::size_t>(status.ullTotalPhys) : 0;
}

std::size_t ProcessMemoryLimit() {
  // A school's deployment may run the program in a job object with a limit
  // on committed memory; the job's own limit counts for every process in it.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &info, sizeof info, nullptr))
    return 0;
  std::size_t limit = 0;
  if (info.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) limit = info.ProcessMemoryLimit;
  if (info.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_JOB_MEMORY)
    limit = limit == 0 ? info.JobMemoryLimit : std::min<std::size_t>(limit, info.JobMemoryLimit);
  return limit;
}

std::size_t ProcessMemoryInUse() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters))
    return 0;
  return counters.PrivateUsage;
}

void ReturnFreeHeapMemory() noexcept { HeapCompact(GetProcessHeap(), 0); }

}  // namespace platform
