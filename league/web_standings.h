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
// league.json's "version": raised whenever a field changes its meaning or
// goes; a new field is added without.
inline constexpr int kLeagueDataVersion = 1;

// Everything the two files show.
struct LeagueWeb {
  std::string game;   // the game's title
  std::string board;  // the board's name, as the configuration holds it
  const LeagueFile& league;
  const LeagueView& view;  // of a month (view.month is yyyy-mm)
  platform::LocalTime written;  // when the files are written
};

std::string LeaguePage(const LeagueWeb& w);
std::string LeagueJson(const LeagueWeb& w);

// Writes both into s.settings.web_directory, each whole in one step, the
// data first.
void WriteLeagueWeb(door::Session& s, const LeagueFile& league, const LeagueView& view);

}  // namespace league
