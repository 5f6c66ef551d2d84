#include "EngineProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

bool ChildProcess::ChildEnds(int argc, char** argv, NativeHandle& readEnd, NativeHandle& writeEnd) {
  static constexpr char kPrefix[] = "--channel=";
  // The last one: Start appends it after the caller's arguments.
  for (int i = argc - 1; i >= 1; --i) {
    if (std::strncmp(argv[i], kPrefix, sizeof kPrefix - 1) != 0) continue;
    // Two plain decimal numbers: no sign, no space, nothing after them.
    const char* at = argv[i] + sizeof kPrefix - 1;
    NativeHandle ends[2];
    for (int k = 0; k < 2; ++k) {
      if (*at < '0' || *at > '9') return false;
      char* end = nullptr;
      errno = 0;
      const unsigned long long value = std::strtoull(at, &end, 10);
      if (errno != 0 || value > static_cast<unsigned long long>(INTPTR_MAX) || *end != (k == 0 ? ',' : '\0'))
        return false;
      ends[k] = static_cast<NativeHandle>(value);
      at = end + 1;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    return true;
  }
  return false;
}

}  // namespace platform
