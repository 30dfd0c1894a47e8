// The sysop's changes to the month's records, made outside any call (by
// rc_edit): a player renamed or deleted, a day of a player reset, the
// champions given again from the player file.
//
// A change is made as the nodes make theirs, at once and whole, or not at
// all. It holds the names table for as long as it works, so that no call
// takes a name meanwhile (a call that starts waits a moment), and refuses a
// name in play on a node. On a multi-node board it holds the maintenance
// marker (no node's upkeep or month change runs meanwhile) and the month's
// files as a node's save takes them, the players file first, then the
// champions file; on a single-node board, whose files take no locks, it is
// refused while any call is in play. Records are written in place, a whole
// file through Env::ReplaceFile. A change made rewrites the bulletins, as
// the end of a call does, and is logged as a sysop's edit (an entry of no
// call, as the nightly event's).
#pragma once

#include <string>
#include <vector>

#include "door/session.h"
#include "records/layouts.h"

namespace records {

// A change made, as the log's entry names it: "EVENT: Sysop Edit" with the
// time it began, and "OUT: " with the time and what it did.
inline constexpr char kEditEvent[] = "Sysop Edit";

// What a change came to: made, nothing to change, or refused.
enum class EditOutcome { kDone, kUnchanged, kRefused };

// What a change did, or why it did nothing, in one line of the system's
// words ("Renamed JOHN SMITH to JOHN SMYTHE, record 3 of 7").
struct EditResult {
  EditOutcome outcome = EditOutcome::kRefused;
  std::string text;
};

// Gives the player `old_name` the name `new_name` (as the records keep names:
// its first 30 characters, trimmed, in capitals), and the day titles he holds
// with it. Refused when there is no such player, when the new name is another
// player's or empty, or when either name is in play.
EditResult RenamePlayer(door::Session& s, const std::string& old_name, const std::string& new_name);

// Takes the player `name` out of the month: the records after his move up
// one, and each day he held or shared at its best score gets its title again
// from the records that remain (RetitleDays); the titles of the records that
// moved move with them. Refused when he is in play, or when a player whose
// record comes after his is (that call's record would move).
EditResult DeletePlayer(door::Session& s, const std::string& name);

// Day `day` of the player `name` as a new record holds it: no points (the
// month score loses them), no hands played, the day's hands back at
// `hands_per_day` (the free hands won that day, the hands above it, leave
// the free-hands count), not taken up (the days-played count loses it), so
// that he may play it again. The count of hands won, which the record keeps
// for the month alone, stays. The day's title is given again when he held or
// shared it.
EditResult ResetDay(door::Session& s, const std::string& name, int day, int hands_per_day);

// Every day title of the month given again from the player file
// (RetitleDays), and the all-time title to a month score above it, as the
// play gives them; written only when that changes the record.
EditResult RecomputeChamps(door::Session& s);

}  // namespace records
