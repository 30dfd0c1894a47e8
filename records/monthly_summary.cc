/*
 * Shows last month's results as a ranked, paged list and writes nothing back to the records.
 * ShowMonthlySummary settles the month's name, turns away when there is no results file, then
 * reads the records, draws the frame once and ranks them. Ranking moves no records: RankResults
 * yields indexes, and the same index picks both the record and its total for ShowLine. Between
 * pages NextPage clears only the list rows, so the frame from DrawFrame stays up throughout.
 */
#include "records/monthly_summary.h"

#include <string>
#include <vector>

#include "door/calendar.h"
#include "door/input.h"
#include "door/output.h"
#include "formats/text.h"
#include "platform/run_error.h"
#include "records/calendar_view.h"

namespace records {

using formats::Padded;
using formats::RightAligned;

namespace {

// These values depend on each other: 16 lines from row 6 end at row 21, just inside the frame's
// rules on rows 5 and 22. Changing one means changing the others and the frame.
constexpr int kPageLines = 16;
constexpr int kFirstListRow = 6;
constexpr int kLastListRow = 21;
constexpr int kPromptRow = 23;

void NotAvailable(door::Session& s, const std::string& month) {
  // Centres the message on column 40: for "March", (5 + 38) / 2 is 21, so it starts at column 19.
  const int col = 40 - (static_cast<int>(month.size()) + 38) / 2;
  door::ShowText(s, "Monthly Summary For ", 12, col, 5, 0);
  door::ShowTextHere(s, month, 15, -1);
  door::ShowTextHere(s, " Not Available...", 5, -1);
  door::TimeDelay(s, 3.0, true);
}

void DrawFrame(door::Session& s, const std::string& month) {
  const std::string game = s.program.GameTitle + " ";
  // Built only to measure the line. The same pieces are then shown one by one, each in its own
  // colour, so a change to one must be made in both places.
  const std::string title = "* " + game + "Monthly Summary For " + month + " *";
  door::ShowText(s, "* ", 1, 40 - static_cast<int>(title.size()) / 2, 12, 0);
  door::ShowTextHere(s, game, 15, -1);
  door::ShowTextHere(s, "Monthly Summary For ", 14, -1);
  door::ShowTextHere(s, month, 15, -1);
  door::ShowTextHere(s, " *", 12, -1);
  door::ShowText(s, std::string(79, '\xDF'), 2, 1, 5, -1);
  door::ShowText(s, "Rank       Players         Monthly    Monthly    Total Days   Days  Hands Free",
                 3, 1, 15, -1);
  door::ShowText(s, " ##         Name            Score   +  Bonus  =  Score Champ Played  Won  Hands",
                 4, 1, 15, -1);
  door::ShowText(s, std::string(79, '\xCD'), 5, 1, 5, -1);
  door::ShowText(s, std::string(79, '\xDF'), 22, 2, -1, -1);
}

// The widths line the values up under the two heading rows of DrawFrame. The total is passed in,
// not added up again, so the figure shown is the one the ranking used.
void ShowLine(door::Session& s, int rank, int row, const ResultRecord& result, Amount total) {
  door::ShowText(s, formats::RankLabel(rank, 0, 1), row, 2, 15, -1);
  door::ShowTextHere(s, Padded(ShownName(result.PlayerName), 20), 14, 0);
  door::ShowTextHere(s, RightAligned(PointsText(result.MonthScore), 9), 15, -1);
  door::ShowTextHere(s, RightAligned(PointsText(result.Bonus), 10), -1, -1);
  door::ShowTextHere(s, RightAligned(PointsText(total), 11), -1, -1);
  door::ShowTextHere(s, RightAligned(std::to_string(DaysWonCount(result.DaysWon)), 3), 14, -1);
  door::ShowTextHere(s, RightAligned(std::to_string(result.DaysPlayed), 6), -1, -1);
  door::ShowTextHere(s, RightAligned(std::to_string(result.HandsWon), 7), -1, -1);
  door::ShowTextHere(s, RightAligned(std::to_string(result.FreeHands), 6), -1, -1);
}

// After a full page: false when the caller aborts.
bool NextPage(door::Session& s) {
  door::ShowText(s, "* ", kPromptRow, 28, 13, -1);
  door::ShowTextHere(s, "[ ]ontinue   [ ]bort ", 5, -1);
  door::ShowTextHere(s, "*", 13, -1);
  // The letters go into the blanks between the brackets: the prompt starts at column 28, which
  // puts those blanks at columns 31 and 44.
  door::ShowText(s, "C", kPromptRow, 31, 15, -1);
  door::ShowText(s, "A", kPromptRow, 44, -1, -1);
  const platform::Key key = door::GetKey(s, door::CharSet::kLettersDigits).Upper();
  // Only A ends the list; whatever else GetKey returns goes on to the next page.
  if (key == 'A') return false;
  door::ShowText(s, std::string(28, ' '), kPromptRow, 26, -1, -1);
  door::ShowTextHere(s, "", -1, 0);
  // Without this a short last page would leave lines of the page before it below its own.
  door::ClearLine(s, kFirstListRow, 1, kLastListRow);
  return true;
}

}  // namespace

int DaysWonCount(const std::string& days_won) {
  int count = 0;
  // Takes at most 31 pairs, and the first test keeps an odd last character from being read as a
  // pair. "03071200" counts 3: the pair 00 ends it.
  for (size_t at = 0; at + 1 < days_won.size() && at < 62; at += 2) {
    if (formats::DecimalValue(days_won.substr(at, 2)) <= 0) break;
    ++count;
  }
  return count;
}

std::vector<ResultRecord> ReadResults(door::Session& s) {
  const std::string name = ResultsFile(s);
  if (!s.env.Exists(name)) return {};
  const std::string bytes = door::ReadDataFile(s, name);
  // Checked before any decoding, so each slice below is a full record. An empty file passes and
  // gives no records.
  if (bytes.size() % kResultRecordSize != 0)
    throw platform::RunError(platform::kBadRecordLength,
                             name + ": " + std::to_string(bytes.size()) +
                                 " bytes are no whole number of 114-byte records");
  std::vector<ResultRecord> results;
  for (size_t at = 0; at < bytes.size(); at += kResultRecordSize)
    results.push_back(ResultRecord::Decode(std::string_view(bytes).substr(at, kResultRecordSize)));
  return results;
}

RankedResults RankResults(const std::vector<ResultRecord>& results) {
  RankedResults ranked;
  // Totals stay in record order, so totals[i] belongs to results[i]. Totals of 50, 80 and 50 give
  // the order 1, 0, 2.
  for (const ResultRecord& result : results)
    ranked.totals.push_back(AddAmount(result.MonthScore, result.Bonus));
  ranked.order = RankedOrder(ranked.totals);
  return ranked;
}

std::string ResultsMonthName(const Records& r) {
  const int month = r.Champs.results_month;
  if (month >= 1 && month <= 12) return door::MonthNameOf(month);
  const int session = MonthOfSession(r).month;
  if (session < 1) return "";
  // January wraps round to December of the year before; a session in month 3 gives month 2.
  return door::MonthNameOf(session == 1 ? 12 : session - 1);
}

void ShowMonthlySummary(door::Session& s, Records& r) {
  door::Proc proc(s, "ShowMonthlySummary");
  door::ShowText(s, "", 1, 1, door::kClearScreen, 0);
  const std::string month = ResultsMonthName(r);
  if (!s.env.Exists(ResultsFile(s))) return NotAvailable(s, month);

  const std::vector<ResultRecord> results = ReadResults(s);
  DrawFrame(s, month);

  const RankedResults ranked = RankResults(results);
  for (size_t i = 0; i < ranked.order.size(); ++i) {
    const int line = static_cast<int>(i % kPageLines);
    const size_t at = ranked.order[i];
    ShowLine(s, static_cast<int>(i) + 1, kFirstListRow + line, results[at], ranked.totals[at]);
    // Asks only when more entries follow: 16 results go straight to the closing prompt, while 17
    // ask once after the sixteenth. Aborting skips the closing prompt too.
    if (line == kPageLines - 1 && i + 1 < ranked.order.size() && !NextPage(s)) return;
  }

  door::ShowText(s, "Press any key to continue...", kPromptRow, 26, 15, -1);
  door::GetKey(s, door::CharSet::kLettersDigits);
  door::ShowText(s, std::string(28, ' '), kPromptRow, 26, -1, -1);
}

}  // namespace records
