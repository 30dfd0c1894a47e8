// The board's nightly event: the day's upkeep with no caller.
#include "game/program.h"

namespace game {

int RunNightly(door::Session& s, Game& /*game*/, records::Records& /*r*/) {
  s.env.WriteError("ridge-c: --maintenance: not yet");
  return 1;
}

}  // namespace game
