/*
 * Writes to a descriptor without being stuck behind it: WriteNow makes one write with O_NONBLOCK
 * set for that moment, and WriteAll repeats it, polling for room until patience runs out.
 */
#include "platform/write_all.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/monotonic_clock.h"

namespace platform {

long WriteNow(int fd, std::string_view bytes) {
  if (bytes.empty()) return 0;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  const bool blocking = !(flags & O_NONBLOCK);
  if (blocking && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  ssize_t n;
  do {
    n = write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  const int err = errno;
  // Others holding the same open file share these flags, so they go back even after a failed
  // write.
  if (blocking) fcntl(fd, F_SETFL, flags);
  if (n >= 0) return static_cast<long>(n);
  return err == EAGAIN || err == EWOULDBLOCK ? 0 : -1;
}

bool WriteAll(int fd, std::string_view bytes, double patience) {
  double last_progress = MonotonicSeconds();
  while (!bytes.empty()) {
    const long n = WriteNow(fd, bytes);
    if (n < 0) return false;
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      last_progress = MonotonicSeconds();
      continue;
    }
    const double left = patience - (MonotonicSeconds() - last_progress);
    if (left <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    // The extra millisecond keeps a remainder under 1 ms from becoming a poll that does not wait.
    if (poll(&p, 1, static_cast<int>(left * 1000.0) + 1) < 0 && errno != EINTR) return false;
  }
  return true;
}

}  // namespace platform
