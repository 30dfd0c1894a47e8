#include "game/program.h"

#include "door/screen_files.h"
#include "door/session_end.h"
#include "door/startup.h"
#include "platform/share_retry.h"

namespace game {

void RunGame(door::Session& s, Game& game) {
  door::StartUp(s);
  s.SessionPhase = 2;
  s.ShowTimeLeft = false;

  const auto settings = platform::WithShareRetries(s.RetryPolicy(), [&] {
    return formats::ReadGameSettings(s.env, s.FileName(".CFG"), s.settings.MultiNode);
  });
  game.settings = settings;
  game.PlayAheadDayCopy = settings.PlayAheadDay;

  door::DisplayAnsAsc(s);

  // The board and the menus come next; until they exist the call ends here.
  s.ExitReason = door::kQuitBeforePlaying;
  door::CloseDoor(s);
}

}  // namespace game
