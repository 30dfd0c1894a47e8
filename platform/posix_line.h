// The caller's line on Linux: a serial or pseudo-terminal device through
// termios, the connection a board hands its door on standard input and
// output (the FOSSIL driver's port), or a descriptor the board left open for
// the door (a DOOR32.SYS handle: a socket, or a terminal device). Any of them
// may be a raw telnet connection (PosixLineOptions::telnet).
//
// Direct access: port numbers 1-4 and the base addresses 3F8, 2F8, 3E8 and
// 2E8 are COM1-COM4; COMn is the device named by the environment variable
// RC_COMn (looked up through the caller's lookup, never read here from the
// process), /dev/ttyS0-/dev/ttyS3 by default. The device is put in raw mode
// with its speed, data bits and parity left as the board set them, and with
// RTS/CTS and XON/XOFF flow control. A device in use by another process is
// refused (RunError 57): one that another holds exclusively (TIOCEXCL), or
// whose lock file in the lock directory names a live process; while the line
// is open it holds the device exclusively and keeps its lock file, and both
// are let go when it closes. The carrier is the DCD modem line where
// the device has modem lines; a hang-up (POLLHUP, EIO, end of file) is a lost
// carrier on every kind of line, and so are SIGHUP and a stop signal the
// program has noted (platform/signals.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/env.h"

namespace platform {

// Looks up an environment variable: its value, or nullopt when it is unset.
using VarLookup = std::function<std::optional<std::string>(const std::string&)>;

struct PosixLineOptions {
  // How long sending may make no progress (a caller who stops reading, or
  // holds XOFF) before the line counts as dropped.
  double send_stall_seconds = 30.0;
  // Where the RC_COMn variables of a direct port come from; when empty, none
  // is set and COMn is /dev/ttyS(n-1).
  VarLookup var;
  // The line is a raw telnet connection (platform/telnet.h): the door opens
  // the negotiation, answers the caller's and escapes the byte 255.
  bool telnet = false;
};

// Opens the line the request asks for; see Env::OpenLine.
OpenedLine OpenPosixLine(const LineRequest& request);
OpenedLine OpenPosixLine(const LineRequest& request, const PosixLineOptions& options);

// The device of a direct port number ("" when the number is not COM1-COM4):
// the value of RC_COMn that `var` finds, /dev/ttyS(n-1) when it finds none
// or an empty one.
std::string DirectPortDevice(int port, const VarLookup& var);

// The directory of the devices' lock files (platform/serial_lock.h): the
// value of RC_LOCKDIR that `var` finds, /var/lock when it finds none or an
// empty one.
std::string LockDirectory(const VarLookup& var);

// The FOSSIL driver's port on the descriptors `in_fd` and `out_fd` (the
// board's standard input and output): the line with the status
// kFossilSignature when the connection is open and usable, otherwise no line
// and 0. The descriptors stay open when the line is closed.
OpenedLine OpenStdioLine(int in_fd, int out_fd, const PosixLineOptions& options = {});

// Why `in_fd` and `out_fd` cannot be the FOSSIL driver's port ("standard
// input is a regular file, not the caller's connection" ...), or "" when
// they look usable.
std::string StdioLineTrouble(int in_fd, int out_fd);

// The line on descriptor `fd` that the board left open for the door (the
// handle of a DOOR32.SYS): a socket when `socket`, else a terminal device,
// put in raw mode as a direct port is. Throws RunError 57 when the
// descriptor is not open, not of that kind, or cannot carry a call. The
// descriptor stays open when the line is closed.
std::unique_ptr<Line> OpenHandleLine(int fd, bool socket, const PosixLineOptions& options = {});

}  // namespace platform
