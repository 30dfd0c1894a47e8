// An Env for tests: files in memory, a clock that moves only when told or
// when the code sleeps, a line that records every byte sent and plays back
// scripted input, and a console with a key queue.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/text_screen.h"

namespace platform {

class FakeLine : public Line {
 public:
  bool CarrierLost() override { return carrier_lost; }
  bool DataWaiting() override { return !input.empty(); }
  int ReadByte() override;
  std::string_view Peek() override { return input; }
  void Skip(size_t count) override { input.erase(0, count); }
  void Send(std::string_view bytes) override;
  void Purge() override { input.clear(); }
  void Close() override { closed = true; }

  // Queues bytes as if the caller had typed them.
  void Type(std::string_view bytes) { input.append(bytes); }
  // Returns and forgets what was sent so far.
  std::string TakeSent();

  std::string sent;
  std::string input;  // typed and not read yet
  bool carrier_lost = false;
  bool closed = false;
  int send_calls = 0;
};

class FakeConsole : public Console {
 public:
  void Paint(const TextScreen& screen) override;
  Key ReadKey() override;
  void Beep() override { ++beeps; }
  bool HasTerminal() override { return has_terminal; }
  bool TerminalLost() override { return terminal_lost; }
  bool SmallerThanScreen() override { return too_small; }
  void OfferToWatchers(const std::string& name) override { watch_name = name; }
  void DescribeToWatchers(const std::string& status) override {
    watch_statuses.push_back(status);
  }

  // Queues a key; no key is a read that finds none.
  void Press(Key key) { keys.push_back(key); }
  void Press(char c) { Press(Key::Char(c)); }

  std::deque<Key> keys;
  int beeps = 0;
  int paints = 0;
  // The cursor of the last picture painted.
  CursorShape painted_shape = CursorShape::kDefault;
  int painted_row = 0;
  int painted_col = 0;
  bool painted_visible = false;
  bool has_terminal = true;   // a sysop's terminal is there
  bool terminal_lost = false;  // it has hung up
  bool too_small = false;      // it is smaller than 80 x 25
  std::string watch_name;      // the socket the screen is offered on, if any
  std::vector<std::string> watch_statuses;  // what the list was told, in turn
};

// The byte-range locks on the fake's files, by file name: each held by one
// open of the file, as the system's open-file-description locks are.
class FakeRangeLocks {
 public:
  bool TryLock(const std::string& name, const void* owner, int64_t start, int64_t end);
  void Unlock(const std::string& name, const void* owner, int64_t start, int64_t end);
  // Everything `owner` holds: the file is closed.
  void Release(const void* owner);
  // How many ranges of `name` are held.
  size_t Held(const std::string& name) const;

 private:
  struct Range {
    const void* owner;
    int64_t start, end;  // [start, end)
  };
  std::map<std::string, std::vector<Range>> ranges_;
};

class FakeEnv : public Env {
 public:
  FakeEnv();

  LocalTime Now() override { return now_; }
  // The seconds the fake clock has moved on since the fake was made; SetTime
  // leaves it alone.
  double Monotonic() override { return Elapsed(); }
  void Sleep(double seconds) override;
  bool WaitForInput(double seconds, Line* line) override;

  std::unique_ptr<File> Open(const std::string& name, OpenMode mode, Sharing sharing) override;
  bool Exists(const std::string& name) override { return files_.count(name) > 0; }
  // "", a directory made with MakeDirectory, or one that holds a file.
  bool DirectoryExists(const std::string& name) override;
  void CheckDirectoryWritable(const std::string& name) override;
  int64_t FileLength(const std::string& name) override;
  // A file DenyAccess names may be neither read nor written; nothing may be
  // made or written in the read-only directories.
  FileAccess AccessOf(const std::string& name) override;
  void Remove(const std::string& name) override;
  void Rename(const std::string& from, const std::string& to) override;
  // The file's new bytes in one step; no temporary file is to be seen.
  void ReplaceFile(const std::string& name, std::string_view bytes) override;
  std::string ResolveName(const std::string& name) override;
  // The file is made whole, and its name noted in private_files.
  void CreatePrivateFile(const std::string& name, std::string_view bytes) override;
  // The files whose names are `name` + "/" + a name without "/".
  std::vector<std::string> ListDirectory(const std::string& name) override;

  std::optional<std::string> GetVar(const std::string& name) override;
  void WriteError(const std::string& line) override { errors.push_back(line); }
  std::string ProgramDirectory() override { return program_directory; }
  int RunProgram(const std::string& program, const std::vector<std::string>& args) override;
  OpenedLine OpenLine(const LineRequest& request) override;
  std::string StdioLineTrouble() override { return stdio_trouble; }
  Console& console() override { return console_; }
  bool StopRequested() override { return stop_requested; }

  // --- test controls ---
  // The local wall clock; the zone's offset from UTC stays as it is (0, UTC,
  // unless SetUtcOffset changed it).
  void SetTime(int year, int month, int day, int hour, int minute, int second,
               double fraction = 0.0);
  void SetUtcOffset(int seconds) { now_.utc_offset = seconds; }
  // Moves the clock on, running scheduled actions whose time has come.
  void Advance(double seconds);
  // Steps the wall clock alone by `seconds`, forward or back, midnight and
  // the date included, as a time-sync correction does: the steady clock and
  // the scheduled actions stay where they are.
  void StepWallClock(double seconds);
  // Runs `action` once the clock has moved `after_seconds` on from now.
  void Schedule(double after_seconds, std::function<void()> action);

  std::string& FileText(const std::string& name) { return files_[name]; }
  // The names of every file there is, in order.
  std::vector<std::string> FileNames() const;
  void MakeDirectory(const std::string& name) override { directories_.insert(name); }
  void SetVar(const std::string& name, const std::string& value) { vars_[name] = value; }
  // The next `count` opens of `name` fail with a sharing conflict (70).
  void InjectConflicts(const std::string& name, int count) { conflicts_[name] = count; }
  // The next `count` replacements of `name` (ReplaceFile) fail as a full
  // disk fails them (61), the old file left as it was.
  void InjectReplaceFailures(const std::string& name, int count) {
    replace_failures_[name] = count;
  }
  // Every open of `name` fails with permission denied (70, no conflict).
  void DenyAccess(const std::string& name) { denied_.insert(name); }
  // Directories in which nothing may be written ("" the working directory).
  std::set<std::string> read_only_directories;
  // The files made by CreatePrivateFile, for their owner alone.
  std::set<std::string> private_files;
  // What StdioLineTrouble answers.
  std::string stdio_trouble;
  // Opens that ask for a lock (any sharing but kNoLocks) are counted here.
  int locked_opens = 0;
  // The byte ranges held locked in `name` by the opens of it.
  size_t RangesLocked(const std::string& name) const { return range_locks_->Held(name); }

  FakeLine& line() { return *line_; }
  FakeConsole& fake_console() { return console_; }

  struct ProgramRun {
    std::string program;
    std::vector<std::string> args;
  };
  std::vector<ProgramRun> programs_run;
  std::string program_directory;
  int program_status = 0;
  bool program_missing = false;
  int fossil_answer = kFossilSignature;
  std::vector<LineRequest> line_requests;
  bool stop_requested = false;  // a signal has asked the program to stop
  double slept = 0.0;  // total seconds spent in Sleep and WaitForInput
  std::vector<std::string> errors;  // the lines written to standard error

 private:
  void RunDue();
  double Elapsed() const { return elapsed_; }
  // Sets the wall clock to seconds after midnight of its day (below 0 or
  // from 86400 on, another day).
  void SetWallClock(double seconds_after_midnight);

  LocalTime now_;
  double elapsed_ = 0.0;
  std::multimap<double, std::function<void()>> scheduled_;
  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> vars_;
  std::set<std::string> directories_;
  std::map<std::string, int> conflicts_;
  std::map<std::string, int> replace_failures_;
  std::shared_ptr<FakeRangeLocks> range_locks_ = std::make_shared<FakeRangeLocks>();
  std::set<std::string> denied_;
  std::shared_ptr<FakeLine> line_;
  FakeConsole console_;
};

}  // namespace platform
