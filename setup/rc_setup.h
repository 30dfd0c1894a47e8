// The setup program from its start to its end.
#pragma once

#include "platform/env.h"
#include "platform/text_screen.h"

namespace setup {

inline constexpr char kTooSmallNotice[] =
    "rc_setup needs a terminal of at least 80 columns and 25 lines.";
inline constexpr char kNoTerminalNotice[] =
    "rc_setup needs a terminal: its standard input and output are not one.";

// Runs the form on the configuration file in the working directory; returns
// the exit status. Without a terminal, or on one smaller than 80 x 25, that
// is told on one line of standard error and nothing else is done.
int RunSetup(platform::Env& env, platform::TextScreen& screen);

}  // namespace setup
