#include "platform/check.h"

#include <cstdio>
#include <cstdlib>

#include "platform/signals.h"

namespace platform {

void CheckFailed(const char* file, int line, const char* condition) {
  // The terminal first, so that the line stays on its own screen.
  PutTerminalBackNow();
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace platform
