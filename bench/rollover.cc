// The month change for boards of 100 to 100 000 players: CloseMonth on the
// records in memory, and the whole change as the first call of a month does
// it on disk (RunMaintenance on a PosixEnv in a temporary directory: reading
// the player file, the results, the champions, the new month's decks, the
// marker of a multi-node board), best of three runs each.
//
//   cmake --build build --target bench_rollover && build/bench/bench_rollover [players...]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "door/session.h"
#include "formats/message_file.h"
#include "formats/text.h"
#include "platform/posix_env.h"
#include "platform/run_error.h"
#include "records/champions.h"
#include "records/layouts.h"
#include "records/maintenance.h"
#include "records/players.h"
#include "records/records.h"

namespace {

constexpr int kRuns = 3;

// The machine as it is, but the pauses that a caller would sit through
// (the "Finished..." second after the shuffle) pass at once.
class NoPauseEnv : public platform::PosixEnv {
 public:
  NoPauseEnv(int in, int out) : PosixEnv(in, out) {}
  double Monotonic() override { return PosixEnv::Monotonic() + skipped_; }
  void Sleep(double seconds) override { Skip(seconds); }
  bool WaitForInput(double seconds, platform::Line*) override {
    Skip(seconds);
    return false;
  }

 private:
  void Skip(double seconds) {
    if (seconds > 0) skipped_ += seconds + 1e-6;
  }
  double skipped_ = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A month of `count` players: scores on some days, a few hands won, and
// the day champions among them.
struct Month {
  std::string players;  // the player file
  records::ChampRecord champs;
  int positive = 0;  // players with a month score above 0
};

Month MakeMonth(int count, const platform::LocalTime& last_month) {
  std::mt19937 rng(static_cast<unsigned>(count));
  Month m;
  m.players.reserve(static_cast<size_t>(count) * records::kPlayerRecordSize);
  for (int i = 0; i < count; ++i) {
    records::PlayerRecord p;
    char name[32];
    std::snprintf(name, sizeof name, "PLAYER %06d", i + 1);
    p.PlayerName = formats::Padded(name, records::kNameSize);
    p.LastVisit = last_month.DateText();
    for (int d = 1; d <= 31; ++d) p.HandsAllowed[d] = 3;
    const int days = static_cast<int>(rng() % 8);  // some play no day at all
    for (int k = 0; k < days; ++k) {
      const int d = 1 + static_cast<int>(rng() % 28);
      if (p.DayDone[d] == -1) continue;
      p.DayDone[d] = -1;
      p.HandsPlayed[d] = 3;
      p.DayScore[d] = records::PointsAmount(static_cast<int64_t>(rng() % 20000));
      p.MonthScore = records::AddAmount(p.MonthScore, p.DayScore[d]);
      ++p.DaysPlayed;
      p.HandsWon = static_cast<int16_t>(p.HandsWon + rng() % 3);
    }
    if (p.MonthScore > 0) ++m.positive;
    m.players += p.Encode();
  }
  m.champs = records::NewChampRecord(last_month);
  for (int d = 1; d <= 28; ++d) {
    const int champion = 1 + static_cast<int>(rng() % static_cast<unsigned>(count));
    m.champs.DayChampRec[d] = static_cast<uint16_t>(std::min(champion, records::kMaxPlayerRecords));
    m.champs.DayChampName[d] = formats::Padded("SOMEONE", records::kNameSize);
    m.champs.DayChampScore[d] = records::PointsAmount(19999);
  }
  m.champs.LastMaintDay = 28;
  return m;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f)) {
    std::perror(name.c_str());
    std::exit(1);
  }
}

// The files of the month in the working directory, as the last call of the
// month left them.
void LayOut(const Month& m) {
  std::filesystem::remove("RIDGE-C.RES");
  std::filesystem::remove("RIDGE-C.HND");
  WriteFile("RIDGE-C.DAT", m.players);
  WriteFile("RIDGE-C.CHP", m.champs.Encode());
  WriteFile("RIDGE-C.HND", records::ShuffledMonth(28, records::SystemDraw()));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100, 1000, 10000, 100000};

  char pattern[] = "/tmp/ridgecard-rollover-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path dir = pattern;
  std::filesystem::current_path(dir);
  WriteFile("RIDGE-C.SLB", formats::LayOutLibrary({}));

  NoPauseEnv env(-1, -1);
  door::DoorProgram program;
  program.GameTitle = "Ridgecard";
  program.short_name = "RIDGE-C";
  const platform::LocalTime now = env.Now();
  platform::LocalTime last_month = now;  // a day of the month before
  last_month.month = now.month == 1 ? 12 : now.month - 1;
  last_month.year = now.month == 1 ? now.year - 1 : now.year;
  last_month.day = 1;

  std::printf("month change, best of %d runs (%d-%02d-%02d)\n", kRuns, now.year, now.month,
              now.day);
  std::printf("%9s %14s %16s %12s %12s\n", "players", "CloseMonth s", "on disk s",
              "results", "player file");
  int failures = 0;
  for (int count : sizes) {
    if (count < 1) continue;
    const Month m = MakeMonth(count, last_month);
    const std::vector<records::PlayerRecord> decoded =
        records::DecodePlayers(m.players, "RIDGE-C.DAT");

    double in_memory = 1e9;
    records::MonthEnd end;
    for (int run = 0; run < kRuns; ++run) {
      const auto start = std::chrono::steady_clock::now();
      end = records::CloseMonth(decoded, m.champs, now);
      in_memory = std::min(in_memory, Seconds(start));
    }

    double on_disk = 1e9;
    bool all_sound = true;
    for (int run = 0; run < kRuns; ++run) {
      LayOut(m);
      door::Session s(env, program);
      s.settings.MultiNode = true;
      s.caller.LocalMode = true;
      records::Records r;
      const auto start = std::chrono::steady_clock::now();
      try {
        records::RunMaintenance(s, r);
      } catch (const platform::RunError& e) {
        std::fprintf(stderr, "bench_rollover: %s\n", e.what());
        return 1;
      }
      on_disk = std::min(on_disk, Seconds(start));
      // What the change left: the results of every player who scored, the
      // same champion as in memory, the old players gone.
      const bool sound =
          env.FileLength("RIDGE-C.RES") ==
              static_cast<int64_t>(m.positive) * static_cast<int64_t>(records::kResultRecordSize) &&
          r.Champs.LastMonthName == end.champs.LastMonthName && !env.Exists("RIDGE-C.DAT") &&
          !env.Exists("RIDGE-C.TMP");
      if (!sound) all_sound = false;
    }
    if (!all_sound) ++failures;
    std::printf("%9d %14.6f %16.6f %12d %10.1f MB%s\n", count, in_memory, on_disk, m.positive,
                static_cast<double>(m.players.size()) / 1e6,
                all_sound ? "" : "  (files not as expected)");
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return failures ? 1 : 0;
}
