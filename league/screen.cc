/*
 * Gathers the league standings of the session's month and draws them for a caller, page by page.
 * ReadLeagueView does the reading and lets a LeagueError from a damaged state out;
 * ShowLeagueStandings catches it, so the screen still appears, with no players on it.
 */
#include "league/screen.h"

#include <algorithm>

#include "door/message_library.h"
#include "door/output.h"
#include "formats/text.h"
#include "league/process.h"
#include "league/state.h"
#include "records/standings.h"

namespace league {

using formats::Padded;
using formats::RightAligned;

namespace {

// Entries of the message library.
constexpr int kMorePrompt = 19;
constexpr int kStandingsScreen = 111;
constexpr int kNotCounted = 112;
constexpr int kNoStandingsYet = 113;

}  // namespace

LeagueView ReadLeagueView(door::Session& s, const LeagueFile& league, const records::Records& r) {
  LeagueView view;
  view.month = MonthOfDate(r.data_month);
  // With no valid month there is nothing to look up: the view goes back empty and not counted, and
  // the state file is not read.
  if (view.month.empty()) return view;
  const State state = LoadState(s.env, league);
  // The coordinator merges afresh at each call. A member takes the coordinator's latest packet,
  // and its standings stay empty until one for this month is held.
  if (league.Coordinating()) {
    view.standings = StandingsOf(league, state, view.month);
  } else if (const Packet* p = state.Find(Kind::kStandings, league.coordinator, view.month)) {
    view.standings = DecodeStandings(p->body);
  }
  BoardData own;
  own.month = view.month;
  const std::string hands = records::HandsFile(s);
  // A missing hands file leaves own.hands empty instead of failing, and the coordinator's is not
  // read at all.
  if (!league.Coordinating() && s.env.Exists(hands)) own.hands = door::ReadDataFile(s, hands);
  view.counted = PlaysLeagueDecks(league, state, own);
  return view;
}

void ShowLeagueStandings(door::Session& s, const LeagueFile& league, const records::Records& r) {
  door::Proc proc(s, "ShowLeagueStandings");
  s.term.AbortCheck = false;
  LeagueView view;
  try {
    view = ReadLeagueView(s, league, r);
  } catch (const LeagueError& e) {
    // A damaged state file: the call goes on, and the sysop is told.
    s.env.WriteError(e.what());
    // The throw came before the assignment, so the view is still blank; the month is set again for
    // the title.
    view.month = MonthOfDate(r.data_month);
  }
  door::ShowMessage(s, kStandingsScreen, true);
  std::string title = league.name;
  if (!view.month.empty())
    title += ", " + MonthText(view.month);
  // Centres the title on an 80-column line: 30 characters start at column 25. At 80 or more the
  // sum gives 0 or less and is raised to column 1; the cast keeps the subtraction signed.
  door::ShowText(s, title, 3, std::max(1, 40 - static_cast<int>(title.size()) / 2), 11, -1);
  if (!view.counted) door::ShowMessage(s, kNotCounted, false);
  if (view.standings.empty()) {
    door::ShowMessage(s, kNoStandingsYet, false);
    records::AnyKeyToContinue(s);
    return;
  }
  // Twelve players from row 10 end at row 21, above the blanked row 23; a larger page size would
  // run into it.
  const records::Pages pages{.size = 12,
                             .first_row = 10,
                             .prompt = [&] { door::ShowMessage(s, kMorePrompt, false); },
                             .blank_row = 23,
                             .blank_col = 26,
                             .blank_width = 28};
  const bool whole = records::ShowPages(s, view.standings.size(), pages, [&](int position, int row) {
    const Standing& st = view.standings[static_cast<size_t>(position - 1)];
    // Only the rank is placed by row and column. The other fields follow at the cursor, so their
    // padded widths alone keep the columns in line.
    door::ShowText(s, formats::RankLabel(position, 0, 2), row, 2, 15, -1);
    door::ShowTextHere(s, Padded(st.board, 9), 11, -1);
    door::ShowTextHere(s, Padded(records::ShownName(st.result.PlayerName), 20), 14, -1);
    door::ShowTextHere(s, RightAligned(records::PointsText(st.result.MonthScore), 11), 15, -1);
    door::ShowTextHere(s, RightAligned(records::PointsText(st.result.Bonus), 9), -1, -1);
    door::ShowTextHere(s, RightAligned(records::PointsText(st.Total()), 12), -1, -1);
    door::ShowTextHere(s, RightAligned(std::to_string(st.result.DaysPlayed), 6), 14, -1);
  });
  if (whole) records::AnyKeyToContinue(s);
}

}  // namespace league
