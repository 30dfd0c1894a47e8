// records_worker: one node of a multi-node board, reduced to its work on the
// competition's files, run in the data directory as the game would be.
//
//   records_worker [OPTIONS] maintenance
//   records_worker [OPTIONS] play NAME POINTS
//
// `maintenance` is the calendar work at the start of a session; `play` is a
// whole visit: maintenance, the lookup of NAME, the visit of the day, POINTS
// added to today's score and the month's, the record saved, the day's title
// updated and the bulletins written (with the web standings when line 15
// names a directory). The settings come from RIDGE-C.CFG as a node reads them
// (line 3 "Y" makes the board multi-node, lines 7 and 8 the bulletins, line
// 12 the hands per day).
//
// Options:
//   --fail-at N   the node dies (exit status 9, nothing cleaned up) at its
//                 N-th file operation, before doing it; the operations
//                 counted are Open, WriteAt, Append, Truncate, Sync, Rename,
//                 Remove and ReplaceFile, and within a ReplaceFile the move
//                 of its copy into place (as a Rename of the file replaced)
//   --instant     waits take no time: the node's steady clock jumps over
//                 them (counted all the same)
//
// It ends with one line on standard output, words of the form key=value:
//   outcome=done|ended|month-closed|error|killed, at= op= file= (killed: the
//   operation it died at), reason= (a session end), code=
//   (a run-time error), ops= file operations done, sleeps= and waits= (the
//   one-second pauses of the retries and the marker, and the timed waits
//   that a key could end), record= and score= (play: the record number and
//   the month score saved).
// Exit status: 0 done, 9 killed, the reason of a session end (99, 98), 98
// for a month closed under the visit, 3 a run-time error, 2 bad arguments.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "door/program.h"
#include "door/session.h"
#include "formats/config_file.h"
#include "formats/text.h"
#include "platform/posix_env.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"
#include "records/bulletins.h"
#include "records/champions.h"
#include "records/layouts.h"
#include "records/maintenance.h"
#include "records/players.h"
#include "records/records.h"

namespace {

constexpr int kKilledStatus = 9;
constexpr int kMaintenanceMessage = 34;

// Counts the file operations and ends the process at the chosen one.
class Operations {
 public:
  explicit Operations(long fail_at) : fail_at_(fail_at) {}
  // The next operation, `what` on the file `name`.
  void Step(const char* what, const std::string& name) {
    ++count_;
    if (fail_at_ > 0 && count_ == fail_at_) {
      std::printf("outcome=killed at=%ld op=%s file=%s\n", count_, what, name.c_str());
      std::fflush(stdout);
      _exit(kKilledStatus);  // no destructor runs: locks and files go as in a crash
    }
  }
  long count() const { return count_; }

 private:
  long fail_at_;
  long count_ = 0;
};

// A file whose changes are counted (and may be the one the node dies at).
class CountedFile : public platform::FileWrapper {
 public:
  CountedFile(std::unique_ptr<platform::File> target, std::string name, Operations& ops)
      : FileWrapper(std::move(target)), name_(std::move(name)), ops_(ops) {}
  void WriteAt(int64_t offset, std::string_view bytes) override {
    ops_.Step("WriteAt", name_);
    FileWrapper::WriteAt(offset, bytes);
  }
  void Append(std::string_view bytes) override {
    ops_.Step("Append", name_);
    FileWrapper::Append(bytes);
  }
  void Truncate(int64_t length) override {
    ops_.Step("Truncate", name_);
    FileWrapper::Truncate(length);
  }
  void Sync() override {
    ops_.Step("Sync", name_);
    FileWrapper::Sync();
  }

 private:
  std::string name_;
  Operations& ops_;
};

// The real machine, with the file operations counted and the waits counted
// (and skipped with `instant`).
class NodeEnv : public platform::PosixEnv {
 public:
  NodeEnv(int console_in, int console_out, long fail_at, bool instant)
      : PosixEnv(console_in, console_out), ops_(fail_at), instant_(instant) {}

  double Monotonic() override { return PosixEnv::Monotonic() + skipped_; }
  void Sleep(double seconds) override {
    ++sleeps_;
    if (!instant_) return PosixEnv::Sleep(seconds);
    Skip(seconds);
  }
  bool WaitForInput(double seconds, platform::Line* line) override {
    ++waits_;
    if (!instant_) return PosixEnv::WaitForInput(seconds, line);
    Skip(seconds);
    return false;
  }

  std::unique_ptr<platform::File> Open(const std::string& name, platform::OpenMode mode,
                                       platform::Sharing sharing) override {
    ops_.Step("Open", name);
    return std::make_unique<CountedFile>(PosixEnv::Open(name, mode, sharing), name, ops_);
  }
  void Remove(const std::string& name) override {
    ops_.Step("Remove", name);
    PosixEnv::Remove(name);
  }
  void Rename(const std::string& from, const std::string& to) override {
    ops_.Step("Rename", from);
    PosixEnv::Rename(from, to);
  }
  // Two operations: the replacement asked for, and the move of its written
  // copy into place (a node that dies there leaves the copy beside the file).
  void ReplaceFile(const std::string& name, std::string_view bytes) override {
    ops_.Step("ReplaceFile", name);
    platform::ReplaceFileOnDisk(name, bytes, platform::RandomTemporaryName,
                                [&](const std::string&) { ops_.Step("Rename", name); });
  }

  long ops() const { return ops_.count(); }
  long sleeps() const { return sleeps_; }
  long waits() const { return waits_; }

 private:
  // The steady clock jumps a little beyond the wait's end, so that the
  // caller, comparing with the clock it read before, finds the wait over.
  void Skip(double seconds) {
    if (seconds > 0) skipped_ += seconds + 1e-6;
  }

  Operations ops_;
  bool instant_;
  double skipped_ = 0;
  long sleeps_ = 0;
  long waits_ = 0;
};

door::DoorProgram WorkerProgram() {
  door::DoorProgram p;
  p.GameTitle = "Ridgecard";
  p.short_name = "RIDGE-C";
  p.Version = "records worker";
  return p;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: records_worker [--fail-at N] [--instant] maintenance\n"
               "       records_worker [--fail-at N] [--instant] play NAME POINTS\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  long fail_at = 0;
  bool instant = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fail-at" && i + 1 < argc) {
      fail_at = std::strtol(argv[++i], nullptr, 10);
      if (fail_at < 1) Usage();
    } else if (arg == "--instant") {
      instant = true;
    } else {
      words.push_back(arg);
    }
  }
  const bool play = !words.empty() && words[0] == "play" && words.size() == 3;
  if (!play && !(words.size() == 1 && words[0] == "maintenance")) Usage();
  long points = 0;
  if (play) {
    char* end = nullptr;
    points = std::strtol(words[2].c_str(), &end, 10);
    if (*end != '\0' || points < 0) Usage();
  }

  // No terminal of its own: the local screen is kept in memory.
  const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  NodeEnv env(quiet, quiet, fail_at, instant);
  door::Session s(env, WorkerProgram());
  s.caller.LocalMode = true;
  s.caller.BaudText = "Local";
  records::Records r;
  r.maintenance_message = kMaintenanceMessage;

  std::string outcome = "done";
  std::string detail;
  int status = 0;
  try {
    s.settings = formats::ReadDoorSettings(env, s.FileName(".CFG"));
    r.HandsPerDay = platform::WithShareRetries(s.RetryPolicy(), [&] {
      return formats::ReadGameSettings(env, s.FileName(".CFG"), s.settings.MultiNode);
    }).HandsPerDay;
    records::RunMaintenance(s, r);
    if (play) {
      s.caller.UserName = formats::Upper(formats::Trim(words[1]));
      records::FindPlayer(s, r);
      records::RecordVisit(s, r);
      const int day = r.PlayDay;
      const records::Amount won = records::PointsAmount(points);
      r.Player.DayScore[day] = records::AddAmount(r.Player.DayScore[day], won);
      r.Player.MonthScore = records::AddAmount(r.Player.MonthScore, won);
      records::SavePlayer(s, r);
      records::UpdateChamps(s, r);
      records::WriteBulletins(s, r);
      detail = " record=" + std::to_string(r.PlayerRecNo) +
               " score=" + std::to_string(records::AmountPoints(r.Player.MonthScore));
    }
  } catch (const door::SessionEnd& end) {
    outcome = "ended";
    status = static_cast<int>(end.reason);
    detail = " reason=" + std::to_string(status);
  } catch (const records::MonthClosed&) {
    outcome = "month-closed";
    status = static_cast<int>(records::kMonthClosed);
  } catch (const platform::RunError& e) {
    outcome = "error";
    status = 3;
    detail = " code=" + std::to_string(e.code());
    std::fprintf(stderr, "records_worker: %s\n", e.what());
  }
  std::printf("outcome=%s%s ops=%ld sleeps=%ld waits=%ld multinode=%s\n", outcome.c_str(),
              detail.c_str(), env.ops(), env.sleeps(), env.waits(),
              s.settings.MultiNode ? "Y" : "N");
  std::fflush(stdout);
  return status;
}
