#include "platform/fault_env.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include "platform/run_error.h"

namespace platform {

// A file opened through the FaultEnv: its changes are counted there.
class FaultFile : public FileWrapper {
 public:
  FaultFile(std::unique_ptr<File> target, std::string name, FaultEnv& env)
      : FileWrapper(std::move(target)), name_(std::move(name)), env_(env) {}

  void WriteAt(int64_t offset, std::string_view bytes) override {
    auto tear = [&] {
      // Over the existing data all of it; of what would lengthen the file, half.
      const int64_t length = target().Length();
      const size_t over = offset < length
                              ? std::min(bytes.size(), static_cast<size_t>(length - offset))
                              : 0;
      target().WriteAt(offset, bytes.substr(0, over + (bytes.size() - over) / 2));
    };
    if (env_.Admit("WriteAt", name_, true, tear)) target().WriteAt(offset, bytes);
  }
  void Append(std::string_view bytes) override {
    auto tear = [&] { target().Append(bytes.substr(0, bytes.size() / 2)); };
    if (env_.Admit("Append", name_, true, tear)) target().Append(bytes);
  }
  void Truncate(int64_t length) override {
    if (env_.Admit("Truncate", name_, true)) target().Truncate(length);
  }
  void Sync() override {
    if (env_.Admit("Sync", name_, true)) target().Sync();
  }
  // Reads, locks (which change no file) and Close pass on uncounted.

 private:
  std::string name_;
  FaultEnv& env_;
};

bool FaultEnv::Admit(const char* what, const std::string& name, bool may_drop,
                     const std::function<void()>& tear) {
  if (stopped_) {
    // Nothing runs after the stop. A destructor tidying up while the stop
    // unwinds may not throw: its operation is dropped.
    if (may_drop && std::uncaught_exceptions() > 0) return false;
    throw ProgramStopped{plan_.at};
  }
  ++count_;
  const bool strikes = plan_.at > 0 && (count_ == plan_.at ||
                                        (plan_.fault == Fault::kConflict && count_ > plan_.at));
  if (!strikes) return true;
  const std::string operation = std::string(what) + " " + name;
  if (struck_at_.empty()) struck_at_ = operation;
  switch (plan_.fault) {
    case Fault::kDiskFull:
      if (plan_.torn && tear) tear();
      ThrowErrno(ENOSPC, operation);
    case Fault::kIoError:
      ThrowErrno(EIO, operation);
    case Fault::kConflict:
      throw RunError::SharingConflict(operation + ": held by another node");
    case Fault::kStop:
      stopped_ = true;
      throw ProgramStopped{count_};
  }
  return true;
}

std::unique_ptr<File> FaultEnv::Open(const std::string& name, OpenMode mode, Sharing sharing) {
  Admit("Open", name, false);
  return std::make_unique<FaultFile>(target().Open(name, mode, sharing), name, *this);
}

void FaultEnv::Remove(const std::string& name) {
  if (Admit("Remove", name, true)) target().Remove(name);
}

void FaultEnv::Rename(const std::string& from, const std::string& to) {
  if (Admit("Rename", from, true)) target().Rename(from, to);
}

void FaultEnv::ReplaceFile(const std::string& name, std::string_view bytes) {
  if (Admit("ReplaceFile", name, true)) target().ReplaceFile(name, bytes);
}

}  // namespace platform
