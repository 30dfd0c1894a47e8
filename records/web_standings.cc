/*
 * Turns one set of champions, players and last month's results into a web page and a JSON file.
 * WriteWebStandings gathers them in a WebStandings, which refers to the records rather than
 * copying them, and gives it to StandingsJson and StandingsPage in turn. Both rank through
 * RankPlayers and RankResults, whose indices lead back into the unsorted vectors. Text from the
 * records is first converted from code page 437 by Utf8Of or NameText and then escaped once, by
 * Html or Json. The helpers in `web` differ in what they take: some escape their arguments, others
 * expect finished HTML.
 */
#include "records/web_standings.h"

#include <algorithm>
#include <cstdio>

#include "door/calendar.h"
#include "formats/config_file.h"
#include "formats/text.h"
#include "platform/cp437.h"
#include "records/bulletins.h"
#include "records/monthly_summary.h"

namespace records {

namespace {

// The game's screens: the title bar blue with its suits, names yellow, the
// champions cyan, rules magenta, on the green of a card table.
constexpr char kStyle[] = R"(
:root { color-scheme: dark; }
* { box-sizing: border-box; }
body { margin: 0; background: #0b5d2a; color: #ffffff;
  font: 16px/1.4 "DejaVu Sans", Verdana, Arial, sans-serif; font-variant-numeric: tabular-nums; }
header { background: #0000aa; padding: 0.5em 0.75em; border-bottom: 3px solid #aa00aa;
  display: flex; flex-wrap: wrap; align-items: baseline; gap: 0 1em; }
h1 { margin: 0; font-size: 1.4em; font-weight: bold; color: #ffff55; }
.board { color: #55ffff; overflow-wrap: anywhere; }
.red { color: #ff5555; }
.white { color: #ffffff; }
main { max-width: 62em; margin: 0 auto; padding: 0.75em; }
section { background: #000000; border: 1px solid #aa00aa; border-radius: 10px;
  margin: 0 0 1em; padding: 0.5em 0.75em; }
h2 { margin: 0 0 0.4em; font-size: 1.1em; color: #ffff55; }
h2 .suit { margin-right: 0.3em; }
.champions p { margin: 0.15em 0; color: #ff5555; }
.label { color: #ffff55; }
.champ { color: #55ffff; overflow-wrap: anywhere; }
table { width: 100%; border-collapse: collapse; }
th { color: #ffffff; font-weight: bold; text-align: right; vertical-align: bottom;
  padding: 0.2em 0.4em; border-bottom: 2px solid #aa00aa; }
td { text-align: right; padding: 0.15em 0.4em; border-bottom: 1px solid #333333; }
th.name, td.name { text-align: left; }
td.name { color: #ffff55; overflow-wrap: anywhere; }
td.count { color: #ffff55; }
td.champ { text-align: left; }
.none { color: #aaaaaa; margin: 0; }
footer { text-align: center; color: #aaaaaa; font-size: 0.85em; padding: 0 0.75em 1em; }
footer a { color: #55ffff; }
th.name { width: 30%; }
@media (max-width: 40em) {
  h1 { font-size: 1.15em; }
  table.ranked thead { display: none; }
  table.ranked, table.ranked tbody { display: block; }
  table.ranked tr { display: grid; grid-template-columns: repeat(3, 1fr);
    border-bottom: 1px solid #aa00aa; padding: 0.3em 0; }
  table.ranked td { border: 0; padding: 0.05em 0.25em; text-align: left; }
  table.ranked td.rank { font-weight: bold; }
  table.ranked td.name { grid-column: span 2; font-weight: bold; }
  table.ranked td[data-label]::before { content: attr(data-label); display: block;
    color: #aaaaaa; font-size: 0.75em; }
}
)";

}  // namespace

namespace web {

std::string Utf8Of(std::string_view cp437) {
  std::string out;
  // The bytes are read as unsigned because a plain char may be signed, and the upper half of the
  // code page would then turn negative. One byte can become several, so lengths in columns have to
  // be measured before this step.
  for (unsigned char b : cp437) out += platform::Cp437GlyphUtf8(b);
  return out;
}

// Conversion comes last: ShownName and Trim are given the text as stored, one byte to a character.
std::string NameText(std::string_view stored) { return Utf8Of(formats::Trim(ShownName(stored))); }

// Looking at single bytes is enough for UTF-8, since the bytes of a multi-byte character are all
// 0x80 or above and never equal one of these five. Both kinds of quote are replaced, so the result
// fits an attribute quoted either way. It must be applied once only: a second pass would turn
// "&lt;" into "&amp;lt;".
std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Json(std::string_view text) {
  std::string out = "\"";
  // Unsigned matters here: as a signed char a UTF-8 byte above 0x7F would be below 0x20, be taken
  // for a control character and be torn out of its sequence.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Escapes title and subtitle itself, so callers pass plain UTF-8; text already through Html would
// show its entities. The <main> element is left open for the sections, and PageEnd closes it.
std::string PageStart(const std::string& title, const std::string& subtitle) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" + Html(title) + (subtitle.empty() ? "" : " - " + Html(subtitle)) +
      "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<header>\n"
      "<h1><span class=\"red\">\u2665</span> <span class=\"white\">\u2660</span> " + Html(title) +
      " <span class=\"red\">\u2666</span> <span class=\"white\">\u2663</span></h1>\n";
  if (!subtitle.empty()) page += "<div class=\"board\">" + Html(subtitle) + "</div>\n";
  return page + "</header>\n<main>\n";
}

// The name goes into the link and its text unescaped, so it must be a plain file name such as
// kWebDataName. The link is relative: the data file has to lie in the same directory as the page.
std::string PageEnd(const platform::LocalTime& written, const char* data_name) {
  return "</main>\n<footer>Written " + written.DateText() + " at " + written.TimeHhMmSs() +
         " &middot; the same in <a href=\"" + data_name + "\">" + data_name +
         "</a></footer>\n</body>\n</html>\n";
}

// `html` is inserted as it is, so record text must have gone through Html before. Without a label
// the attribute is left out altogether, and the style's td[data-label] rule then puts no caption
// above the cell, as for rank and name.
std::string Cell(const char* css_class, const char* label, const std::string& html) {
  std::string out = "<td class=\"" + std::string(css_class) + "\"";
  if (label) out += " data-label=\"" + std::string(label) + "\"";
  return out + ">" + html + "</td>";
}

// Neither the suit nor the text is escaped here; StandingsPage passes month names that have
// already been through Html.
std::string Heading(const char* suit_class, const char* suit, const std::string& text) {
  return "<h2><span class=\"suit " + std::string(suit_class) + "\">" + suit + "</span>" + text +
         "</h2>\n";
}

// Gives a bare number, which the JSON writers place without quotes; the page uses PointsText
// instead.
std::string Points(Amount a) { return std::to_string(AmountPoints(a)); }

std::string TimeText(const platform::LocalTime& t) {
  // The date part takes 11 characters and a zero for a four-digit year; the time of day is
  // appended as a string. It is local time, and no zone is written with it.
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT", t.year, t.month, t.day);
  return text + t.TimeHhMmSs();
}

// Takes the directory with or without a closing separator. The setting must not be empty, since
// its last character is looked at.
std::string WebFile(const door::Session& s, const std::string& name) {
  std::string dir = s.settings.web_directory;
  if (dir.back() != formats::kPathSeparator) dir += formats::kPathSeparator;
  return dir + name;
}

}  // namespace web

namespace {

using web::Cell;
using web::Heading;
using web::Html;
using web::Json;
using web::NameText;
using web::Points;
using web::Utf8Of;

// --- the page ---

std::string ChampionLine(const char* label, const std::string& stored_name, Amount score) {
  // The label is inserted as it is and must be a constant of the program; the stored name is
  // converted and then escaped.
  return "<p><span class=\"label\">" + std::string(label) + "</span> is <span class=\"champ\">" +
         Html(NameText(stored_name)) + "</span> with <span class=\"champ\">" +
         Html(PointsText(score)) + "</span></p>\n";
}

std::string MonthTitle(const WebStandings& w) {
  const std::string name = door::MonthNameOf(w.month.month);
  // Without a month name the year is dropped too, rather than left standing alone.
  if (name.empty()) return "";
  return name + " " + std::to_string(w.month.year);
}

std::string StandingsTable(const WebStandings& w) {
  const std::vector<RankedPlayer> ranked = RankPlayers(w.champs, w.players);
  // An empty ranking gives a sentence in place of a table with nothing but headings.
  if (ranked.empty()) return "<p class=\"none\">Nobody has played this month yet.</p>\n";
  // Clamped because it indexes DayScore, where slot 1 is the first of the month: a `today` of 0
  // reads day 1.
  const size_t day = static_cast<size_t>(std::clamp(w.today, 1, 31));
  std::string out =
      "<table class=\"ranked\">\n<thead><tr><th>Rank</th><th class=\"name\">Player</th>"
      "<th>Monthly Score</th><th>Monthly Bonus</th><th>Total Score</th><th>Hands Won</th>"
      "<th>Days Played</th><th>Todays Score</th></tr></thead>\n<tbody>\n";
  for (size_t rank = 1; rank <= ranked.size(); ++rank) {
    const RankedPlayer& row = ranked[rank - 1];
    // row.index is the player's place in w.players, which stays in record order; only `ranked` is
    // sorted.
    const PlayerRecord& p = w.players[row.index];
    // On a narrow screen the style hides the table's head, and the cells caption themselves from
    // their labels. A column added or renamed above therefore needs its label changed here as
    // well.
    out += "<tr>" + Cell("rank", nullptr, std::to_string(rank) + ".") +
           Cell("name", nullptr, Html(NameText(p.PlayerName))) +
           Cell("score", "Monthly Score", PointsText(p.MonthScore)) +
           Cell("score", "Bonus", PointsText(row.bonus)) +
           Cell("score total", "Total Score", PointsText(row.total)) +
           Cell("count", "Hands Won", std::to_string(p.HandsWon)) +
           Cell("count", "Days Played", std::to_string(p.DaysPlayed)) +
           Cell("score", "Todays Score", PointsText(p.DayScore[day])) + "</tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

// This table has no "ranked" class, so the narrow-screen rules leave it a plain table with its
// head, and its cells need no labels.
std::string DayChampionsTable(const WebStandings& w) {
  std::string out =
      "<table>\n<thead><tr><th>Day</th><th class=\"name\">Player</th><th>Score</th></tr>"
      "</thead>\n<tbody>\n";
  // Runs over the whole month, days without a champion included. The day number is the index, so
  // w.days must not go past the arrays' last day.
  for (int d = 1; d <= w.days; ++d) {
    const size_t day = static_cast<size_t>(d);
    out += "<tr><td>" + door::DayWithSuffix(d) + "</td><td class=\"champ\">" +
           Html(NameText(w.champs.DayChampName[day])) + "</td><td>" +
           PointsText(w.champs.DayChampScore[day]) + "</td></tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

std::string ResultsTable(const WebStandings& w) {
  if (w.results.empty()) return "<p class=\"none\">Not available.</p>\n";
  // `order` lists the results by rank, while `totals` is kept in the order of the file. Both are
  // therefore reached through the same index: if order[0] is 3, the first row shows results[3]
  // with totals[3].
  const RankedResults ranked = RankResults(w.results);
  std::string out =
      "<table class=\"ranked\">\n<thead><tr><th>Rank</th><th class=\"name\">Player</th>"
      "<th>Monthly Score</th><th>Monthly Bonus</th><th>Total Score</th><th>Days Champ</th>"
      "<th>Days Played</th><th>Hands Won</th><th>Free Hands</th></tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < ranked.order.size(); ++i) {
    const ResultRecord& result = w.results[ranked.order[i]];
    out += "<tr>" + Cell("rank", nullptr, std::to_string(i + 1) + ".") +
           Cell("name", nullptr, Html(NameText(result.PlayerName))) +
           Cell("score", "Monthly Score", PointsText(result.MonthScore)) +
           Cell("score", "Bonus", PointsText(result.Bonus)) +
           Cell("score total", "Total Score", PointsText(ranked.totals[ranked.order[i]])) +
           Cell("count", "Days Champ", std::to_string(DaysWonCount(result.DaysWon))) +
           Cell("count", "Days Played", std::to_string(result.DaysPlayed)) +
           Cell("count", "Hands Won", std::to_string(result.HandsWon)) +
           Cell("count", "Free Hands", std::to_string(result.FreeHands)) + "</tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

// --- the JSON file ---

std::string JsonChampion(const std::string& stored_name, Amount score) {
  // The name is converted by NameText before Json escapes it; the score stands as a number, so
  // programs need not parse text.
  return "{\"name\": " + Json(NameText(stored_name)) + ", \"score\": " + Points(score) + "}";
}

}  // namespace

std::string StandingsPage(const WebStandings& w) {
  // Escaped here because Heading inserts its text as it stands.
  const std::string month = Html(MonthTitle(w));
  const size_t today = static_cast<size_t>(std::clamp(w.today, 1, 31));
  // PageStart does the escaping, so these two are only converted to UTF-8.
  std::string page = web::PageStart(Utf8Of(w.game) + " Score Card", Utf8Of(w.board));
  page += "<section class=\"champions\">\n";
  page += ChampionLine("All Time Champion", w.champs.AllTimeName, w.champs.AllTimeScore);
  page += ChampionLine("Last Months Champion", w.champs.LastMonthName, w.champs.LastMonthScore);
  page += ChampionLine("Todays Champion", w.champs.DayChampName[today],
                       w.champs.DayChampScore[today]);
  page += "</section>\n<section class=\"standings\">\n";
  page += Heading("white", "\u2660", "Standings for " + month);
  page += StandingsTable(w);
  page += "</section>\n<section class=\"days\">\n";
  page += Heading("red", "\u2665", "Daily Champions for " + month);
  page += DayChampionsTable(w);
  page += "</section>\n<section class=\"results\">\n";
  page += Heading("red", "\u2666", "Monthly Summary for " + Html(w.results_month));
  page += ResultsTable(w);
  page += "</section>\n" + web::PageEnd(w.written, kWebDataName);
  return page;
}

std::string StandingsJson(const WebStandings& w) {
  // Serves only as an index for the day's champion and score. The "today" field below is written
  // from w.today as it is.
  const size_t today = static_cast<size_t>(std::clamp(w.today, 1, 31));
  std::string out = "{\n";
  out += "  \"version\": " + std::to_string(kWebDataVersion) + ",\n";
  out += "  \"game\": " + Json(Utf8Of(w.game)) + ",\n";
  out += "  \"board\": " + Json(Utf8Of(w.board)) + ",\n";
  out += "  \"written\": \"" + web::TimeText(w.written) + "\",\n";
  out += "  \"month\": {\"year\": " + std::to_string(w.month.year) +
         ", \"month\": " + std::to_string(w.month.month) +
         ", \"name\": " + Json(door::MonthNameOf(w.month.month)) +
         ", \"days\": " + std::to_string(w.days) + ", \"today\": " + std::to_string(w.today) +
         "},\n";
  out += "  \"all_time_champion\": " +
         JsonChampion(w.champs.AllTimeName, w.champs.AllTimeScore) + ",\n";
  out += "  \"last_month_champion\": " +
         JsonChampion(w.champs.LastMonthName, w.champs.LastMonthScore) + ",\n";
  out += "  \"today_champion\": " +
         JsonChampion(w.champs.DayChampName[today], w.champs.DayChampScore[today]) + ",\n";

  out += "  \"standings\": [";
  const std::vector<RankedPlayer> ranked = RankPlayers(w.champs, w.players);
  for (size_t rank = 1; rank <= ranked.size(); ++rank) {
    const RankedPlayer& row = ranked[rank - 1];
    const PlayerRecord& p = w.players[row.index];
    // The comma goes before each element but the first, so none trails at the end, which JSON does
    // not allow. "record" counts from 1: the player at index 0 is record 1. HandsWon goes out as
    // "tables_won", the name that programs reading the file look for, although the page calls it
    // "Hands Won".
    out += std::string(rank == 1 ? "" : ",") + "\n    {\"rank\": " + std::to_string(rank) +
           ", \"record\": " + std::to_string(row.index + 1) +
           ", \"name\": " + Json(NameText(p.PlayerName)) +
           ", \"month_score\": " + Points(p.MonthScore) + ", \"bonus\": " + Points(row.bonus) +
           ", \"total\": " + Points(row.total) +
           ", \"tables_won\": " + std::to_string(p.HandsWon) +
           ", \"days_played\": " + std::to_string(p.DaysPlayed) +
           ", \"today_score\": " + Points(p.DayScore[today]) + "}";
  }
  // Closes on the same line when nothing was listed, giving "[]", and on a line of its own
  // otherwise.
  out += ranked.empty() ? "],\n" : "\n  ],\n";

  out += "  \"day_champions\": [";
  for (int d = 1; d <= w.days; ++d) {
    const size_t day = static_cast<size_t>(d);
    out += std::string(d == 1 ? "" : ",") + "\n    {\"day\": " + std::to_string(d) +
           ", \"record\": " + std::to_string(w.champs.DayChampRec[day]) +
           ", \"name\": " + Json(NameText(w.champs.DayChampName[day])) +
           ", \"score\": " + Points(w.champs.DayChampScore[day]) + "}";
  }
  // The test mirrors the loop, which runs only when there is at least one day.
  out += w.days < 1 ? "],\n" : "\n  ],\n";

  // Opens an object with an array inside it; the closing text after the loop has to end both.
  out += "  \"last_month\": {\"name\": " + Json(w.results_month) + ", \"results\": [";
  const RankedResults results = RankResults(w.results);
  for (size_t i = 0; i < results.order.size(); ++i) {
    const ResultRecord& r = w.results[results.order[i]];
    out += std::string(i == 0 ? "" : ",") + "\n    {\"rank\": " + std::to_string(i + 1) +
           ", \"name\": " + Json(NameText(r.PlayerName)) +
           ", \"month_score\": " + Points(r.MonthScore) + ", \"bonus\": " + Points(r.Bonus) +
           ", \"total\": " + Points(results.totals[results.order[i]]) +
           ", \"days_won\": " + std::to_string(DaysWonCount(r.DaysWon)) +
           ", \"days_played\": " + std::to_string(r.DaysPlayed) +
           ", \"tables_won\": " + std::to_string(r.HandsWon) +
           ", \"free_hands\": " + std::to_string(r.FreeHands) + "}";
  }
  // The last field of the file, so no comma follows; a field added after it would need one here.
  out += results.order.empty() ? "]}\n" : "\n  ]}\n";
  return out + "}\n";
}

void WriteWebStandings(door::Session& s, const Records& r, const ChampRecord& champs,
                       const std::vector<PlayerRecord>& players) {
  // Kept in a local because `w` only refers to the results, as it does to the champions and
  // players; all three must live until both files are written.
  const std::vector<ResultRecord> results = ReadResults(s);
  // One snapshot serves both files: the time is taken once, so the page's footer and the "written"
  // field agree. The initialisers must keep the order in which the members are declared.
  const WebStandings w{.game = s.program.GameTitle,
                       .board = s.settings.BBSName,
                       .champs = champs,
                       .players = players,
                       .results = results,
                       .month = MonthOfSession(r),
                       .days = DaysOfSession(r),
                       .today = r.Today,
                       .results_month = ResultsMonthName(r),
                       .written = s.env.Now()};
  // The data first: a page is never newer than the data beside it.
  s.env.ReplaceFile(web::WebFile(s, kWebDataName), StandingsJson(w));
  s.env.ReplaceFile(web::WebFile(s, kWebPageName), StandingsPage(w));
}

}  // namespace records
