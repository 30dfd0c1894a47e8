// rc_league: the league of boards, for the sysop and the board's events.
#include <iostream>
#include <string>
#include <vector>

#include "formats/installation.h"
#include "league/rc_league.h"
#include "platform/posix_env.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") return formats::PrintVersion("rc_league");
  platform::PosixEnv env{-1, -1};  // nothing painted, no keys read
  return league::RunLeague(env, std::vector<std::string>(argv + 1, argv + argc), std::cout,
                           std::cerr);
}
