#include "platform/signals.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/posix_console.h"
#include "tests/child_process.h"

namespace platform {
namespace {

using testing_support::WaitStatusOfChild;

TEST(Signals, HangUpIsNotedAndTheProgramGoesOn) {
  int status = WaitStatusOfChild([] {
    InstallSignalHandlers(nullptr);
    if (HangupReceived()) _exit(2);
    raise(SIGHUP);
    _exit(HangupReceived() ? 0 : 3);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Signals, BrokenPipeIsIgnored) {
  int status = WaitStatusOfChild([] {
    InstallSignalHandlers(nullptr);
    int fds[2];
    if (pipe(fds) != 0) _exit(2);
    close(fds[0]);
    _exit(write(fds[1], "x", 1) < 0 && errno == EPIPE ? 0 : 3);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Signals, TerminateGivesTheTerminalBackAndEnds) {
  for (int sig : {SIGTERM, SIGINT}) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int status = WaitStatusOfChild([&] {
      PosixConsole console(slave, slave);
      InstallSignalHandlers(&console);
      TextScreen screen;
      screen.Print("local");
      console.Paint(screen);
      termios t;
      tcgetattr(slave, &t);
      if (t.c_lflag & ICANON) _exit(2);  // raw mode was not taken
      raise(sig);
      _exit(3);  // not reached
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    termios t;
    tcgetattr(slave, &t);
    EXPECT_TRUE(t.c_lflag & ICANON) << sig;
    std::string out;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) break;
      char buf[8192];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    // The last thing written is the way back to the main screen.
    EXPECT_NE(out.rfind("\x1b[?1049l"), std::string::npos) << sig;
    close(master);
    close(slave);
  }
}

// A door notes the signals that stop a program and goes on: its session ends
// through the closing sequence, which paints on the sysop's terminal while it
// runs, and which further signals do not cut short.
TEST(Signals, NotedStopSignalsLeaveTheProgramAndItsTerminalRunning) {
  for (int sig : {SIGTERM, SIGINT, SIGQUIT}) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int status = WaitStatusOfChild([&] {
      PosixConsole console(slave, slave);
      InstallSignalHandlers(&console, StopSignals::kNote);
      TextScreen screen;
      screen.Print("local");
      console.Paint(screen);
      if (StopReceived() != 0) _exit(2);
      raise(sig);
      if (StopReceived() != sig) _exit(3);
      for (int again : {SIGTERM, SIGINT, SIGQUIT}) raise(again);
      if (StopReceived() != sig) _exit(4);  // the first one is kept
      termios t;
      tcgetattr(slave, &t);
      if (t.c_lflag & ICANON) _exit(5);  // the terminal was given back already
      _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status)) << sig;
    EXPECT_EQ(WEXITSTATUS(status), 0) << sig;
    close(master);
    close(slave);
  }
}

// A program that ends on a fatal signal puts its terminal back even when the
// terminal takes no output (stopped, as a sysop's Ctrl-S stops it): the
// handler never waits for it.
TEST(Signals, AFatalSignalOnAStoppedTerminalStillEnds) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int status = WaitStatusOfChild([&] {
    alarm(10);  // a hang ends the child with SIGALRM
    PosixConsole console(slave, slave);
    InstallSignalHandlers(&console);
    TextScreen screen;
    screen.Print("local");
    console.Paint(screen);
    tcflow(slave, TCOOFF);
    raise(SIGTERM);
    _exit(3);  // not reached
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  termios t;
  tcgetattr(slave, &t);
  EXPECT_TRUE(t.c_lflag & ICANON);
  tcflow(slave, TCOON);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace platform
