// The door's whole view of the machine: clock, files, the caller's line, the
// sysop's console and keyboard, and starting other programs.
//
// Everything above platform/ reaches the system only through Env, so a test
// can hand the session a FakeEnv and a real run a PosixEnv.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key.h"

namespace platform {

class TextScreen;

// The local wall-clock time.
struct LocalTime {
  int year = 1994;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  double fraction = 0.0;  // part of the current second, 0 <= fraction < 1
  int utc_offset = 0;     // seconds the local time is ahead of UTC (behind: negative)

  // Seconds after midnight, with the fraction.
  double SecondsAfterMidnight() const {
    return hour * 3600.0 + minute * 60.0 + second + fraction;
  }
  std::string DateText() const;  // "mm-dd-yyyy"
  std::string TimeHhMm() const;  // "hh:mm"
  std::string TimeHhMmSs() const;  // "hh:mm:ss"
  // The whole seconds since 1970-01-01 00:00:00 UTC (the fraction dropped):
  // a moment a board writes in UTC is compared with it.
  int64_t UnixSeconds() const;
};

// How a file is opened.
enum class OpenMode {
  kRead,    // existing file, read only
  kUpdate,  // read and write, created when missing
  kCreate,  // created anew (truncated), read and write
  kAppend,  // writes go to the end, created when missing
  kCreateNew,  // created, read and write; RunError 58 when the name exists already
};

// DOS sharing modes. kNoLocks is used whenever the board runs a single node.
enum class Sharing {
  kNoLocks,    // single node: take no lock at all
  kDenyNone,   // "no sharing restriction": a shared (read) lock
  kDefault,    // default sharing: an exclusive (write) lock
  kExclusive,  // exclusive use: an exclusive (write) lock
};

// An open file. Closing happens in the destructor or by Close().
class File {
 public:
  virtual ~File() = default;
  virtual int64_t Length() = 0;
  // Reads up to `count` bytes at `offset`; fewer at the end of the file.
  virtual std::string ReadAt(int64_t offset, size_t count) = 0;
  virtual void WriteAt(int64_t offset, std::string_view bytes) = 0;
  // Writes at the end of the file.
  virtual void Append(std::string_view bytes) = 0;
  // Cuts the file to its first `length` bytes (nothing longer is made).
  virtual void Truncate(int64_t length) = 0;
  std::string ReadAll() { return ReadAt(0, static_cast<size_t>(Length())); }
  // Puts what was written on the disk itself before going on (a file that
  // will be moved into place is whole even after a power cut).
  virtual void Sync() {}
  // True once the file's name has been removed while it was open.
  virtual bool Unlinked() { return false; }
  // Locks the bytes [offset, offset + length) for this open of the file,
  // never waiting: false when another open of it (another node, or another
  // open in this process) holds a lock on any of them. The lock lasts until
  // it is unlocked or the file is closed, and the system takes it away when
  // the process ends, however it ends. The bytes need not exist yet; the file
  // must be open for writing. A file that nothing else can open locks always.
  virtual bool TryLockRange(int64_t /*offset*/, int64_t /*length*/) { return true; }
  // Releases this open's lock on those bytes (nothing when it holds none).
  virtual void UnlockRange(int64_t /*offset*/, int64_t /*length*/) {}
  virtual void Close() = 0;
};

// The caller's line: the serial kit's contract.
class Line {
 public:
  virtual ~Line() = default;
  // True once the carrier has been lost (hang-up, closed connection).
  virtual bool CarrierLost() = 0;
  // True when at least one received byte is waiting.
  virtual bool DataWaiting() = 0;
  // The next received byte, or -1 when none is waiting. Never waits.
  virtual int ReadByte() = 0;
  // The received bytes waiting, as far as the line has them at hand (none
  // when nothing is waiting); they stay waiting until Skip takes them, so
  // that a reader may look at many and take only those it used. The view
  // lasts until the next call on the line. Never waits.
  virtual std::string_view Peek() = 0;
  // Takes the first `count` of the bytes Peek showed.
  virtual void Skip(size_t count) = 0;
  // Sends the bytes in order. Stops early when the carrier is lost.
  virtual void Send(std::string_view bytes) = 0;
  // Discards every received byte that is waiting.
  virtual void Purge() = 0;
  // Releases the port and leaves the line up for the board.
  virtual void Close() = 0;
  // A descriptor to poll for received data, or -1.
  virtual int PollFd() const { return -1; }
};

// The sysop's local screen and keyboard.
class Console {
 public:
  virtual ~Console() = default;
  // Brings the sysop's terminal up to date with the local screen.
  virtual void Paint(const TextScreen& screen) = 0;
  // One key without waiting, or no key when none is waiting.
  virtual Key ReadKey() = 0;
  // Sounds the bell on the sysop's terminal.
  virtual void Beep() = 0;
  // True when there is a sysop's terminal to paint and read (not only a
  // picture kept in memory).
  virtual bool HasTerminal() { return true; }
  // True once the sysop's terminal that the console held has gone away.
  virtual bool TerminalLost() { return false; }
  // A descriptor to poll for keys, or -1.
  virtual int PollFd() const { return -1; }
  // True when the sysop's terminal tells a size smaller than the local
  // screen's 80 x 25 (asking takes nothing).
  virtual bool SmallerThanScreen() { return false; }
  // Restores the sysop's terminal; safe to call more than once.
  virtual void Restore() {}
  // Gives the terminal back for good as the program ends, leaving the text of
  // the last picture (rows 1-23) on the terminal's own screen, so that the
  // goodbye or an error message stays readable after the program has gone.
  virtual void Finish() { Restore(); }
  // Offers the local screen and keyboard to watchers (rc_watch) on the
  // Unix-domain socket `name` in the working directory, made owner-only, for
  // the rest of the program: each watcher is shown the screen as it is
  // painted and its keys are read as the sysop's own. Nothing happens when
  // the name is taken by a live node or by anything that is no socket.
  virtual void OfferToWatchers(const std::string& name) { (void)name; }
  // What the list of the nodes in play tells of the call: node, caller,
  // since when and where in the program, tab-separated.
  virtual void DescribeToWatchers(const std::string& status) { (void)status; }
};

// What the start-up asks of the serial kit.
struct LineRequest {
  bool fossil = false;  // through the FOSSIL driver (the board's stdin/stdout)
  int port = 0;         // port number: FOSSIL port + 1, or 1-4, or a base address
  int irq = 0;          // interrupt line from the node record (direct access)
  // A descriptor the board left open for the door, or -1: the line is that
  // descriptor, a socket when `handle_is_socket`, else a terminal device.
  // The port fields are not used then.
  int handle = -1;
  bool handle_is_socket = false;
  // The line is a raw telnet connection: negotiations are answered, not
  // taken as data, and the byte 255 is escaped both ways.
  bool telnet = false;
  // Standard input and output are the caller's too, whatever the line is (a
  // board that relays the caller there besides naming a descriptor): the
  // sysop's console never paints there or reads keys from there.
  bool stdio_is_callers = false;
};

// The FOSSIL driver's signature, answered when its port is usable.
inline constexpr int kFossilSignature = 0x1954;  // 6484

// The caller's line as the serial kit opened it.
struct OpenedLine {
  std::unique_ptr<Line> line;  // null when no line could be opened
  // Through the FOSSIL driver: the driver's answer (kFossilSignature when its
  // port is usable, 0 when none answered). 0 for any other line.
  int fossil_status = 0;
};

// What this process may do with a file, found without opening it.
struct FileAccess {
  bool exists = false;
  bool readable = false;
  // For a file that is not there: whether it may be made in its directory.
  bool writable = false;
};

class Env {
 public:
  virtual ~Env() = default;

  // Clock.
  virtual LocalTime Now() = 0;
  // Seconds after midnight with the fraction (the PC's TIMER).
  double Timer() { return Now().SecondsAfterMidnight(); }
  // Seconds on a steady clock that never wraps at midnight and never goes
  // back: for measuring how long something has taken. Its zero means nothing.
  virtual double Monotonic() = 0;
  // Sleeps without looking at any input.
  virtual void Sleep(double seconds) = 0;
  // Sleeps until a key or a byte from `line` (may be null) is waiting, or the
  // time is up. Returns true when input is waiting.
  virtual bool WaitForInput(double seconds, Line* line) = 0;

  // Files, by name relative to the working directory.
  virtual std::unique_ptr<File> Open(const std::string& name, OpenMode mode,
                                     Sharing sharing) = 0;
  virtual bool Exists(const std::string& name) = 0;
  // True when `name` is a directory that exists ("" is the working directory).
  virtual bool DirectoryExists(const std::string& name) { return name.empty(); }
  // Throws RunError, naming the directory in the system's words, when files
  // cannot be created or written in directory `name` ("" is the working
  // directory): no write access (70), a read-only file system (70) ...
  virtual void CheckDirectoryWritable(const std::string& name) { (void)name; }
  // Length in bytes, or -1 when the file does not exist.
  virtual int64_t FileLength(const std::string& name) = 0;
  // Whether the file `name` is there and may be read and written, asked
  // without opening, making or changing anything.
  virtual FileAccess AccessOf(const std::string& name) = 0;
  virtual void Remove(const std::string& name) = 0;
  // Moves `from` to `to` in one step, replacing `to`: a reader finds the old
  // file or the new one, never a part of either.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Replaces the whole of file `name` with `bytes` in one step, creating it
  // when missing. The bytes go first to a file of a new name of its own in
  // the same directory, made there anew (never through whatever is found at
  // a name: a link, another's file); they are put on the disk, the file is
  // given the mode, group and, where the process may set it, owner of the
  // regular file it replaces (a new file the mode a plain create gives), and
  // moved over `name`. A reader finds the old file or the new one whole,
  // never a part of either. A failure leaves the old file as it was, removes
  // the temporary file, and throws.
  virtual void ReplaceFile(const std::string& name, std::string_view bytes) = 0;
  // Creates file `name` holding `bytes`, readable and writable by its owner
  // alone, and never over anything already there (RunError 58 when the name
  // exists). The bytes are whole on the disk before the name appears.
  virtual void CreatePrivateFile(const std::string& name, std::string_view bytes) = 0;
  // The names of the regular files in directory `name`, in byte order
  // (RunError when it cannot be read).
  virtual std::vector<std::string> ListDirectory(const std::string& name) = 0;
  // Makes directory `name` when it does not exist yet.
  virtual void MakeDirectory(const std::string& name) = 0;
  // The name as it exists on disk: `name` itself when it exists, otherwise a
  // case-insensitive match of its last component in its directory, otherwise
  // `name` unchanged.
  virtual std::string ResolveName(const std::string& name) = 0;

  // The process environment.
  virtual std::optional<std::string> GetVar(const std::string& name) = 0;

  // Writes one line to standard error, where a board keeps what its doors
  // say when they cannot start.
  virtual void WriteError(const std::string& line) = 0;

  // The directory of the running program ("" when it cannot be told), where
  // its companion programs are looked for first.
  virtual std::string ProgramDirectory();

  // Runs a companion program without a shell and waits for it. Returns its
  // exit status; throws RunError when it cannot be started.
  virtual int RunProgram(const std::string& program,
                         const std::vector<std::string>& args) = 0;

  // Opens the caller's line. With `request.fossil`, the result carries the
  // driver's answer, and no line means no driver answered. Without, a port
  // that cannot be opened throws RunError 57.
  virtual OpenedLine OpenLine(const LineRequest& request) = 0;
  // Why the driver's port, the standard input and output, cannot carry a
  // call ("standard input is not open for reading" ...), or "" when it can.
  virtual std::string StdioLineTrouble() { return ""; }

  // The sysop's console.
  virtual Console& console() = 0;

  // True once the program has been asked to stop (SIGTERM, SIGINT, SIGQUIT):
  // the session ends as when its line drops. A remote call's line reports
  // it as a lost carrier by itself.
  virtual bool StopRequested() { return false; }
};

// A File that passes every call on to another (its target): a wrapper that
// counts or fails some of the calls overrides only those.
class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> target) : target_(std::move(target)) {}

  int64_t Length() override { return target_->Length(); }
  std::string ReadAt(int64_t offset, size_t count) override {
    return target_->ReadAt(offset, count);
  }
  void WriteAt(int64_t offset, std::string_view bytes) override {
    target_->WriteAt(offset, bytes);
  }
  void Append(std::string_view bytes) override { target_->Append(bytes); }
  void Truncate(int64_t length) override { target_->Truncate(length); }
  void Sync() override { target_->Sync(); }
  bool Unlinked() override { return target_->Unlinked(); }
  bool TryLockRange(int64_t offset, int64_t length) override {
    return target_->TryLockRange(offset, length);
  }
  void UnlockRange(int64_t offset, int64_t length) override {
    target_->UnlockRange(offset, length);
  }
  void Close() override { target_->Close(); }

 protected:
  File& target() { return *target_; }

 private:
  std::unique_ptr<File> target_;
};

// An Env that passes every call on to another Env (its target), as LevelDB's
// EnvWrapper does: a wrapper that counts, fails or bends some of the calls
// overrides only those. The target outlives the wrapper.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}

  LocalTime Now() override { return target_.Now(); }
  double Monotonic() override { return target_.Monotonic(); }
  void Sleep(double seconds) override { target_.Sleep(seconds); }
  bool WaitForInput(double seconds, Line* line) override {
    return target_.WaitForInput(seconds, line);
  }

  std::unique_ptr<File> Open(const std::string& name, OpenMode mode,
                             Sharing sharing) override {
    return target_.Open(name, mode, sharing);
  }
  bool Exists(const std::string& name) override { return target_.Exists(name); }
  bool DirectoryExists(const std::string& name) override {
    return target_.DirectoryExists(name);
  }
  void CheckDirectoryWritable(const std::string& name) override {
    target_.CheckDirectoryWritable(name);
  }
  int64_t FileLength(const std::string& name) override { return target_.FileLength(name); }
  FileAccess AccessOf(const std::string& name) override { return target_.AccessOf(name); }
  void Remove(const std::string& name) override { target_.Remove(name); }
  void Rename(const std::string& from, const std::string& to) override {
    target_.Rename(from, to);
  }
  void ReplaceFile(const std::string& name, std::string_view bytes) override {
    target_.ReplaceFile(name, bytes);
  }
  std::string ResolveName(const std::string& name) override {
    return target_.ResolveName(name);
  }
  void CreatePrivateFile(const std::string& name, std::string_view bytes) override {
    target_.CreatePrivateFile(name, bytes);
  }
  std::vector<std::string> ListDirectory(const std::string& name) override {
    return target_.ListDirectory(name);
  }
  void MakeDirectory(const std::string& name) override { target_.MakeDirectory(name); }

  std::optional<std::string> GetVar(const std::string& name) override {
    return target_.GetVar(name);
  }
  void WriteError(const std::string& line) override { target_.WriteError(line); }
  std::string ProgramDirectory() override { return target_.ProgramDirectory(); }
  int RunProgram(const std::string& program, const std::vector<std::string>& args) override {
    return target_.RunProgram(program, args);
  }
  OpenedLine OpenLine(const LineRequest& request) override {
    return target_.OpenLine(request);
  }
  std::string StdioLineTrouble() override { return target_.StdioLineTrouble(); }
  Console& console() override { return target_.console(); }
  bool StopRequested() override { return target_.StopRequested(); }

 protected:
  Env& target() const { return target_; }

 private:
  Env& target_;
};

}  // namespace platform
