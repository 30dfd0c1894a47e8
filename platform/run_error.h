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
  kPermissionDenied = 70,  // access denied, or a sharing conflict (RunError::SharingConflict)
  kPathFileAccess = 75,    // any other failure to reach a file
  kPathNotFound = 76,
  kProgramOwn = 255,
};

class RunError : public std::runtime_error {
 public:
  explicit RunError(int code, const std::string& detail = "")
      : std::runtime_error(detail.empty() ? "run-time error " + std::to_string(code)
                                          : detail),
        code_(code),
        has_detail_(!detail.empty()) {}

  // Another holder has the file locked: code 70, as permission denied has,
  // but the one failure that is worth waiting for (platform/share_retry.h).
  static RunError SharingConflict(const std::string& detail) {
    RunError e(kPermissionDenied, detail);
    e.sharing_conflict_ = true;
    return e;
  }

  int code() const { return code_; }
  bool sharing_conflict() const { return sharing_conflict_; }
  // What failed and why, in the system's words ("RIDGE-C.DAT: Is a
  // directory"); "" when the failure was raised without a word.
  std::string detail() const { return has_detail_ ? what() : ""; }

 private:
  int code_;
  bool has_detail_;
  bool sharing_conflict_ = false;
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
