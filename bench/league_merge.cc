// The coordinator's merge of a big league: 100 member boards and the
// coordinator, 1 000 players each, every player scoring on every day of a
// 31-day month. Two figures, each taken in a program of its own (this one
// run again), so that its peak memory (getrusage's ru_maxrss) is its own:
//   standings  the state file read (every packet checked again), then the
//              league standings built from it (StandingsOf), best of three;
//   process    a whole league::ProcessBoard pass of the coordinator over an
//              inbound of a fresh scores packet from every member: checked,
//              taken, merged, the state written whole, the decks and the
//              standings sent to every member.
// A PosixEnv in a temporary directory; every run starts from the same files.
//
//   cmake --build build --target bench_league_merge && build/bench/bench_league_merge [members [players]]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "door/session.h"
#include "formats/text.h"
#include "league/keys.h"
#include "league/league_file.h"
#include "league/merge.h"
#include "league/packet.h"
#include "league/process.h"
#include "league/state.h"
#include "platform/posix_env.h"
#include "platform/run_error.h"
#include "records/champions.h"
#include "records/hands_file.h"
#include "records/layouts.h"
#include "records/players.h"
#include "records/records.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
constexpr char kMonth[] = "2026-12";
constexpr int kDays = 31;
// The files every run starts from, beside the board's directory.
constexpr char kSeed[] = "seed";
constexpr char kBoard[] = "board";

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The most memory this program has held so far, in MB.
double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB on Linux
}

void WriteFile(const fs::path& name, const std::string& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f)) {
    std::perror(name.c_str());
    std::exit(1);
  }
}

std::string ReadFile(const fs::path& name) {
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) {
    std::perror(name.c_str());
    std::exit(1);
  }
  std::string bytes;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

door::DoorProgram Program() {
  door::DoorProgram program;
  program.GameTitle = "Ridgecard";
  program.short_name = "RIDGE-C";
  return program;
}

std::string MemberId(int i) {
  char id[8];
  std::snprintf(id, sizeof id, "B%03d", i);
  return id;
}

// A board's month: every player scored on every day, a day's title
// seldom tied. `fresh` gives day 31 a point more: a later packet's scores.
std::string PlayersOf(int board, int count, bool fresh) {
  std::mt19937 rng(static_cast<unsigned>(board));
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * records::kPlayerRecordSize);
  for (int i = 0; i < count; ++i) {
    records::PlayerRecord p;
    char name[32];
    std::snprintf(name, sizeof name, "PLAYER %04d", i + 1);
    p.PlayerName = formats::Padded(name, records::kNameSize);
    p.LastVisit = "12-31-2026";
    for (int d = 1; d <= kDays; ++d) {
      p.HandsAllowed[d] = 3;
      p.HandsPlayed[d] = 3;
      p.DayDone[d] = -1;
      int64_t points = static_cast<int64_t>(rng() % 200000);
      if (fresh && d == kDays) ++points;
      p.DayScore[d] = records::PointsAmount(points);
      p.MonthScore = records::AddAmount(p.MonthScore, p.DayScore[d]);
      p.HandsWon = static_cast<int16_t>(p.HandsWon + rng() % 3);
    }
    p.DaysPlayed = kDays;
    bytes += p.Encode();
  }
  return bytes;
}

struct League {
  std::vector<std::string> ids;  // the coordinator "C" first
  std::vector<league::KeyPair> keys;
  league::LeagueFile file;
};

League MakeLeague(int members) {
  League l;
  l.ids.push_back("C");
  for (int i = 1; i <= members; ++i) l.ids.push_back(MemberId(i));
  std::string text =
      "league RIDGE\r\nname The Ridge League\r\ncoordinator C\r\nthis C\r\n"
      "inbound in\r\noutbound out\r\n";
  for (const std::string& id : l.ids) {
    l.keys.push_back(league::NewKeyPair());
    text += "board " + id + " " + league::KeyText(l.keys.back().public_key) + "\r\n";
  }
  l.file = league::ParseLeagueFile(text, league::kLeagueFile);
  WriteFile(fs::path(kSeed) / league::kLeagueFile, text);
  WriteFile(fs::path(kSeed) / league::kSecretKeyFile, league::SecretKeyText(l.keys[0]));
  return l;
}

league::Packet ScoresPacket(const League& l, size_t board, uint64_t serial,
                            const std::string& decks, std::string players) {
  league::Packet p;
  p.league = l.file.league;
  p.from = l.ids[board];
  p.to = "C";
  p.kind = league::Kind::kScores;
  p.month = kMonth;
  p.serial = serial;
  p.decks = league::DigestText(decks);
  p.body = std::move(players);
  return p;
}

// The seed: the coordinator's files of the month, its state holding the
// decks and every board's first scores, and the members' second scores,
// the inbound of every run.
void MakeSeed(const League& l, int players) {
  std::mt19937 rng(2026);
  const std::string decks = records::ShuffledMonth(kDays, [&] {
    return std::uniform_real_distribution<double>(0, 1)(rng);
  });
  WriteFile(fs::path(kSeed) / "RIDGE-C.HND", decks);
  WriteFile(fs::path(kSeed) / "RIDGE-C.DAT", PlayersOf(0, players, false));
  platform::LocalTime month_day;
  month_day.year = 2026;
  month_day.month = 12;
  month_day.day = 31;
  WriteFile(fs::path(kSeed) / "RIDGE-C.CHP", records::NewChampRecord(month_day).Encode());

  league::State state;
  league::Packet deals;
  deals.league = l.file.league;
  deals.from = deals.to = "C";
  deals.kind = league::Kind::kDecks;
  deals.month = kMonth;
  deals.serial = 1;
  deals.body = decks;
  std::string bytes = league::Seal(deals, l.keys[0]);
  league::Take(state, deals, bytes);
  state.serial = 1;
  for (size_t b = 0; b < l.ids.size(); ++b) {
    league::Packet p = ScoresPacket(l, b, 1, decks, PlayersOf(static_cast<int>(b), players, false));
    bytes = league::Seal(p, l.keys[b]);
    league::Take(state, p, bytes);
    if (b == 0) continue;
    league::Packet later =
        ScoresPacket(l, b, 2, decks, PlayersOf(static_cast<int>(b), players, true));
    WriteFile(fs::path(kSeed) / "in" / league::PacketName(later), league::Seal(later, l.keys[b]));
  }
  WriteFile(fs::path(kSeed) / league::kStateFile, league::EncodeState(state));
}

// The board's directory as the seed has it, an empty outbound.
void LayOut() {
  fs::remove_all(kBoard);
  fs::copy(kSeed, kBoard, fs::copy_options::recursive);
  fs::create_directory(fs::path(kBoard) / "out");
}

// ---- the runs, each a program of its own, in the board's directory

int StandingsRun() {
  platform::PosixEnv env(-1, -1);
  const league::LeagueFile league = *league::ReadLeagueFile(env);
  auto start = std::chrono::steady_clock::now();
  const league::State state = league::LoadState(env, league);
  const double load = Seconds(start);
  const double loaded_mb = PeakMb();
  double merge = 1e9;
  size_t entries = 0;
  for (int run = 0; run < kRuns; ++run) {
    start = std::chrono::steady_clock::now();
    const std::vector<league::Standing> standings = league::StandingsOf(league, state, kMonth);
    merge = std::min(merge, Seconds(start));
    entries = standings.size();
  }
  std::printf("standings: state read and checked %.3f s, merge %.3f s (best of %d), %zu players;"
              " peak memory %.1f MB with the state read, %.1f MB after the merge\n",
              load, merge, kRuns, entries, loaded_mb, PeakMb());
  return 0;
}

int ProcessRun() {
  platform::PosixEnv env(-1, -1);
  door::Session s(env, Program());
  s.caller.LocalMode = true;
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::string> line;
  try {
    line = league::ProcessBoard(s);
  } catch (const league::LeagueError& e) {
    std::fprintf(stderr, "bench_league_merge: %s\n", e.what());
    return 1;
  } catch (const platform::RunError& e) {
    std::fprintf(stderr, "bench_league_merge: error %d: %s\n", e.code(), e.what());
    return 1;
  }
  const double took = Seconds(start);
  std::printf("process: %.3f s, peak memory %.1f MB: %s\n", took, PeakMb(),
              line.value_or("no league").c_str());
  return 0;
}

int Run(const char* self, const std::string& what) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(kBoard) != 0) _exit(1);
    execl("/proc/self/exe", self, "--run", what.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// What the last pass left: every fresh packet taken, the standings sent to
// a member those of the state, and every member's players in them.
bool Sound(const League& l, int players) {
  platform::PosixEnv env(-1, -1);
  const fs::path board = kBoard;
  if (!fs::is_empty(board / "in")) return false;
  const league::State state =
      league::DecodeState(ReadFile(board / league::kStateFile), l.file, league::kStateFile);
  for (size_t b = 1; b < l.ids.size(); ++b) {
    const league::Packet* p = state.Find(league::Kind::kScores, l.ids[b], kMonth);
    if (!p || p->serial != 2) return false;
  }
  const std::string standings =
      league::EncodeStandings(league::StandingsOf(l.file, state, kMonth));
  if (standings.size() != l.ids.size() * static_cast<size_t>(players) * league::kStandingSize)
    return false;
  // Each member's decks and standings, read back whole for the first and
  // the last member (reading them all takes longer than the pass).
  for (size_t b = 1; b < l.ids.size(); ++b) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator(board / "out" / l.ids[b])) {
      ++found;
      if (b != 1 && b != l.ids.size() - 1) continue;
      const league::Packet p = league::Read(ReadFile(entry.path()), l.file);
      if (p.to != l.ids[b] || (p.kind == league::Kind::kStandings && p.body != standings))
        return false;
    }
    if (found != 2) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--run")
    return std::string(argv[2]) == "standings" ? StandingsRun() : ProcessRun();
  const int members = argc > 1 ? std::atoi(argv[1]) : 100;
  const int players = argc > 2 ? std::atoi(argv[2]) : 1000;
  if (members < 1 || members > 999 || players < 1 || players > records::kMaxPlayerRecords) {
    std::fprintf(stderr, "usage: bench_league_merge [members (1-999) [players a board]]\n");
    return 2;
  }

  char pattern[] = "/tmp/ridgecard-league-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  fs::current_path(dir);
  fs::create_directories(fs::path(kSeed) / "in");
  const auto start = std::chrono::steady_clock::now();
  const League l = MakeLeague(members);
  MakeSeed(l, players);
  const double players_mb =
      static_cast<double>(l.ids.size()) * players * records::kPlayerRecordSize / 1e6;
  std::printf("league of %d members and the coordinator, %d players each, %d days (%s):"
              " player records %.1f MB, state file %.1f MB, inbound %d packets; set up in %.1f s\n",
              members, players, kDays, kMonth, players_mb,
              static_cast<double>(fs::file_size(fs::path(kSeed) / league::kStateFile)) / 1e6,
              members, Seconds(start));

  int failures = 0;
  LayOut();
  if (Run(argv[0], "standings") != 0) ++failures;
  for (int run = 0; run < kRuns; ++run) {
    LayOut();
    if (Run(argv[0], "process") != 0) ++failures;
  }
  if (!Sound(l, players)) {
    std::printf("  (the last pass's files are not as expected)\n");
    ++failures;
  }
  fs::current_path("/");
  fs::remove_all(dir);
  return failures ? 1 : 0;
}
