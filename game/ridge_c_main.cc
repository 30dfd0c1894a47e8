// ridge-c: the game, run by the board as a door for one caller.
#include <iostream>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/session.h"
#include "door/session_end.h"
#include "formats/installation.h"
#include "game/nightly.h"
#include "game/program.h"
#include "records/records.h"
#include "platform/posix_env.h"
#include "platform/run_error.h"
#include "platform/signals.h"

namespace {

// What `ridge-c --help` prints. The "?" of the command line shows the
// message library's own text on the local screen instead.
constexpr char kUsage[] =
    "Usage: ridge-c [OPTION...] [LOCAL] [FOSSIL] [TELNET] [UTF8] [SPLIT] [ALIAS]\n"
    "       ridge-c SETUP | EDIT | ?\n"
    "       ridge-c --check [OPTION...]\n"
    "       ridge-c --maintenance [--data DIR]\n"
    "       ridge-c --help | -h | --version\n"
    "\n"
    "Ridgecard, the patience tournament a bulletin board runs as a door. The board\n"
    "runs it for one caller in the game's directory, which holds RIDGE-C.CFG.\n"
    "\n"
    "  -d, --dropfile PATH  the drop file's full path (DOORINFO.DAT is not read);\n"
    "                       its name tells its format, in any letter case: DOOR.SYS,\n"
    "                       DOOR32.SYS, CALLINFO.BBS, SFDOORS.DAT, CHAIN.TXT,\n"
    "                       DORINFOn.DEF, BBSDEV.DRP\n"
    "      --dropfile-format NAME  the format, when the name does not tell it\n"
    "  -n, --node N         the node number, 1 to 250 (else the drop file's, or the\n"
    "                       variable of RIDGE-C.CFG line 10, or 1)\n"
    "      --data DIR       the game's directory (default: the current directory)\n"
    "      --local, --stdio (or --fossil), --telnet, --utf8, --alias, --split\n"
    "                       the words LOCAL, FOSSIL, TELNET, UTF8, ALIAS, SPLIT\n"
    "      --check          what a call would get and what stops one; writes nothing\n"
    "      --maintenance    the board's nightly event: the day's upkeep, no caller\n"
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
    "The words may stand in any order and letter case. Without an option each is\n"
    "found anywhere in the line; beside options each word is an argument of its\n"
    "own. See ridge-c(6).\n";

// The exit status of a command line that cannot be run as written.
constexpr int kUsageStatus = 2;

int BadCommandLine(const std::string& why) {
  std::cerr << "ridge-c: " << why << "\nTry 'ridge-c --help' for more information.\n"
            << std::flush;
  return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  door::ParsedCommandLine parsed = door::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) return BadCommandLine(parsed.error);
  door::CommandLine& line = parsed.line;
  // Asked of the program itself, in whatever directory, with or without a
  // terminal: nothing else is looked at.
  if (line.version) return formats::PrintVersion("ridge-c");
  if (line.help) {
    std::cout << kUsage << std::flush;
    return std::cout ? 0 : 1;
  }
  if (!line.data_directory.empty()) {
    // The game's files are opened by bare name in its directory; a drop file
    // named beside it is where it was from the directory the board started in.
    try {
      if (!line.drop_file.empty()) line.drop_file = platform::AbsolutePath(line.drop_file);
      platform::EnterDirectory(line.data_directory);
    } catch (const platform::RunError& e) {
      std::cerr << "Ridgecard: cannot start: --data " << e.what() << "\n" << std::flush;
      return 1;
    }
  }
  platform::PosixEnv env;
  // SIGTERM, SIGINT and SIGQUIT end the call as a dropped line does: the
  // closing sequence keeps the hand in play and logs the call.
  platform::InstallSignalHandlers(&env.console(), platform::StopSignals::kNote);
  door::Session session(env, game::RidgecardProgram());
  session.command_line = line;
  game::Game game;
  records::Records records;
  int status = 1;
  try {
    if (line.maintenance) {
      status = game::RunNightly(env, std::cout);
    } else if (line.check) {
      env.WriteError("ridge-c: --check: not yet");
      status = 1;
    } else {
      status = door::RunSession(session, [&] { game::RunGame(session, game, records); });
    }
  } catch (...) {
    status = 1;  // a failure while the error itself was being handled
  }
  env.console().Finish();
  return status;
}
