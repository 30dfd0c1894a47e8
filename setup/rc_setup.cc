/*
 * Runs the setup program after checking that there is a terminal of sufficient size, connects the
 * configuration form to the node table editor, and turns the exceptions that end the program into
 * an exit status.
 */
#include "setup/rc_setup.h"

#include "platform/run_error.h"
#include "setup/config_editor.h"
#include "setup/node_table_editor.h"

namespace setup {

int RunSetup(platform::Env& env, platform::TextScreen& screen) {
  if (!env.console().HasTerminal()) {
    env.WriteError(kNoTerminalNotice);
    return 1;
  }
  if (env.console().SmallerThanScreen()) {
    env.WriteError(kTooSmallNotice);
    return 1;
  }
  try {
    EditConfiguration(env, screen, [&](const std::string& file, const std::string& bbs_type) {
      EditDoorInfo(env, screen, file, bbs_type);
    });
  } catch (const platform::ProgramEnd& end) {
    // WaitKey clears the screen on Ctrl-C without painting it, so the cleared screen reaches the
    // terminal only here.
    env.console().Paint(screen);
    return end.exit_status;
  } catch (const platform::RunError&) {
    env.console().Paint(screen);
    return 1;  // a file that could not be created or written: no message
  }
  env.console().Paint(screen);
  return 0;
}

}  // namespace setup
