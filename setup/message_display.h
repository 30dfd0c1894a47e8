// The setup program's own display of the message library: every screen of
// the setup program is an entry of RIDGE-C.SLB, written straight onto the
// local text screen.
#pragma once

#include <string>

#include "platform/env.h"
#include "platform/text_screen.h"

namespace setup {

inline constexpr char kMessageLibraryName[] = "RIDGE-C.SLB";

// Shows entry `number` on `screen`; clear_first clears it (grey on black)
// first. Position, colour and skip codes act as in the game; everything else,
// "@" and line ends included, is written as it stands, without moving the
// cursor and without wrapping. A missing library clears the screen, says so
// on row 1 and ends the program; a library that cannot be opened ends it
// without a word (both by throwing platform::ProgramEnd). A damaged entry
// shows what is sound of it.
void ShowMessage(platform::Env& env, platform::TextScreen& screen, int number, bool clear_first,
                 const std::string& library = kMessageLibraryName);

}  // namespace setup
