#include "league/process.h"

#include <algorithm>
#include <vector>

#include "door/session_end.h"
#include "league/merge.h"
#include "platform/run_error.h"
#include "records/maintenance.h"
#include "records/names_in_play.h"
#include "records/players.h"
#include "records/records.h"

namespace league {

namespace {

using platform::Env;

// The next serial: above the last one given, and at least the clock's
// seconds, so that a board whose state was lost still counts upwards.
uint64_t NextSerial(Env& env, State& state) {
  const int64_t now = env.Now().UnixSeconds();
  state.serial = std::max(state.serial + 1, static_cast<uint64_t>(std::max<int64_t>(now, 0)));
  return state.serial;
}

class Log {
 public:
  explicit Log(Env& env)
      : env_(env),
        file_(env.Open(kLeagueLog, platform::OpenMode::kAppend, platform::Sharing::kExclusive)) {}
  void Line(const std::string& text) {
    const platform::LocalTime now = env_.Now();
    file_->Append(now.DateText() + " " + now.TimeHhMmSs() + " " + text + "\r\n");
  }

 private:
  Env& env_;
  std::unique_ptr<platform::File> file_;
};

Packet NewPacket(const LeagueFile& league, Kind kind, const std::string& to,
                 const std::string& month, uint64_t serial, std::string body) {
  Packet p;
  p.league = league.league;
  p.from = league.self;
  p.to = to;
  p.kind = kind;
  p.month = month;
  p.serial = serial;
  p.body = std::move(body);
  return p;
}

// Writes a packet into the outbox of its board under a name the mailer
// leaves alone, renames it when whole, and removes this board's packets of
// the same kind and month that are still waiting there: the new one holds
// all they held.
void Send(Env& env, const LeagueFile& league, Packet& packet, const KeyPair& keys) {
  if (!env.DirectoryExists(league.outbound))
    throw LeagueError("the outbound, " + league.outbound + ", is no directory (" +
                      kLeagueFile + ")");
  const std::string box = league.OutboxOf(packet.to);
  env.MakeDirectory(box);
  const std::string name = PacketName(packet);
  const std::string prefix = packet.from + "-" + KindName(packet.kind) + "-" + packet.month + "-";
  const std::string bytes = Seal(packet, keys);
  env.ReplaceFile(box + "/." + name, bytes);
  env.Rename(box + "/." + name, box + "/" + name);
  for (const std::string& waiting : env.ListDirectory(box)) {
    if (waiting == name) continue;
    // Superseded packets, and what a run that stopped half-way left behind.
    const bool ours = waiting.compare(0, prefix.size(), prefix) == 0 && IsPacketName(waiting);
    const bool left = waiting.compare(0, prefix.size() + 1, "." + prefix) == 0;
    if (ours || left) env.Remove(box + "/" + waiting);
  }
}

void TakeInbound(Env& env, const LeagueFile& league, State& state, Log& log,
                 ProcessResult& result, std::vector<std::string>& done) {
  if (!env.DirectoryExists(league.inbound)) return;
  for (const std::string& name : env.ListDirectory(league.inbound)) {
    if (!IsPacketName(name)) continue;  // the mailer's other files, or half-written ones
    const std::string path = league.inbound + "/" + name;
    std::string bytes;
    std::string refusal;
    try {
      if (env.FileLength(path) > static_cast<int64_t>(kMaxPacket))
        throw Refused("longer than any packet");
      auto file = env.Open(path, platform::OpenMode::kRead, platform::Sharing::kNoLocks);
      bytes = file->ReadAll();
      file->Close();
      Packet packet = Open(bytes, league);
      if (Take(state, packet, std::move(bytes))) ++result.taken;
      else ++result.stale;
      done.push_back(path);
      continue;
    } catch (const Refused& e) {
      refusal = e.what();
    } catch (const LeagueError& e) {
      refusal = e.what();
    } catch (const platform::RunError& e) {
      if (e.code() != platform::kBadRecordLength) throw;
      refusal = e.what();
    }
    const std::string aside = league.inbound + "/" + kRefusedFolder;
    env.MakeDirectory(aside);
    env.Rename(path, aside + "/" + name);
    log.Line("refused " + name + ": " + refusal + " (moved to " + aside + ")");
    ++result.refused;
  }
}

// True when a player of `players` (a player records file) has played a
// day of the month: a hand, or a score.
bool AnyDayPlayed(const std::string& players) {
  for (const records::PlayerRecord& p : records::DecodePlayers(players, "players"))
    for (int d = 1; d <= 31; ++d)
      if (p.HandsPlayed[d] > 0 || p.DayScore[d] > 0) return true;
  return false;
}

}  // namespace

std::string MonthOfDate(const std::string& date) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') return "";
  const std::string month = date.substr(6, 4) + "-" + date.substr(0, 2);
  return IsMonth(month) ? month : "";
}

BoardData ReadBoardData(door::Session& s) {
  BoardData data;
  if (!s.env.Exists(records::ChampionsFile(s))) return data;
  const records::ChampRecord champs = records::ReadChamps(s);
  if (champs.change_under_way) return data;
  data.month = MonthOfDate(champs.LastMonthDate);
  if (s.env.Exists(records::PlayersFile(s))) {
    data.players = door::ReadDataFile(s, records::PlayersFile(s));
    records::DecodePlayers(data.players, records::PlayersFile(s));  // whole records, or RunError
  }
  if (s.env.Exists(records::HandsFile(s))) data.hands = door::ReadDataFile(s, records::HandsFile(s));
  return data;
}

ProcessResult Process(Env& env, const LeagueFile& league, const KeyPair& keys,
                      const BoardData& board, const PlayDecks& play) {
  if (keys.public_key != league.Find(league.self)->key)
    throw LeagueError(std::string(kSecretKeyFile) + ": not the key the league file gives " +
                      league.self);
  Log log(env);
  ProcessResult result;
  State state = LoadState(env, league);
  std::vector<std::string> done;
  TakeInbound(env, league, state, log, result, done);

  // A member's scores go on the decks it plays: the league's, once it takes them.
  BoardData own = board;
  if (!league.Coordinating() && !own.month.empty() && play &&
      !PlaysLeagueDecks(league, state, own)) {
    const Packet* decks = state.Find(Kind::kDecks, league.coordinator, own.month);
    const Packet* sent = state.Find(Kind::kScores, league.self, own.month);
    if (decks && play(decks->body, sent && sent->decks == DigestText(decks->body)))
      own.hands = decks->body;
  }

  // This board's own packets of its month, held as the others' are.
  std::vector<Packet> outgoing;
  if (!own.month.empty()) {
    if (league.Coordinating() && !own.hands.empty()) {
      const Packet* held = state.Find(Kind::kDecks, league.self, own.month);
      if (!held || held->body != own.hands) {
        Packet decks = NewPacket(league, Kind::kDecks, league.self, own.month,
                                 NextSerial(env, state), own.hands);
        const std::string bytes = Seal(decks, keys);
        Take(state, decks, bytes);
      }
    }
    Packet scores = NewPacket(league, Kind::kScores, league.coordinator, own.month,
                              NextSerial(env, state), own.players);
    scores.decks = DigestText(own.hands);
    const std::string bytes = Seal(scores, keys);
    Take(state, scores, bytes);
    if (!league.Coordinating()) outgoing.push_back(scores);
  }

  // One serial for the coordinator's packets of the run, so that no name is
  // sent twice: a mailer may keep a second file of one name under another.
  const uint64_t serial = league.Coordinating() ? NextSerial(env, state) : 0;
  SaveState(env, state);
  for (const std::string& path : done) env.Remove(path);

  for (Packet& p : outgoing) {
    Send(env, league, p, keys);
    ++result.sent;
  }
  if (league.Coordinating()) {
    // Every month's decks and standings to each member, the two packets made
    // once and addressed to one member after another: a big league's
    // standings are megabytes.
    for (const std::string& month : state.Months()) {
      const Packet* decks = state.Find(Kind::kDecks, league.self, month);
      if (!decks) continue;
      Packet packets[] = {
          NewPacket(league, Kind::kDecks, "", month, serial, decks->body),
          NewPacket(league, Kind::kStandings, "", month, serial,
                    EncodeStandings(StandingsOf(league, state, month)))};
      for (const Board& b : league.boards) {
        if (b.id == league.self) continue;
        for (Packet& p : packets) {
          p.to = b.id;
          Send(env, league, p, keys);
          ++result.sent;
        }
      }
    }
  }
  if (result.taken + result.stale + result.refused + result.sent > 0)
    log.Line("took " + std::to_string(result.taken) + " packets (" +
             std::to_string(result.stale) + " already held), refused " +
             std::to_string(result.refused) + ", sent " + std::to_string(result.sent));
  return result;
}

bool PlaysLeagueDecks(const LeagueFile& league, const State& state, const BoardData& own) {
  if (league.Coordinating()) return true;  // its decks are the league's
  const Packet* decks = state.Find(Kind::kDecks, league.coordinator, own.month);
  return decks && decks->body == own.hands;
}

std::optional<std::string> ProcessBoard(door::Session& s, Guard held) {
  const std::optional<LeagueFile> league = ReadLeagueFile(s.env);
  if (!league) return std::nullopt;
  const KeyPair keys = ReadSecretKey(s.env);
  const BoardData own = ReadBoardData(s);
  // The league's decks replace the board's own only while no call is in
  // play and none starts, and only before any day of the month is played on
  // others: a month begun on the board's own decks is played out on them,
  // and one begun on the league's goes on with them when the hands file was
  // lost and shuffled anew.
  const PlayDecks play = [&](const std::string& decks, bool played_on_them) {
    bool played = false;
    const auto replace = [&] {
      std::optional<records::NamesTable> names;  // its title held: no call starts
      if (held != Guard::kCallsOut) {
        names.emplace(s);
        if (!names->in_play().empty()) return;
      }
      const BoardData now = ReadBoardData(s);
      if (now.month != own.month || (!played_on_them && AnyDayPlayed(now.players))) return;
      s.env.ReplaceFile(records::HandsFile(s), decks);
      played = true;
    };
    if (held == Guard::kNothing && s.settings.MultiNode)
      records::WithMaintenanceMarker(s, replace);
    else
      replace();
    return played;
  };
  const ProcessResult r = Process(s.env, *league, keys, own, play);
  return "League " + league->league + ": took " + std::to_string(r.taken) + " packets (" +
         std::to_string(r.stale) + " already held), refused " + std::to_string(r.refused) +
         " (see " + kLeagueLog + "), sent " + std::to_string(r.sent) + ".";
}

std::optional<std::string> TryProcessBoard(door::Session& s, Guard held,
                                           std::optional<platform::RunError>& fault) {
  try {
    return ProcessBoard(s, held);
  } catch (const LeagueError& e) {
    fault = platform::RunError(platform::kProgramOwn, e.what());
  } catch (const platform::RunError& e) {
    fault = e;
  }
  return std::nullopt;
}

void MailBeforeMonthChange(door::Session& s) {
  // The maintenance holds the marker on a multi-node board; on a single
  // node no other call is in play. Either way the call's own name is, so
  // the league's decks of the closing month never replace its hands file.
  std::optional<platform::RunError> fault;
  TryProcessBoard(s, s.settings.MultiNode ? Guard::kMarker : Guard::kNothing, fault);
  if (fault)
    door::NoteFailure(s, s.program.GameTitle + ": the league's mail before the month change " +
                             s.env.Now().DateText() + ": ", *fault);
}

}  // namespace league
