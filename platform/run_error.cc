/*
 * Sorts errno values into the program's run-time error codes and throws them as RunError with the
 * system's wording.
 */
#include "platform/run_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

int RunErrorCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case EACCES:
    case EPERM:
    case EROFS:
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      // Code 70 thrown from this mapping leaves sharing_conflict() false; only
      // RunError::SharingConflict sets it.
      return kPermissionDenied;
    case EIO:
    case EPIPE:
    case ENXIO:
    case ENODEV:
    case ECONNRESET:
      return kDeviceIo;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EEXIST:
      return kFileAlreadyExists;
    default:
      // Unlisted values, 0 included, become 75, so no errno goes without a code.
      return kPathFileAccess;
  }
}

void ThrowErrno(int err, const std::string& what) {
  throw RunError(RunErrorCodeFromErrno(err), what + ": " + std::strerror(err));
}

}  // namespace platform
