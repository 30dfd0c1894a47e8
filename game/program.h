// The game program from its start to the end of the call.
#pragma once

#include "door/session.h"
#include "formats/config_file.h"

namespace game {

struct Game {
  formats::GameSettings settings;
  int PlayAheadDayCopy = 31;  // the offer of extra days overwrites the working value
  int ExtraDayMode = 0;       // 0 normal play, 1 missed days, 2 days ahead
};

// Runs the start sequence and the session; ends by throwing ProgramEnd.
[[noreturn]] void RunGame(door::Session& s, Game& game);

}  // namespace game
