/*
 * Draws the report screens on the caller's terminal: the champions with the month's standings, the
 * score card of one day and the day champions. The two ranked screens read the players into a
 * vector, rank it as a list of indices into that vector, and hand ShowPages a line drawer that
 * goes from position to index to record. ShowPages does the paging and tells its caller whether
 * the list ran to its end, which decides if a closing key is waited for. The month screen needs no
 * ranking and walks the champion record day by day. Each screen clears s.term.AbortCheck before it
 * draws.
 */
#include "records/standings.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/calendar.h"
#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "formats/text.h"
#include "records/bulletins.h"
#include "records/champions.h"
#include "records/players.h"

namespace records {

using formats::Padded;
using formats::RightAligned;

namespace {

// Entries of the message library.
constexpr int kMorePrompt = 19;
constexpr int kChampionsScreen = 26;
constexpr int kNoSuchDay = 37;
constexpr int kScoreCardQuestion = 38;

// The month the session belongs to: that of its data (r.data_month), which a
// session running past the end of a month keeps; the clock's only when no
// data month is known.
SessionMonth MonthOf(door::Session&, const Records& r) { return MonthOfSession(r); }

int DaysOf(const SessionMonth& m) { return door::DaysInMonthOf(m.month, m.year); }

// A champion's line, centred on the 80 columns by the length of its texts.
void ChampionLine(door::Session& s, int row, const char* label, const std::string& stored_name,
                  Amount score, int fixed) {
  const std::string points = PointsText(score);
  const std::string name = formats::Trim(ShownName(stored_name));
  // `fixed` counts the characters that do not vary: the label, "is " and " with ". For "All Time
  // Champion " that is 18 + 3 + 6 = 27, so a changed label needs a changed number at the call.
  // With a name of 10 and points of 5 characters the line is 42 long, half is 21, and it starts in
  // column 19.
  const long half = formats::RoundHalfEven(
      static_cast<double>(name.size() + points.size() + static_cast<size_t>(fixed)) / 2.0);
  // A line too long to centre starts in column 1 instead of left of the screen.
  const int col = static_cast<int>(std::max(1L, 40 - half));
  door::ShowText(s, label, row, col, 14, -1);
  door::ShowTextHere(s, "is ", 12, -1);
  door::ShowTextHere(s, name, 11, -1);
  door::ShowTextHere(s, " with ", 12, -1);
  door::ShowTextHere(s, points, 11, -1);
}

}  // namespace

// An empty list draws nothing, asks nothing and returns true. p.size must be above zero, since
// rows and page ends are taken modulo it.
bool ShowPages(door::Session& s, size_t count, const Pages& p,
               const std::function<void(int position, int row)>& line) {
  const size_t page = static_cast<size_t>(p.size);
  for (size_t i = 1; i <= count; ++i) {
    // Positions count from 1 and rows repeat on each page: with 12 lines from row 10, position 12
    // lands on row 21 and position 13 on row 10 again.
    line(static_cast<int>(i), p.first_row + static_cast<int>((i - 1) % page));
    // The question comes only after a full page with more to follow: 24 entries at 12 a page ask
    // once, after the twelfth, and not again at the end.
    if (i % page != 0 || i == count) continue;
    p.prompt();
    const platform::Key key = door::GetKey(s, door::CharSet::kLettersDigits);
    // Any key other than A goes on. After A the question and the page are left standing.
    if (key.Upper() == 'A') return false;
    door::ShowText(s, std::string(p.blank_width, ' '), p.blank_row, p.blank_col, -1, -1);
    door::ShowTextHere(s, "", -1, 0);
    // The whole page is cleared, not just the lines about to be drawn, or a shorter last page
    // would keep the tail of the one before.
    door::ClearLine(s, p.first_row, 1, p.first_row + p.size - 1);
  }
  return true;
}

void AnyKeyToContinue(door::Session& s) {
  door::ShowText(s, "* ", 23, 25, 12, -1);
  door::ShowTextHere(s, "Press ", 15, -1);
  door::ShowTextHere(s, "Any Key ", 14, -1);
  door::ShowTextHere(s, "to continue", 15, -1);
  door::ShowTextHere(s, " *", 12, -1);
  door::GetKey(s, door::CharSet::kLettersDigits);
  // The 29 blanks are the length of the five pieces above, 2 + 6 + 8 + 11 + 2; they change
  // together.
  door::ShowText(s, std::string(29, ' '), 23, 25, -1, -1);
}

void ShowChampions(door::Session& s, Records& r, bool save_first) {
  door::Proc proc(s, "ShowChampions");
  // The screen is drawn whole: keys typed meanwhile wait for its questions.
  s.term.AbortCheck = false;
  // The save has to come before ReadPlayers below: the standings are taken from what that returns,
  // not from the record in r.Player.
  if (save_first) {
    try {
      SavePlayer(s, r);
    } catch (const MonthClosed&) {
      EndForClosedMonth(s);
    }
  }
  door::ShowMessage(s, kChampionsScreen, true);
  ChampionLine(s, 3, "All Time Champion ", r.Champs.AllTimeName, r.Champs.AllTimeScore, 27);
  ChampionLine(s, 5, "Last Months Champion ", r.Champs.LastMonthName, r.Champs.LastMonthScore,
               30);

  // The ranking holds indices into `players`, so this vector must stay unchanged until the last
  // line is drawn.
  const std::vector<PlayerRecord> players = ReadPlayers(s);
  const std::vector<RankedPlayer> ranked = RankPlayers(r.Champs, players);
  // Held within 1 to 31 because it indexes DayScore, which is addressed by the day number itself,
  // without subtracting one.
  const int today = std::clamp(r.Today, 1, 31);
  const Pages pages{.size = 12,
                    .first_row = 10,
                    .prompt = [&] { door::ShowMessage(s, kMorePrompt, false); },
                    .blank_row = 23,
                    .blank_col = 26,
                    .blank_width = 28};
  const bool whole = ShowPages(s, ranked.size(), pages, [&](int position, int row) {
    const RankedPlayer& ranked_player = ranked[static_cast<size_t>(position - 1)];
    const PlayerRecord& p = players[ranked_player.index];
    door::ShowText(s, formats::RankLabel(position, 0, 2), row, 2, 15, -1);
    door::ShowTextHere(s, Padded(ShownName(p.PlayerName), 20), 14, -1);
    door::ShowTextHere(s, RightAligned(PointsText(p.MonthScore), 11), 15, -1);
    door::ShowTextHere(s, RightAligned(PointsText(ranked_player.bonus), 9), -1, -1);
    door::ShowTextHere(s, RightAligned(PointsText(ranked_player.total), 12), -1, -1);
    door::ShowTextHere(s, RightAligned(std::to_string(p.HandsWon), 4), 14, -1);
    door::ShowTextHere(s, RightAligned(std::to_string(p.DaysPlayed), 6), -1, -1);
    door::ShowTextHere(s, RightAligned(PointsText(p.DayScore[static_cast<size_t>(today)]), 10),
                       15, -1);
  });
  // A caller who stopped the list with A has already pressed a key and is not asked for another.
  if (whole) AnyKeyToContinue(s);
}

bool ShowScoreCard(door::Session& s, Records& r) {
  door::Proc proc(s, "ShowScoreCard");
  s.term.AbortCheck = false;
  door::ShowMessage(s, kScoreCardQuestion, false);
  const int today = std::clamp(r.Today, 1, 31);
  // Always two digits, to fill the field of width 2: day 7 gives "07", day 21 gives "21".
  const std::string preset{static_cast<char>('0' + today / 10), static_cast<char>('0' + today % 10)};
  const std::string answer = door::GetInput(s, door::Field{.row = 13,
                                                           .col = 50,
                                                           .fg = 15,
                                                           .bg = 0,
                                                           .width = 2,
                                                           .chars = door::CharSet::kDigits,
                                                           .text = preset,
                                                           .position_echo = true});
  const SessionMonth month = MonthOf(s, r);
  const int day = formats::DecimalValue(answer);
  // The limit is the length of the session's month, so 31 is refused in a month of 30 days. It
  // also keeps the day a valid index for DayScore. The screen is cleared only after this check,
  // which is why a refusal can leave it standing.
  if (day < 1 || day > DaysOf(month)) {
    door::ShowMessage(s, kNoSuchDay, false);
    return false;
  }

  door::ShowText(s, "", 1, 1, door::kClearScreen, 0);
  const std::string name = door::MonthNameOf(month.month) + " " + door::DayWithSuffix(day);
  // Built only to measure the title, which is drawn in coloured pieces below: 24 characters would
  // start in column 40 - 12 = 28. The pieces must add up to this same text.
  const std::string title = "* " + name + " Score Card *";
  door::ShowText(s, "* ", 1, 40 - static_cast<int>(title.size()) / 2, 14, -1);
  door::ShowTextHere(s, name, 14, -1);
  door::ShowTextHere(s, " Score Card ", 15, -1);
  door::ShowTextHere(s, "*", 14, -1);
  door::ShowText(s, std::string(48, '\xDF'), 2, 16, 5, -1);
  door::ShowText(s, "Rank         Player                   Score", 3, 18, 15, -1);
  door::ShowText(s, std::string(48, '\xCD'), 4, 16, 5, -1);
  door::ShowText(s, std::string(48, '\xDF'), 21, 16, -1, -1);

  const std::vector<PlayerRecord> players = ReadPlayers(s);
  // The scores are copied out in player order, so that an index from RankedOrder fits both `score`
  // and `players`.
  std::vector<Amount> score(players.size());
  for (size_t i = 0; i < players.size(); ++i)
    score[i] = players[i].DayScore[static_cast<size_t>(day)];
  const std::vector<size_t> order = RankedOrder(score);
  // The text leaves gaps in its brackets and the two letters are put in afterwards in their own
  // colour. It starts in column 28, so the gaps fall on columns 31 and 44; moving or rewording it
  // moves those too.
  auto prompt = [&] {
    door::ShowText(s, "* ", 22, 28, 13, -1);
    door::ShowTextHere(s, "[ ]ontinue   [ ]bort", 5, -1);
    door::ShowTextHere(s, " *", 13, -1);
    door::ShowText(s, "C", 22, 31, 15, -1);
    door::ShowText(s, "A", 22, 44, -1, -1);
  };
  // The lines take rows 6 to 19, above the rule on row 21. The blanking covers columns 26 to 53,
  // around the question in columns 28 to 51.
  const Pages pages{.size = 14,
                    .first_row = 6,
                    .prompt = prompt,
                    .blank_row = 22,
                    .blank_col = 26,
                    .blank_width = 28};
  const bool whole = ShowPages(s, order.size(), pages, [&](int position, int row) {
    const size_t i = order[static_cast<size_t>(position - 1)];
    door::ShowText(s, formats::RankLabel(position, 0, 3), row, 18, 15, -1);
    door::ShowTextHere(s, Padded(ShownName(players[i].PlayerName), 24), 11, -1);
    // A score that is not above zero reads "Not Played", whatever the reason for it.
    door::ShowTextHere(s, RightAligned(score[i] > 0 ? PointsText(score[i]) : "Not Played", 14),
                       15, -1);
  });
  // Stopped with A: no closing key, but still true, because the score card has replaced the menu's
  // screen.
  if (!whole) return true;

  door::ShowText(s, "Press any key to continue...", 22, 26, 15, -1);
  door::GetKey(s, door::CharSet::kLettersDigits);
  door::ShowText(s, std::string(28, ' '), 22, 26, -1, -1);
  return true;
}

void ShowMonthChamps(door::Session& s, Records& r) {
  door::Proc proc(s, "ShowMonthChamps");
  s.term.AbortCheck = false;
  const SessionMonth month = MonthOf(s, r);
  const std::string name = door::MonthNameOf(month.month);
  door::ShowText(s, "", 1, 1, door::kClearScreen, 0);
  const int col = 40 - static_cast<int>(("- Daily Champs For " + name + " -").size()) / 2;
  door::ShowText(s, "- Monthly Champs For ", 1, col, 15, -1);
  door::ShowTextHere(s, name, 12, -1);
  door::ShowTextHere(s, " -", 15, -1);
  door::ShowText(s, std::string(78, '\xDF'), 2, 2, 13, -1);
  door::ShowText(s,
                 "Day    Player                  Score    Day    Player                  Score", 3,
                 3, 14, -1);
  door::ShowText(s, std::string(78, '\xCD'), 4, 2, 13, -1);
  door::ShowText(s, std::string(78, '\xDF'), 21, 2, -1, -1);

  const ChampRecord& c = r.Champs;
  const int days = DaysOf(month);
  for (int d = 1; d <= days; ++d) {
    const size_t day = static_cast<size_t>(d);
    // Two days share a row, the odd one on the left: days 1 and 2 are on row 5, and day 31 is
    // alone on row 20, just above the rule.
    const int row = 5 + (d - 1) / 2;
    const int cell_col = d % 2 == 1 ? 2 : 42;
    // One-digit days get a leading blank so that the columns after them line up.
    door::ShowText(s, (d < 10 ? " " : "") + door::DayWithSuffix(d), row, cell_col, 15, -1);
    // The star stands for every state other than kDayTakenUp, and the loop covers the whole month,
    // not just the days up to today.
    door::ShowTextHere(s, r.Player.DayDone[day] != kDayTakenUp ? " * " : "   ", 2, -1);
    door::ShowTextHere(s, Padded(ShownName(c.DayChampName[day]), 20), 11, -1);
    door::ShowTextHere(s, RightAligned(PointsText(c.DayChampScore[day]), 10), 12, -1);
  }

  door::ShowText(s, "* ", 22, 22, 2, -1);
  door::ShowTextHere(s, "Denotes days you have not played.", 12, -1);
  door::ShowText(s, "Press any key to continue...", 23, 26, 15, -1);
  door::GetKey(s, door::CharSet::kLettersDigits);
}

}  // namespace records
