// The standings on the board's web site, written with the bulletins from the
// same reading of the records: index.html, one page for people, and
// standings.json, the same for programs (its fields in docs/sysop.md).
#pragma once

#include <string>
#include <string_view>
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

// The pieces of every page and data file of the board's web site, for the
// league's (league/bulletins.h) as for the board's own: one style, one way
// of escaping.
namespace web {

// Code page 437 text as UTF-8, every byte the glyph the PC shows for it.
std::string Utf8Of(std::string_view cp437);
// A name from the records as callers see it: no control characters,
// trimmed, in UTF-8.
std::string NameText(std::string_view stored);
// UTF-8 text as HTML text or an attribute's value: markup is shown, never
// read.
std::string Html(std::string_view text);
// UTF-8 text as a JSON string. "<", ">" and "&" are escaped too, so that the
// text stays text wherever a web page puts it.
std::string Json(std::string_view text);
// A score as whole points, for the JSON files.
std::string Points(Amount a);
// A time as the JSON files give it: "2026-12-21T22:05:41".
std::string TimeText(const platform::LocalTime& t);

// A page's start, to its <main>: its style, and a header of the game's
// title bar with `title` and, under it, `subtitle` (none when empty), both
// UTF-8 text.
std::string PageStart(const std::string& title, const std::string& subtitle);
// A page's end after its sections: when it was written, and its only link,
// to the data file beside it.
std::string PageEnd(const platform::LocalTime& written, const char* data_name);
// A table's cell; `label` names it where a narrow screen shows the cells
// one under another (none: no name).
std::string Cell(const char* css_class, const char* label, const std::string& html);
// A section's heading, a suit before it.
std::string Heading(const char* suit_class, const char* suit, const std::string& text);

// The path of file `name` in s.settings.web_directory.
std::string WebFile(const door::Session& s, const std::string& name);

}  // namespace web

}  // namespace records
