/*
 * Carries a session's text screen to local watchers over a Unix-domain socket and brings their
 * keys back; the watcher's own end of the connection is at the bottom. Open must succeed before
 * Service does anything. Service then accepts, reads and drains, while Paint notes the screen and
 * queues pictures. Each watcher has its own queue of unsent bytes, kept for the next call when its
 * socket is full. Paint keeps a pointer to the screen, so that screen must live until Close or
 * until Paint is given another.
 */
#include "platform/watch_point.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/run_error.h"

namespace platform {

namespace {

// What a watcher may send before it asks for the pictures.
constexpr size_t kRequestLimit = 64;
// The most keys held from watchers ahead of the program.
constexpr size_t kKeysHeld = 128;

// The name must be shorter than sun_path, because the zeroed byte after it ends the string: with
// the 108 bytes Linux gives, 107 characters fit and 108 do not.
bool SocketAddress(const std::string& name, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  if (name.empty() || name.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, name.data(), name.size());
  return true;
}

// True when somebody answers on socket `name`.
bool Answers(const std::string& name) {
  sockaddr_un addr;
  if (!SocketAddress(name, addr)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return answers;
}

// Sends what the socket takes now; -1 when it has failed.
long SendNow(int fd, const std::string& bytes) {
  // A full socket comes back as 0, apart from failure. MSG_NOSIGNAL turns a hung-up peer into an
  // error instead of a SIGPIPE.
  for (;;) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

}  // namespace

// The result is 1 + 25 x 80 x 2 + 4 = 4005 bytes. DecodePicture reads the same order, so the two
// must change together.
std::string EncodePicture(const TextScreen& screen) {
  std::string out;
  out.reserve(kPictureBytes);
  out += 'P';
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      const Cell& cell = screen.At(row, col);
      out += static_cast<char>(cell.ch);
      out += static_cast<char>(cell.attr);
    }
  out += static_cast<char>(screen.row());
  out += static_cast<char>(screen.col());
  out += static_cast<char>(screen.cursor_visible() ? 1 : 0);
  out += static_cast<char>(screen.cursor_shape());
  return out;
}

bool DecodePicture(std::string_view bytes, TextScreen& screen) {
  // Checked before the first Set, so a rejected picture leaves the screen as it was.
  if (bytes.size() != kPictureBytes || bytes[0] != 'P') return false;
  size_t at = 1;
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int col = 1; col <= TextScreen::kCols; ++col, at += 2)
      screen.Set(row, col,
                 Cell{static_cast<uint8_t>(bytes[at]), static_cast<uint8_t>(bytes[at + 1])});
  // at is now 1 + 4000 = 4001, the first of the four cursor bytes.
  const int row = static_cast<uint8_t>(bytes[at]);
  const int col = static_cast<uint8_t>(bytes[at + 1]);
  screen.Locate(std::clamp(row, 1, TextScreen::kRows), std::clamp(col, 1, TextScreen::kCols));
  screen.SetCursorVisible(bytes[at + 2] != 0);
  const int shape = static_cast<uint8_t>(bytes[at + 3]);
  screen.SetCursorShape(shape <= static_cast<int>(CursorShape::kBlock)
                            ? static_cast<CursorShape>(shape)
                            : CursorShape::kDefault);
  return true;
}

std::string EncodeWatchKey(Key key) {
  if (!key) return "";
  if (key.IsChar() && key.character() != 0) return std::string(1, key.character());
  const int scan = key.ScanCode();
  if (scan <= 0 || scan > 255) return "";
  // Braces make a string of these two bytes, so scan code 72 goes as 0, 72; parentheses would ask
  // for zero copies of the second.
  return std::string{'\0', static_cast<char>(scan)};
}

bool WatchPoint::Open(const std::string& name) {
  // Whatever was offered before is given up first, even if the new name then fails.
  Close();
  sockaddr_un addr;
  if (!SocketAddress(name, addr)) return false;
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) {
    // A killed node's socket goes; anything else there is left alone.
    if (!S_ISSOCK(st.st_mode) || Answers(name)) return false;
    unlink(name.c_str());
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Made owner-only from the start: nobody else can connect meanwhile.
  const mode_t old_mask = umask(0177);
  // bind creates the file, and mask 0177 leaves it mode 0600. The mask belongs to the whole
  // process, so it goes back at once, whether or not bind worked.
  const int bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old_mask);
  // This second lstat notes the identity of the file just made, for Close to compare.
  if (bound != 0 || listen(fd, 8) != 0 || lstat(name.c_str(), &st) != 0) {
    if (bound == 0) unlink(name.c_str());
    close(fd);
    return false;
  }
  name_ = name;
  listen_fd_ = fd;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  return true;
}

// May be called repeatedly. Watchers, held keys and the screen pointer go even when nothing is
// listening; the status stays for the next Open.
void WatchPoint::Close() {
  for (Watcher& w : watchers_) close(w.fd);
  watchers_.clear();
  keys_.clear();
  screen_ = nullptr;
  painted_ = false;
  if (listen_fd_ < 0) return;
  close(listen_fd_);
  listen_fd_ = -1;
  struct stat st;
  // The file goes only while device and inode match, so a socket another session has since put
  // under this name stays.
  if (lstat(name_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_)
    unlink(name_.c_str());
}

size_t WatchPoint::PollFds(Poll* out, size_t room) const {
  size_t count = 0;
  if (listen_fd_ < 0 || room == 0) return 0;
  out[count++] = {listen_fd_, false};
  for (const Watcher& w : watchers_)
    if (count < room) out[count++] = {w.fd, !w.queued.empty()};
  return count;
}

size_t WatchPoint::watchers() const {
  return static_cast<size_t>(
      std::count_if(watchers_.begin(), watchers_.end(), [](const Watcher& w) { return w.watching; }));
}

bool WatchPoint::MayWatch(int fd, std::string& why) const {
  ucred peer{};
  socklen_t len = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0) {
    why = "cannot tell who is asking";
    return false;
  }
  if (peer.uid == 0 || peer.uid == geteuid()) return true;
  struct stat dir;
  if (stat(".", &dir) != 0) {
    why = "cannot read the game's directory";
    return false;
  }
  if (peer.uid == dir.st_uid) return true;
  // Group members need the directory's group read bit as well; the owner passes without it.
  if ((dir.st_mode & S_IRGRP) && peer.gid == dir.st_gid) return true;
  why = "only a user who may read the game's directory may watch a node";
  return false;
}

// Empties the backlog in one call. A refused connection gets one attempt at its line and is closed
// without joining watchers_.
void WatchPoint::Accept() {
  for (;;) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // nobody more waiting (or a connection gone before it was taken)
    }
    std::string why;
    if (watchers_.size() >= kMaxWatchers) why = "too many watchers on this node";
    if (!why.empty() || !MayWatch(fd, why)) {
      SendNow(fd, kWatchRefusal + why + "\n");
      close(fd);
      continue;
    }
    Watcher w;
    w.fd = fd;
    watchers_.push_back(std::move(w));
    Send(watchers_.back(), kWatchGreeting + status_ + "\n");
  }
}

// Bytes join the end of the queue, so nothing overtakes an unfinished picture. A failed send
// leaves them queued, and the next Drain meets the failure again.
void WatchPoint::Send(Watcher& w, const std::string& bytes) {
  w.queued += bytes;
  Drain(w);
}

bool WatchPoint::Drain(Watcher& w) {
  while (!w.queued.empty()) {
    const long n = SendNow(w.fd, w.queued);
    if (n < 0) return false;
    if (n == 0) return true;
    w.queued.erase(0, static_cast<size_t>(n));
  }
  if (w.missed && w.watching && screen_) {
    // It has taken the rest: the newest picture, whole.
    w.missed = false;
    // missed is already cleared, so this recursion goes one level deep. The picture is encoded
    // from the screen as it is now, however many were skipped.
    w.queued = EncodePicture(*screen_);
    return Drain(w);
  }
  return true;
}

void WatchPoint::SendPicture(Watcher& w) {
  if (!screen_) return;
  // Queuing every picture for a slow watcher would make the queue grow and grow; with a mark,
  // three skipped pictures cost one sent later.
  if (!w.queued.empty()) {
    w.missed = true;  // still taking the last one
    return;
  }
  Send(w, EncodePicture(*screen_));
}

bool WatchPoint::Read(Watcher& w) {
  for (;;) {
    char buf[256];
    const ssize_t n = recv(w.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    for (ssize_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(buf[i]);
      if (!w.watching) {
        // Gathered byte by byte, so a request may be split over several reads, and bytes behind
        // its line end already count as keys.
        w.request += static_cast<char>(b);
        if (w.request.size() > kRequestLimit) return false;
        if (b != '\n') continue;
        if (w.request != kWatchRequest) return false;
        w.watching = true;
        // The picture as it stands, or the first one painted.
        w.missed = true;
        if (!Drain(w)) return false;
        continue;
      }
      Key key;
      // zero outlives the call, so a scan code arriving in a later read still joins its 0: bytes
      // 0, 72 give one key, while 65 gives the character A.
      if (w.zero) {
        w.zero = false;
        key = Key::FromScanCode(b);
      } else if (b == 0) {
        w.zero = true;
      } else {
        key = Key::Char(static_cast<char>(b));
      }
      // Keys typed further ahead than the program takes are dropped.
      if (key && keys_.size() < kKeysHeld) keys_.push_back(key);
    }
  }
}

void WatchPoint::Drop(size_t i) {
  // Later watchers move down one place, so the callers' loops stay at i after a drop; references
  // into watchers_ are no longer valid.
  close(watchers_[i].fd);
  watchers_.erase(watchers_.begin() + static_cast<std::ptrdiff_t>(i));
}

void WatchPoint::Service() {
  if (listen_fd_ < 0) return;
  Accept();
  for (size_t i = 0; i < watchers_.size();) {
    Watcher& w = watchers_[i];
    // Drain runs even when nothing was read, to push on what an earlier call left.
    if (!Read(w) || !Drain(w)) {
      Drop(i);
      continue;
    }
    ++i;
  }
}

void WatchPoint::Paint(const TextScreen& screen) {
  // Compared before the members are overwritten. The address counts too, since another screen may
  // have the same generation. The screen is noted even with nobody attached, for a later watcher's
  // first picture.
  const bool changed = !painted_ || &screen != screen_ || screen.generation() != generation_;
  screen_ = &screen;
  generation_ = screen.generation();
  painted_ = true;
  if (watchers_.empty()) return;
  for (size_t i = 0; i < watchers_.size();) {
    Watcher& w = watchers_[i];
    if (w.watching) {
      if (changed) SendPicture(w);
      if (!Drain(w)) {
        Drop(i);
        continue;
      }
    }
    ++i;
  }
}

void WatchPoint::Beep() {
  // A bell is dropped for a watcher still taking bytes, rather than arriving late behind them.
  for (Watcher& w : watchers_)
    if (w.watching && w.queued.empty()) Send(w, "B");
}

Key WatchPoint::ReadKey() {
  if (keys_.empty()) return {};
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::vector<std::string> FindWatchPoints(const std::string& prefix) {
  // Nothing is connected to, so a killed node's leftover socket is listed as well. A name gone
  // between readdir and lstat is passed over.
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  if (!dir) ThrowErrno(errno, "the game's directory");
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    struct stat st;
    if (name.compare(0, prefix.size(), prefix) == 0 && lstat(name.c_str(), &st) == 0 &&
        S_ISSOCK(st.st_mode))
      names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// A watcher's connection: the pictures come in, the keys go out.
class WatchLine : public Line {
 public:
  explicit WatchLine(int fd) : fd_(fd) {}
  ~WatchLine() override { Close(); }

  bool CarrierLost() override {
    Fill();
    // Bytes received before the hang-up still count, so the carrier is lost only once they are
    // read.
    return gone_ && at_ >= in_.size();
  }
  bool DataWaiting() override {
    Fill();
    return at_ < in_.size();
  }
  int ReadByte() override {
    Fill();
    if (at_ >= in_.size()) return -1;
    // Unsigned, so byte 255 is not taken for the -1 that means nothing is waiting.
    return static_cast<unsigned char>(in_[at_++]);
  }
  std::string_view Peek() override {
    Fill();
    return std::string_view(in_).substr(at_);
  }
  void Skip(size_t count) override { at_ += std::min(count, in_.size() - at_); }
  void Send(std::string_view bytes) override {
    while (!bytes.empty() && fd_ >= 0) {
      // Waits when the socket is full, unlike SendNow; once it fails, the rest is dropped.
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        gone_ = true;
        return;
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }
  void Purge() override {
    Fill();
    in_.clear();
    at_ = 0;
  }
  void Close() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    gone_ = true;
  }
  int PollFd() const override { return fd_; }

 private:
  // The readers call this before looking at in_. Consumed bytes are cleared only once all are
  // read. It never waits, and it stops early when 4 x 4005 = 16020 bytes are held.
  void Fill() {
    if (at_ >= in_.size()) {
      in_.clear();
      at_ = 0;
    }
    while (fd_ >= 0 && !gone_) {
      char buf[8192];
      const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        in_.append(buf, static_cast<size_t>(n));
        if (in_.size() >= 4 * kPictureBytes) return;  // enough for now
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      gone_ = true;
    }
  }

  int fd_;
  bool gone_ = false;
  std::string in_;
  size_t at_ = 0;
};

}  // namespace

// A refusal also counts as success here: its text comes back in greeting, and the caller must tell
// the two apart.
std::unique_ptr<Line> ConnectToWatchPoint(const std::string& name, std::string& greeting,
                                          std::string& trouble) {
  sockaddr_un addr;
  if (!SocketAddress(name, addr)) {
    trouble = "bad socket name";
    return nullptr;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    trouble = std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  // The first line, waited for a few seconds at most: a session answers it
  // at its next wait, within a second.
  greeting.clear();
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, 5000);
    if (ready < 0 && errno == EINTR) continue;
    char c;
    // One byte at a time, so nothing behind the line end is taken from the WatchLine that gets fd.
    if (ready <= 0 || recv(fd, &c, 1, 0) != 1) {
      trouble = ready == 0 ? "the node does not answer" : "the node hung up";
      close(fd);
      return nullptr;
    }
    if (c == '\n') break;
    greeting += c;
    if (greeting.size() > 512) {
      trouble = "the node's answer is not understood";
      close(fd);
      return nullptr;
    }
  }
  return std::make_unique<WatchLine>(fd);
}

}  // namespace platform
