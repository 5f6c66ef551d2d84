/*
 * Caps the process's address space, soft and hard limit alike.
 */
#include "OwnMemoryLimit.h"

#include <sys/resource.h>

bool LimitOwnMemory(std::size_t bytes) {
  const rlimit limit{bytes, bytes};
  return setrlimit(RLIMIT_AS, &limit) == 0;
}
