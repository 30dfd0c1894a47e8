// rc_edit: the sysop's editor of the month's records.
#include <iostream>
#include <string>
#include <vector>

#include "edit/rc_edit.h"
#include "formats/installation.h"
#include "platform/posix_env.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") return formats::PrintVersion("rc_edit");
  platform::PosixEnv env;
  platform::InstallSignalHandlers(&env.console());
  const std::vector<std::string> args(argv + 1, argv + argc);
  int status = 1;
  try {
    status = edit::RunEdit(env, args, std::cout);
  } catch (...) {
    // An exception that RunEdit lets through becomes status 1, and the console is still finished
    // below.
    status = 1;
  }
  std::cout.flush();
  // A failed write, such as to a full disk, may show only after the flush. It turns success into 1
  // but leaves an earlier failing status alone.
  if (!std::cout && status == 0) status = 1;
  env.console().Finish();
  return status;
}
