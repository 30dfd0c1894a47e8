// The watch point on real sockets in a scratch directory: the session's end
// is the WatchPoint, the watchers are plain sockets of the test.
#include "platform/watch_point.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/temp_directory.h"

namespace platform {
namespace {

constexpr char kName[] = "RIDGE-C.W3";

// A watcher's end, or any program's that connects.
class Peer {
 public:
  explicit Peer(const std::string& name = kName) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, name.c_str(), sizeof addr.sun_path - 1);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~Peer() { Hangup(); }
  bool connected() const { return connected_; }
  void Send(const std::string& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // What has come, without waiting beyond a moment.
  std::string Take() {
    std::string got;
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) return got;
      char buf[65536];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return got;
      got.append(buf, static_cast<size_t>(n));
    }
  }
  void Hangup() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class WatchPointTest : public ::testing::Test {
 protected:
  testing_support::TempDirectory dir_{"watch_point"};
  WatchPoint point_;
  TextScreen screen_;
};

// The last whole picture in `bytes`, decoded.
TextScreen LastPicture(const std::string& bytes) {
  TextScreen seen;
  const size_t at = bytes.rfind('P', bytes.size() >= kPictureBytes ? bytes.size() - kPictureBytes : 0);
  EXPECT_NE(at, std::string::npos);
  EXPECT_TRUE(DecodePicture(std::string_view(bytes).substr(at), seen)) << bytes.size() - at;
  return seen;
}

void ExpectSameScreen(const TextScreen& a, const TextScreen& b) {
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int col = 1; col <= TextScreen::kCols; ++col)
      ASSERT_EQ(a.At(row, col), b.At(row, col)) << row << "," << col;
  EXPECT_EQ(a.row(), b.row());
  EXPECT_EQ(a.col(), b.col());
  EXPECT_EQ(a.cursor_visible(), b.cursor_visible());
  EXPECT_EQ(a.cursor_shape(), b.cursor_shape());
}

TEST_F(WatchPointTest, SocketIsOwnerOnlyAndGoesAtTheEnd) {
  ASSERT_TRUE(point_.Open(kName));
  struct stat st;
  ASSERT_EQ(lstat(kName, &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  point_.Close();
  EXPECT_NE(lstat(kName, &st), 0) << "the socket stays behind";
}

TEST_F(WatchPointTest, KilledNodesSocketIsReplacedOthersAreLeftAlone) {
  {
    // A node killed leaves its socket: bound, nobody listening.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, kName);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
  }
  ASSERT_TRUE(point_.Open(kName));
  Peer peer;
  EXPECT_TRUE(peer.connected());

  // A live node's socket is not taken over.
  WatchPoint second;
  EXPECT_FALSE(second.Open(kName));
  point_.Service();
  EXPECT_TRUE(peer.Take().rfind(kWatchGreeting, 0) == 0);

  // Nor is a file that is no socket.
  { std::ofstream("RIDGE-C.W4") << "the sysop's notes"; }
  EXPECT_FALSE(second.Open("RIDGE-C.W4"));
  std::ifstream notes("RIDGE-C.W4");
  std::string text;
  std::getline(notes, text);
  EXPECT_EQ(text, "the sysop's notes");
}

TEST_F(WatchPointTest, WatcherSeesTheScreenAndItsKeysAreTheSysops) {
  ASSERT_TRUE(point_.Open(kName));
  point_.SetStatus("3\tJOHN SMITH\t14:02\tboard");
  screen_.Print("Hello there");
  screen_.SetCursorShape(CursorShape::kBlock);
  point_.Paint(screen_);

  Peer watcher;
  point_.Service();
  EXPECT_EQ(watcher.Take(), std::string(kWatchGreeting) + "3\tJOHN SMITH\t14:02\tboard\n");
  EXPECT_EQ(point_.watchers(), 0u) << "a list's look is no watcher";

  watcher.Send(kWatchRequest);
  point_.Service();
  EXPECT_EQ(point_.watchers(), 1u);
  std::string got = watcher.Take();
  ASSERT_EQ(got.size(), kPictureBytes);
  ExpectSameScreen(LastPicture(got), screen_);

  // An unchanged screen is not sent again; a changed one is.
  point_.Paint(screen_);
  EXPECT_EQ(watcher.Take(), "");
  screen_.Locate(24, 2);
  screen_.Print("Time: 45");
  point_.Paint(screen_);
  ExpectSameScreen(LastPicture(watcher.Take()), screen_);

  // Keys: characters as they are, keys without one as 0 and the scan code.
  const Key keys[] = {Key::Char('x'), Key::kEsc, Key(NamedKey::kF1), Key(NamedKey::kF7),
                      Key(NamedKey::kF10), Key::Char('K', Key::kAlt)};
  for (Key key : keys) watcher.Send(EncodeWatchKey(key));
  point_.Service();
  for (Key key : keys) {
    EXPECT_TRUE(point_.KeyReady());
    EXPECT_EQ(point_.ReadKey(), key);
  }
  EXPECT_FALSE(point_.ReadKey());

  // A bell rings there too.
  point_.Beep();
  EXPECT_EQ(watcher.Take(), "B");
}

TEST_F(WatchPointTest, SeveralWatchersAndOneThatHangsUp) {
  ASSERT_TRUE(point_.Open(kName));
  point_.Paint(screen_);
  Peer first, second;
  point_.Service();
  first.Send(kWatchRequest);
  second.Send(kWatchRequest);
  point_.Service();
  EXPECT_EQ(point_.watchers(), 2u);
  first.Take();
  second.Take();

  screen_.Print("same for both");
  point_.Paint(screen_);
  ExpectSameScreen(LastPicture(first.Take()), screen_);
  ExpectSameScreen(LastPicture(second.Take()), screen_);

  first.Hangup();
  point_.Service();
  EXPECT_EQ(point_.watchers(), 1u);
  screen_.Print(" and on");
  point_.Paint(screen_);
  ExpectSameScreen(LastPicture(second.Take()), screen_);
}

TEST_F(WatchPointTest, StalledWatcherMissesPicturesAndGetsTheNewestWhole) {
  ASSERT_TRUE(point_.Open(kName));
  point_.Paint(screen_);
  Peer stalled;
  point_.Service();
  stalled.Send(kWatchRequest);
  point_.Service();
  // It reads nothing while the screen changes a thousand times: no paint
  // waits for it, and what waits for it stays within a picture or so.
  for (int i = 0; i < 1000; ++i) {
    screen_.Locate(1 + i % 23, 1);
    screen_.Print("picture " + std::to_string(i));
    point_.Paint(screen_);
  }
  WatchPoint::Poll fds[4];
  ASSERT_EQ(point_.PollFds(fds, 4), 2u);
  EXPECT_TRUE(fds[1].output) << "the rest of a picture waits to go";

  // Once it reads again, what it gets ends with the newest picture whole.
  std::string got;
  for (int round = 0; round < 200; ++round) {
    got += stalled.Take();
    point_.Service();
    point_.PollFds(fds, 4);
    if (!fds[1].output) break;
  }
  got += stalled.Take();
  EXPECT_LT(got.size(), 1000 * kPictureBytes / 4) << "the backlog was sent, not dropped";
  ExpectSameScreen(LastPicture(got), screen_);
}

// As root the test plays a user who may not read the directory: the socket
// is opened to all for the moment, so that only the check of the peer's
// credentials stands in the way.
TEST_F(WatchPointTest, AnotherUserIsRefusedByItsCredentials) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_EQ(chmod(".", 0700), 0);
  ASSERT_TRUE(point_.Open(kName));
  ASSERT_EQ(chmod(kName, 0666), 0);
  ASSERT_EQ(chmod(".", 0711), 0);  // the other user may pass, not read
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    Peer peer;
    if (!peer.connected()) _exit(3);
    // The answer comes at the session's next service.
    std::string got;
    for (int i = 0; i < 100 && got.find('\n') == std::string::npos; ++i) got += peer.Take();
    if (write(pipe_fds[1], got.data(), got.size()) < 0) _exit(4);
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string got;
  for (int i = 0; i < 200; ++i) {
    point_.Service();
    char buf[256];
    pollfd p{pipe_fds[0], POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      const ssize_t n = read(pipe_fds[0], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(got, std::string(kWatchRefusal) +
                     "only a user who may read the game's directory may watch a node\n");
  EXPECT_EQ(point_.watchers(), 0u);
}

TEST(WatchPicture, PicturesAndKeysRoundTrip) {
  TextScreen screen;
  screen.SetAttr(0x1e);
  screen.Print("\x01\xdb\xff");
  screen.SetCursorVisible(false);
  screen.Locate(25, 80);
  TextScreen back;
  ASSERT_TRUE(DecodePicture(EncodePicture(screen), back));
  ExpectSameScreen(back, screen);
  EXPECT_FALSE(DecodePicture("P", back));
  EXPECT_EQ(EncodeWatchKey(Key()), "");
  EXPECT_EQ(EncodeWatchKey(Key::Char('a')), "a");
  EXPECT_EQ(EncodeWatchKey(Key(NamedKey::kF1)), std::string("\0;", 2));
}

}  // namespace
}  // namespace platform
