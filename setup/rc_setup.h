// The setup program from its start to its end.
#pragma once

#include "platform/env.h"
#include "platform/text_screen.h"

namespace setup {

inline constexpr char kTooSmallNotice[] =
    "rc_setup needs a terminal of at least 80 columns and 25 lines.";

// Runs the form on the configuration file in the working directory; returns
// the exit status. A terminal smaller than 80 x 25 is told so on one line
// and nothing else is done.
int RunSetup(platform::Env& env, platform::TextScreen& screen);

}  // namespace setup
