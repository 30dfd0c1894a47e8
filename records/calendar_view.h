// The player's calendar: the session's month with the state of every day,
// and the choice of another day to play (a missed day, or a day ahead).
#pragma once

#include "door/session.h"
#include "records/records.h"

namespace records {



// The weekday of the first day of `month` in `year`, 0 Sunday ... 6
// Saturday, counted from Sunday 1 January 1899 by the Gregorian calendar.
int FirstWeekday(int month, int year);

// Draws the session's month with the state of each day of r.Player ("o"
// not taken up, "x" taken up, "h" taken up with hands left, "u" not to be
// chosen), asks whether the caller wants to play another day and which,
// and asks again until the day may be taken. Days up to r.Today may be
// chosen, every day of the month when r.Today is at least `play_ahead_day`
// (the working value, which the offer sets beyond the month while missed
// days remain); a day taken up may be chosen again while it has hands left.
// `extra_days` (the setting) is shown. Returns the day, with its DayDone
// set in r.Player (the caller saves the record), or 0 when the caller
// declines.
int PickDay(door::Session& s, Records& r, int extra_days, int play_ahead_day);

}  // namespace records
