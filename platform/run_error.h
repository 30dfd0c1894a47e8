// Run-time failures and the routines that end the program.
//
// A failing file or device operation throws RunError with the classic
// numbered codes that the error report writes; the routines that never return
// throw ProgramEnd, which main turns into the process exit.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

enum RunErrorCode : int {
  kOverflow = 6,
  kFileNotFound = 53,
  kFileAlreadyExists = 58,
  kDeviceIo = 57,
  kBadRecordLength = 59,  // a data file that is no whole number of records
  kDiskFull = 61,
  kBadFileName = 64,
  kPermissionDenied = 70,  // access denied or sharing conflict
  kPathFileAccess = 75,    // any other failure to reach a file
  kPathNotFound = 76,
  kProgramOwn = 255,
};

class RunError : public std::runtime_error {
 public:
  explicit RunError(int code, const std::string& detail = "")
      : std::runtime_error(detail.empty() ? "run-time error " + std::to_string(code)
                                          : detail),
        code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// Thrown by CloseCommPort and the other routines that end the program.
struct ProgramEnd {
  int exit_status = 0;
};

// The one mapping of an errno value to a run-time error code.
int RunErrorCodeFromErrno(int err);

// Throws RunError for errno `err`, naming what failed.
[[noreturn]] void ThrowErrno(int err, const std::string& what);

}  // namespace platform
