/*
 * Treats system codes as errno values: passed on as generic, they reach ReasonOf's errno table
 * without recursing into SystemReason.
 */
#include "Reason.h"

#include <cerrno>

QString SystemReason(int code) { return ReasonOf(std::error_code(code, std::generic_category())); }

std::error_code LastError() {
  const int code = errno;
  return code == 0 ? std::error_code() : std::error_code(code, std::generic_category());
}

void ClearLastError() { errno = 0; }
