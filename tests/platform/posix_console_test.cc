#include "platform/posix_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/posix_env.h"
#include "platform/signals.h"
#include "tests/temp_directory.h"

namespace platform {
namespace {

// A pseudo-terminal: the console gets the slave side, the test plays the
// sysop's terminal on the master side.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    char name[64];
    ASSERT_EQ(ttyname_r(slave, name, sizeof name), 0);
    slave_name = name;
    TakeTerminalResized();  // no resize left over from another test
  }
  void TearDown() override {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // Everything the console wrote so far.
  std::string Output() {
    std::string out;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0 || !(p.revents & POLLIN)) return out;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return out;
      out.append(buf, static_cast<size_t>(n));
    }
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  termios Settings() {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  // Gives the terminal a window of `cols` x `rows` characters.
  void SetWindow(int cols, int rows) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  }
  // What a resize of the sysop's window brings: SIGWINCH.
  static void Resized() {
    InstallSignalHandlers(nullptr);
    raise(SIGWINCH);
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Waits (up to 2 s) for a key and reads it.
  Key NextKey(PosixEnv& env) {
    env.WaitForInput(2.0, nullptr);
    return env.console().ReadKey();
  }

  int master = -1, slave = -1;
  std::string slave_name;
};

TEST_F(PtyTest, FinishLeavesTheLastPictureOnTheTerminalsOwnScreen) {
  PosixConsole console(slave, slave);
  TextScreen screen;
  screen.Locate(3, 1);
  screen.Print("Closing the Door \x03");
  screen.Locate(5, 1);
  screen.Print("Please Wait...");
  screen.Locate(24, 2);
  screen.Print("Baud: Local");
  console.Paint(screen);
  Output();
  console.Finish();
  EXPECT_TRUE(Settings().c_lflag & ICANON);
  std::string out = Output();
  // The terminal's own output settings are back: it may add a CR to each LF.
  for (size_t at; (at = out.find("\r\r\n")) != std::string::npos;) out.erase(at, 1);
  const size_t back = out.find("\x1b[?1049l");
  ASSERT_NE(back, std::string::npos);
  // After the main screen is back: rows 3 to 5, trailing blanks dropped; no
  // status line.
  EXPECT_EQ(out.substr(back + 8), "Closing the Door \u2665\r\n\r\nPlease Wait...\r\n");
}

// Standard error on the sysop's terminal: what the program says there while
// the local screen is up would go with the alternate screen, so it comes
// after the terminal has been given back.
TEST_F(PtyTest, StandardErrorOnTheConsolesTerminalComesAfterItIsGivenBack) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(slave, STDERR_FILENO);
    {
      PosixEnv env(slave, slave);
      TextScreen screen;
      screen.Print("Unexplainable Error");
      env.console().Paint(screen);
      env.WriteError("Ridgecard: error 75 in RecordVisit");
      env.console().Finish();
    }
    _exit(0);
  }
  std::string out;
  for (int i = 0; i < 20 && out.find("RecordVisit") == std::string::npos; ++i) out += Output();
  int status = 0;
  waitpid(child, &status, 0);
  const size_t back = out.find("\x1b[?1049l");
  ASSERT_NE(back, std::string::npos) << out;
  const size_t said = out.find("Ridgecard: error 75 in RecordVisit");
  ASSERT_NE(said, std::string::npos) << out;
  EXPECT_GT(said, back);
  EXPECT_GT(said, out.find("Unexplainable Error", back)) << "after the picture's text";
}

TEST_F(PtyTest, TakesTheTerminalAtFirstPaintAndGivesItBack) {
  ASSERT_TRUE(Settings().c_lflag & ICANON);
  {
    PosixConsole console(slave, slave);
    EXPECT_FALSE(console.attached());  // nothing happens before it is used
    EXPECT_EQ(Output(), "");
    TextScreen screen;
    screen.Locate(1, 1);
    screen.Print("\x03 ok");
    console.Paint(screen);
    EXPECT_TRUE(console.attached());
    EXPECT_FALSE(Settings().c_lflag & (ICANON | ECHO));
    std::string out = Output();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(out.find("\u2665 ok"), std::string::npos);

    screen.Locate(2, 1);
    screen.Print("Z");
    console.Paint(screen);
    EXPECT_EQ(Output(), "\x1b[2;1H\x1b[0;37;40mZ\x1b[2;2H");
    console.Beep();
    EXPECT_EQ(Output(), "\a");

    screen.SetCursorShape(CursorShape::kBlock);
    console.Paint(screen);
    EXPECT_EQ(Output(), "\x1b[2 q");

    console.Restore();
    EXPECT_TRUE(Settings().c_lflag & ICANON);
    const std::string back = Output();
    EXPECT_NE(back.find("\x1b[?1049l"), std::string::npos);
    EXPECT_NE(back.find("\x1b[0 q"), std::string::npos);  // the terminal's own cursor shape
    console.Restore();  // twice is harmless
    EXPECT_EQ(Output(), "");

    console.Resume();  // takes it back and shows the picture again
    EXPECT_FALSE(Settings().c_lflag & ICANON);
    EXPECT_NE(Output().find("\u2665 ok"), std::string::npos);
  }
  // The destructor gives the terminal back.
  EXPECT_TRUE(Settings().c_lflag & ICANON);
}

// At the start of a call the door blanks its screen before it knows whether
// the terminal is the sysop's or the caller's line.
TEST_F(PtyTest, ABlankPictureDoesNotTakeTheTerminal) {
  PosixConsole console(slave, slave);
  TextScreen screen;
  screen.ClearWindow();
  console.Paint(screen);
  EXPECT_FALSE(console.attached());
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(Settings().c_lflag & ICANON);
  screen.Scroll(1, 1, 1, 1, 0, 0x17);  // one cell with a blue background
  console.Paint(screen);
  EXPECT_TRUE(console.attached());
  EXPECT_NE(Output().find("\x1b[?1049h"), std::string::npos);
}

TEST_F(PtyTest, ReadsKeysAsPcCodes) {
  PosixEnv env(slave, slave);
  EXPECT_EQ(env.console().ReadKey(), Key());  // takes the terminal
  Type("a\x1bOP\x7f\x1b[18;5~");
  EXPECT_EQ(NextKey(env), 'a');
  EXPECT_EQ(NextKey(env), Key(NamedKey::kF1));
  EXPECT_EQ(NextKey(env), '\b');
  EXPECT_EQ(NextKey(env), Key(NamedKey::kF7, Key::kCtrl));
  // A lone Esc comes through after its short wait.
  Type("\x1b");
  EXPECT_TRUE(env.WaitForInput(2.0, nullptr));
  EXPECT_EQ(env.console().ReadKey(), '\x1b');
  EXPECT_EQ(env.console().ReadKey(), Key());
}

// Keys typed far ahead of the program wait with the terminal, not in the
// door's memory, and none is lost.
TEST_F(PtyTest, KeysTypedFarAheadWaitWithTheTerminal) {
  PosixEnv env(slave, slave);
  EXPECT_EQ(env.console().ReadKey(), Key());  // takes the terminal
  Type(std::string(3000, 'x') + "q");
  EXPECT_EQ(NextKey(env), 'x');
  int left = 0;
  ASSERT_EQ(ioctl(slave, FIONREAD, &left), 0);
  EXPECT_GT(left, 2000) << "the keys were all read at once";
  int x = 1;
  Key key;
  while ((key = NextKey(env)) == 'x') ++x;
  EXPECT_EQ(x, 3000);
  EXPECT_EQ(key, 'q');
}

TEST_F(PtyTest, CallersLineOnStdioIsNeverTouched) {
  termios quiet = Settings();
  quiet.c_lflag &= ~ECHO;
  tcsetattr(slave, TCSANOW, &quiet);
  PosixConsole console(slave, slave);
  console.SetStdioIsCallersLine();
  TextScreen screen;
  screen.Print("secret");
  console.Paint(screen);
  Type("x\n");
  EXPECT_EQ(console.ReadKey(), Key());
  EXPECT_EQ(console.PollFd(), -1);
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(Settings().c_lflag & ICANON);
  char buf[8];
  EXPECT_EQ(read(slave, buf, sizeof buf), 2);  // the caller's byte is still there
}

// A board on a serial terminal: the port the drop file names is the very
// terminal the door was started on.
TEST_F(PtyTest, ADirectPortOnTheConsolesTerminalBelongsToTheCaller) {
  ASSERT_TRUE(Settings().c_lflag & ICANON);
  setenv("RC_COM1", slave_name.c_str(), 1);
  testing_support::TempDirectory locks("console_locks");
  setenv("RC_LOCKDIR", locks.path().c_str(), 1);
  {
    PosixEnv env(slave, slave);
    TextScreen screen;
    screen.Print("local");
    env.console().Paint(screen);
    ASSERT_TRUE(env.console().attached());
    Output();
    std::unique_ptr<Line> line = env.OpenLine(LineRequest{.port = 1, .irq = 4}).line;
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(env.console().attached());
    EXPECT_NE(Output().find("\x1b[?1049l"), std::string::npos);  // given back first
    screen.Print(" status line");
    env.console().Paint(screen);
    line->Send("hello");
    EXPECT_EQ(Output(), "hello");  // the caller sees only what is sent
    Type("x");
    EXPECT_TRUE(env.WaitForInput(2.0, line.get()));
    EXPECT_EQ(env.console().ReadKey(), Key());  // the caller's key is no sysop key
    EXPECT_EQ(line->ReadByte(), 'x');
    line->Close();
  }
  unsetenv("RC_COM1");
  unsetenv("RC_LOCKDIR");
  // The line gave back the settings the board left, not the console's.
  EXPECT_TRUE(Settings().c_lflag & ICANON);
}

// A DOOR32.SYS naming a descriptor of the console's own terminal (another
// descriptor of it, or the console's own): the line is the caller's; a
// socket elsewhere leaves the console to the sysop.
TEST_F(PtyTest, ADropFileDescriptorOfTheConsolesTerminalBelongsToTheCaller) {
  const int other = dup(slave);
  ASSERT_GE(other, 0);
  for (int handle : {other, slave}) {
    PosixEnv env(slave, slave);
    TextScreen screen;
    screen.Print("local");
    env.console().Paint(screen);
    ASSERT_TRUE(env.console().attached());
    EXPECT_TRUE(env.console().IsConsoleDescriptor(handle));
    Output();
    LineRequest request;
    request.handle = handle;
    std::unique_ptr<Line> line = env.OpenLine(request).line;
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(env.console().attached()) << handle;
    Output();
    line->Send("hello");
    EXPECT_EQ(Output(), "hello") << handle;
    line->Close();
  }
  close(other);

  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  PosixEnv env(slave, slave);
  TextScreen screen;
  screen.Print("local");
  env.console().Paint(screen);
  EXPECT_FALSE(env.console().IsConsoleDescriptor(sv[0]));
  LineRequest request;
  request.handle = sv[0];
  request.handle_is_socket = true;
  std::unique_ptr<Line> line = env.OpenLine(request).line;
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(env.console().attached()) << "the sysop keeps the console";
  line->Close();
  close(sv[0]);
  close(sv[1]);
}

TEST_F(PtyTest, ProgramsGetTheTerminalInCookedMode) {
  PosixEnv env(slave, slave);
  TextScreen screen;
  screen.Print("local");
  env.console().Paint(screen);
  ASSERT_FALSE(Settings().c_lflag & ICANON);
  std::string out = "/tmp/ridge_stty_" + std::to_string(getpid());
  EXPECT_EQ(env.RunProgram("/bin/sh", {"-c", "stty -a < " + slave_name + " > " + out}), 0);
  FILE* f = fopen(out.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[4096] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  unlink(out.c_str());
  std::string stty(buf, n);
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_FALSE(Settings().c_lflag & ICANON);  // and the console has it back
}

TEST_F(PtyTest, HangUpOfTheTerminalLeavesTheScreenInMemory) {
  PosixEnv env(slave, slave);
  TextScreen screen;
  screen.Print("local");
  env.console().Paint(screen);
  ASSERT_TRUE(env.console().attached());
  close(master);
  master = -1;
  env.WaitForInput(0.2, nullptr);
  EXPECT_EQ(env.console().ReadKey(), Key());
  EXPECT_FALSE(env.console().attached());
  // Waiting now sleeps instead of waking for the dead terminal.
  EXPECT_FALSE(env.WaitForInput(0.05, nullptr));
}

// Whether there is a sysop's terminal is told from the descriptors alone:
// asking neither takes the terminal nor writes to it.
TEST_F(PtyTest, HasTerminalOnlyWithATerminalOfItsOwn) {
  const int null_in = open("/dev/null", O_RDONLY);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  struct Case {
    const char* what;
    int in, out;
    bool callers_line;
    bool expected;
  } cases[] = {
      {"a terminal on both", slave, slave, false, true},
      {"input from /dev/null", null_in, slave, false, false},
      {"output into a pipe", slave, pipe_fds[1], false, false},
      {"pipes", pipe_fds[0], pipe_fds[1], false, false},
      {"the terminal is the caller's line", slave, slave, true, false},
      {"no descriptors", -1, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PosixConsole console(c.in, c.out);
    if (c.callers_line) console.SetStdioIsCallersLine();
    EXPECT_EQ(console.HasTerminal(), c.expected);
    EXPECT_FALSE(console.attached());
    EXPECT_FALSE(console.TerminalLost());
  }
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(Settings().c_lflag & ICANON);
  close(null_in);
  close(pipe_fds[0]);
  close(pipe_fds[1]);

  // Held, lent to a program, held again: the terminal is still there.
  PosixConsole console(slave, slave);
  TextScreen screen;
  screen.Print("local");
  console.Paint(screen);
  EXPECT_TRUE(console.HasTerminal());
  console.Restore();
  EXPECT_TRUE(console.HasTerminal());
  console.Resume();
  EXPECT_TRUE(console.HasTerminal());
  EXPECT_FALSE(console.TerminalLost());
}

// The sysop's terminal closing is seen by asking, without a wait for keys.
TEST_F(PtyTest, TheEndOfTheTerminalsInputIsALostTerminal) {
  PosixConsole console(slave, slave);
  TextScreen screen;
  screen.Print("local");
  console.Paint(screen);
  ASSERT_FALSE(console.TerminalLost());
  close(master);
  master = -1;
  EXPECT_TRUE(console.TerminalLost());
  EXPECT_FALSE(console.HasTerminal());
  EXPECT_FALSE(console.attached());
  EXPECT_EQ(console.PollFd(), -1);
  EXPECT_TRUE(console.TerminalLost()) << "it stays lost";
}

// SIGHUP is the loss of the console's terminal, unless that terminal is the
// caller's line: then the line reports the hang-up as a dropped carrier.
TEST_F(PtyTest, AHangUpSignalLosesTheConsolesOwnTerminal) {
  InstallSignalHandlers(nullptr);
  enum Before { kHeld, kLentToAProgram, kNotYetTaken, kCallersLine };
  struct Case {
    const char* what;
    Before before;
    bool lost;
  } cases[] = {
      {"held", kHeld, true},
      {"lent to a program", kLentToAProgram, true},
      {"not taken yet", kNotYetTaken, true},
      {"the caller's line", kCallersLine, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PosixConsole console(slave, slave);
    TextScreen screen;
    screen.Print("local");
    if (c.before == kHeld || c.before == kLentToAProgram) console.Paint(screen);
    if (c.before == kLentToAProgram) console.Restore();
    if (c.before == kCallersLine) console.SetStdioIsCallersLine();
    EXPECT_FALSE(console.TerminalLost());
    Output();
    raise(SIGHUP);
    EXPECT_EQ(console.TerminalLost(), c.lost);
    ClearHangupForTest();
    EXPECT_EQ(console.TerminalLost(), c.lost) << "it stays so";
    EXPECT_FALSE(console.HasTerminal());
    // A terminal still there after a SIGHUP sent by hand gets its settings
    // back, and is painted on no more.
    EXPECT_TRUE(Settings().c_lflag & ICANON);
    console.Resume();
    console.Paint(screen);
    EXPECT_FALSE(console.attached());
    std::string out = Output();
    EXPECT_EQ(out.find("local"), std::string::npos);
  }
}

// On a terminal smaller than 80 x 25 the console asks once for the size it
// needs and shows one line saying what is missing instead of the picture;
// terminals of 80 x 25 or more, or that tell no size, get the picture.
TEST_F(PtyTest, ATerminalSmallerThan80x25IsAskedToGrowAndToldWhy) {
  struct Case {
    int cols, rows;
    bool too_small;
  } cases[] = {
      {80, 24, true}, {79, 25, true}, {40, 12, true},  {80, 25, false},
      {132, 43, false}, {0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    SetWindow(c.cols, c.rows);
    PosixConsole console(slave, slave);
    EXPECT_EQ(console.SmallerThanScreen(), c.too_small);  // asked before anything is taken
    EXPECT_EQ(Output(), "");
    TextScreen screen;
    screen.Print("hello");
    console.Paint(screen);
    const std::string out = Output();
    const std::string notice = "The local screen needs 80 x 25 characters; this terminal has " +
                               std::to_string(c.cols) + " x " + std::to_string(c.rows) + ".";
    EXPECT_EQ(Count(out, "\x1b[8;25;80t"), c.too_small ? 1 : 0);
    EXPECT_EQ(Count(out, notice), c.too_small ? 1 : 0);
    EXPECT_EQ(Count(out, "hello"), c.too_small ? 0 : 1);
    EXPECT_EQ(Count(out, "this terminal has"), c.too_small ? 1 : 0);
    console.Restore();
    Output();
  }
}

TEST_F(PtyTest, ThePictureComesBackWholeOnceTheTerminalIsBigEnough) {
  SetWindow(80, 24);
  PosixEnv env(slave, slave);
  PosixConsole& console = env.console();
  TextScreen screen;
  screen.Locate(1, 1);
  screen.Print("hello");
  console.Paint(screen);
  std::string out = Output();
  ASSERT_EQ(Count(out, "this terminal has 80 x 24."), 1);

  // Keys still work.
  Type("k");
  EXPECT_EQ(NextKey(env), 'k');

  // A new picture while the terminal is still small shows nothing of it.
  screen.Locate(2, 1);
  screen.Print("world");
  console.Paint(screen);
  out = Output();
  EXPECT_EQ(out.find("world"), std::string::npos);
  EXPECT_EQ(out.find("hello"), std::string::npos);

  // Still too small after a resize: the notice tells the new size; the
  // terminal is not asked again.
  SetWindow(60, 20);
  Resized();
  EXPECT_EQ(console.ReadKey(), Key());
  out = Output();
  EXPECT_EQ(Count(out, "this terminal has 60 x 20."), 1);
  EXPECT_EQ(out.find("\x1b[8;"), std::string::npos);
  EXPECT_EQ(out.find("world"), std::string::npos);

  // Big enough: the whole picture, as it stands now, without a paint from
  // the door; the wait for a key notices the resize.
  SetWindow(80, 25);
  Resized();
  EXPECT_FALSE(env.WaitForInput(0.01, nullptr));
  out = Output();
  EXPECT_EQ(out.find("this terminal has"), std::string::npos);
  EXPECT_EQ(Count(out, "\x1b[2J"), 1);
  EXPECT_EQ(Count(out, "hello"), 1);
  EXPECT_EQ(Count(out, "world"), 1);

  // From now on only what changes.
  screen.Locate(3, 1);
  screen.Print("!");
  console.Paint(screen);
  out = Output();
  EXPECT_EQ(out.find("hello"), std::string::npos);
  EXPECT_NE(out.find("!"), std::string::npos);

  // Given back for a program and taken again on a small terminal: no second
  // request to resize.
  console.Restore();
  SetWindow(70, 25);
  console.Resume();
  out = Output();
  EXPECT_EQ(out.find("\x1b[8;"), std::string::npos);
  EXPECT_EQ(Count(out, "this terminal has 70 x 25."), 1);
}

// A terminal that takes no output (stopped, as the sysop's Ctrl-S stops it)
// holds nothing up: pictures are painted without waiting, keys are read, and
// once the terminal takes output again it gets the rest of the picture it
// was taking, misses those painted since and shows the current one whole.
TEST_F(PtyTest, AStoppedTerminalMissesPicturesAndIsDrawnWholeAfter) {
  alarm(20);  // a console that waits for its terminal would hang here
  PosixEnv env(slave, slave);
  PosixConsole& console = env.console();
  TextScreen screen;
  screen.Print("first");
  console.Paint(screen);
  Output();
  ASSERT_EQ(tcflow(slave, TCOOFF), 0);
  for (const char* word : {"two  ", "three", "four "}) {
    screen.Locate(1, 1);
    screen.Print(word);
    console.Paint(screen);
    console.Beep();
  }
  Type("OP");
  EXPECT_EQ(NextKey(env), Key(NamedKey::kF1)) << "the sysop's keys still work";

  ASSERT_EQ(tcflow(slave, TCOON), 0);
  console.Paint(screen);  // the door's next pass, nothing changed since
  std::string out = Output();
  EXPECT_NE(out.find("two"), std::string::npos) << "the picture it was taking";
  EXPECT_EQ(out.find("three"), std::string::npos) << "a picture missed";
  EXPECT_EQ(out.find(""), std::string::npos) << "bells missed too";
  const size_t whole = out.rfind("[2J");
  ASSERT_NE(whole, std::string::npos) << "drawn whole";
  EXPECT_NE(out.find("four", whole), std::string::npos);
  EXPECT_NE(out.find("[24;1H", whole), std::string::npos) << "every row";

  // From now on only what changes.
  screen.Locate(2, 1);
  screen.Print("!");
  console.Paint(screen);
  EXPECT_EQ(Output(), "[2;1H[0;37;40m![2;2H");
  alarm(0);
}

// A terminal that takes nothing is given back without waiting for it long:
// its settings come back and the program ends.
TEST_F(PtyTest, AStoppedTerminalIsGivenBackWithoutAWait) {
  alarm(20);
  PosixConsole console(slave, slave);
  TextScreen screen;
  screen.Print("local");
  console.Paint(screen);
  Output();
  ASSERT_EQ(tcflow(slave, TCOOFF), 0);
  screen.Print(" more");
  console.Paint(screen);
  console.Finish();
  EXPECT_TRUE(Settings().c_lflag & ICANON);
  EXPECT_FALSE(console.attached());
  tcflow(slave, TCOON);
  alarm(0);
}

}  // namespace
}  // namespace platform
