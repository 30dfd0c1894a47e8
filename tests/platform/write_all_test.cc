// Writing to descriptors that may take nothing: a pipe nobody reads, a
// terminal stopped with Ctrl-S.
#include "platform/write_all.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  // Fills the pipe to the brim; the write end stays blocking.
  void Fill() {
    fcntl(fd[1], F_SETFL, O_NONBLOCK);
    std::string block(4096, 'x');
    while (write(fd[1], block.data(), block.size()) > 0) {
    }
    fcntl(fd[1], F_SETFL, 0);
  }
  int fd[2] = {-1, -1};
};

class WriteAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    alarm(20);  // a write that waits for ever ends the test
  }
  void TearDown() override { alarm(0); }
};

TEST_F(WriteAllTest, WriteNowTakesWhatFitsAndNeverWaits) {
  Pipe p;
  EXPECT_EQ(WriteNow(p.fd[1], "abc"), 3);
  EXPECT_EQ(WriteNow(p.fd[1], ""), 0);
  p.Fill();
  EXPECT_EQ(WriteNow(p.fd[1], "more"), 0) << "full";
  EXPECT_FALSE(fcntl(p.fd[1], F_GETFL) & O_NONBLOCK) << "the descriptor is left blocking";
  close(p.fd[0]);
  p.fd[0] = -1;
  EXPECT_EQ(WriteNow(p.fd[1], "more"), -1) << "nobody is left";
  EXPECT_EQ(WriteNow(-1, "x"), -1);
}

TEST_F(WriteAllTest, WriteAllGivesUpOnADescriptorThatTakesNothing) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(tcflow(slave, TCOOFF), 0);
  EXPECT_FALSE(WriteAll(slave, "held", 0.1)) << "stopped";
  tcflow(slave, TCOON);
  close(master);
  close(slave);

  Pipe p;
  p.Fill();
  EXPECT_FALSE(WriteAll(p.fd[1], std::string(100, 'y'), 0.1)) << "full";
}

TEST_F(WriteAllTest, WriteAllWaitsForADescriptorThatDrains) {
  Pipe p;
  const std::string block(1 << 20, 'z');  // many times what the pipe holds
  std::string got;
  std::thread reader([&] {
    char buf[65536];
    for (ssize_t n; (n = read(p.fd[0], buf, sizeof buf)) > 0;) got.append(buf, n);
  });
  EXPECT_TRUE(WriteAll(p.fd[1], block));
  close(p.fd[1]);
  p.fd[1] = -1;
  reader.join();
  EXPECT_EQ(got, block);
}

}  // namespace
}  // namespace platform
