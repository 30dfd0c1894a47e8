// ridge-c: the game, run by the board as a door for one caller.
#include <iostream>
#include <string>

#include "door/session.h"
#include "door/session_end.h"
#include "formats/installation.h"
#include "game/program.h"
#include "records/records.h"
#include "platform/posix_env.h"
#include "platform/signals.h"

namespace {

// What `ridge-c --help` prints. The "?" of the command line shows the
// message library's own text on the local screen instead.
constexpr char kUsage[] =
    "Usage: ridge-c [LOCAL] [FOSSIL] [TELNET] [UTF8] [SPLIT] [ALIAS]\n"
    "       ridge-c SETUP | EDIT | ?\n"
    "       ridge-c --help | -h | --version\n"
    "\n"
    "Ridgecard, the patience tournament a bulletin board runs as a door. The board\n"
    "runs it for one caller in the game's directory, which holds RIDGE-C.CFG.\n"
    "\n"
    "  LOCAL    a game at this machine: no drop file, no caller on a line\n"
    "  FOSSIL   the caller is on standard input and output\n"
    "  TELNET   the caller's line is a raw telnet connection\n"
    "  UTF8     the caller's terminal speaks UTF-8, not the PC's code page 437\n"
    "  SPLIT    wipe the local screen from the middle after the opening screen\n"
    "  ALIAS    take the caller's alias from DOOR.SYS, DOOR32.SYS or CHAIN.TXT\n"
    "  SETUP    run the setup program rc_setup\n"
    "  EDIT     run the data editor rc_edit\n"
    "  ?        show the command line help on the local screen\n"
    "\n"
    "The words may stand in any order and letter case. See ridge-c(6).\n";

}  // namespace

int main(int argc, char** argv) {
  // Asked of the program itself, in whatever directory, with or without a
  // terminal: nothing else is looked at.
  if (argc == 2) {
    const std::string word = argv[1];
    if (word == "--version") return formats::PrintVersion("ridge-c");
    if (word == "--help" || word == "-h") {
      std::cout << kUsage << std::flush;
      return std::cout ? 0 : 1;
    }
  }
  platform::PosixEnv env;
  // SIGTERM, SIGINT and SIGQUIT end the call as a dropped line does: the
  // closing sequence keeps the hand in play and logs the call.
  platform::InstallSignalHandlers(&env.console(), platform::StopSignals::kNote);
  door::Session session(env, game::RidgecardProgram());
  for (int i = 1; i < argc; ++i) {
    if (i > 1) session.command_line += ' ';
    session.command_line += argv[i];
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
