// The lock file of a serial or terminal device, as the Filesystem Hierarchy
// Standard has every program that opens one keep it (the HDB UUCP form): a
// file named "LCK.." and the device's base name in the lock directory
// (/var/lock), holding the number of the process that uses the device as ten
// characters, right-aligned, and a newline. Another node, a getty or a
// terminal program that keeps the convention finds the device taken, and so
// do we.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr char kLockDirectory[] = "/var/lock";

// The lock file's name for `device`: "LCK.." and the base name of the device
// its name leads to (a link such as /dev/serial/by-id/... is followed).
std::string LockFileName(const std::string& device);
// The text of the lock file of process `pid`.
std::string LockFileText(long pid);
// The process a lock file's text names, or 0 when it names none (empty,
// garbled).
long LockFilePid(std::string_view text);

// Holds a device's lock file for as long as it lives.
class SerialLock {
 public:
  // Holds nothing.
  SerialLock() = default;
  // Takes the lock of `device` in `directory`. A lock of a live process
  // throws RunError 57, naming the process and the file, unless that process
  // is this one's parent or an earlier ancestor (a board or a getty that
  // locked the line for this very call: it stays theirs). A lock of a
  // process that has ended (or of a number given since to a process that
  // began after the lock was written), or one that names no process, is
  // removed and taken over. Where the directory is missing or may not be written the
  // lock is not taken (the device is used without a lock file), but a lock
  // found there is still honoured.
  SerialLock(const std::string& device, const std::string& directory);
  ~SerialLock() { Release(); }
  SerialLock(SerialLock&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  SerialLock& operator=(SerialLock&& other) noexcept;
  SerialLock(const SerialLock&) = delete;
  SerialLock& operator=(const SerialLock&) = delete;

  // Removes the lock file, if it still names this process.
  void Release();
  // The lock file held, or "" when none is.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace platform
