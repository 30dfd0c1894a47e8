// rc_league: the sysop's tool for the league: makes the board's key pair,
// shows the league file, runs the league's mail (for the board's event
// scheduler) and shows the league standings.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/env.h"

namespace league {

// Runs the command of `args` (the words after the program's name) in the
// working directory; returns the exit status: 0 done, 1 failed (said on
// `err`), 2 a command line that cannot be run.
int RunLeague(platform::Env& env, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err);

}  // namespace league
