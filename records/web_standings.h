// The standings on the board's web site, written with the bulletins from the
// same reading of the records: index.html, one page for people, and
// standings.json, the same for programs (its fields in docs/sysop.md).
#pragma once

#include <string>
#include <vector>

#include "door/session.h"
#include "records/records.h"

namespace records {

inline constexpr char kWebPageName[] = "index.html";
inline constexpr char kWebDataName[] = "standings.json";
// standings.json's "version": raised whenever a field changes its meaning or
// goes; a new field is added without.
inline constexpr int kWebDataVersion = 1;

// Everything the two files show.
struct WebStandings {
  std::string game;   // the game's title
  std::string board;  // the board's name, as the configuration holds it
  const ChampRecord& champs;
  const std::vector<PlayerRecord>& players;    // the month's, in record order
  const std::vector<ResultRecord>& results;    // last month's, in file order
  SessionMonth month;                          // the month the standings are of
  int days = 31;                               // days of that month
  int today = 1;                               // day of the month
  std::string results_month;                   // the month of the results, by name
  platform::LocalTime written;                 // when the files are written
};

// The page: self-contained (its style inline, no script, nothing fetched),
// every text from the records HTML-escaped and shown through code page 437.
std::string StandingsPage(const WebStandings& w);
// The JSON file, in UTF-8.
std::string StandingsJson(const WebStandings& w);

// Writes both into s.settings.web_directory, each whole in one step (the
// mode of the file replaced kept), from the champions and players given and
// the results file.
void WriteWebStandings(door::Session& s, const Records& r, const ChampRecord& champs,
                       const std::vector<PlayerRecord>& players);

}  // namespace records
