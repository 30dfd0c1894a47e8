// The board's nightly event: the day's maintenance run with no caller
// (`ridge-c --maintenance`), so that the month closes on time and the new
// month's decks and the bulletins are ready before the first call.
#pragma once

#include <ostream>

#include "platform/env.h"

namespace game {

// The exit status of a nightly run that found the files in use and did
// nothing (sysexits' EX_TEMPFAIL: run it again later).
inline constexpr int kNightlyBusy = 75;

// Runs the day's maintenance in the game's directory (the working
// directory) as a call's start does, under the same marker and locks, and
// writes the bulletins when it did any work. Nothing is painted or read at
// a terminal: `out` gets one line saying what was done, standard error one
// line on failure, and the log an entry when something was done or given
// up. On a single-node board it works only while no call is in play, and
// keeps calls out until it is done. Returns the exit status: 0 when done or
// nothing was to do, kNightlyBusy when another node's maintenance held the
// marker 15 seconds or a single-node board has a call in play, 1 on
// failure (the error file has it as well).
int RunNightly(platform::Env& env, std::ostream& out);

}  // namespace game
