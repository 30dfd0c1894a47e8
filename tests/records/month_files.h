// A month's files built by hand for the tests of its upkeep: players, the
// champions record as a month leaves it, and decks in order.
#pragma once

#include <cstdint>
#include <string>

#include "records/layouts.h"

namespace records::testing {

inline Amount Points(int64_t points) { return points * 10000; }

// A player of November 1994 who scored `points`, all on the 2nd.
inline PlayerRecord Player(const std::string& name, int64_t points, int days_played = 1,
                           int hands_won = 0, int free_hands = 0) {
  PlayerRecord p;
  p.PlayerName = name;
  p.MonthScore = Points(points);
  p.DayScore[2] = Points(points);
  p.DaysPlayed = static_cast<int16_t>(days_played);
  p.HandsWon = static_cast<int16_t>(hands_won);
  p.FreeHands = static_cast<int16_t>(free_hands);
  for (int d = 1; d <= 31; ++d) p.HandsAllowed[d] = 3;
  p.LastVisit = "11-20-1994";
  return p;
}

// A month's record as the month has left it: CAROL last month's champion,
// DAVE the all-time one, nobody champion of any day yet.
inline ChampRecord OldMonth(const std::string& data_month, int last_maint_day) {
  ChampRecord c;
  c.LastMonthName = "CAROL";
  c.LastMonthScore = Points(30000);
  c.LastMonthDate = data_month;
  c.AllTimeName = "DAVE";
  c.AllTimeScore = Points(100000);
  c.AllTimeDate = "06-01-1994";
  for (int d = 1; d <= 31; ++d) c.DayChampName[d] = "Nobody Yet";
  c.LastMaintDay = static_cast<int16_t>(last_maint_day);
  return c;
}

inline void DayChampion(ChampRecord& c, int day, int record_no, const std::string& name,
                        int64_t points) {
  c.DayChampRec[day] = static_cast<uint16_t>(record_no);
  c.DayChampName[day] = name;
  c.DayChampScore[day] = Points(points);
}

// `days` days of decks in which every hand lies in order: 1, 2, ... 52.
inline std::string OrderedDecks(int days) {
  std::string day(1166, '\0');
  for (int h = 1; h <= 10; ++h)
    for (int p = 1; p <= 52; ++p) day[2 * (h + 11 * p)] = static_cast<char>(p);
  std::string all;
  for (int d = 0; d < days; ++d) all += day;
  return all;
}

}  // namespace records::testing
