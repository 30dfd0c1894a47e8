// The champions file: the day champions of the month, last month's champion
// and the all-time champion, in one 1382-byte record.
#pragma once

#include <string>
#include <vector>

#include "door/session.h"
#include "records/records.h"

namespace records {

inline constexpr int64_t kDayChampBonusPoints = 5000;

// A new champions record: "No Champ", "Nobody", every day "Nobody Yet", the
// data month the first of the current month.
ChampRecord NewChampRecord(const platform::LocalTime& now);

// 5000 points for every day whose champion is record `record_no`.
Amount ChampBonus(const ChampRecord& champs, int record_no);

// A day's title as the quits of the day have left it: held by one player,
// tied between two or more, or nobody's yet, with the best score.
struct DayTitle {
  int holder = 0;  // the champion's number among the players; 0: nobody alone
  bool tied = false;
  Amount score = 0;
};

// The title after `player` (from 1) quits the day with `score`: a higher
// score takes it, an equal score of someone else ties it (the champion keeps
// it on an equal score of his own), a lower one changes nothing.
DayTitle NextDayTitle(const DayTitle& title, int player, Amount score);

// Writes `champs` as the champions record, in place, holding the file for
// the moment it writes.
void WriteChamps(door::Session& s, const ChampRecord& champs);

// The day's title as a player's score of the day gives it when he quits:
// a higher score than the best takes the title, an equal score of someone
// else makes the day "Player's Tied" (a tie earns nobody the bonus); the
// champion keeps it on an equal score of his own. True when `c` changed.
bool OfferDayScore(ChampRecord& c, int day, int record_no, const std::string& name,
                   Amount score);

// The all-time title for a month score (without bonus) above the best so
// far, set on `date`. True when `c` changed.
bool OfferMonthScore(ChampRecord& c, const std::string& name, Amount month_score,
                     const std::string& date);

// The titles of `days` (1-31) given again from the player file, as the play
// gives them: each day starts from nobody ("Nobody Yet", 0) and every player
// who played it (a hand dealt, or points) offers his score of the day in
// record order, as OfferDayScore takes it when he quits. The titles do not
// hang on the order: the best score held alone is the champion's, a best
// score held by two or more (0 among them, by anyone who played) a tie.
void RetitleDays(ChampRecord& c, const std::vector<PlayerRecord>& players,
                 const std::vector<int>& days);

// When the caller quits: the day's title for a higher score (an equal score
// of someone else makes the day "Player's Tied"; the champion keeps it on an
// equal score of his own), and the all-time title for a higher month score.
// Throws MonthClosed (writing nothing) when the month has closed.
void UpdateChamps(door::Session& s, Records& r);

}  // namespace records
