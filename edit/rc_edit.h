// rc_edit, the data editor, from its start to its end: the full-screen
// editor, or one of its actions as a subcommand for scripts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/env.h"

namespace edit {

inline constexpr char kUsage[] =
    "Usage: rc_edit                        the full-screen editor\n"
    "       rc_edit list                   the month's players\n"
    "       rc_edit show NAME              one player's days\n"
    "       rc_edit rename OLD NEW         gives a player another name\n"
    "       rc_edit delete NAME            takes a player out of the month\n"
    "       rc_edit reset-day NAME DAY     a day of a player as never played\n"
    "       rc_edit champions              the champions, given again from the players\n"
    "       rc_edit --help | --version\n"
    "\n"
    "Run it in the game's directory, which holds RIDGE-C.CFG. A subcommand acts at\n"
    "once and says what it did; the editor writes nothing before you answer Y.\n"
    "See rc_edit(6).\n";

inline constexpr char kTooSmallNotice[] =
    "rc_edit needs a terminal of at least 80 columns and 25 lines.";
inline constexpr char kNoTerminalNotice[] =
    "rc_edit needs a terminal: its standard input and output are not one.";

// The exit statuses: an action done (or nothing to do), refused or failed,
// and a command line rc_edit does not know.
inline constexpr int kRefusedStatus = 1;
inline constexpr int kUsageStatus = 2;

// Runs rc_edit with `args` (the words after the program's name) on the files
// of the working directory; `out` is its standard output, errors go to the
// Env's standard error. Returns the exit status.
int RunEdit(platform::Env& env, const std::vector<std::string>& args, std::ostream& out);

}  // namespace edit
