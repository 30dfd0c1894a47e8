#include "platform/posix_line.h"

#include "platform/run_error.h"

namespace platform {

std::unique_ptr<Line> OpenPosixLine(const LineRequest& request, int* fossil_status) {
  if (request.fossil) {
    if (fossil_status) *fossil_status = 0;
    return nullptr;
  }
  throw RunError(kDeviceIo, "serial ports are not supported yet");
}

}  // namespace platform
