// The caller's line on Linux: a serial or pseudo-terminal device through
// termios, or the connection a board hands its door on standard input and
// output (the FOSSIL driver's port).
#pragma once

#include <memory>

#include "platform/env.h"

namespace platform {

// Opens the line the request asks for; see Env::OpenLine.
std::unique_ptr<Line> OpenPosixLine(const LineRequest& request, int* fossil_status);

}  // namespace platform
