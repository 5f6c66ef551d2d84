#include "OwnMemoryLimit.h"

#include <windows.h>

bool LimitOwnMemory(std::size_t bytes) {
  // The job stays open for the life of the process, which ends it.
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  info.ProcessMemoryLimit = bytes;
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info) &&
         AssignProcessToJobObject(job, GetCurrentProcess());
}
