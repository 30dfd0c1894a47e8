// The league standings: every member's players of the month merged by the
// rules of a board's month. Each day's title goes to the one player with the
// best score of the day league-wide (a tie gives it to nobody), 5000 points
// of bonus for each, and the players ranked by month score and bonus, equal
// totals in the league's record order: the boards in the league file's
// order, each board's players in its own.
#pragma once

#include <string>
#include <vector>

#include "league/league_file.h"
#include "league/state.h"
#include "records/layouts.h"

namespace league {

struct Standing {
  std::string board;
  records::ResultRecord result;  // name, month score, bonus, days won ...
  records::Amount Total() const;
};

struct BoardScores {
  std::string board;
  std::string decks;  // the digest of the decks they were played on
  std::vector<records::PlayerRecord> players;
};

// The standings of the boards' scores that were played on `decks` (the
// digest of the league's decks of the month); the others do not count.
std::vector<Standing> MergeStandings(const LeagueFile& league, const std::string& decks,
                                     const std::vector<BoardScores>& boards, int days);

// The coordinator's standings of `month` from what `state` holds: its own
// decks of the month, and the latest scores of every board played on them.
std::vector<Standing> StandingsOf(const LeagueFile& league, const State& state,
                                  const std::string& month);

// The body of a standings packet, and the standings read back.
std::string EncodeStandings(const std::vector<Standing>& standings);
std::vector<Standing> DecodeStandings(std::string_view body);

}  // namespace league
