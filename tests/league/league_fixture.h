// Helpers of the league tests: a league of boards with their key pairs, its
// league file, and packets sealed by any of them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "league/keys.h"
#include "league/league_file.h"
#include "league/packet.h"
#include "records/layouts.h"

namespace league::testing {

// Boards "C" (the coordinator) and "M1" ... "M<members>", seen from board
// `self`, with a key pair each.
struct TestLeague {
  explicit TestLeague(int members, const std::string& self = "C", const std::string& id = "RIDGE") {
    ids.push_back("C");
    for (int i = 1; i <= members; ++i) ids.push_back("M" + std::to_string(i));
    for (size_t i = 0; i < ids.size(); ++i) keys.push_back(NewKeyPair());
    file = ParseLeagueFile(Text(self, id), "RIDGE-C.LGE");
  }

  // The league file's text as board `self` has it.
  std::string Text(const std::string& self, const std::string& id = "RIDGE") const {
    std::string text = "league " + id + "\r\nname The Ridge League\r\ncoordinator C\r\nthis " +
                       self + "\r\ninbound in\r\noutbound out\r\n";
    for (size_t i = 0; i < ids.size(); ++i)
      text += "board " + ids[i] + " " + KeyText(keys[i].public_key) + "\r\n";
    return text;
  }
  LeagueFile As(const std::string& self) const { return ParseLeagueFile(Text(self), "RIDGE-C.LGE"); }
  const KeyPair& Keys(const std::string& id) const {
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return keys[i];
    throw std::logic_error("no board " + id);
  }

  std::vector<std::string> ids;
  std::vector<KeyPair> keys;
  LeagueFile file;
};

// A month of sound decks: every hand 1..52 in order.
inline std::string Decks(int days) {
  records::DayHands h;
  for (int hand = 1; hand <= records::kHands; ++hand)
    for (int p = 1; p <= records::kCards; ++p) h.hand[hand][p] = static_cast<int16_t>(p);
  std::string bytes;
  for (int d = 0; d < days; ++d) bytes += h.Encode();
  return bytes;
}

// A player who played `days` with `points` a day.
inline records::PlayerRecord Player(const std::string& name,
                                    const std::vector<std::pair<int, int64_t>>& days) {
  records::PlayerRecord p;
  p.PlayerName = name;
  for (const auto& [d, points] : days) {
    p.DayScore[d] = records::PointsAmount(points);
    p.MonthScore = records::AddAmount(p.MonthScore, p.DayScore[d]);
    p.HandsPlayed[d] = 1;
    ++p.DaysPlayed;
  }
  return p;
}

inline std::string PlayersBytes(const std::vector<records::PlayerRecord>& players) {
  std::string bytes;
  for (const auto& p : players) bytes += p.Encode();
  return bytes;
}

inline Packet MakePacket(const std::string& league, const std::string& from, const std::string& to,
                         Kind kind, const std::string& month, uint64_t serial, std::string body) {
  Packet p;
  p.league = league;
  p.from = from;
  p.to = to;
  p.kind = kind;
  p.month = month;
  p.serial = serial;
  p.body = std::move(body);
  if (kind == Kind::kScores) p.decks = DigestText(Decks(DaysOfMonth(month)));
  return p;
}

}  // namespace league::testing
