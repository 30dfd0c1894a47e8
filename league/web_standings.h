// The league standings on the board's web site, written with the league
// bulletins when the board has a web directory (line 15 of RIDGE-C.CFG):
// league.html for people and league.json for programs (its fields in
// docs/sysop.md), beside the board's own index.html and standings.json and
// in their style (records/web_standings.h).
#pragma once

#include <string>

#include "door/session.h"
#include "league/league_file.h"
#include "league/screen.h"
#include "platform/env.h"

namespace league {

inline constexpr char kLeaguePageName[] = "league.html";
inline constexpr char kLeagueDataName[] = "league.json";
// league.json's "version", kept as standings.json's is.
inline constexpr int kLeagueDataVersion = 1;

// Everything the two files show: the game's title and the board's name as
// on the board's own files, the league, its standings of a month (view.month
// is yyyy-mm), and when the files are written.
struct LeagueWeb {
  std::string game;
  std::string board;
  const LeagueFile& league;
  const LeagueView& view;
  platform::LocalTime written;
};

std::string LeaguePage(const LeagueWeb& w);
std::string LeagueJson(const LeagueWeb& w);

// Writes both into s.settings.web_directory, each whole in one step, the
// data first.
void WriteLeagueWeb(door::Session& s, const LeagueFile& league, const LeagueView& view);

}  // namespace league
