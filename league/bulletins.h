// The league bulletins: the league standings of the board's month, once
// plain and once in ANSI colour, written with the board's own bulletins
// (records::WriteBulletins) to the paths of the league file's
// "ansibulletin" and "textbulletin" lines; and with them the league's web
// standings (league/web_standings.h).
#pragma once

#include "door/session.h"
#include "league/league_file.h"
#include "league/screen.h"
#include "records/bulletins.h"
#include "records/records.h"

namespace league {

// The two texts of a league's standings.
records::BulletinTexts LeagueBulletinText(const LeagueFile& league, const LeagueView& view);

// Writes the league bulletins of the board's league, if it is in one and
// its league file names both, and the league's web standings when the
// board has a web directory; a damaged league or state file is written to
// standard error and none of them is written.
void WriteLeagueBulletins(door::Session& s, const records::Records& r);

// Has the board's bulletins bring the league's with them.
inline void WithLeagueBulletins(records::Records& r) { r.more_bulletins = WriteLeagueBulletins; }

}  // namespace league
