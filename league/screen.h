// The league standings as a board's callers see them: the month's standings
// (the coordinator's own merge, a member's as the coordinator last sent
// them), and whether this board's scores count this month: they do only
// when its hands file holds the league's decks of the month.
#pragma once

#include <string>
#include <vector>

#include "door/session.h"
#include "league/league_file.h"
#include "league/merge.h"
#include "records/records.h"

namespace league {

// Said on the bulletins and the web page when a board's scores do not count.
inline constexpr char kNotCountedText[] = "This board plays its own decks: not counted this month";

struct LeagueView {
  std::string month;  // yyyy-mm
  std::vector<Standing> standings;  // ranked; none when none have come yet
  bool counted = false;  // this board plays the league's decks this month
};

// The view of the session's month, from the state file and the board's
// hands file.
LeagueView ReadLeagueView(door::Session& s, const LeagueFile& league, const records::Records& r);

// The league standings screen, twelve players to a page.
void ShowLeagueStandings(door::Session& s, const LeagueFile& league, const records::Records& r);

}  // namespace league
