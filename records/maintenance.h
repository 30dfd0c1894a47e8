// The tournament's calendar, run at the start of every session: the first
// set-up of the data, a lost hands file, the first session of a day, and
// the month change with its bonuses, results and champions.
#pragma once

#include <functional>

#include "door/session.h"
#include "records/hands_file.h"
#include "records/records.h"

namespace records {

// What one run of the maintenance did itself: nothing at all when the day's
// work had been done already (by this program or another node).
struct MaintenanceWork {
  bool set_up = false;        // the tournament's files made for the first time
  bool month_closed = false;  // a month closed (or a change cut short finished)
  bool decks_shuffled = false;
  bool day_begun = false;  // the first maintenance of the day noted
  bool Done() const { return set_up || month_closed || decks_shuffled || day_begun; }
};

// Sets r.Today and r.PlayDay, does what the calendar asks for, and leaves
// r.Champs and r.data_month loaded. On a multi-node board the work is done by
// one node at a time, under the maintenance marker; a node that waits for
// another's maintenance more than 15 seconds ends the session (reason 99).
// A month change runs r.before_month_change first, under the marker, while
// the closing month's files are all there.
MaintenanceWork RunMaintenance(door::Session& s, Records& r, const Draw& draw = SystemDraw());

// Runs `work` holding the maintenance marker as a node's maintenance holds
// it, for a program that changes the month's files outside any call
// (rc_edit): no node starts its maintenance meanwhile (one that needs it
// waits, as for another node's). False, running nothing, when a node holds
// the marker now; one that nobody holds is taken over.
bool WithMaintenanceMarker(door::Session& s, const std::function<void()>& work);

// The results of a month and the champions record of the next, from the
// month's players and champions, as the month change writes them: the
// results of every player with a positive score, in record order; last
// month's champion (the highest total with bonus, the first of equal ones)
// and the all-time champion. The new record's results_month names the month
// closed (the month of the old record's LastMonthDate).
struct MonthEnd {
  std::string results;  // the .RES file
  ChampRecord champs;   // the new month's record
};
MonthEnd CloseMonth(const std::vector<PlayerRecord>& players, const ChampRecord& champs,
                    const platform::LocalTime& now);

}  // namespace records
