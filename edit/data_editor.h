// The data editor's full screen: the month's players, one player's days and
// the champions, on the screen, key and field machinery of rc_setup, every
// screen text an entry of the message library. A change is asked for with
// a key, then made only when the sysop answers Y to its question; it is
// made as a subcommand makes it (records/edits.h) and its outcome shown.
#pragma once

#include "door/session.h"

namespace edit {

// The message library's entries of the editor.
inline constexpr int kPlayersScreen = 100;
inline constexpr int kDaysScreen = 101;
inline constexpr int kChampionsScreen = 102;
inline constexpr int kNewNameBox = 103;
inline constexpr int kRenameQuestion = 104;
inline constexpr int kDeleteQuestion = 105;
inline constexpr int kResetQuestion = 106;
inline constexpr int kRecomputeQuestion = 107;
inline constexpr int kOutcomeBox = 108;
inline constexpr int kNoPlayersNote = 109;

// Runs the editor on the console until the sysop leaves it; the exit status.
// Without a terminal, or on one smaller than 80 x 25, that is told on one
// line of standard error and nothing else is done. `hands_per_day` is the
// setting a reset day gets its hands from.
int RunEditor(door::Session& s, int hands_per_day);

}  // namespace edit
