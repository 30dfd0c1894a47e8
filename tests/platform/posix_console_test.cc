#include "platform/posix_console.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/posix_env.h"

namespace platform {
namespace {

// A pseudo-terminal: the console gets the slave side, the test plays the
// sysop's terminal on the master side.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    char name[64];
    ASSERT_EQ(ttyname_r(slave_, name, sizeof name), 0);
    slave_name_ = name;
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  // Everything the console wrote so far.
  std::string Output() {
    std::string out;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0 || !(p.revents & POLLIN)) return out;
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return out;
      out.append(buf, static_cast<size_t>(n));
    }
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  termios Settings() {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  // Waits (up to 2 s) for a key and reads it.
  std::string NextKey(PosixEnv& env) {
    env.WaitForInput(2.0, nullptr);
    return env.console().ReadKey();
  }

  int master_ = -1, slave_ = -1;
  std::string slave_name_;
};

TEST_F(PtyTest, FinishLeavesTheLastPictureOnTheTerminalsOwnScreen) {
  PosixConsole console(slave_, slave_);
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

TEST_F(PtyTest, TakesTheTerminalAtFirstPaintAndGivesItBack) {
  ASSERT_TRUE(Settings().c_lflag & ICANON);
  {
    PosixConsole console(slave_, slave_);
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

    console.Restore();
    EXPECT_TRUE(Settings().c_lflag & ICANON);
    EXPECT_NE(Output().find("\x1b[?1049l"), std::string::npos);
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
  PosixConsole console(slave_, slave_);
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
  PosixEnv env(slave_, slave_);
  EXPECT_EQ(env.console().ReadKey(), "");  // takes the terminal
  Type("a\x1bOP\x7f\x1b[18;5~");
  EXPECT_EQ(NextKey(env), "a");
  EXPECT_EQ(NextKey(env), std::string("\0;", 2));
  EXPECT_EQ(NextKey(env), "\b");
  EXPECT_EQ(NextKey(env), std::string("\0d", 2));
  // A lone Esc comes through after its short wait.
  Type("\x1b");
  EXPECT_TRUE(env.WaitForInput(2.0, nullptr));
  EXPECT_EQ(env.console().ReadKey(), "\x1b");
  EXPECT_EQ(env.console().ReadKey(), "");
}

TEST_F(PtyTest, CallersLineOnStdioIsNeverTouched) {
  termios quiet = Settings();
  quiet.c_lflag &= ~ECHO;
  tcsetattr(slave_, TCSANOW, &quiet);
  PosixConsole console(slave_, slave_);
  console.SetStdioIsCallersLine();
  TextScreen screen;
  screen.Print("secret");
  console.Paint(screen);
  Type("x\n");
  EXPECT_EQ(console.ReadKey(), "");
  EXPECT_EQ(console.PollFd(), -1);
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(Settings().c_lflag & ICANON);
  char buf[8];
  EXPECT_EQ(read(slave_, buf, sizeof buf), 2);  // the caller's byte is still there
}

// A board on a serial terminal: the port the drop file names is the very
// terminal the door was started on.
TEST_F(PtyTest, ADirectPortOnTheConsolesTerminalBelongsToTheCaller) {
  ASSERT_TRUE(Settings().c_lflag & ICANON);
  setenv("RC_COM1", slave_name_.c_str(), 1);
  {
    PosixEnv env(slave_, slave_);
    TextScreen screen;
    screen.Print("local");
    env.console().Paint(screen);
    ASSERT_TRUE(env.console().attached());
    Output();
    std::unique_ptr<Line> line = env.OpenLine(LineRequest{false, 1, 4}, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(env.console().attached());
    EXPECT_NE(Output().find("\x1b[?1049l"), std::string::npos);  // given back first
    screen.Print(" status line");
    env.console().Paint(screen);
    line->Send("hello");
    EXPECT_EQ(Output(), "hello");  // the caller sees only what is sent
    Type("x");
    EXPECT_TRUE(env.WaitForInput(2.0, line.get()));
    EXPECT_EQ(env.console().ReadKey(), "");  // the caller's key is no sysop key
    EXPECT_EQ(line->ReadByte(), 'x');
    line->Close();
  }
  unsetenv("RC_COM1");
  // The line gave back the settings the board left, not the console's.
  EXPECT_TRUE(Settings().c_lflag & ICANON);
}

TEST_F(PtyTest, ProgramsGetTheTerminalInCookedMode) {
  PosixEnv env(slave_, slave_);
  TextScreen screen;
  screen.Print("local");
  env.console().Paint(screen);
  ASSERT_FALSE(Settings().c_lflag & ICANON);
  std::string out = "/tmp/ridge_stty_" + std::to_string(getpid());
  EXPECT_EQ(env.RunProgram("/bin/sh", {"-c", "stty -a < " + slave_name_ + " > " + out}), 0);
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
  PosixEnv env(slave_, slave_);
  TextScreen screen;
  screen.Print("local");
  env.console().Paint(screen);
  ASSERT_TRUE(env.console().attached());
  close(master_);
  master_ = -1;
  env.WaitForInput(0.2, nullptr);
  EXPECT_EQ(env.console().ReadKey(), "");
  EXPECT_FALSE(env.console().attached());
  // Waiting now sleeps instead of waking for the dead terminal.
  EXPECT_FALSE(env.WaitForInput(0.05, nullptr));
}

}  // namespace
}  // namespace platform
