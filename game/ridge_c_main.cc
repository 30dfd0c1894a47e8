// ridge-c: the game, run by the board as a door for one caller.
#include <exception>
#include <string>

#include "door/session.h"
#include "door/session_end.h"
#include "game/program.h"
#include "platform/posix_env.h"
#include "platform/run_error.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  platform::PosixEnv env;
  platform::InstallSignalHandlers(&env.console());
  door::Session session(env);
  for (int i = 1; i < argc; ++i) {
    if (i > 1) session.CommandLine += ' ';
    session.CommandLine += argv[i];
  }
  game::Game game;
  int status = 0;
  try {
    try {
      game::RunGame(session, game);
    } catch (const platform::RunError& error) {
      door::ErrorHandler(session, error);
    } catch (const std::exception& error) {
      // Anything else (out of memory, ...) is reported as the program's own.
      door::ErrorHandler(session, platform::RunError(platform::kProgramOwn, error.what()));
    }
  } catch (const platform::ProgramEnd& end) {
    status = end.exit_status;
  } catch (...) {
    status = 1;  // a failure while the error itself was being handled
  }
  env.console().Finish();
  return status;
}
