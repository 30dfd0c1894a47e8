/*
 * Turns the player and champions records into finished lines with fixed columns in code page 437,
 * and converts text between that code page and UTF-8. The line builders only format the records
 * handed to them: they open no file and keep nothing between calls. Printed names and dates are
 * cleaned first and padded afterwards, while one byte is still one column. A caller that writes to
 * a UTF-8 terminal therefore converts a line last, once its padding is done.
 */
#include "edit/listing.h"

#include <cstdio>

#include "door/calendar.h"
#include "formats/text.h"
#include "platform/cp437.h"
#include "records/champions.h"
#include "records/records.h"

namespace edit {

using formats::Padded;
using formats::RightAligned;
using records::ChampRecord;
using records::PlayerRecord;
using records::PointsText;

namespace {

// Either a hand played or a score above zero is enough. DayLine needs this test because an
// untouched day's score of 0 would otherwise equal a best score of 0 and be shown as tied.
bool Played(const PlayerRecord& p, int day) {
  return p.HandsPlayed[day] > 0 || p.DayScore[day] > 0;
}

// The month functions of records take a Records, so the date is wrapped in one; every field but
// data_month keeps its default.
records::Records MonthOf(const ChampRecord& c) {
  records::Records month;
  month.data_month = c.LastMonthDate;
  return month;
}

}  // namespace

// Month 0 means that the date names no month. ChampionLines tests for the empty text this gives
// and words its line differently.
std::string MonthText(const ChampRecord& c) {
  const records::SessionMonth m = records::MonthOfSession(MonthOf(c));
  if (m.month == 0) return "";
  return door::MonthNameOf(m.month) + " " + std::to_string(m.year);
}

int DaysOf(const ChampRecord& c) { return records::DaysOfSession(MonthOf(c)); }

std::string Shown(const std::string& name) { return formats::Trim(records::ShownName(name)); }

std::string PlayerLine(const PlayerRecord& p, int record_no, bool in_play) {
  return RightAligned(std::to_string(record_no), 3) + "  " + Padded(Shown(p.PlayerName), 30) +
         "  " + RightAligned(PointsText(p.MonthScore), 11) + "  " +
         RightAligned(std::to_string(p.DaysPlayed), 4) + "  " + Padded(Shown(p.LastVisit), 10) +
         (in_play ? "  in play" : "");
}

std::vector<std::string> PlayerSummary(const PlayerRecord& p, int record_no, size_t players,
                                       const ChampRecord& c) {
  // The bonus is worked out from the champions record by record number and is not part of
  // MonthScore, so the total has to be added up here.
  const records::Amount bonus = records::ChampBonus(c, record_no);
  return {Shown(p.PlayerName) + ", record " + std::to_string(record_no) + " of " +
              std::to_string(players),
          "Month score " + PointsText(p.MonthScore) + " + bonus " + PointsText(bonus) + " = " +
              PointsText(records::AddAmount(p.MonthScore, bonus)),
          "Days played " + std::to_string(p.DaysPlayed) + ", hands won " +
              std::to_string(p.HandsWon) + ", free hands " + std::to_string(p.FreeHands) +
              ", last visit " + Shown(p.LastVisit)};
}

std::string DayLine(const PlayerRecord& p, int record_no, const ChampRecord& c, int day) {
  std::string title;
  // Record numbers start at 1, so 0 in DayChampRec matches no player and a tie is found by score
  // instead. With DayChampRec 0 and a best score of 500, a player who has 500 is tied and one who
  // has 400 gets no title.
  if (c.DayChampRec[day] == record_no) {
    title = "champion";
  } else if (c.DayChampRec[day] == 0 && Played(p, day) && p.DayScore[day] == c.DayChampScore[day]) {
    title = "tied";
  }
  // Two hands played of five allowed come out as " 2/5 ". The title is padded to 8, the length of
  // "champion", so that lines with and without a title are equally long.
  return RightAligned(std::to_string(day), 3) + "  " +
         RightAligned(PointsText(p.DayScore[day]), 10) + "  " +
         RightAligned(std::to_string(p.HandsPlayed[day]), 2) + "/" +
         Padded(std::to_string(p.HandsAllowed[day]), 2) + "  " +
         (p.DayDone[day] == records::kDayTakenUp ? "x" : " ") + "  " + Padded(title, 8);
}

std::vector<std::string> ChampionLines(const ChampRecord& c) {
  const std::string month = MonthText(c);
  return {"All-time champion      " + Padded(Shown(c.AllTimeName), 30) + " " +
              RightAligned(PointsText(c.AllTimeScore), 11) + "  " + Shown(c.AllTimeDate),
          "Last month's champion  " + Padded(Shown(c.LastMonthName), 30) + " " +
              RightAligned(PointsText(c.LastMonthScore), 11) + "  " + Shown(c.LastMonthDate),
          "The titles of " + (month.empty() ? std::string("this month") : month) +
              "; the upkeep last ran on day " + std::to_string(c.LastMaintDay)};
}

// An unmarked day ends in two blanks, as wide as " *", which keeps the lines the same length.
std::string TitleLine(const ChampRecord& c, int day, bool mark) {
  return RightAligned(std::to_string(day), 3) + "  " + Padded(Shown(c.DayChampName[day]), 20) +
         " " + RightAligned(PointsText(c.DayChampScore[day]), 10) + (mark ? " *" : "  ");
}

std::string Utf8(const std::string& cp437) {
  std::string out;
  for (char c : cp437) out += platform::Cp437GlyphUtf8(static_cast<uint8_t>(c));
  return out;
}

std::string FromUtf8(const std::string& text) {
  std::string out;
  // The loop has no step of its own: DecodeUtf8 moves `at` past the character it reads.
  for (size_t at = 0; at < text.size();) {
    const std::optional<char32_t> cp = platform::DecodeUtf8(text, at);
    // One character that fails gives back the whole text as it came, never a mix of converted and
    // unconverted bytes.
    if (!cp) return text;
    const std::optional<uint8_t> ch = platform::UnicodeToCp437(*cp);
    if (!ch) return text;
    out += static_cast<char>(*ch);
  }
  return out;
}

}  // namespace edit
