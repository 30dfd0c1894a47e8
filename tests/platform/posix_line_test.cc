// The caller's line on real descriptors: a pseudo-terminal standing in for
// the modem, pipes and sockets for the board's standard input and output.
#include "platform/posix_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "platform/serial_lock.h"
#include "platform/signals.h"
#include "platform/telnet.h"
#include "tests/child_process.h"
#include "tests/disk_files.h"
#include "tests/temp_directory.h"

namespace platform {
namespace {

using testing_support::InChild;
using testing_support::ReadFile;

// A pseudo-terminal: the test holds the master (the caller's modem), the
// line under test opens the slave by name.
struct Pty {
  Pty() {
    char name[256];
    EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    slave_name = name;
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void CloseMaster() {
    close(master);
    master = -1;
  }
  // Reads what arrived at the master within a moment.
  std::string ReadMaster(size_t want) {
    std::string got;
    while (got.size() < want) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  int master = -1;
  int slave = -1;
  std::string slave_name;
};

// Waits (bounded) until the line has something to read.
bool WaitReadable(Line& line) {
  if (line.DataWaiting()) return true;
  pollfd p{line.PollFd(), POLLIN, 0};
  if (p.fd < 0 || poll(&p, 1, 2000) <= 0) return false;
  return line.DataWaiting();
}

std::string ReadAllWaiting(Line& line) {
  std::string got;
  for (int c; (c = line.ReadByte()) >= 0;) got.push_back(static_cast<char>(c));
  return got;
}

class PosixLineTest : public ::testing::Test {
 protected:
  // The devices' lock files go to a directory of the test's own.
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    vars["RC_LOCKDIR"] = locks.path().string();
  }
  std::string LockFile(const std::string& device) {
    return (locks.path() / LockFileName(device)).string();
  }
  // The environment the line is handed, as Env::GetVar would answer.
  VarLookup Vars() {
    return [this](const std::string& name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
  std::unique_ptr<Line> OpenDirect(int port, double stall = 30.0) {
    PosixLineOptions options;
    options.send_stall_seconds = stall;
    options.var = Vars();
    return OpenPosixLine(LineRequest{.port = port, .irq = 4}, options).line;
  }
  testing_support::TempDirectory locks{"posix_line_locks"};
  std::map<std::string, std::string> vars;
};

TEST_F(PosixLineTest, PortNumbersAndBaseAddressesNameComOneToFour) {
  struct Case {
    int port;
    const char* device;
  } cases[] = {
      {1, "/dev/ttyS0"},     {2, "/dev/ttyS1"},     {3, "/dev/ttyS2"},
      {4, "/dev/ttyS3"},     {0x3F8, "/dev/ttyS0"}, {0x2F8, "/dev/ttyS1"},
      {0x3E8, "/dev/ttyS2"}, {0x2E8, "/dev/ttyS3"}, {0, ""},
      {5, ""},               {0x3F9, ""},           {0x100, ""},
      {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectPortDevice(c.port, Vars()), c.device) << c.port;
  vars["RC_COM2"] = "/dev/ttyUSB0";
  vars["RC_COM3"] = "";  // set but empty: the standard device
  EXPECT_EQ(DirectPortDevice(0x2F8, Vars()), "/dev/ttyUSB0");
  EXPECT_EQ(DirectPortDevice(2, Vars()), "/dev/ttyUSB0");
  EXPECT_EQ(DirectPortDevice(1, Vars()), "/dev/ttyS0");
  EXPECT_EQ(DirectPortDevice(3, Vars()), "/dev/ttyS2");
  EXPECT_EQ(DirectPortDevice(5, Vars()), "");
  EXPECT_EQ(DirectPortDevice(2, nullptr), "/dev/ttyS1");  // no lookup: nothing is set
}

// The device names come only through the lookup the line is given, never
// from the process's own environment.
TEST_F(PosixLineTest, PortDevicesComeFromTheLookupNotTheProcess) {
  setenv("RC_COM1", "/dev/ttyUSB7", 1);
  EXPECT_EQ(DirectPortDevice(1, Vars()), "/dev/ttyS0");
  EXPECT_EQ(DirectPortDevice(1, nullptr), "/dev/ttyS0");
  std::vector<std::string> asked;
  VarLookup recording = [&](const std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    return "/dev/ttyACM" + name.substr(6);
  };
  EXPECT_EQ(DirectPortDevice(0x2E8, recording), "/dev/ttyACM4");
  EXPECT_EQ(asked, std::vector<std::string>{"RC_COM4"});
  unsetenv("RC_COM1");

  Pty pty;
  vars["RC_COM4"] = pty.slave_name;
  auto line = OpenDirect(4);
  line->Send("via the lookup");
  EXPECT_EQ(pty.ReadMaster(14), "via the lookup");
}

TEST_F(PosixLineTest, PortsThatCannotBeOpenedAreDeviceErrors) {
  char file_name[] = "/tmp/posix_line_testXXXXXX";
  int file = mkstemp(file_name);
  ASSERT_GE(file, 0);
  close(file);
  vars["RC_COM1"] = "/nonexistent/ttyS9";
  vars["RC_COM2"] = file_name;  // a plain file is no serial device
  for (int port : {0, 5, 0x3F9, 0x100, 1, 2}) {
    try {
      OpenDirect(port);
      ADD_FAILURE() << "port " << port << " opened";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), kDeviceIo) << port;
    }
  }
  unlink(file_name);
}

TEST_F(PosixLineTest, DirectPortIsRawWithTheBoardsLineSettingsKept) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  cfsetispeed(&before, B2400);
  cfsetospeed(&before, B2400);
  before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD;
  before.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &before), 0);
  // A pty keeps the speed but forces its own character size and parity; what
  // it holds now is what the line must leave alone.
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  vars["RC_COM1"] = pty.slave_name;

  auto line = OpenDirect(0x3F8);
  termios now{};
  ASSERT_EQ(tcgetattr(pty.slave, &now), 0);
  EXPECT_EQ(cfgetospeed(&now), B2400);
  EXPECT_EQ(cfgetispeed(&now), cfgetispeed(&before));
  EXPECT_EQ(now.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB),
            before.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB));
  EXPECT_FALSE(now.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(now.c_oflag & OPOST);
  EXPECT_TRUE(now.c_iflag & IXON);
  EXPECT_TRUE(now.c_iflag & IXOFF);
  EXPECT_TRUE(now.c_cflag & CRTSCTS);
  EXPECT_FALSE(now.c_cflag & HUPCL);

  line->Close();
  ASSERT_EQ(tcgetattr(pty.slave, &now), 0);
  EXPECT_TRUE(now.c_lflag & ICANON) << "the board's settings come back";
  EXPECT_FALSE(now.c_cflag & HUPCL) << "closing leaves the line up";
}

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void CloseEnd(int i) {
    close(fd[i]);
    fd[i] = -1;
  }
  int fd[2] = {-1, -1};
};

// Two nodes on one device: the second is refused while the first holds it,
// by the lock file when both keep the convention, else by the exclusive
// open (root passes that, yet is told the device is held); a lock found
// stale is taken over. Closing lets the device go for the next call.
TEST_F(PosixLineTest, ADeviceInUseByAnotherIsRefused) {
  Pty pty;
  const std::string lock_file = LockFile(pty.slave_name);
  vars["RC_COM1"] = pty.slave_name;
  fchmod(pty.slave, 0666);
  // The first node: holds the line until told to close it.
  Pipe ready, done;
  pid_t first = fork();
  if (first == 0) {
    auto line = OpenDirect(1);
    line->Send("first");
    char c = 'r';
    if (write(ready.fd[1], &c, 1) != 1 || read(done.fd[0], &c, 1) != 1) _exit(2);
    line->Close();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready.fd[0], &c, 1), 1);
  EXPECT_EQ(pty.ReadMaster(5), "first");
  EXPECT_EQ(ReadFile(lock_file), LockFileText(first));

  struct Case {
    const char* what;
    bool own_lock_directory;  // does not see the first node's lock file
    bool unprivileged;
    std::string says;
  } cases[] = {
      {"the lock file", false, false, "in use by process " + std::to_string(first)},
      {"the exclusive open, as root", true, false, "holds it exclusively"},
      {"the exclusive open", true, true, "holds it exclusively"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDirectory other_locks("posix_line_other_locks");
    chmod(other_locks.path().c_str(), 0777);
    if (c.own_lock_directory) vars["RC_LOCKDIR"] = other_locks.path().string();
    const int status = InChild([&] {
      if (c.unprivileged && !testing_support::BecomeNobody()) _exit(3);
      try {
        OpenDirect(1);
        _exit(2);
      } catch (const RunError& e) {
        const bool named = std::string(e.what()).find(c.says) != std::string::npos;
        _exit(e.code() == kDeviceIo && named ? 0 : 1);
      }
    });
    EXPECT_EQ(status, 0);
    vars["RC_LOCKDIR"] = locks.path().string();
  }
  EXPECT_EQ(ReadFile(lock_file), LockFileText(first)) << "the first node's lock stays";

  ASSERT_EQ(write(done.fd[1], "x", 1), 1);
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(std::filesystem::exists(lock_file));
  int exclusive = 1;
  ASSERT_EQ(ioctl(pty.slave, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0) << "the device is let go";

  // A lock left by a node that died (the first, ended now) is no obstacle.
  std::ofstream(lock_file) << LockFileText(first);
  auto next = OpenDirect(1);
  EXPECT_EQ(ReadFile(lock_file), LockFileText(getpid()));
}

TEST_F(PosixLineTest, BytesTravelBothWaysUnchanged) {
  Pty pty;
  vars["RC_COM3"] = pty.slave_name;
  auto line = OpenDirect(3);
  EXPECT_FALSE(line->CarrierLost()) << "a pty has no modem lines; it is up while open";
  EXPECT_FALSE(line->DataWaiting());
  EXPECT_EQ(line->ReadByte(), -1);

  std::string out = "\x1b[0;37m\r\nHello\x13\x11\xAB\n";
  line->Send(out);
  EXPECT_EQ(pty.ReadMaster(out.size()), out);

  std::string in = "ab\r\x1b[A\x7f";
  ASSERT_EQ(write(pty.master, in.data(), in.size()), static_cast<ssize_t>(in.size()));
  ASSERT_TRUE(WaitReadable(*line));
  std::string got;
  while (got.size() < in.size() && WaitReadable(*line)) got += ReadAllWaiting(*line);
  EXPECT_EQ(got, in);
  EXPECT_EQ(line->ReadByte(), -1);
}

TEST_F(PosixLineTest, PurgeDiscardsWhatIsWaiting) {
  Pty pty;
  vars["RC_COM1"] = pty.slave_name;
  auto line = OpenDirect(1);
  ASSERT_EQ(write(pty.master, "xyz", 3), 3);
  ASSERT_TRUE(WaitReadable(*line));
  line->Purge();
  EXPECT_FALSE(line->DataWaiting());
  EXPECT_FALSE(line->CarrierLost());
}

TEST_F(PosixLineTest, HangUpIsCarrierLossAndStopsThePolling) {
  Pty pty;
  vars["RC_COM1"] = pty.slave_name;
  auto line = OpenDirect(1);
  EXPECT_GE(line->PollFd(), 0);
  pty.CloseMaster();
  EXPECT_TRUE(line->CarrierLost());
  EXPECT_EQ(line->PollFd(), -1);
  EXPECT_FALSE(line->DataWaiting());
  EXPECT_EQ(line->ReadByte(), -1);
  line->Send("nobody hears this");  // returns at once
  EXPECT_TRUE(line->CarrierLost());
}

TEST_F(PosixLineTest, ReadingTheHangUpIsCarrierLoss) {
  Pty pty;
  vars["RC_COM1"] = pty.slave_name;
  auto line = OpenDirect(1);
  pty.CloseMaster();
  EXPECT_FALSE(line->DataWaiting());
  EXPECT_EQ(line->PollFd(), -1);
  EXPECT_TRUE(line->CarrierLost());
}

TEST_F(PosixLineTest, ACallerWhoStopsReadingIsDroppedAfterTheStallLimit) {
  Pty pty;
  vars["RC_COM1"] = pty.slave_name;
  auto line = OpenDirect(1, 0.2);
  std::string lots(1 << 20, 'x');  // far more than the pty holds
  line->Send(lots);
  EXPECT_TRUE(line->CarrierLost());
}

TEST_F(PosixLineTest, SigHupIsCarrierLoss) {
  Pty pty;
  vars["RC_COM1"] = pty.slave_name;
  auto line = OpenDirect(1);
  InstallSignalHandlers(nullptr);
  EXPECT_FALSE(line->CarrierLost());
  raise(SIGHUP);
  EXPECT_TRUE(line->CarrierLost());
  ClearHangupForTest();
}

// A signal that stops the program, once noted, drops the line as SIGHUP
// does: a send in progress stops, and the call ends as a dropped one.
TEST_F(PosixLineTest, ANotedStopSignalIsCarrierLoss) {
  Pty pty;
  vars["RC_COM1"] = pty.slave_name;
  auto line = OpenDirect(1);
  InstallSignalHandlers(nullptr, StopSignals::kNote);
  EXPECT_FALSE(line->CarrierLost());
  raise(SIGTERM);
  EXPECT_TRUE(line->CarrierLost());
  EXPECT_EQ(line->PollFd(), -1);
  line->Send("nobody hears this");
  pollfd p{pty.master, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 200), 0) << "something was sent";
  ClearStopForTest();
  InstallSignalHandlers(nullptr);
}

// --- the FOSSIL driver's port: the board's standard input and output ---

TEST_F(PosixLineTest, PipesAnswerTheFossilSignature) {
  Pipe in, out;
  auto [line, status] = OpenStdioLine(in.fd[0], out.fd[1]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(status, kFossilSignature);
  EXPECT_EQ(status, 6484);

  line->Send("\x1b[2J");
  char buf[16];
  ASSERT_EQ(read(out.fd[0], buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "\x1b[2J");

  ASSERT_EQ(write(in.fd[1], "Y", 1), 1);
  ASSERT_TRUE(WaitReadable(*line));
  EXPECT_EQ(line->ReadByte(), 'Y');
  EXPECT_FALSE(line->CarrierLost());

  line->Close();
  EXPECT_GE(fcntl(in.fd[0], F_GETFD), 0) << "the board's descriptors stay open";
  EXPECT_GE(fcntl(out.fd[1], F_GETFD), 0);
  EXPECT_FALSE(fcntl(out.fd[1], F_GETFL) & O_NONBLOCK);
}

// The board's output descriptor is switched to non-blocking once, when the
// line opens, and gets its own flags back however the line ends; the input
// descriptor is left alone.
TEST_F(PosixLineTest, TheBoardsOutputIsNonBlockingOnlyWhileTheLineIsOpen) {
  struct Case {
    const char* what;
    bool non_blocking_before;
    bool closed_by_destructor;
  } cases[] = {
      {"blocking, Close", false, false},
      {"blocking, destructor", false, true},
      {"already non-blocking, Close", true, false},
      {"already non-blocking, destructor", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pipe in, out;
    if (c.non_blocking_before) {
      ASSERT_EQ(fcntl(out.fd[1], F_SETFL, fcntl(out.fd[1], F_GETFL) | O_NONBLOCK), 0);
    }
    const int out_before = fcntl(out.fd[1], F_GETFL);
    const int in_before = fcntl(in.fd[0], F_GETFL);
    auto line = OpenStdioLine(in.fd[0], out.fd[1]).line;
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(fcntl(out.fd[1], F_GETFL) & O_NONBLOCK);
    line->Send("x");
    EXPECT_TRUE(fcntl(out.fd[1], F_GETFL) & O_NONBLOCK) << "a write leaves the mode as it is";
    EXPECT_EQ(fcntl(in.fd[0], F_GETFL), in_before);
    if (c.closed_by_destructor) {
      line.reset();
    } else {
      line->Close();
    }
    EXPECT_EQ(fcntl(out.fd[1], F_GETFL), out_before);
    EXPECT_EQ(fcntl(in.fd[0], F_GETFL), in_before);
    if (line) {
      line.reset();  // a second close changes nothing
      EXPECT_EQ(fcntl(out.fd[1], F_GETFL), out_before);
    }
  }
}

// Far more than a pipe, socket or terminal holds at once goes out whole and
// in order while the other end reads it.
TEST_F(PosixLineTest, ALargeBlockArrivesWhole) {
  std::string block(3 * 65536 + 123, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 % 251);
  enum Kind { kPipe, kSocket, kTerminal };
  for (Kind kind : {kPipe, kSocket, kTerminal}) {
    SCOPED_TRACE(kind == kPipe ? "pipe" : kind == kSocket ? "socket" : "terminal");
    int line_in = -1, line_out = -1, far_end = -1;
    Pipe in, out;
    int sv[2] = {-1, -1};
    std::unique_ptr<Pty> pty;
    if (kind == kPipe) {
      line_in = in.fd[0];
      line_out = out.fd[1];
      far_end = out.fd[0];
    } else if (kind == kSocket) {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
      line_in = line_out = sv[0];
      far_end = sv[1];
    } else {
      pty = std::make_unique<Pty>();
      line_in = line_out = pty->slave;
      far_end = pty->master;
    }
    auto line = OpenStdioLine(line_in, line_out).line;
    ASSERT_NE(line, nullptr);
    std::string got;
    std::thread reader([&] {
      char buf[8192];
      while (got.size() < block.size()) {
        ssize_t n = read(far_end, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
      }
    });
    line->Send(block);
    EXPECT_FALSE(line->CarrierLost());
    reader.join();
    EXPECT_EQ(got.size(), block.size());
    EXPECT_TRUE(got == block) << "the bytes arrived changed or out of order";
    line->Close();
    for (int fd : sv)
      if (fd >= 0) close(fd);
  }
}

TEST_F(PosixLineTest, ClosedInputIsCarrierLossNotASpin) {
  Pipe in, out;
  auto line = OpenStdioLine(in.fd[0], out.fd[1]).line;
  ASSERT_NE(line, nullptr);
  in.CloseEnd(1);
  EXPECT_FALSE(line->DataWaiting());
  EXPECT_TRUE(line->CarrierLost());
  EXPECT_EQ(line->PollFd(), -1);
}

TEST_F(PosixLineTest, ClosedOutputIsCarrierLoss) {
  Pipe in, out;
  auto line = OpenStdioLine(in.fd[0], out.fd[1]).line;
  ASSERT_NE(line, nullptr);
  out.CloseEnd(0);
  line->Send("hello");  // EPIPE, not a signal
  EXPECT_TRUE(line->CarrierLost());
}

TEST_F(PosixLineTest, SocketPeerClosingIsCarrierLoss) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  auto [line, status] = OpenStdioLine(sv[0], sv[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(status, kFossilSignature);
  line->Send("hi");
  char buf[4];
  ASSERT_EQ(read(sv[1], buf, sizeof buf), 2);
  ASSERT_EQ(write(sv[1], "k", 1), 1);
  ASSERT_TRUE(WaitReadable(*line));
  EXPECT_EQ(line->ReadByte(), 'k');
  close(sv[1]);
  EXPECT_TRUE(line->CarrierLost());
  EXPECT_EQ(line->PollFd(), -1);
  line.reset();
  close(sv[0]);
}

TEST_F(PosixLineTest, TerminalOnStandardInputIsMadeRawAndGivenBack) {
  Pty pty;
  termios t{};
  ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
  t.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &t), 0);
  auto [line, status] = OpenStdioLine(pty.slave, pty.slave);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(status, kFossilSignature);
  ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
  ASSERT_EQ(write(pty.master, "q", 1), 1);
  ASSERT_TRUE(WaitReadable(*line)) << "a key arrives without a line end";
  EXPECT_EQ(line->ReadByte(), 'q');
  line->Close();
  ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
}

TEST_F(PosixLineTest, NoUsableConnectionMeansNoDriver) {
  int null_in = open("/dev/null", O_RDONLY);
  int null_out = open("/dev/null", O_WRONLY);
  char file_name[] = "/tmp/posix_line_testXXXXXX";
  int file = mkstemp(file_name);
  Pipe good_out, widowed, write_only;
  widowed.CloseEnd(1);  // the board's end is already gone
  struct Case {
    const char* what;
    int in, out;
    const char* trouble;  // what the sysop is told
  } cases[] = {
      {"/dev/null", null_in, null_out,
       "standard input is a device that is no terminal (/dev/null?), not the caller's "
       "connection"},
      {"a plain file", file, file, "standard input is a regular file, not the caller's connection"},
      {"input whose writer has gone", widowed.fd[0], good_out.fd[1], "standard input has hung up"},
      {"input that cannot be read", write_only.fd[1], good_out.fd[1],
       "standard input is not open for reading"},
      {"output that cannot be written", write_only.fd[0], write_only.fd[0],
       "standard output is not open for writing"},
      {"output that is a plain file", good_out.fd[0], file,
       "standard output is a regular file, not the caller's connection"},
      {"closed descriptors", 1000, 1001, "standard input is not open"},
  };
  for (const Case& c : cases) {
    const OpenedLine opened = OpenStdioLine(c.in, c.out);
    EXPECT_EQ(opened.line, nullptr) << c.what;
    EXPECT_NE(opened.fossil_status, kFossilSignature) << c.what;
    EXPECT_EQ(StdioLineTrouble(c.in, c.out), c.trouble) << c.what;
  }
  EXPECT_EQ(StdioLineTrouble(write_only.fd[0], good_out.fd[1]), "") << "a usable pair";
  close(null_in);
  close(null_out);
  close(file);
  unlink(file_name);
}

// A connected pair of sockets: the line takes one end, the test is the
// caller at the other.
struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~SocketPair() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(fd[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What arrives at the caller's end within a moment, up to `want` bytes.
  std::string Receive(size_t want) {
    std::string got;
    while (got.size() < want) {
      pollfd p{fd[1], POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      char buf[4096];
      ssize_t n = read(fd[1], buf, std::min(sizeof buf, want - got.size()));
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  int fd[2] = {-1, -1};
};

std::string Iac(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST_F(PosixLineTest, DropFileHandleOfATelnetSocket) {
  using namespace telnet;
  SocketPair pair;
  PosixLineOptions options;
  options.telnet = true;
  auto line = OpenHandleLine(pair.fd[0], true, options);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(pair.Receive(9), TelnetFilter().Start()) << "the door opens the negotiation";

  // Negotiation alone is no data, and is answered at once.
  pair.Send(Iac({kIac, kWill, kNaws, kIac, kSb, kNaws, 0, 80, 0, 25, kIac, kSe, kIac, kDo, kEcho}));
  EXPECT_FALSE(WaitReadable(*line));
  EXPECT_EQ(pair.Receive(3), Iac({kIac, kDont, kNaws}));
  pair.Send(Iac({'x', kIac, kIac, 'y', '\r', 0}));
  ASSERT_TRUE(WaitReadable(*line));
  EXPECT_EQ(ReadAllWaiting(*line), "x\xffy\r");

  line->Send("a\xff" "b");
  EXPECT_EQ(pair.Receive(4), "a\xff\xff" "b");

  // A purge drops the keys but still answers the negotiation among them.
  pair.Send(Iac({'k', 'k', kIac, kDo, 24, 'k'}));
  pollfd p{line->PollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  line->Purge();
  EXPECT_FALSE(line->DataWaiting());
  EXPECT_EQ(pair.Receive(3), Iac({kIac, kWont, 24}));

  close(pair.fd[1]);
  pair.fd[1] = -1;
  EXPECT_TRUE(line->CarrierLost());
  line->Close();
  EXPECT_NE(fcntl(pair.fd[0], F_GETFD), -1) << "the board's descriptor stays open";
}

// A reader may look at the bytes waiting and take only those it used: the
// rest stay waiting, in order, and a hang-up behind them is seen once they
// are taken.
TEST_F(PosixLineTest, PeekShowsWhatWaitsUntilSkipTakesIt) {
  SocketPair pair;
  auto line = OpenHandleLine(pair.fd[0], true);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Peek(), "");
  pair.Send("abcdef");
  ASSERT_TRUE(WaitReadable(*line));
  EXPECT_EQ(line->Peek(), "abcdef");
  EXPECT_EQ(line->Peek(), "abcdef") << "looking takes nothing";
  line->Skip(2);
  EXPECT_EQ(line->ReadByte(), 'c');
  EXPECT_EQ(line->Peek(), "def");
  line->Skip(10);  // more than waits: all of it
  EXPECT_FALSE(line->DataWaiting());

  pair.Send("gh");
  close(pair.fd[1]);
  pair.fd[1] = -1;
  ASSERT_TRUE(WaitReadable(*line));
  EXPECT_EQ(line->Peek(), "gh");
  line->Skip(2);
  EXPECT_TRUE(line->CarrierLost());
  EXPECT_EQ(line->Peek(), "");
}

TEST_F(PosixLineTest, DropFileHandleOfATerminalDevice) {
  Pty pty;
  auto line = OpenHandleLine(pty.slave, false);
  ASSERT_NE(line, nullptr);
  termios t{};
  ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO)) << "raw, as a serial port";
  line->Send("hi\xff");
  EXPECT_EQ(pty.ReadMaster(3), "hi\xff") << "no telnet on a serial line";
  ASSERT_EQ(write(pty.master, "\xff", 1), 1);
  ASSERT_TRUE(WaitReadable(*line));
  EXPECT_EQ(line->ReadByte(), 0xFF);
  line->Close();
}

TEST_F(PosixLineTest, DropFileHandlesThatAreNoLineAreRefused) {
  SocketPair pair, widowed;
  close(widowed.fd[1]);
  widowed.fd[1] = -1;
  Pty pty;
  Pipe a_pipe;
  char file_name[] = "/tmp/posix_line_testXXXXXX";
  int file = mkstemp(file_name);
  struct Case {
    const char* what;
    int fd;
    bool socket;
    const char* says;
  } cases[] = {
      {"a closed descriptor", 1000, true, "is not open"},
      {"a negative one", -1, true, "is not open"},
      {"a plain file for a socket", file, true, "is not a socket"},
      {"a pipe for a socket", a_pipe.fd[0], true, "is not a socket"},
      {"a terminal for a socket", pty.slave, true, "is not a socket"},
      {"a socket for a terminal", pair.fd[0], false, "is not a terminal device"},
      {"a plain file for a terminal", file, false, "is not a terminal device"},
      {"a socket whose caller has gone", widowed.fd[0], true, "cannot carry a call"},
  };
  for (const Case& c : cases) {
    try {
      OpenHandleLine(c.fd, c.socket);
      ADD_FAILURE() << c.what << ": opened";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), kDeviceIo) << c.what;
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": "
                                                                         << e.what();
    }
  }
  // The file was not written to.
  struct stat st {};
  ASSERT_EQ(fstat(file, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  close(file);
  unlink(file_name);
}

TEST_F(PosixLineTest, TheRequestChoosesHandleAndTelnet) {
  SocketPair pair;
  LineRequest request;
  request.handle = pair.fd[0];
  request.handle_is_socket = true;
  request.port = 0x3F8;  // not used with a handle
  request.telnet = true;
  auto line = OpenPosixLine(request).line;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(pair.Receive(9), TelnetFilter().Start());

  // The FOSSIL port with telnet: the board's standard input and output.
  SocketPair stdio;
  PosixLineOptions options;
  options.telnet = true;
  auto [fossil, status] = OpenStdioLine(stdio.fd[0], stdio.fd[0], options);
  ASSERT_NE(fossil, nullptr);
  EXPECT_EQ(status, kFossilSignature);
  EXPECT_EQ(stdio.Receive(9), TelnetFilter().Start());
  auto plain = OpenStdioLine(stdio.fd[0], stdio.fd[0]).line;
  ASSERT_NE(plain, nullptr);
  plain->Send("\xff");
  EXPECT_EQ(stdio.Receive(1), "\xff") << "no telnet unless asked for";
}

}  // namespace
}  // namespace platform
