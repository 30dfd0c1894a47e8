/*
 * Publishes a league view that has already been read, as a JSON data file and an HTML page.
 * WriteLeagueWeb gathers the view, the league and the board's names into one LeagueWeb, from which
 * LeagueJson and LeaguePage each build their whole text in memory before it is written. Neither
 * builder reads the state or ranks anyone: the order of the view's standings is the ranking.
 */
#include "league/web_standings.h"

#include "door/calendar.h"
#include "league/packet.h"
#include "records/monthly_summary.h"
#include "records/web_standings.h"

namespace league {

using records::web::Cell;
using records::web::Html;
using records::web::Json;
using records::web::NameText;
using records::web::Points;
using records::web::Utf8Of;

namespace {

std::string StandingsTable(const LeagueView& view) {
  // An empty view gives a sentence in place of the table, so the page is still complete early in a
  // month.
  if (view.standings.empty())
    return "<p class=\"none\">No league standings have come for this month yet.</p>\n";
  std::string out =
      "<table class=\"ranked\">\n<thead><tr><th>Rank</th><th class=\"name\">Player</th>"
      "<th>Board</th><th>Monthly Score</th><th>Monthly Bonus</th><th>Total Score</th>"
      "<th>Days Champ</th><th>Days Played</th></tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < view.standings.size(); ++i) {
    const Standing& st = view.standings[i];
    const records::ResultRecord& r = st.result;
    // Names are converted first and passed through Html last; the figures go in as plain text. The
    // cells must keep the order of the headings above.
    out += "<tr>" + Cell("rank", nullptr, std::to_string(i + 1) + ".") +
           Cell("name", nullptr, Html(NameText(r.PlayerName))) +
           Cell("board", "Board", Html(Utf8Of(st.board))) +
           Cell("score", "Monthly Score", records::PointsText(r.MonthScore)) +
           Cell("score", "Bonus", records::PointsText(r.Bonus)) +
           Cell("score total", "Total Score", records::PointsText(st.Total())) +
           Cell("count", "Days Champ", std::to_string(records::DaysWonCount(r.DaysWon))) +
           Cell("count", "Days Played", std::to_string(r.DaysPlayed)) + "</tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

}  // namespace

std::string LeaguePage(const LeagueWeb& w) {
  std::string page = records::web::PageStart(Utf8Of(w.game) + " League Standings",
                                             NameText(w.league.name));
  page += "<section class=\"standings\">\n";
  page += records::web::Heading("white", "\u2660",
                                "League Standings for " + Html(MonthText(w.view.month)));
  // Shown above the table and not in place of it: the league's standings stand even when this
  // board's scores are not part of them.
  if (!w.view.counted) page += "<p class=\"red\">" + std::string(kNotCountedText) + "</p>\n";
  page += StandingsTable(w.view);
  page += "</section>\n" + records::web::PageEnd(w.written, kLeagueDataName);
  return page;
}

// The object is assembled by hand, so the commas and line ends are part of the literals: a field
// added here must bring its own comma, and text values go through Json for their quotes.
std::string LeagueJson(const LeagueWeb& w) {
  const std::string& month = w.view.month;
  // A view without a month holds "", which does not parse; the default YearMonth then stands in,
  // so the month object keeps its fields.
  const YearMonth ym = ParseMonth(month).value_or(YearMonth{});
  std::string out = "{\n";
  out += "  \"version\": " + std::to_string(kLeagueDataVersion) + ",\n";
  out += "  \"game\": " + Json(Utf8Of(w.game)) + ",\n";
  out += "  \"board\": " + Json(Utf8Of(w.board)) + ",\n";
  out += "  \"written\": \"" + records::web::TimeText(w.written) + "\",\n";
  out += "  \"league\": {\"id\": " + Json(w.league.league) +
         ", \"name\": " + Json(NameText(w.league.name)) +
         ", \"coordinator\": " + Json(w.league.coordinator) + ", \"this\": " + Json(w.league.self) +
         "},\n";
  out += "  \"month\": {\"year\": " + std::to_string(ym.year) +
         ", \"month\": " + std::to_string(ym.month) +
         ", \"name\": " + Json(door::MonthNameOf(ym.month)) +
         ", \"days\": " + std::to_string(DaysOfMonth(month)) + "},\n";
  // Spelled out as words, because JSON wants true or false and not the number a bool converts to.
  out += std::string("  \"counted\": ") + (w.view.counted ? "true" : "false") + ",\n";
  out += "  \"standings\": [";
  for (size_t i = 0; i < w.view.standings.size(); ++i) {
    const Standing& st = w.view.standings[i];
    const records::ResultRecord& r = st.result;
    // The comma comes before each entry but the first, so none trails after the last, which JSON
    // would not allow. Scores go through Points here and through PointsText in the page, so the
    // two formats can change apart.
    out += std::string(i == 0 ? "" : ",") + "\n    {\"rank\": " + std::to_string(i + 1) +
           ", \"board\": " + Json(Utf8Of(st.board)) + ", \"name\": " + Json(NameText(r.PlayerName)) +
           ", \"month_score\": " + Points(r.MonthScore) + ", \"bonus\": " + Points(r.Bonus) +
           ", \"total\": " + Points(st.Total()) +
           ", \"days_won\": " + std::to_string(records::DaysWonCount(r.DaysWon)) +
           ", \"days_played\": " + std::to_string(r.DaysPlayed) +
           ", \"tables_won\": " + std::to_string(r.HandsWon) + "}";
  }
  // With no players the bracket closes at once, giving "standings": []; otherwise it closes on a
  // line of its own.
  out += w.view.standings.empty() ? "]\n" : "\n  ]\n";
  return out + "}\n";
}

void WriteLeagueWeb(door::Session& s, const LeagueFile& league, const LeagueView& view) {
  // The time is taken once, so the page and the data carry the same moment even when the clock
  // moves on between the two writes.
  const LeagueWeb w{.game = s.program.GameTitle,
                    .board = s.settings.BBSName,
                    .league = league,
                    .view = view,
                    .written = s.env.Now()};
  // The data first: a page is never newer than the data beside it.
  s.env.ReplaceFile(records::web::WebFile(s, kLeagueDataName), LeagueJson(w));
  s.env.ReplaceFile(records::web::WebFile(s, kLeaguePageName), LeaguePage(w));
}

}  // namespace league
