// ridge-c: the game, run by the board as a door for one caller.
#include <string>

#include "door/session.h"
#include "door/session_end.h"
#include "formats/installation.h"
#include "game/program.h"
#include "records/records.h"
#include "platform/posix_env.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") return formats::PrintVersion("ridge-c");
  platform::PosixEnv env;
  // SIGTERM, SIGINT and SIGQUIT end the call as a dropped line does: the
  // closing sequence keeps the hand in play and logs the call.
  platform::InstallSignalHandlers(&env.console(), platform::StopSignals::kNote);
  door::Session session(env, game::RidgecardProgram());
  for (int i = 1; i < argc; ++i) {
    if (i > 1) session.CommandLine += ' ';
    session.CommandLine += argv[i];
  }
  game::Game game;
  records::Records records;
  int status = 1;
  try {
    status = door::RunSession(session, [&] { game::RunGame(session, game, records); });
  } catch (...) {
    status = 1;  // a failure while the error itself was being handled
  }
  env.console().Finish();
  return status;
}
