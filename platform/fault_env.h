// An Env for tests that passes everything on to another Env (a FakeEnv, or a
// PosixEnv in a directory of its own) and makes one chosen file operation
// fail: the disk is full, the disk fails, another node holds the file and
// never lets go, or the machine stops there.
//
// The operations counted, 1, 2, 3 ... in the order they are asked for, are
// those that open or change a file:
//   Env::Open, Env::Rename, Env::Remove, Env::ReplaceFile, and
//   File::WriteAt, File::Append, File::Truncate and File::Sync on a file
//   opened through this Env.
// A ReplaceFile is one operation: failing, it leaves the old file as it was
// (the temporary file it would have written goes with the failure), and it
// is never torn.
// Reads (File::ReadAt, File::Length), the locks on a file's bytes
// (File::TryLockRange, File::UnlockRange), File::Close and the questions
// about names (Exists, FileLength, DirectoryExists, CheckDirectoryWritable,
// ResolveName) are passed on uncounted and never fail. The count is the one
// records_worker's --fail-at uses, so a number means the same operation in
// both.
//
// The faults, at operation `at`:
//   kDiskFull  RunError 61, as ENOSPC maps; with `torn`, a WriteAt or Append
//              first writes what a filling disk would take: its bytes over
//              the file's existing data, and half of those that would make
//              the file longer.
//   kIoError   RunError 57, as EIO maps; nothing written.
//   kConflict  RunError 70 on that operation and on every counted operation
//              after it: a sharing conflict that never ends, so the retry of
//              platform/share_retry.h gives up after its 25 retries.
//   kStop      throws ProgramStopped, which is no std::exception and no
//              RunError: no handler of the program catches it, and it stands
//              for the machine stopping. From then on every counted operation
//              throws it again (a handler that tidies up with catch (...)
//              finds its work refused), and one asked for by a destructor
//              while the stop unwinds is dropped without a word: nothing
//              after the stop reaches the files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/env.h"

namespace platform {

enum class Fault { kDiskFull, kIoError, kConflict, kStop };

// The program stopped at operation `at` (see kStop).
struct ProgramStopped {
  int64_t at = 0;
};

struct FaultPlan {
  int64_t at = 0;  // the operation that fails, from 1; 0: none fails
  Fault fault = Fault::kDiskFull;
  bool torn = false;  // kDiskFull only: the failing write writes a part first
};

class FaultEnv : public Env {
 public:
  explicit FaultEnv(Env& base, FaultPlan plan = {}) : base_(base), plan_(plan) {}

  LocalTime Now() override { return base_.Now(); }
  double Monotonic() override { return base_.Monotonic(); }
  void Sleep(double seconds) override { base_.Sleep(seconds); }
  bool WaitForInput(double seconds, Line* line) override {
    return base_.WaitForInput(seconds, line);
  }

  std::unique_ptr<File> Open(const std::string& name, OpenMode mode, Sharing sharing) override;
  bool Exists(const std::string& name) override { return base_.Exists(name); }
  bool DirectoryExists(const std::string& name) override { return base_.DirectoryExists(name); }
  void CheckDirectoryWritable(const std::string& name) override {
    base_.CheckDirectoryWritable(name);
  }
  int64_t FileLength(const std::string& name) override { return base_.FileLength(name); }
  void Remove(const std::string& name) override;
  void Rename(const std::string& from, const std::string& to) override;
  void ReplaceFile(const std::string& name, std::string_view bytes) override;
  std::string ResolveName(const std::string& name) override { return base_.ResolveName(name); }

  std::optional<std::string> GetVar(const std::string& name) override { return base_.GetVar(name); }
  void WriteError(const std::string& line) override { base_.WriteError(line); }
  std::string ProgramDirectory() override { return base_.ProgramDirectory(); }
  int RunProgram(const std::string& program, const std::vector<std::string>& args) override {
    return base_.RunProgram(program, args);
  }
  OpenedLine OpenLine(const LineRequest& request) override {
    return base_.OpenLine(request);
  }
  std::string StdioLineTrouble() override { return base_.StdioLineTrouble(); }
  Console& console() override { return base_.console(); }

  // The counted operations asked for so far, the failing ones included.
  int64_t operations() const { return count_; }
  // True once the fault has struck.
  bool struck() const { return !struck_at_.empty(); }
  // The operation the fault struck first, as "WriteAt RIDGE-C.DAT".
  const std::string& struck_at() const { return struck_at_; }

 private:
  friend class FaultFile;

  // Counts an operation and decides it: true when it goes ahead, false when
  // it is dropped after a stop; throws the fault when it is the one to fail.
  // `tear` runs first when a torn write fails here.
  bool Admit(const char* what, const std::string& name, bool may_drop,
             const std::function<void()>& tear = nullptr);

  Env& base_;
  FaultPlan plan_;
  int64_t count_ = 0;
  bool stopped_ = false;
  std::string struck_at_;
};

}  // namespace platform
