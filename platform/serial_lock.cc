#include "platform/serial_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/run_error.h"

namespace platform {

namespace {

// How often a lock that vanishes or goes stale under our hands is tried again.
constexpr int kAttempts = 4;
// How far up the line of parents a lock's process is looked for.
constexpr int kMostAncestors = 64;

// Leeway between a lock file's time and its process's start: /proc tells the
// start to the clock tick, the boot time only to the second.
constexpr double kStartLeeway = 2.0;

bool Alive(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// What /proc tells of a process.
struct ProcessStat {
  long parent = 0;
  unsigned long long start_ticks = 0;  // when it began, in clock ticks after the machine's start
};

// What /proc tells of process `pid`, or no value when it cannot be told.
std::optional<ProcessStat> StatOf(long pid) {
  char name[64];
  std::snprintf(name, sizeof name, "/proc/%ld/stat", pid);
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buf[1024];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  buf[n] = '\0';
  // "pid (command) state ppid ... starttime ...": the command may hold
  // blanks and ")"; the start is the 22nd field.
  const char* end = std::strrchr(buf, ')');
  char state = 0;
  ProcessStat stat;
  if (!end || std::sscanf(end + 1,
                          " %c %ld %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s "
                          "%*s %*s %*s %*s %llu",
                          &state, &stat.parent, &stat.start_ticks) != 3)
    return std::nullopt;
  return stat;
}

long ParentOf(long pid) {
  const std::optional<ProcessStat> stat = StatOf(pid);
  return stat ? stat->parent : 0;
}

// When the machine started, in seconds since the epoch; 0 when unknown.
double BootTime() {
  int fd = open("/proc/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fd);
  const size_t at = text.find("\nbtime ");
  return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 7);
}

// When the lock file was last written, in seconds since the epoch, asked of
// the kernel itself: a library that fakes the program's clock (libfaketime)
// fakes the times stat() gives as well. 0 when it cannot be told.
double WrittenAt(const std::string& path) {
#ifdef SYS_statx
  struct statx st {};
  if (syscall(SYS_statx, AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MTIME, &st) == 0)
    return static_cast<double>(st.stx_mtime.tv_sec) + st.stx_mtime.tv_nsec / 1e9;
#endif
  return 0;
}

// True when the process a lock names is there and is the one that wrote it:
// a number given to a new process since (the old one ended, the machine
// started again) holds no lock.
bool Holds(long pid, const std::string& path) {
  if (!Alive(pid)) return false;
  const double written = WrittenAt(path), boot = BootTime();
  const long per_second = sysconf(_SC_CLK_TCK);
  if (written <= 0 || boot <= 0 || per_second <= 0) return true;
  const std::optional<ProcessStat> stat = StatOf(pid);
  if (!stat) return true;
  const double started =
      boot + static_cast<double>(stat->start_ticks) / static_cast<double>(per_second);
  return started <= written + kStartLeeway;
}

// True when `pid` is the parent of this process or one further up.
bool IsAncestor(long pid) {
  long p = getppid();
  for (int i = 0; i < kMostAncestors && p > 0; ++i) {
    if (p == pid) return true;
    if (p == 1) break;
    p = ParentOf(p);
  }
  return false;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

enum class Made { kMade, kTaken, kCannotWrite };

// Makes the lock file whole in one step: written under a name of its own,
// then linked to the lock's name, which fails when the name exists. A
// reader never finds a lock file half written.
Made MakeLockFile(const std::string& directory, const std::string& path) {
  std::string temp = directory + "/LTMP.XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return Made::kCannotWrite;
  const std::string text = LockFileText(getpid());
  const bool written = fchmod(fd, 0644) == 0 &&
                       write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  Made made = Made::kCannotWrite;
  if (written) {
    if (link(temp.c_str(), path.c_str()) == 0)
      made = Made::kMade;
    else if (errno == EEXIST)
      made = Made::kTaken;
  }
  unlink(temp.c_str());
  return made;
}

// Reads a lock file: true with its text, false when there is none (any
// more). `*error` is the errno of a lock file that is there but cannot be
// read, else 0.
bool ReadLockFile(const std::string& path, std::string* text, int* error) {
  *error = 0;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    *error = errno;
    return true;
  }
  char buf[64];
  ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  text->assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
  return true;
}

}  // namespace

std::string LockFileName(const std::string& device) {
  char* real = realpath(device.c_str(), nullptr);
  std::string name = real ? real : device;
  free(real);
  return "LCK.." + BaseName(name);
}

std::string LockFileText(long pid) {
  char text[32];
  std::snprintf(text, sizeof text, "%10ld\n", pid);
  return text;
}

long LockFilePid(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long pid = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 10; ++i, ++digits)
    pid = pid * 10 + (text[i] - '0');
  while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r')) ++i;
  if (digits == 0 || i != text.size() || pid > INT_MAX) return 0;
  return pid;
}

SerialLock::SerialLock(const std::string& device, const std::string& directory) {
  const std::string path = directory + "/" + LockFileName(device);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const Made made = MakeLockFile(directory, path);
    if (made == Made::kMade) {
      path_ = path;
      return;
    }
    std::string text;
    int error = 0;
    if (!ReadLockFile(path, &text, &error)) {
      if (made == Made::kCannotWrite) return;  // no lock anywhere, and none to be made
      continue;                                // it has just gone
    }
    if (error != 0)
      throw RunError(kDeviceIo, device + ": in use: its lock file " + path +
                                    " cannot be read (" + std::strerror(error) + ")");
    const long pid = LockFilePid(text);
    if (pid > 0 && pid != getpid() && Holds(pid, path)) {
      if (IsAncestor(pid)) return;  // the board's own lock for this call
      throw RunError(kDeviceIo, device + ": in use by process " + std::to_string(pid) +
                                    " (lock file " + path + ")");
    }
    // The lock of a process that has ended (or garbage): taken over.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return;
  }
}

SerialLock& SerialLock::operator=(SerialLock&& other) noexcept {
  if (this != &other) {
    Release();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

void SerialLock::Release() {
  if (path_.empty()) return;
  std::string text;
  int error = 0;
  if (ReadLockFile(path_, &text, &error) && error == 0 && LockFilePid(text) == getpid())
    unlink(path_.c_str());
  path_.clear();
}

}  // namespace platform
