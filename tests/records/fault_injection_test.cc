// A whole session's work on the competition's files, cut short at every one
// of its file operations in turn by every kind of fault: the failure is
// reported (or, for a stop, escapes), every file holds a state the session
// passes through between two of its records operations (never a part of
// one), the same work done again finishes it as a clean run does, and the
// next caller's session goes through.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "door/session.h"
#include "door/session_end.h"
#include "formats/message_file.h"
#include "formats/text.h"
#include "platform/fake_env.h"
#include "platform/fault_env.h"
#include "platform/posix_env.h"
#include "platform/run_error.h"
#include "records/bulletins.h"
#include "records/champions.h"
#include "records/hands_file.h"
#include "records/layouts.h"
#include "records/maintenance.h"
#include "records/players.h"
#include "records/records.h"
#include "tests/door/door_fixture.h"
#include "tests/temp_directory.h"

namespace records {
namespace {

using platform::Fault;
using platform::FaultEnv;
using platform::FaultPlan;

constexpr char kTextBulletin[] = "BULLETIN.TXT";
constexpr char kAnsiBulletin[] = "BULLETIN.ANS";
constexpr int64_t kPointsOfTheHand = 1234;

// The files of the board's directory, by name.
using Files = std::map<std::string, std::string>;

// How `got` differs from `want`, file by file.
std::string Differences(const Files& got, const Files& want) {
  std::string out;
  std::map<std::string, int> names;
  for (const auto& [name, bytes] : got) names[name] |= 1;
  for (const auto& [name, bytes] : want) names[name] |= 2;
  for (const auto& [name, where] : names) {
    if (where == 1) {
      out += " " + name + " is there and should not be;";
    } else if (where == 2) {
      out += " " + name + " is missing;";
    } else {
      const std::string& a = got.at(name);
      const std::string& b = want.at(name);
      if (a == b) continue;
      size_t at = 0;
      while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
      out += " " + name + " has " + std::to_string(a.size()) + " bytes for " +
             std::to_string(b.size()) + ", the first difference at " + std::to_string(at) + ";";
    }
  }
  return out;
}

// The machine of one run, with the scenario's date and the files given
// (and the message library, which holds no texts).
class Board {
 public:
  virtual ~Board() = default;
  virtual platform::Env& env() = 0;
  // Every file there is.
  virtual Files Read() = 0;
  // The seconds spent waiting.
  virtual double slept() const = 0;
};

// Files in memory.
class MemoryBoard : public Board {
 public:
  MemoryBoard(const platform::LocalTime& now, const Files& files) {
    env_.SetTime(now.year, now.month, now.day, now.hour, now.minute, now.second);
    env_.FileText("RIDGE-C.SLB") = formats::LayOutLibrary({});
    for (const auto& [name, bytes] : files) env_.FileText(name) = bytes;
  }
  platform::Env& env() override { return env_; }
  Files Read() override {
    Files files;
    for (const std::string& name : env_.FileNames()) files[name] = env_.FileText(name);
    return files;
  }
  double slept() const override { return env_.slept; }

 private:
  platform::FakeEnv env_;
};

// Real files in a directory of their own, made the working directory for
// the run (on /dev/shm where there is one: putting a file on the disk costs
// nothing there), with the fake's clock: the scenario's date, and waits that
// take no time.
class DiskBoard : public Board {
 public:
  DiskBoard(const platform::LocalTime& now, const Files& files) {
    env_.clock.SetTime(now.year, now.month, now.day, now.hour, now.minute, now.second);
    Files all = files;
    all["RIDGE-C.SLB"] = formats::LayOutLibrary({});
    for (const auto& [name, bytes] : all) std::ofstream(name, std::ios::binary) << bytes;
  }
  platform::Env& env() override { return env_; }
  Files Read() override {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      files[entry.path().filename().string()] = bytes.str();
    }
    return files;
  }
  double slept() const override { return env_.clock.slept; }

 private:
  class ClockedEnv : public platform::PosixEnv {
   public:
    ClockedEnv() : PosixEnv(-1, -1) {}
    platform::LocalTime Now() override { return clock.Now(); }
    double Monotonic() override { return clock.Monotonic(); }
    void Sleep(double seconds) override { clock.Sleep(seconds); }
    bool WaitForInput(double seconds, platform::Line*) override {
      return clock.WaitForInput(seconds, nullptr);
    }
    platform::FakeEnv clock;  // only its clock is used
  };

  testing_support::TempDirectory dir_{
      "ridge_faults", std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp"};
  ClockedEnv env_;
};

// Draws from a generator started afresh for every shuffle: a repeated
// shuffle deals the decks the first one dealt.
Draw FixedDraw() {
  auto state = std::make_shared<uint64_t>(20261221);
  return [state] {
    *state = *state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(*state >> 11) * 0x1.0p-53;
  };
}

PlayerRecord Player(const std::string& name, int day, int64_t day_points, int64_t month_points) {
  PlayerRecord p;
  p.PlayerName = formats::Padded(name, kNameSize);
  for (int d = 1; d <= 31; ++d) p.HandsAllowed[d] = 3;
  p.DayScore[day] = PointsAmount(day_points);
  p.MonthScore = PointsAmount(month_points);
  p.DaysPlayed = 3;
  p.HandsPlayed[day] = 3;
  p.DayDone[day] = -1;
  p.LastVisit = "12-" + std::to_string(day) + "-1994";
  return p;
}

// December 1994 on its 24th: ALICE champion of the day, BOB behind her,
// the month's decks, last month's results and the bulletins of yesterday.
Files December() {
  ChampRecord c = NewChampRecord(platform::LocalTime{1994, 12, 1});
  c.LastMaintDay = 24;
  c.AllTimeName = formats::Padded("DAVE", kNameSize);
  c.AllTimeScore = PointsAmount(100000);
  c.DayChampRec[24] = 1;
  c.DayChampName[24] = formats::Padded("ALICE", kNameSize);
  c.DayChampScore[24] = PointsAmount(900);
  ResultRecord november;
  november.PlayerName = formats::Padded("CAROL", kNameSize);
  november.MonthScore = PointsAmount(3000);
  return Files{
      {"RIDGE-C.CHP", c.Encode()},
      {"RIDGE-C.DAT",
       Player("ALICE", 24, 900, 20000).Encode() + Player("BOB", 24, 300, 9000).Encode()},
      {"RIDGE-C.HND", ShuffledMonth(31, FixedDraw())},
      {"RIDGE-C.RES", november.Encode()},
      {kTextBulletin, "yesterday's score card\r\n"},
      {kAnsiBulletin, "\x1b[2Jyesterday's score card\r\n"},
  };
}

struct Scenario {
  const char* what;
  platform::LocalTime now;
  const char* caller;
  Files (*files)();
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.what; }

const Scenario kScenarios[] = {
    // The first session of a day: the day noted, BOB's visit, his hand, the
    // day's title, the bulletins.
    {"first_session_of_a_day", {1994, 12, 25, 12, 0, 0}, "BOB", December},
    // A new player's record is appended.
    {"new_player", {1994, 12, 25, 12, 0, 0}, "ERIN", December},
    // The first session of January closes December, then its caller plays.
    {"month_change", {1995, 1, 2, 12, 0, 0}, "ALICE", December},
    // The decks lost in the middle of the month: shuffled again.
    {"lost_hands", {1994, 12, 25, 12, 0, 0}, "BOB",
     [] {
       Files files = December();
       files.erase("RIDGE-C.HND");
       return files;
     }},
    // A new directory: the data are set up, the first caller plays.
    {"first_use", {1994, 12, 25, 12, 0, 0}, "ALICE", [] { return Files{}; }},
};

// The records operations of a session, in the order a game runs them.
struct Step {
  const char* what;
  void (*run)(door::Session& s, Records& r);
};

const Step kSteps[] = {
    {"RunMaintenance", [](door::Session& s, Records& r) { RunMaintenance(s, r, FixedDraw()); }},
    {"FindPlayer", [](door::Session& s, Records& r) { FindPlayer(s, r); }},
    {"RecordVisit",
     [](door::Session& s, Records& r) {
       try {
         RecordVisit(s, r);
       } catch (const MonthClosed&) {
         EndForClosedMonth(s);
       }
     }},
    // A hand is played and over: its points, and the record saved.
    {"SavePlayer",
     [](door::Session& s, Records& r) {
       const int day = r.PlayDay;
       r.Player.HandsPlayed[day] = static_cast<int16_t>(r.Player.HandsPlayed[day] + 1);
       const Amount won = PointsAmount(kPointsOfTheHand);
       r.Player.DayScore[day] = AddAmount(r.Player.DayScore[day], won);
       r.Player.MonthScore = AddAmount(r.Player.MonthScore, won);
       SavePlayer(s, r);
     }},
    // The caller quits playing.
    {"UpdateChamps", [](door::Session& s, Records& r) { UpdateChamps(s, r); }},
    // And leaves: the closing sequence saves, updates and writes the bulletins.
    {"CloseDoor", [](door::Session&, Records&) { door::EndSession(door::kNormalExit); }},
};
constexpr size_t kStepCount = std::size(kSteps);

// How a run went.
struct Outcome {
  int status = -1;             // of RunSession; -1 when the program stopped
  door::ExitReason reason{};   // the end the session asked for
  size_t step = 0;             // the step running when it ended
  bool error_reported = false;
  std::string screen;          // the local screen's rows, one after the other
  std::string struck_at;       // the operation the fault struck
  int64_t operations = 0;      // counted file operations
  int share_retries = 0;       // consecutive conflicts when it ended
  double slept = 0;            // seconds spent waiting
  std::vector<Files> before;   // the files before each step (from `from` on)
  std::vector<Records> memory;  // the session's records before each step
  Files after;                 // the files when the run was over
};

// A file's content in `files`, or nothing.
std::optional<std::string> Content(const Files& files, const std::string& name) {
  auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

// The files a session's work keeps, without what a failure adds.
Files Kept(Files files) {
  files.erase("RIDGE-C.ERR");
  return files;
}

// Runs the steps from `from` on, for `caller` (the scenario's when null), on
// `files`, with `plan`'s fault; `memory` is the session's records before
// step `from`.
Outcome RunSteps(const Scenario& scenario, bool multi_node, bool on_disk, const Files& files,
                 const FaultPlan& plan, size_t from = 0, const Records& memory = Records{},
                 const char* caller = nullptr) {
  std::unique_ptr<Board> board;
  if (on_disk) {
    board = std::make_unique<DiskBoard>(scenario.now, files);
  } else {
    board = std::make_unique<MemoryBoard>(scenario.now, files);
  }
  FaultEnv env(board->env(), plan);
  door::Session s(env, door::testing::TestProgram());
  s.caller.LocalMode = true;
  s.caller.BaudText = "Local";
  s.caller.UserName = caller ? caller : scenario.caller;
  s.settings.MultiNode = multi_node;
  s.settings.TextBulletin = kTextBulletin;
  s.settings.AnsiBulletin = kAnsiBulletin;
  Records r = memory;
  r.HandsPerDay = 3;
  r.maintenance_message = 34;

  Outcome run;
  run.step = from;
  try {
    run.status = door::RunSession(s, [&] {
      for (size_t k = from; k < kStepCount; ++k) {
        run.step = k;
        run.before.push_back(board->Read());
        run.memory.push_back(r);
        // From the caller's lookup on, an end of the session saves.
        if (k >= 1) s.update_records = [&s, &r] { CloseSessionRecords(s, r); };
        kSteps[k].run(s, r);
      }
    });
  } catch (const platform::ProgramStopped&) {
    run.status = -1;
  }
  run.reason = s.end.reason;
  run.error_reported = s.end.ErrorReported;
  for (int row = 1; row <= 25; ++row) run.screen += s.screen.RowText(row) + "\n";
  run.struck_at = env.struck_at();
  run.operations = env.operations();
  run.share_retries = s.end.ShareRetries;
  run.slept = board->slept();
  run.after = board->Read();
  return run;
}

class FaultInjectionTest
    : public ::testing::TestWithParam<std::tuple<Scenario, bool /*multi_node*/, bool /*on_disk*/>> {
 protected:
  const Scenario& scenario() const { return std::get<0>(GetParam()); }
  bool multi_node() const { return std::get<1>(GetParam()); }
  bool on_disk() const { return std::get<2>(GetParam()); }

  Outcome RunSteps(const Files& files, const FaultPlan& plan, size_t from = 0,
                   const Records& memory = Records{}, const char* caller = nullptr) {
    return records::RunSteps(scenario(), multi_node(), on_disk(), files, plan, from, memory,
                             caller);
  }

  // (b): every data file as the clean run had it between two of its steps.
  // A month change that is committed (its new champions record in place,
  // flagged as under way) may still have the old month's players and no
  // decks: the next session finishes it.
  void ExpectWholeStates(const Outcome& clean, const Files& files) {
    std::vector<Files> states = clean.before;
    states.push_back(clean.after);
    std::optional<std::string> champs = Content(files, "RIDGE-C.CHP");
    bool change_under_way = false;
    if (champs && champs->size() == kChampRecordSize) {
      ChampRecord c = ChampRecord::Decode(*champs);
      if (c.change_under_way) {
        change_under_way = true;
        c.change_under_way = false;
        champs = c.Encode();
      }
    }
    for (const char* name : {"RIDGE-C.CHP", "RIDGE-C.DAT", "RIDGE-C.HND", "RIDGE-C.RES",
                             kTextBulletin, kAnsiBulletin}) {
      std::optional<std::string> now =
          std::string(name) == "RIDGE-C.CHP" ? champs : Content(files, name);
      // The first write of a month opens the player file and so makes it;
      // empty, it holds what no file holds: nobody.
      if (std::string(name) == "RIDGE-C.DAT" && now && now->empty()) now.reset();
      if (change_under_way && std::string(name) == "RIDGE-C.HND" && !now) continue;
      bool found = false;
      for (const Files& state : states) found = found || Content(state, name) == now;
      EXPECT_TRUE(found) << name << " holds a state the session never passes through ("
                         << (now ? std::to_string(now->size()) + " bytes" : "missing") << ")"
                         << (change_under_way ? ", month change under way" : "");
    }
  }
};

// The faults swept, each at every operation of a clean run.
struct Kind {
  const char* what;
  Fault fault;
  bool torn;
};
const Kind kKinds[] = {{"disk full", Fault::kDiskFull, false},
                       {"disk full, torn write", Fault::kDiskFull, true},
                       {"I/O error", Fault::kIoError, false},
                       {"never-ending conflict", Fault::kConflict, false},
                       {"stop", Fault::kStop, false}};

TEST_P(FaultInjectionTest, EveryFaultAtEveryOperationIsReportedLeavesWholeFilesAndIsMadeGood) {
  const Files start = scenario().files();
  const Outcome clean = RunSteps(start, FaultPlan{});
  ASSERT_EQ(clean.status, 0) << clean.screen;
  ASSERT_EQ(clean.reason, door::kNormalExit);
  ASSERT_EQ(clean.before.size(), kStepCount);
  ASSERT_GT(clean.operations, 10);
  // The clean run did the work: the caller's hand is on file.
  const std::vector<PlayerRecord> players =
      DecodePlayers(Content(clean.after, "RIDGE-C.DAT").value_or(""), "RIDGE-C.DAT");
  bool played = false;
  for (const PlayerRecord& p : players)
    played = played || (p.Key() == scenario().caller &&
                        p.DayScore[scenario().now.day] >= PointsAmount(kPointsOfTheHand));
  EXPECT_TRUE(played);
  ASSERT_TRUE(clean.after.count(kTextBulletin));

  for (const Kind& kind : kKinds) {
    for (int64_t at = 1; at <= clean.operations; ++at) {
      const Outcome faulty = RunSteps(start, FaultPlan{at, kind.fault, kind.torn});
      SCOPED_TRACE(std::string(kind.what) + " at operation " + std::to_string(at) + " (" +
                   faulty.struck_at + ", in " + kSteps[faulty.step].what + ")");
      ASSERT_FALSE(faulty.struck_at.empty());

      // (a) The failure is reported, or the stop escapes.
      if (kind.fault == Fault::kStop) {
        EXPECT_EQ(faulty.status, -1);
      } else if (faulty.status == 0) {
        // The maintenance marker that never comes free: the session ends as
        // a marker held for 15 seconds ends it, having written nothing.
        EXPECT_EQ(kind.fault, Fault::kConflict);
        EXPECT_TRUE(multi_node());
        EXPECT_EQ(faulty.reason, door::kMaintenanceWait);
        // A marker it made itself and could not remove is left to the next
        // node, which takes it over.
        Files left = Kept(faulty.after);
        left.erase("RIDGE-C.TMP");
        EXPECT_TRUE(left == clean.before.front()) << Differences(left, clean.before.front());
      } else {
        EXPECT_EQ(faulty.status, 1);
        EXPECT_TRUE(faulty.error_reported);
        if (kind.fault == Fault::kConflict) {
          EXPECT_NE(faulty.screen.find("Permission denied"), std::string::npos) << faulty.screen;
        } else {
          // The report itself is written: only the one operation failed.
          const int code = kind.fault == Fault::kDiskFull ? platform::kDiskFull
                                                           : platform::kDeviceIo;
          EXPECT_NE(Content(faulty.after, "RIDGE-C.ERR")
                        .value_or("")
                        .find("Ridgecard ERROR " + std::to_string(code) + " on "),
                    std::string::npos);
        }
      }

      // (b) Whole states only.
      ExpectWholeStates(clean, faulty.after);
      // The marker stays only where its node could not remove it.
      if (kind.fault != Fault::kStop && kind.fault != Fault::kConflict) {
        EXPECT_FALSE(faulty.after.count("RIDGE-C.TMP"));
      }

      // (c) The work done again from the step that failed, with the
      // session's records as they were before it, ends as the clean run.
      const size_t step = faulty.step;
      const Outcome again = RunSteps(Kept(faulty.after), FaultPlan{}, step, clean.memory[step]);
      EXPECT_EQ(again.status, 0) << again.screen;
      EXPECT_TRUE(Kept(again.after) == clean.after) << Differences(Kept(again.after), clean.after);

      // And the next caller's session goes through on what the fault left.
      const Outcome next = RunSteps(Kept(faulty.after), FaultPlan{}, 0, Records{}, "FRANK");
      EXPECT_EQ(next.status, 0) << next.screen;
      EXPECT_EQ(next.reason, door::kNormalExit);

      if (HasFailure()) return;  // one case at a time
    }
  }
}

std::string SessionName(
    const ::testing::TestParamInfo<std::tuple<Scenario, bool, bool>>& info) {
  return std::string(std::get<0>(info.param).what) +
         (std::get<1>(info.param) ? "_multi_node" : "_single_node");
}

INSTANTIATE_TEST_SUITE_P(InMemory, FaultInjectionTest,
                         ::testing::Combine(::testing::ValuesIn(kScenarios), ::testing::Bool(),
                                            ::testing::Values(false)),
                         SessionName);

// The same on real files: what a rename, a cut and a lock do on Linux.
INSTANTIATE_TEST_SUITE_P(OnDisk, FaultInjectionTest,
                         ::testing::Combine(::testing::Values(kScenarios[1], kScenarios[2]),
                                            ::testing::Bool(), ::testing::Values(true)),
                         SessionName);

// The number of the first operation of a clean run that is `operation` (as
// "WriteAt RIDGE-C.DAT") in the step `step`; 0 when there is none.
int64_t OperationNumber(const Scenario& scenario, bool multi_node, const std::string& operation,
                        const std::string& step) {
  const Files start = scenario.files();
  for (int64_t at = 1;; ++at) {
    const Outcome run =
        RunSteps(scenario, multi_node, false, start, FaultPlan{at, Fault::kIoError});
    if (run.struck_at.empty()) return 0;
    if (run.struck_at == operation && kSteps[run.step].what == step) return at;
  }
}

TEST(FaultInjection, ANewPlayersRecordThatAFullDiskCutsShortIsTakenBackOut) {
  const Scenario& new_player = kScenarios[1];
  ASSERT_STREQ(new_player.caller, "ERIN");
  const int64_t at = OperationNumber(new_player, false, "WriteAt RIDGE-C.DAT", "RecordVisit");
  ASSERT_GT(at, 0);
  const Files start = new_player.files();
  for (const bool on_disk : {false, true}) {
    SCOPED_TRACE(on_disk ? "on disk" : "in memory");
    const Outcome full =
        RunSteps(new_player, false, on_disk, start, FaultPlan{at, Fault::kDiskFull, true});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(Content(full.after, "RIDGE-C.ERR")
                  .value_or("")
                  .find("Ridgecard ERROR 61 on 12-25-1994"),
              std::string::npos);
    // ALICE and BOB as they were, nothing of ERIN's record.
    EXPECT_EQ(Content(full.after, "RIDGE-C.DAT"), Content(start, "RIDGE-C.DAT"));
    // The next caller finds his record and plays.
    const Outcome next =
        RunSteps(new_player, false, on_disk, Kept(full.after), FaultPlan{}, 0, Records{}, "BOB");
    EXPECT_EQ(next.status, 0) << next.screen;
  }
}

TEST(FaultInjection, AConflictThatNeverEndsIsRetriedTwentyFiveTimesOnAMultiNodeBoardThenReported) {
  const Scenario& day = kScenarios[0];
  for (const bool multi_node : {true, false}) {
    SCOPED_TRACE(multi_node ? "multi-node" : "single node");
    const int64_t at = OperationNumber(day, multi_node, "Open RIDGE-C.DAT", "SavePlayer");
    ASSERT_GT(at, 0);
    const Outcome clean = RunSteps(day, multi_node, false, day.files(), FaultPlan{});
    const Outcome held =
        RunSteps(day, multi_node, false, day.files(), FaultPlan{at, Fault::kConflict});
    EXPECT_EQ(held.status, 1);
    EXPECT_NE(held.screen.find("Permission denied"), std::string::npos) << held.screen;
    if (multi_node) {
      EXPECT_GT(held.share_retries, platform::kMaxShareRetries);
      EXPECT_GE(held.slept - clean.slept, platform::kMaxShareRetries + 1.0);
    } else {
      EXPECT_EQ(held.share_retries, 0);
      EXPECT_EQ(held.slept, clean.slept);
    }
    // The visit was written; the hand's points were not.
    const std::vector<PlayerRecord> players =
        DecodePlayers(Content(held.after, "RIDGE-C.DAT").value_or(""), "RIDGE-C.DAT");
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[1].DaysPlayed, 4);
    EXPECT_EQ(players[1].DayScore[25], 0);
  }
}

}  // namespace
}  // namespace records
