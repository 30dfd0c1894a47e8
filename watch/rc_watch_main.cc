// rc_watch: lists the nodes in play, or watches one of them live.
#include <iostream>
#include <string>
#include <vector>

#include "formats/installation.h"
#include "platform/posix_env.h"
#include "platform/run_error.h"
#include "platform/signals.h"
#include "watch/rc_watch.h"

namespace {

constexpr char kUsage[] =
    "Usage: rc_watch [--data DIR]          list the nodes in play\n"
    "       rc_watch [--data DIR] NODE     watch node NODE live\n"
    "       rc_watch --help | --version\n"
    "\n"
    "Run in the game's directory (or name it with --data). Watching shows the\n"
    "node's local screen, status lines included, on a terminal of at least\n"
    "80 x 25; the sysop's keys act as at the node's console: F1 and F2 a minute\n"
    "more or less, F7 chat (Esc ends it), F10 back to the board, Alt-K the\n"
    "keyboard. Ctrl-] detaches and leaves the call running. See rc_watch(6).\n";

// Status 2 marks a bad command line, apart from the 1 used for failures while running.
int BadCommandLine(const std::string& why) {
  std::cerr << "rc_watch: " << why << "\nTry 'rc_watch --help' for more information.\n"
            << std::flush;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string data, node;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Arguments act in order, so an unknown one before --version or --help is reported instead.
    if (a == "--version") return formats::PrintVersion("rc_watch");
    if (a == "--help" || a == "-h") {
      std::cout << kUsage << std::flush;
      return std::cout ? 0 : 1;
    }
    if (a == "--data") {
      if (i + 1 == args.size()) return BadCommandLine("--data needs a directory");
      // Takes the next argument whatever it looks like, even one starting with dashes. A repeated
      // --data replaces the earlier one.
      data = args[++i];
    } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos &&
               a.size() <= 3 && node.empty()) {
      // At most three digits reach stoi, so it cannot fail or overflow. Converting back drops
      // leading zeros: "007" becomes "7", which then completes the socket name. A second number is
      // refused as unknown because `node` is already set.
      node = std::to_string(std::stoi(a));
    } else {
      return BadCommandLine("unknown argument '" + a + "'");
    }
  }
  // Must come before the nodes are looked up, as their sockets are sought in the working
  // directory.
  if (!data.empty()) {
    try {
      platform::EnterDirectory(data);
    } catch (const platform::RunError& e) {
      std::cerr << "rc_watch: --data " << e.what() << "\n" << std::flush;
      return 1;
    }
  }
  platform::PosixEnv env;
  // The handlers are given the console's address, so `env` has to live until main returns.
  platform::InstallSignalHandlers(&env.console(), platform::StopSignals::kNote);
  int status = 1;
  try {
    status = node.empty() ? watch::ListNodes() : watch::WatchNode(env, node);
  } catch (const platform::RunError& e) {
    // Restored first, so that the message is written to the terminal in its normal state.
    env.console().Restore();
    std::cerr << "rc_watch: " << e.what() << "\n" << std::flush;
  } catch (...) {
    status = 1;
  }
  // WatchNode may already have restored the console, so Restore has to bear being called twice.
  env.console().Restore();
  return status;
}
