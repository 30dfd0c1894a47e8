/*
 * Reads the system's monotonic clock as a double; only differences between readings matter.
 */
#include "platform/monotonic_clock.h"

#include <time.h>

namespace platform {

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace platform
