/*
 * Plays the whole machine in memory, so that a session can run without real files, a real line or
 * real waiting. Files are strings kept by name, and each open gives a handle onto the stored
 * string, while range locks live in one table that the handles share. Time stands still until
 * Sleep, WaitForInput or a direct call moves it through Advance, which runs the scheduled actions
 * as their moments come; such an action can put keys or received bytes in place. Two clocks are
 * kept: elapsed_, which orders the actions, and now_, the wall clock, which can be set apart from
 * it.
 */
#include "platform/fake_env.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "platform/run_error.h"

namespace platform {

int FakeLine::ReadByte() {
  if (input.empty()) return -1;
  // Made unsigned first, so that byte 255 comes back as 255 and is not mistaken for the -1 that
  // means nothing is waiting.
  unsigned char c = static_cast<unsigned char>(input.front());
  input.erase(0, 1);
  return c;
}

void FakeLine::Send(std::string_view bytes) {
  // Counted before the carrier check: a send on a lost line raises the count, though its bytes are
  // dropped.
  ++send_calls;
  if (carrier_lost) return;
  sent.append(bytes);
}

std::string FakeLine::TakeSent() {
  // The swap leaves `sent` empty, so each call gives only what was sent since the one before.
  std::string s;
  s.swap(sent);
  return s;
}

// Keeps the cursor's state and a count of the paints; the text of the screen is not copied.
void FakeConsole::Paint(const TextScreen& screen) {
  ++paints;
  painted_shape = screen.cursor_shape();
  painted_row = screen.row();
  painted_col = screen.col();
  painted_visible = screen.cursor_visible();
}

Key FakeConsole::ReadKey() {
  if (keys.empty()) return Key();
  const Key k = keys.front();
  keys.pop_front();
  return k;
}

namespace {

// A line handed to the code under test; the fake keeps the real one.
class LineProxy : public Line {
 public:
  // Shares ownership, so the FakeLine and its buffers outlive the proxy: what was sent can still
  // be read after the code under test has destroyed its line.
  explicit LineProxy(std::shared_ptr<FakeLine> line) : line_(std::move(line)) {}
  bool CarrierLost() override { return line_->CarrierLost(); }
  bool DataWaiting() override { return line_->DataWaiting(); }
  int ReadByte() override { return line_->ReadByte(); }
  std::string_view Peek() override { return line_->Peek(); }
  void Skip(size_t count) override { line_->Skip(count); }
  void Send(std::string_view bytes) override { line_->Send(bytes); }
  void Purge() override { line_->Purge(); }
  void Close() override { line_->Close(); }

 private:
  std::shared_ptr<FakeLine> line_;
};

// One open of a stored file. It holds a pointer to the string in files_ and no copy, so a write
// through one handle is seen at once through another of the same name. Its own address is its
// identity as a lock owner, which makes two opens of one file rivals for a lock.
class MemoryFile : public File {
 public:
  MemoryFile(std::string* data, bool writable, bool append, std::string name,
             std::shared_ptr<FakeRangeLocks> locks)
      : data_(data), writable_(writable), append_(append), name_(std::move(name)),
        locks_(std::move(locks)) {}
  // Locks are recorded under this object's address, so they must go with it: a later file placed
  // at the same address would otherwise own them.
  ~MemoryFile() override { locks_->Release(this); }
  int64_t Length() override { return static_cast<int64_t>(Data().size()); }
  std::string ReadAt(int64_t offset, size_t count) override {
    const std::string& d = Data();
    if (offset < 0 || static_cast<size_t>(offset) >= d.size()) return "";
    // substr cuts `count` to what is left: 10 bytes asked at offset 6 of an 8-byte file give 2.
    return d.substr(static_cast<size_t>(offset), count);
  }
  void WriteAt(int64_t offset, std::string_view bytes) override {
    if (!writable_) throw RunError(kPermissionDenied, "file opened for reading");
    std::string& d = Data();
    if (offset < 0) throw RunError(kBadFileName, "bad record position");
    // In append mode the caller's offset gives way to the end of the file, but only after a
    // negative one has been refused.
    if (append_) offset = static_cast<int64_t>(d.size());
    size_t end = static_cast<size_t>(offset) + bytes.size();
    // A write past the end fills the gap with zero bytes: 4 bytes at offset 20 of a 10-byte file
    // make it 24 long, with 10-19 zero.
    if (d.size() < end) d.resize(end, '\0');
    std::copy(bytes.begin(), bytes.end(), d.begin() + offset);
  }
  void Append(std::string_view bytes) override {
    if (!writable_) throw RunError(kPermissionDenied, "file opened for reading");
    Data().append(bytes);
  }
  void Truncate(int64_t length) override {
    if (!writable_) throw RunError(kPermissionDenied, "file opened for reading");
    std::string& d = Data();
    if (length >= 0 && static_cast<size_t>(length) < d.size()) d.resize(static_cast<size_t>(length));
  }
  bool TryLockRange(int64_t offset, int64_t length) override {
    CheckRange(offset, length);
    return locks_->TryLock(name_, this, offset, offset + length);
  }
  void UnlockRange(int64_t offset, int64_t length) override {
    CheckRange(offset, length);
    locks_->Unlock(name_, this, offset, offset + length);
  }
  void Close() override {
    // The null pointer marks the handle closed, and Data() throws on it from then on. The
    // destructor's second Release then finds nothing to remove.
    data_ = nullptr;
    locks_->Release(this);
  }

 private:
  std::string& Data() {
    if (!data_) throw RunError(kBadFileName, "file already closed");
    return *data_;
  }
  // As the system: a lock needs an open file, opened for writing.
  void CheckRange(int64_t offset, int64_t length) {
    // Called only for its check: it throws when the file is closed.
    Data();
    if (!writable_) throw RunError(kPermissionDenied, name_ + ": file opened for reading");
    if (offset < 0 || length <= 0) throw RunError(kBadFileName, name_ + ": bad lock range");
  }
  std::string* data_;
  bool writable_;
  bool append_;
  std::string name_;
  std::shared_ptr<FakeRangeLocks> locks_;
};

// Equal but for the case of letters, as a name on disk is matched.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Both ends are given, so names of different lengths compare unequal. The casts keep bytes above
  // 127 from reaching tolower as negative values, which it does not allow.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

// Ranges are half-open, so neighbours do not clash: with [0, 10) held by another owner, [10, 20)
// is granted and [9, 12) refused. The owner's own ranges never stand in its way.
bool FakeRangeLocks::TryLock(const std::string& name, const void* owner, int64_t start,
                             int64_t end) {
  std::vector<Range>& held = ranges_[name];
  for (const Range& r : held)
    if (r.owner != owner && r.start < end && start < r.end) return false;
  // Done only after the whole conflict check, so a refused try leaves the owner's earlier locks as
  // they were. `held` stays valid, since Unlock refills the same vector. An owner of [0, 10) that
  // locks [5, 15) ends with [0, 5) and [5, 15).
  Unlock(name, owner, start, end);  // the owner's own ranges there merge into this one
  held.push_back(Range{owner, start, end});
  return true;
}

void FakeRangeLocks::Unlock(const std::string& name, const void* owner, int64_t start,
                            int64_t end) {
  std::vector<Range>& held = ranges_[name];
  std::vector<Range> kept;
  for (const Range& r : held) {
    // Ranges of other owners, and those that at most touch the unlocked bytes at an edge, are kept
    // whole.
    if (r.owner != owner || r.end <= start || end <= r.start) {
      kept.push_back(r);
      continue;
    }
    // What lies outside the unlocked bytes stays locked.
    if (r.start < start) kept.push_back(Range{owner, r.start, start});
    // Both ends can survive: unlocking [3, 5) out of [0, 10) leaves [0, 3) and [5, 10).
    if (end < r.end) kept.push_back(Range{owner, end, r.end});
  }
  held = std::move(kept);
}

void FakeRangeLocks::Release(const void* owner) {
  for (auto& [name, held] : ranges_)
    std::erase_if(held, [owner](const Range& r) { return r.owner == owner; });
}

// Counts the separate ranges of all owners, not bytes; one lock split by an unlock counts as two.
size_t FakeRangeLocks::Held(const std::string& name) const {
  auto it = ranges_.find(name);
  return it == ranges_.end() ? 0 : it->second.size();
}

FakeEnv::FakeEnv() : line_(std::make_shared<FakeLine>()) { SetTime(1994, 12, 25, 14, 2, 0); }

void FakeEnv::SetTime(int year, int month, int day, int hour, int minute, int second,
                      double fraction) {
  // Only the wall clock changes. The offset from UTC is carried over, and elapsed_ stays, so
  // scheduled actions keep their distance.
  now_ = LocalTime{year, month, day, hour, minute, second, fraction, now_.utc_offset};
}

void FakeEnv::Advance(double seconds) {
  if (seconds <= 0) return;
  // Fixed before any action runs, so an action that advances the clock itself uses up part of this
  // step and does not lengthen it. With an action 2 seconds ahead, Advance(5) moves 2, runs it,
  // then moves the other 3.
  double target = elapsed_ + seconds;
  // Run scheduled actions in time order, setting the clock to each one's time.
  while (!scheduled_.empty() && scheduled_.begin()->first <= target) {
    double at = scheduled_.begin()->first;
    auto action = scheduled_.begin()->second;
    // Taken out before it runs, because the inner Advance and the action itself may both change
    // scheduled_.
    scheduled_.erase(scheduled_.begin());
    if (at > elapsed_) Advance(at - elapsed_);  // no scheduled action before `at`
    action();
  }
  double step = target - elapsed_;
  // Nothing is left when an action has already moved the clock to the target or beyond.
  if (step <= 0) return;
  elapsed_ = target;
  // The clock moves in whole microseconds, at least one per step, so that a
  // wait for a moment never gets stuck below it through rounding.
  double total = std::round((now_.SecondsAfterMidnight() + step) * 1e6) / 1e6;
  // From 14:02:00, which is 50520 seconds, a step of 0.0000001 rounds back to 50520, so the clock
  // is put at 50520.000001 instead.
  if (total <= now_.SecondsAfterMidnight()) total = now_.SecondsAfterMidnight() + 1e-6;
  SetWallClock(total);
}

void FakeEnv::StepWallClock(double seconds) {
  // Moves the wall clock alone, back as well as forward, as when someone resets it; elapsed_ and
  // the scheduled actions do not notice.
  SetWallClock(std::round((now_.SecondsAfterMidnight() + seconds) * 1e6) / 1e6);
}

void FakeEnv::SetWallClock(double seconds_after_midnight) {
  using namespace std::chrono;
  // Rounding down, not toward zero, makes a time before midnight fall on the day before: -10 gives
  // day -1 and 86390 seconds, which is 23:59:50. 86405 gives the next day at 00:00:05.
  double whole_days = std::floor(seconds_after_midnight / 86400.0);
  double in_day = seconds_after_midnight - whole_days * 86400.0;
  // Counting in days carries over the ends of months and years. It must read the old date before
  // the fields below are overwritten.
  sys_days date = sys_days(year_month_day(year(now_.year), month(now_.month), day(now_.day))) +
                  days(static_cast<int>(whole_days));
  year_month_day ymd(date);
  now_.year = static_cast<int>(ymd.year());
  now_.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  now_.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  int secs = static_cast<int>(std::floor(in_day));
  now_.fraction = in_day - secs;
  now_.hour = secs / 3600;
  now_.minute = secs / 60 % 60;
  now_.second = secs % 60;
}

void FakeEnv::Schedule(double after_seconds, std::function<void()> action) {
  // Stored as a moment on elapsed_. Nothing runs here, even with no delay: the action waits for
  // the next RunDue or forward Advance.
  scheduled_.emplace(elapsed_ + after_seconds, std::move(action));
}

void FakeEnv::RunDue() {
  while (!scheduled_.empty() && scheduled_.begin()->first <= elapsed_) {
    auto action = scheduled_.begin()->second;
    scheduled_.erase(scheduled_.begin());
    action();
  }
}

void FakeEnv::Sleep(double seconds) {
  slept += std::max(0.0, seconds);
  Advance(seconds);
}

bool FakeEnv::WaitForInput(double seconds, Line* line) {
  // An action already due may supply the very input asked for, so it runs before the first look.
  RunDue();
  auto waiting = [&] { return !console_.keys.empty() || (line && line->DataWaiting()); };
  if (waiting()) return true;
  // Stop early at the first scheduled action within the wait.
  double until = seconds;
  // May return false before the time is up: with an action 3 seconds ahead, a wait of 10 ends
  // after 3 whether or not the action brought input. A caller that wants the full time has to wait
  // again.
  if (!scheduled_.empty()) until = std::min(until, scheduled_.begin()->first - elapsed_);
  until = std::max(until, 0.0);
  slept += until;
  Advance(until);
  RunDue();
  return waiting();
}

std::unique_ptr<File> FakeEnv::Open(const std::string& name, OpenMode mode, Sharing sharing) {
  if (name.empty()) throw RunError(kBadFileName, "empty file name");
  // Sharing is only counted here; the locks that really conflict are those of TryLockRange.
  if (sharing != Sharing::kNoLocks) ++locked_opens;
  auto c = conflicts_.find(name);
  if (c != conflicts_.end() && c->second > 0) {
    // Each planned conflict is used up by one open: a count of 2 fails two opens and lets the
    // third go on.
    --c->second;
    throw RunError::SharingConflict(name + ": locked by another node");
  }
  if (denied_.count(name)) throw RunError(kPermissionDenied, name + ": Permission denied");
  auto it = files_.find(name);
  if (mode == OpenMode::kRead && it == files_.end())
    throw RunError(kFileNotFound, name + ": not found");
  if (mode == OpenMode::kCreateNew && it != files_.end())
    throw RunError(kFileAlreadyExists, name + ": exists already");
  // Makes an empty file when the name is new; a read of a missing file has already been refused
  // above.
  std::string& data = files_[name];
  if (mode == OpenMode::kCreate) data.clear();
  return std::make_unique<MemoryFile>(&data, mode != OpenMode::kRead, mode == OpenMode::kAppend,
                                      name, range_locks_);
}

std::vector<std::string> FakeEnv::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, data] : files_) names.push_back(name);
  return names;
}

int64_t FakeEnv::FileLength(const std::string& name) {
  auto it = files_.find(name);
  return it == files_.end() ? -1 : static_cast<int64_t>(it->second.size());
}

bool FakeEnv::DirectoryExists(const std::string& name) {
  if (name.empty()) return true;
  std::string dir = name;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (directories_.count(dir) || directories_.count(dir + "/")) return true;
  // A stored file implies its directory: "data/x" makes "data" exist, while "database/x" does not,
  // as a slash must follow the name.
  for (const auto& [file, text] : files_)
    if (file.size() > dir.size() + 1 && file.compare(0, dir.size(), dir) == 0 &&
        file[dir.size()] == '/')
      return true;
  return false;
}

FileAccess FakeEnv::AccessOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  // The slash is dropped except for the root: "a/b" gives "a", "/b" gives "/", and a bare name
  // gives "", the working directory.
  const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash == 0 ? 1 : slash);
  const bool denied = denied_.count(name) > 0;
  FileAccess access;
  access.exists = Exists(name);
  access.readable = access.exists && !denied;
  // A read-only directory rules out writing to files already in it as well as making new ones.
  access.writable = !denied && !read_only_directories.count(dir) &&
                    (access.exists || DirectoryExists(dir));
  return access;
}

void FakeEnv::CheckDirectoryWritable(const std::string& name) {
  if (read_only_directories.count(name))
    throw RunError(kPermissionDenied, (name.empty() ? "." : name) + ": Permission denied");
}

void FakeEnv::Rename(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) throw RunError(kFileNotFound, from + ": not found");
  std::string data = std::move(it->second);
  // The old entry goes before the new one is stored, so renaming a file to itself keeps its
  // contents.
  files_.erase(it);
  files_[to] = std::move(data);
}

void FakeEnv::ReplaceFile(const std::string& name, std::string_view bytes) {
  if (name.empty()) throw RunError(kBadFileName, "empty file name");
  auto f = replace_failures_.find(name);
  if (f != replace_failures_.end() && f->second > 0) {
    // Each planned failure serves one call and throws before the store is touched, so the old
    // contents stay.
    --f->second;
    throw RunError(kDiskFull, name + ": no space left on device");
  }
  files_[name] = std::string(bytes);
}

void FakeEnv::CreatePrivateFile(const std::string& name, std::string_view bytes) {
  if (name.empty()) throw RunError(kBadFileName, "empty file name");
  if (files_.count(name)) throw RunError(kFileAlreadyExists, name + ": File exists");
  files_[name] = std::string(bytes);
  private_files.insert(name);
}

std::vector<std::string> FakeEnv::ListDirectory(const std::string& name) {
  if (!DirectoryExists(name)) throw RunError(kPathNotFound, name + ": path not found");
  const std::string prefix = name.empty() ? "" : name + "/";
  std::vector<std::string> names;
  // Only files directly inside count: for "a", "a/b" is listed as "b" and "a/b/c" is left out.
  for (const auto& [file, text] : files_)
    if (file.compare(0, prefix.size(), prefix) == 0 &&
        file.find('/', prefix.size()) == std::string::npos)
      names.push_back(file.substr(prefix.size()));
  return names;
}

void FakeEnv::Remove(const std::string& name) {
  if (files_.erase(name) == 0) throw RunError(kFileNotFound, name + ": not found");
}

std::string FakeEnv::ResolveName(const std::string& name) {
  if (files_.count(name)) return name;
  // Only the last part of the name may differ in case, as on disk.
  const size_t slash = name.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  // "data/USERS.DAT" finds "data/users.dat" but not "DATA/users.dat", since the directory part
  // must match exactly.
  for (const auto& [n, data] : files_)
    if (n.size() == name.size() && n.compare(0, prefix.size(), prefix) == 0 &&
        n.find('/', prefix.size()) == std::string::npos &&
        SameIgnoringCase(std::string_view(n).substr(prefix.size()),
                         std::string_view(name).substr(prefix.size())))
      return n;
  return name;
}

std::optional<std::string> FakeEnv::GetVar(const std::string& name) {
  auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

int FakeEnv::RunProgram(const std::string& program, const std::vector<std::string>& args) {
  // A program that cannot be started is not recorded; otherwise the call is noted and the preset
  // status returned, with nothing really run.
  if (program_missing) throw RunError(kFileNotFound, program + ": cannot be started");
  programs_run.push_back({program, args});
  return program_status;
}

OpenedLine FakeEnv::OpenLine(const LineRequest& request) {
  line_requests.push_back(request);
  if (!request.fossil) return {.line = std::make_unique<LineProxy>(line_)};
  // Any answer but the signature means no line, yet it is passed back so that the caller can see
  // what the driver said.
  if (fossil_answer != kFossilSignature) return {.line = nullptr, .fossil_status = fossil_answer};
  return {.line = std::make_unique<LineProxy>(line_), .fossil_status = fossil_answer};
}

}  // namespace platform
