#include "platform/posix_env.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>

#include "platform/monotonic_clock.h"
#include "platform/posix_line.h"
#include "platform/run_error.h"
#include "platform/signals.h"
#include "platform/write_all.h"

extern char** environ;

namespace platform {

namespace {


bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory part of a name: "." for a bare name.
std::string DirectoryOf(const std::string& name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

// Throws the run-time error for a failure to reach file `name`: a missing
// file in a missing directory is "path not found".
[[noreturn]] void ThrowFileError(int err, const std::string& name) {
  if (err == ENOENT && !IsDirectory(DirectoryOf(name)))
    throw RunError(kPathNotFound, name + ": path not found");
  ThrowErrno(err, name);
}

void CheckName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos)
    throw RunError(kBadFileName, "bad file name \"" + name + "\"");
}

// The move of a file reaches the disk too, so that after a power cut the
// name holds the new file.
void SyncDirectoryOf(const std::string& name) {
  int dir = open(DirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Names drawn for one temporary file before its directory counts as full.
constexpr int kTemporaryNameAttempts = 100;

// The temporary file of a replacement, open on `fd` under `temporary`, on
// its way to become `target`. A failure removes it and throws for `target`.
struct TemporaryFile {
  int fd;
  const std::string& temporary;
  const std::string& target;

  [[noreturn]] void Fail(int err) {
    // Only the file made here goes: the name may hold another's by now.
    struct stat mine, there;
    if (fstat(fd, &mine) == 0 && lstat(temporary.c_str(), &there) == 0 && SameFile(mine, there))
      unlink(temporary.c_str());
    close(fd);
    ThrowFileError(err, target);
  }

  // The owner and group of the file replaced, as far as the process may
  // give them (root any, others a group of their own), then its mode.
  void TakeOver(const struct stat& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) Fail(errno);
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
      if (errno != EPERM && errno != EINVAL) Fail(errno);
      if (now.st_gid != old.st_gid && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 &&
          errno != EPERM && errno != EINVAL)
        Fail(errno);
    }
    // After the owner: a change of owner clears the set-id bits.
    if (fchmod(fd, old.st_mode & 07777) != 0) Fail(errno);
  }

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(errno);
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  // The rename moved what the temporary name held. Had someone put a link
  // or the like there in place of the file written, the board's file would
  // now lead elsewhere: that goes again, and the replacement has failed.
  void CheckInPlace() {
    struct stat mine, there;
    if (fstat(fd, &mine) != 0 || lstat(target.c_str(), &there) != 0 || SameFile(mine, there) ||
        S_ISREG(there.st_mode))
      return;  // this file, or a regular one another writer has put there since
    unlink(target.c_str());
    close(fd);
    throw RunError(kPathFileAccess, target + ": its new copy was swapped for another file");
  }
};

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string name, bool writable, bool append)
      : fd_(fd), name_(std::move(name)), writable_(writable), append_(append) {}
  ~PosixFile() override {
    if (fd_ >= 0) close(fd_);
  }

  int64_t Length() override {
    struct stat st;
    if (fstat(Fd(), &st) != 0) ThrowErrno(errno, name_);
    return static_cast<int64_t>(st.st_size);
  }

  std::string ReadAt(int64_t offset, size_t count) override {
    const int fd = Fd();
    std::string out;
    if (offset < 0) return out;
    out.resize(count);
    size_t done = 0;
    while (done < count) {
      ssize_t n = pread(fd, out.data() + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowErrno(errno, name_);
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    out.resize(done);
    return out;
  }

  void WriteAt(int64_t offset, std::string_view bytes) override {
    const int fd = WritableFd();
    if (offset < 0) throw RunError(kBadFileName, name_ + ": bad record position");
    // On a file opened for appending the system writes at the end whatever
    // the offset says.
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                         static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowErrno(errno, name_);
      done += static_cast<size_t>(n);
    }
  }

  void Append(std::string_view bytes) override {
    const int fd = WritableFd();
    if (!append_) {
      WriteAt(Length(), bytes);
      return;
    }
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowErrno(errno, name_);
      done += static_cast<size_t>(n);
    }
  }

  void Truncate(int64_t length) override {
    const int fd = WritableFd();
    if (length < 0 || length >= Length()) return;
    while (ftruncate(fd, static_cast<off_t>(length)) != 0)
      if (errno != EINTR) ThrowErrno(errno, name_);
  }

  bool Unlinked() override {
    struct stat st;
    return fstat(Fd(), &st) == 0 && st.st_nlink == 0;
  }

  void Sync() override {
    if (fdatasync(Fd()) != 0 && errno != EINVAL) ThrowErrno(errno, name_);
  }

  bool TryLockRange(int64_t offset, int64_t length) override {
    return SetRangeLock(F_WRLCK, offset, length);
  }

  void UnlockRange(int64_t offset, int64_t length) override {
    SetRangeLock(F_UNLCK, offset, length);
  }

  void Close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) ThrowErrno(errno, name_);
  }

 private:
  int Fd() const {
    if (fd_ < 0) throw RunError(kBadFileName, name_ + ": file already closed");
    return fd_;
  }
  // An open-file-description lock on the bytes, never waited for: false
  // when another holder conflicts.
  bool SetRangeLock(short type, int64_t offset, int64_t length) {
    const int fd = WritableFd();
    if (offset < 0 || length <= 0) throw RunError(kBadFileName, name_ + ": bad lock range");
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    for (;;) {
      if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return false;
      ThrowErrno(errno, name_ + ": cannot lock");
    }
  }
  int WritableFd() const {
    int fd = Fd();
    if (!writable_) throw RunError(kPermissionDenied, name_ + ": file opened for reading");
    return fd;
  }

  int fd_;
  std::string name_;
  bool writable_;
  bool append_;
};

// Takes the sharing lock over the whole file, never waiting. False when
// another holder conflicts.
bool TakeLock(int fd, short type, const std::string& name) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end, however far the file grows
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    int err = errno;
    close(fd);
    ThrowErrno(err, name + ": cannot lock");
  }
}

}  // namespace

PosixEnv::PosixEnv(int console_in, int console_out) : console_(console_in, console_out) {}

PosixEnv::~PosixEnv() {
  console_.Restore();
  if (!held_errors_.empty()) WriteAll(STDERR_FILENO, held_errors_);
}

LocalTime PosixEnv::Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm t;
  localtime_r(&secs, &t);
  LocalTime now;
  now.year = t.tm_year + 1900;
  now.month = t.tm_mon + 1;
  now.day = t.tm_mday;
  now.hour = t.tm_hour;
  now.minute = t.tm_min;
  now.second = t.tm_sec > 59 ? 59 : t.tm_sec;  // a leap second counts as :59
  now.fraction = ts.tv_nsec / 1e9;
  now.utc_offset = static_cast<int>(t.tm_gmtoff);
  return now;
}

double PosixEnv::Monotonic() { return MonotonicSeconds(); }

void PosixEnv::Sleep(double seconds) {
  if (!(seconds > 0)) return;
  timespec req;
  req.tv_sec = static_cast<time_t>(seconds);
  req.tv_nsec = static_cast<long>((seconds - static_cast<double>(req.tv_sec)) * 1e9);
  if (req.tv_nsec > 999999999) req.tv_nsec = 999999999;
  timespec rem;
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

bool PosixEnv::WaitForInput(double seconds, Line* line) {
  const double start = MonotonicSeconds();
  bool skip_line = false;
  for (;;) {
    console_.Pump();
    if (console_.KeyReady()) return true;
    if (line && line->DataWaiting()) return true;
    const double left = seconds - (MonotonicSeconds() - start);
    if (left <= 0) return false;
    const double pending = console_.PendingSeconds();
    const bool wait_for_sequence = pending >= 0 && pending < left;
    const double wait = wait_for_sequence ? pending : left;

    // The console, the line, and the watch point with its watchers.
    pollfd fds[2 + 1 + WatchPoint::kMaxWatchers];
    int count = 0;
    int console_at = -1;
    int line_at = -1;
    if (console_.PollFd() >= 0) {
      console_at = count;
      fds[count++] = pollfd{console_.PollFd(), POLLIN, 0};
    }
    if (line && !skip_line && line->PollFd() >= 0) {
      line_at = count;
      fds[count++] = pollfd{line->PollFd(), POLLIN, 0};
    }
    const int watch_at = count;
    WatchPoint::Poll watch[1 + WatchPoint::kMaxWatchers];
    for (size_t i = 0, n = console_.WatchPollFds(watch, std::size(watch)); i < n; ++i)
      fds[count++] = pollfd{watch[i].fd, static_cast<short>(watch[i].output ? POLLIN | POLLOUT : POLLIN), 0};
    const int ms = static_cast<int>(std::ceil(std::min(wait, 86400.0) * 1000.0));
    const int ready = poll(fds, static_cast<nfds_t>(count), ms);
    if (ready < 0) {
      if (errno != EINTR) return false;
      // The caller looks at the carrier (a hang-up, or a signal to stop).
      if (HangupReceived() || StopReceived()) return true;
      continue;
    }
    if (ready == 0) {
      if (wait_for_sequence) {
        console_.SettleNow();
        continue;
      }
      // The time is up (even if a stopped clock says otherwise).
      return console_.KeyReady() || (line && line->DataWaiting());
    }
    if (line_at >= 0 && fds[line_at].revents) {
      if (fds[line_at].revents & POLLIN) return true;
      // Hang-up or error: the caller reads and finds the carrier lost. Should
      // it wait again on the same dead line, the line no longer wakes it.
      if (hung_line_ != line) {
        hung_line_ = line;
        return true;
      }
      skip_line = true;
    }
    if (console_at >= 0 && fds[console_at].revents) console_.Pump();
    for (int i = watch_at; i < count; ++i)
      if (fds[i].revents) {
        console_.ServiceWatchers();
        break;
      }
  }
}

std::unique_ptr<File> PosixEnv::Open(const std::string& name, OpenMode mode, Sharing sharing) {
  CheckName(name);
  constexpr short kNoLock = -1;  // F_RDLCK is 0
  short lock = sharing == Sharing::kNoLocks    ? kNoLock
               : sharing == Sharing::kDenyNone ? F_RDLCK
                                               : F_WRLCK;
  // A name that is no regular file (a FIFO would hold the open for ever
  // waiting for a writer, a device may act on being opened) is refused
  // before it is opened; the check after the open closes the gap between.
  struct stat st;
  if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    throw RunError(kBadFileName, name + ": not a regular file");
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (mode) {
    case OpenMode::kRead:
      // A write lock needs write access, though nothing is written.
      flags |= lock == F_WRLCK ? O_RDWR : O_RDONLY;
      break;
    case OpenMode::kUpdate:
    case OpenMode::kCreate:  // truncated once the lock is held
      flags |= O_RDWR | O_CREAT;
      break;
    case OpenMode::kAppend:
      flags |= O_RDWR | O_APPEND | O_CREAT;
      break;
    case OpenMode::kCreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  int fd = open(name.c_str(), flags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    if (mode == OpenMode::kRead && lock == F_WRLCK) {
      // No write access: a read lock still keeps every writer out.
      flags = (flags & ~O_RDWR) | O_RDONLY;
      lock = F_RDLCK;
      fd = open(name.c_str(), flags, 0666);
    } else if (mode == OpenMode::kAppend) {
      // A log that may be written but not read.
      flags = (flags & ~O_RDWR) | O_WRONLY;
      if (lock == F_RDLCK) lock = F_WRLCK;
      fd = open(name.c_str(), flags, 0666);
    }
  }
  if (fd < 0) ThrowFileError(errno, name);

  const bool known = fstat(fd, &st) == 0;
  if (!known || S_ISDIR(st.st_mode)) {
    const int err = known ? EISDIR : errno;
    close(fd);
    ThrowErrno(err, name);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    throw RunError(kBadFileName, name + ": not a regular file");
  }
  // Records are read and written in the ordinary blocking way: of the
  // status flags the open set, O_APPEND stays and O_NONBLOCK goes.
  if (fcntl(fd, F_SETFL, flags & O_APPEND) != 0) {
    int err = errno;
    close(fd);
    ThrowErrno(err, name);
  }
  if (lock != kNoLock && !TakeLock(fd, lock, name)) {
    close(fd);
    throw RunError::SharingConflict(name + ": in use by another node");
  }
  if (mode == OpenMode::kCreate && ftruncate(fd, 0) != 0) {
    int err = errno;
    close(fd);
    ThrowErrno(err, name);
  }
  return std::make_unique<PosixFile>(fd, name, mode != OpenMode::kRead,
                                     mode == OpenMode::kAppend);
}

bool PosixEnv::Exists(const std::string& name) {
  struct stat st;
  return !name.empty() && stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PosixEnv::DirectoryExists(const std::string& name) {
  if (name.empty()) return true;
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void PosixEnv::CheckDirectoryWritable(const std::string& name) {
  const std::string dir = name.empty() ? "." : name;
  if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return;
  const int err = errno;
  std::string shown = dir;
  if (name.empty()) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) shown = cwd;
  }
  ThrowErrno(err, shown);
}

int64_t PosixEnv::FileLength(const std::string& name) {
  struct stat st;
  if (name.empty() || stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

FileAccess PosixEnv::AccessOf(const std::string& name) {
  FileAccess access;
  struct stat st;
  if (name.empty()) return access;
  auto may = [](const std::string& path, int mode) {
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
  };
  if (stat(name.c_str(), &st) != 0) {
    const std::string dir = DirectoryOf(name);
    access.writable = IsDirectory(dir) && may(dir, W_OK | X_OK);
    return access;
  }
  access.exists = true;
  if (S_ISDIR(st.st_mode)) return access;  // no file to read or write
  access.readable = may(name, R_OK);
  access.writable = may(name, W_OK);
  return access;
}

void PosixEnv::Rename(const std::string& from, const std::string& to) {
  CheckName(from);
  CheckName(to);
  if (rename(from.c_str(), to.c_str()) != 0) ThrowFileError(errno, from);
  SyncDirectoryOf(to);
}

void PosixEnv::ReplaceFile(const std::string& name, std::string_view bytes) {
  ReplaceFileOnDisk(name, bytes, RandomTemporaryName);
}

std::string AbsolutePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) ThrowErrno(errno, "the working directory");
  const std::string dir = cwd;
  return dir + (dir.back() == '/' ? "" : "/") + name;
}

void EnterDirectory(const std::string& dir) {
  CheckName(dir);
  if (chdir(dir.c_str()) != 0) ThrowFileError(errno, dir);
}

std::string RandomTemporaryName(const std::string& name) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  std::string temporary = name + ".new-";
  for (int i = 0; i < 6; ++i) temporary += kAlphabet[source() % (sizeof kAlphabet - 1)];
  return temporary;
}

void ReplaceFileOnDisk(const std::string& name, std::string_view bytes,
                       const std::function<std::string(const std::string&)>& temporary_name,
                       const std::function<void(const std::string&)>& before_rename) {
  CheckName(name);
  // What the new file takes over: a regular file's mode, owner and group. A
  // link at the name is replaced itself, never followed.
  struct stat old;
  const bool replaces = lstat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  // Made anew under a name nobody else has: never a file that is there
  // already, never through a link. Readable by nobody the old file kept out.
  std::string temporary;
  int fd = -1;
  for (int attempt = 1; fd < 0; ++attempt) {
    temporary = temporary_name(name);
    CheckName(temporary);
    fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
              replaces ? old.st_mode & 0777 : 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= kTemporaryNameAttempts))
      ThrowFileError(errno, name);
  }
  TemporaryFile file{fd, temporary, name};
  if (replaces) file.TakeOver(old);
  file.Write(bytes);
  if (fsync(fd) != 0 && errno != EINVAL) file.Fail(errno);
  if (before_rename) before_rename(temporary);
  if (rename(temporary.c_str(), name.c_str()) != 0) file.Fail(errno);
  file.CheckInPlace();
  close(fd);
  SyncDirectoryOf(name);
}

void PosixEnv::CreatePrivateFile(const std::string& name, std::string_view bytes) {
  CheckName(name);
  // Written whole under a name of its own, then linked to `name`, which
  // fails rather than replace anything there.
  const std::string temporary = RandomTemporaryName(name);
  const int fd = open(temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) ThrowFileError(errno, name);
  TemporaryFile file{fd, temporary, name};
  // The mode asked for, whatever the umask.
  if (fchmod(fd, 0600) != 0) file.Fail(errno);
  file.Write(bytes);
  if (fsync(fd) != 0 && errno != EINVAL) file.Fail(errno);
  if (link(temporary.c_str(), name.c_str()) != 0) file.Fail(errno);
  unlink(temporary.c_str());
  close(fd);
  SyncDirectoryOf(name);
}

std::vector<std::string> PosixEnv::ListDirectory(const std::string& name) {
  const std::string path = name.empty() ? "." : name;
  DIR* dir = opendir(path.c_str());
  if (!dir) ThrowFileError(errno, path);
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    struct stat st;
    const std::string full = path + "/" + entry->d_name;
    if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void PosixEnv::MakeDirectory(const std::string& name) {
  CheckName(name);
  if (mkdir(name.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(name)))
    ThrowFileError(errno, name);
}

void PosixEnv::Remove(const std::string& name) {
  CheckName(name);
  if (unlink(name.c_str()) != 0) ThrowFileError(errno, name);
}

std::string PosixEnv::ResolveName(const std::string& name) {
  struct stat st;
  if (name.empty() || lstat(name.c_str(), &st) == 0) return name;
  const size_t slash = name.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = name.substr(prefix.size());
  if (base.empty()) return name;
  DIR* dir = opendir(DirectoryOf(name).c_str());
  if (!dir) return name;
  std::string best;
  while (dirent* entry = readdir(dir)) {
    // Of several spellings the first in byte order, so that every node
    // picks the same file.
    if (strcasecmp(entry->d_name, base.c_str()) == 0 && (best.empty() || entry->d_name < best))
      best = entry->d_name;
  }
  closedir(dir);
  return best.empty() ? name : prefix + best;
}

std::optional<std::string> PosixEnv::GetVar(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

void PosixEnv::WriteError(const std::string& line) {
  if (console_.attached() && console_.IsConsoleDescriptor(STDERR_FILENO)) {
    held_errors_ += line + "\n";
    return;
  }
  WriteAll(STDERR_FILENO, held_errors_ + line + "\n");
  held_errors_.clear();
}

std::string PosixEnv::StdioLineTrouble() {
  return platform::StdioLineTrouble(STDIN_FILENO, STDOUT_FILENO);
}

int PosixEnv::RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The program gets the terminal as it was; while it runs, Ctrl-C and
  // Ctrl-\ belong to it alone, as with system().
  console_.Restore();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_int, old_quit;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigmask(&attr, &no_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  const int spawn_error =
      program.empty() ? ENOENT
                      : posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);

  int status = 0;
  if (spawn_error == 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  console_.Resume();

  if (spawn_error != 0)
    throw RunError(kFileNotFound,
                   program + ": cannot be started: " + std::strerror(spawn_error));
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 255;
}

bool PosixEnv::StopRequested() { return StopReceived() != 0; }

OpenedLine PosixEnv::OpenLine(const LineRequest& request) {
  // The driver's port is our standard input and output; a direct port or a
  // drop file's descriptor may be the very terminal the console draws on (a
  // board on a serial terminal, or a socket on standard input). Either way the caller's line is the console's terminal: give
  // it back first, so that the line finds it as the board left it, and never
  // paint on it or read keys from it again.
  PosixLineOptions options;
  options.var = [this](const std::string& name) { return GetVar(name); };
  const bool console_line =
      request.stdio_is_callers ||
      (request.handle >= 0
           ? console_.IsConsoleDescriptor(request.handle)
           : request.fossil ||
                 console_.IsConsoleTerminal(DirectPortDevice(request.port, options.var)));
  if (!console_line) return OpenPosixLine(request, options);
  const bool had_terminal = console_.attached();
  console_.Restore();
  OpenedLine opened;
  try {
    opened = OpenPosixLine(request, options);
  } catch (...) {
    if (had_terminal) console_.Resume();
    throw;
  }
  if (opened.line) {
    console_.SetStdioIsCallersLine();
  } else if (had_terminal) {
    console_.Resume();
  }
  return opened;
}

}  // namespace platform
