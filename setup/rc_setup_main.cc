// rc_setup: the sysop's editor of the game's configuration file.
#include <string>

#include "formats/installation.h"
#include "platform/posix_env.h"
#include "platform/signals.h"
#include "platform/text_screen.h"
#include "setup/rc_setup.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") return formats::PrintVersion("rc_setup");
  platform::PosixEnv env;
  platform::InstallSignalHandlers(&env.console());
  platform::TextScreen screen;
  int status = 1;
  try {
    status = setup::RunSetup(env, screen);
  } catch (...) {
    status = 1;
  }
  // Reached on both paths, since the catch above swallows whatever is thrown: a failure in
  // RunSetup becomes status 1 and still passes through here instead of skipping the console's
  // finish.
  env.console().Finish();
  return status;
}
