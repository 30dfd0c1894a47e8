/*
 * Turns one command word into a league task in the working directory, and its outcome into an exit
 * status. RunLeague picks the command and catches the faults the tasks throw, so a task returns 0
 * when it gets through and reports trouble by throwing. The listing commands read the league file
 * and the state without saving either; key making writes the secret key file, and the mail run is
 * left to ProcessBoard. Where the board's own files matter, a BoardSession is opened so that they
 * are read with the game's settings.
 */
#include "league/rc_league.h"

#include "door/session.h"
#include "formats/config_file.h"
#include "formats/text.h"
#include "league/keys.h"
#include "league/league_file.h"
#include "league/merge.h"
#include "league/process.h"
#include "league/state.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"
#include "records/layouts.h"

namespace league {

namespace {

// RunLeague does not answer --version itself: main does so before calling it, and passed on to
// RunLeague the word would count as an unknown command.
constexpr char kUsage[] =
    "Usage: rc_league keygen | show | process | standings\n"
    "       rc_league --help | --version\n"
    "\n"
    "The league of boards, run in the game's directory, which holds RIDGE-C.LGE.\n"
    "\n"
    "  keygen     make this board's key pair: the secret key in RIDGE-C.KEY, for\n"
    "             its owner alone, and the public key printed for the league file\n"
    "  show       the league file's league, boards and keys\n"
    "  process    take the packets of the inbound, write this board's to the\n"
    "             outbound (for the board's event scheduler)\n"
    "  standings  the league standings of the latest month\n";

// Turns a missing league file into a LeagueError, which ends show and standings with status 1.
// RunProcess tests for the file itself instead, because there its absence is no failure.
LeagueFile NeedLeague(platform::Env& env) {
  std::optional<LeagueFile> league = ReadLeagueFile(env);
  if (!league)
    throw LeagueError(std::string("no ") + kLeagueFile + " here: this board plays in no league");
  return *league;
}

// The game's session in the working directory, its configuration read,
// for reading the board's files as the game reads them.
struct BoardSession {
  explicit BoardSession(platform::Env& env) : s(env, Program()) {
    s.caller.LocalMode = true;
    const std::string config = s.FileName(".CFG");
    // Without a configuration file the session keeps the settings it was built with. A sharing
    // conflict with another program using the file is retried under the session's own policy.
    if (env.Exists(config))
      s.settings = platform::WithShareRetries(
          s.RetryPolicy(), [&] { return formats::ReadDoorSettings(env, config); });
  }
  // Static because it supplies the argument that s is built from, before the struct has any member
  // to work with.
  static door::DoorProgram Program() {
    door::DoorProgram program;
    program.short_name = "RIDGE-C";
    return program;
  }
  door::Session s;
};

// Says so when the board plays its own decks of its month: its scores do
// not count in the league.
void OwnDecksNote(platform::Env& env, const LeagueFile& league, const State& state,
                  std::ostream& out) {
  BoardSession b(env);
  const BoardData own = ReadBoardData(b.s);
  // An empty month means the game has not set up its files or is finishing a month change. Nothing
  // can be said of the decks then, so the note stays out.
  if (own.month.empty() || PlaysLeagueDecks(league, state, own)) return;
  out << "This board plays its own decks in " << MonthText(own.month)
      << ", not the league's: its scores of the month do not count in the league.\n";
}

int Keygen(platform::Env& env, std::ostream& out) {
  // An existing key is never overwritten: the public key already given to the other boards would
  // lose its secret half.
  if (env.Exists(kSecretKeyFile))
    throw LeagueError(std::string(kSecretKeyFile) +
                      " is there already: this board has its key pair (remove it first to "
                      "make a new one, and give the new public key to every board)");
  const KeyPair keys = NewKeyPair();
  // Written before anything is printed, so a write that throws leaves no public key on the screen
  // that has no secret key on the disk.
  WriteSecretKey(env, keys);
  out << "The secret key is in " << kSecretKeyFile << ", for its owner alone: keep it.\n"
      << "This board's public key, for the \"board\" line of every board's league file:\n"
      << KeyText(keys.public_key) << "\n";
  return 0;
}

int Show(platform::Env& env, std::ostream& out) {
  const LeagueFile league = NeedLeague(env);
  out << "League " << league.league << ": " << league.name << "\n"
      << "This board: " << league.self << (league.Coordinating() ? ", the coordinator" : "")
      << "\n"
      << "Inbound:  " << league.inbound << "\n"
      << "Outbound: " << league.outbound << "\n"
      << "Boards:\n";
  for (const Board& b : league.boards) {
    out << "  " << formats::Padded(b.id, 9) << KeyText(b.key);
    if (b.id == league.coordinator) out << "  coordinator";
    if (b.id == league.self) out << "  this board";
    out << "\n";
  }
  // Loading the state throws on a damaged file. The boards are already listed by then, but the key
  // check below is not reached and the status is 1.
  OwnDecksNote(env, league, LoadState(env, league), out);
  // A missing key or one that does not match is only remarked on: the status stays 0.
  if (!env.Exists(kSecretKeyFile)) {
    out << "No " << kSecretKeyFile << " here: make it with \"rc_league keygen\".\n";
  } else if (ReadSecretKey(env).public_key != league.Find(league.self)->key) {
    out << kSecretKeyFile << " is not the key the league file gives " << league.self << ".\n";
  }
  return 0;
}

int RunProcess(platform::Env& env, std::ostream& out) {
  // An event scheduler may run this on a board outside any league, so a missing league file is
  // told on `out` and ends with 0 instead of an error.
  if (!env.Exists(kLeagueFile)) {
    out << "No " << kLeagueFile << " here: this board plays in no league; nothing to do.\n";
    return 0;
  }
  BoardSession b(env);
  // Called with the default guard, since this program holds neither the maintenance marker nor the
  // names file.
  out << ProcessBoard(b.s).value_or("") << "\n";
  return 0;
}

int Standings(platform::Env& env, std::ostream& out) {
  const LeagueFile league = NeedLeague(env);
  const State state = LoadState(env, league);
  // Months come latest first and the first one that can be shown ends the command. With 2024-06
  // and 2024-05 held, but the coordinator's standings only for 2024-05, a member skips June and
  // prints May.
  for (const std::string& month : state.Months()) {
    std::vector<Standing> standings;
    if (league.Coordinating()) {
      // The coordinator merges the standings itself, and only for a month whose decks it has
      // issued; a member never merges, but shows what the coordinator's packet holds.
      if (!state.Find(Kind::kDecks, league.self, month)) continue;
      standings = StandingsOf(league, state, month);
    } else {
      const Packet* p = state.Find(Kind::kStandings, league.coordinator, month);
      if (!p) continue;
      standings = DecodeStandings(p->body);
    }
    out << league.name << ": the league standings of " << MonthText(month) << "\n"
        << "Rank  Board     Player                    Month Score    Bonus      Total\n";
    for (size_t i = 0; i < standings.size(); ++i) {
      const Standing& st = standings[i];
      out << formats::RankLabel(static_cast<int>(i) + 1, 0, 2)
          << formats::Padded(st.board, 10)
          << formats::Padded(records::ShownName(formats::Trim(st.result.PlayerName)), 22)
          << formats::RightAligned(records::PointsText(st.result.MonthScore), 14)
          << formats::RightAligned(records::PointsText(st.result.Bonus), 9)
          << formats::RightAligned(records::PointsText(st.Total()), 11) << "\n";
    }
    // The note goes by the board's own data month, which need not be the month just listed.
    OwnDecksNote(env, league, state, out);
    return 0;
  }
  // Reached when no held month has standings to show, an empty state included; this too counts as
  // done, with status 0.
  out << "No league standings here yet: \"rc_league process\" takes them in as they come.\n";
  OwnDecksNote(env, league, state, out);
  return 0;
}

}  // namespace

int RunLeague(platform::Env& env, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  // Exactly one word is accepted: "show extra" runs nothing, prints the usage on `err` and returns
  // 2.
  if (args.size() != 1) {
    err << kUsage;
    return 2;
  }
  try {
    if (args[0] == "keygen") return Keygen(env, out);
    if (args[0] == "show") return Show(env, out);
    if (args[0] == "process") return RunProcess(env, out);
    if (args[0] == "standings") return Standings(env, out);
    err << "rc_league: no command \"" << args[0] << "\"\n" << kUsage;
    return 2;
  } catch (const LeagueError& e) {
    err << "rc_league: " << e.what() << "\n";
  } catch (const platform::RunError& e) {
    err << "rc_league: error " << e.code() << ": " << e.what() << "\n";
  }
  // Reached only after one of the two caught faults, as every path through the try block returns.
  // Exceptions of other types pass on to the caller.
  return 1;
}

}  // namespace league
