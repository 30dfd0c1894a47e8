// What the competition keeps for one session: the caller's player record,
// today and the day being played, the champions, and the month the session
// belongs to; with the names of the files and how they are shared.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/program.h"
#include "door/session.h"
#include "records/layouts.h"

namespace records {

// The ends of a session the records decide.
inline constexpr door::ExitReason kMaintenanceWait{99};  // another node's maintenance never ended
inline constexpr door::ExitReason kMonthClosed{98};      // another node closed the session's month
inline constexpr door::ExitReason kNameInPlay{97};       // the caller's name is in play on another node
inline constexpr door::ExitReason kPlayerFileFull{96};   // no record can be given to a new player

// Thrown by a write of the records when the month it belongs to has been
// closed by another node since this session began: nothing was written.
struct MonthClosed {};

struct Records {
  int HandsPerDay = 1;  // the setting new records start with
  int maintenance_message = 0;  // the library entry shown while maintenance works (0: none)

  PlayerRecord Player;
  int PlayerRecNo = 0;  // 0: no record in the file yet
  bool CanPlayToday = false;
  int MissedDays = 0;
  int AheadDays = 0;
  Amount BonusTotal = 0;

  int Today = 1;    // day of the month
  int PlayDay = 1;  // the day whose hands are played
  // The date maintenance read at the start of the session (mm-dd-yyyy): the
  // date of every rule and screen of the session, however long it runs.
  std::string today_date;
  ChampRecord Champs;
  // The champions record's LastMonthDate when maintenance ended: the month
  // whose files this session reads and writes.
  std::string data_month;

  DayHands hands;  // the working decks

  // The caller's slot in the names file, held locked from before any record
  // is touched to the end of the program (null when nothing is held).
  std::shared_ptr<platform::File> name_in_play;

  // Bulletins the program writes with the board's, at the same moments (the
  // league's, on a board in a league); none when not set.
  std::function<void(door::Session&, const Records&)> more_bulletins;
  // Work the program does before a month change reads and removes the
  // closing month's files (the league's mail, on a board in a league, sends
  // the month's last scores); none when not set.
  std::function<void(door::Session&)> before_month_change;
};

// The month and year the session plays in: those of the data month (the
// champions record's LastMonthDate), or of the session's date before
// maintenance has read it; 0 when neither is a date.
struct SessionMonth {
  int month = 0;  // 1-12
  int year = 0;
};
SessionMonth MonthOfSession(const Records& r);
// The days of that month (31 when it cannot be told).
int DaysOfSession(const Records& r);

// The indexes (from 0) of `keys`, highest key first; equal keys keep the
// order of their records: the ranking of every list of the game.
std::vector<size_t> RankedOrder(const std::vector<Amount>& keys);

// The files, by the program's short name.
std::string HandsFile(const door::Session& s);      // .HND
std::string PlayersFile(const door::Session& s);    // .DAT
std::string ChampionsFile(const door::Session& s);  // .CHP
std::string ResultsFile(const door::Session& s);    // .RES
std::string MarkerFile(const door::Session& s);     // .TMP
std::string NamesFile(const door::Session& s);      // .LCK

// Sharing on a multi-node board (none at all on a single node): readers
// share, writers keep the others out for the moment they write.
platform::Sharing Reading(const door::Session& s);
platform::Sharing Writing(const door::Session& s);

// The champions record as it is on disk. A file shorter than its record is
// RunError 59.
ChampRecord ReadChamps(door::Session& s);
// Throws MonthClosed unless the champions record still names the session's
// month (and no month change is being finished).
void CheckMonth(door::Session& s, const Records& r);

// Tells the caller that the month has closed and ends the session, which
// then writes no records.
[[noreturn]] void EndForClosedMonth(door::Session& s);

// What the closing sequence writes for a session that involved play: the
// caller's record, the day's title, the bulletins. Nothing when the month
// has closed meanwhile.
void CloseSessionRecords(door::Session& s, Records& r);

// A pause that does not act on the line: maintenance runs to its end, and a
// dropped line is acted on at the next wait after it. `key_ends`: a key
// ends it early.
void Pause(door::Session& s, double seconds, bool key_ends);

}  // namespace records
