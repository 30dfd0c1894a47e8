#include "platform/posix_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/monotonic_clock.h"
#include "platform/run_error.h"
#include "platform/serial_lock.h"
#include "platform/signals.h"
#include "platform/telnet.h"

namespace platform {
namespace {

// Bytes read ahead from the line; the rest waits in the kernel, so flow
// control still holds the caller back.
constexpr size_t kReadAhead = 16384;
// Largest piece handed to one write.
constexpr size_t kWriteChunk = 4096;


bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Raw mode with the board's line settings kept: no echo, no line editing, no
// signals, no output processing; speed, character size and parity untouched;
// RTS/CTS and XON/XOFF flow control. The carrier is judged from the modem
// lines by the line itself, so the driver ignores them (CLOCAL), and closing
// never drops DTR (no HUPCL): the board keeps the caller.
termios RawSettings(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                      ICRNL | IXANY);
  t.c_iflag |= IXON | IXOFF;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CRTSCTS | CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// A terminal put in raw mode, and how to give it back.
struct SavedTerminal {
  int fd = -1;
  termios settings{};
};

bool MakeRaw(int fd, std::vector<SavedTerminal>* saved) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  termios raw = RawSettings(t);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) return false;
  t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // give it back without hanging up
  saved->push_back({fd, t});
  return true;
}

bool HasModemLines(int fd) {
  int bits = 0;
  return isatty(fd) && ioctl(fd, TIOCMGET, &bits) == 0;
}

// Poll flags of `fd` right now (0 when none).
short PollNow(int fd, short events) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = poll(&p, 1, 0);
    if (r >= 0) return r == 0 ? 0 : p.revents;
    if (errno != EINTR) return POLLERR;
  }
}

class FdLine final : public Line {
 public:
  // `out_flags` are the file status flags to give `out_fd` back on closing,
  // or -1 when the line left them as it found them.
  FdLine(int in_fd, int out_fd, bool owns_fd, std::vector<SavedTerminal> saved, int out_flags,
         const PosixLineOptions& options)
      : in_fd_(in_fd),
        out_fd_(out_fd),
        owns_fd_(owns_fd),
        in_socket_(IsSocket(in_fd)),
        out_socket_(IsSocket(out_fd)),
        modem_lines_(HasModemLines(in_fd)),

        saved_(std::move(saved)),
        out_flags_(out_flags),
        options_(options) {
    if (options.telnet) telnet_ = std::make_unique<TelnetFilter>();
  }
  ~FdLine() override { Close(); }

  // The line is a device opened for this call alone: it is held with the
  // exclusive open and `lock`, and both are let go when the line closes.
  void HoldDevice(SerialLock lock) {
    exclusive_ = true;
    lock_ = std::move(lock);
  }

  // Opens the telnet negotiation on a telnet line.
  void Begin() {
    if (telnet_) SendRaw(telnet_->Start());
  }

  bool CarrierLost() override {
    if (!lost_ && !closed_) Check();
    return lost_ || closed_;
  }

  bool DataWaiting() override {
    if (head_ == buffer_.size()) Fill(true);
    return !lost_ && !closed_ && head_ < buffer_.size();
  }

  int ReadByte() override {
    if (!DataWaiting()) return -1;
    return static_cast<unsigned char>(buffer_[head_++]);
  }

  std::string_view Peek() override {
    if (!DataWaiting()) return {};
    return std::string_view(buffer_).substr(head_);
  }

  void Skip(size_t count) override { head_ += std::min(count, buffer_.size() - head_); }

  void Send(std::string_view bytes) override {
    if (telnet_) return SendRaw(TelnetFilter::Escape(bytes));
    SendRaw(bytes);
  }

  void Purge() override {
    Discard();
    if (lost_ || closed_) return;
    if (isatty(in_fd_)) tcflush(in_fd_, TCIFLUSH);
    // Pipes and sockets: read off what is there now, a bounded amount. The
    // telnet negotiation among it is still answered.
    for (int i = 0; i < 16 && !lost_; ++i) {
      if (Fill(false) == 0) break;
    }
  }

  void Close() override {
    if (closed_) return;
    closed_ = true;
    Discard();
    for (const SavedTerminal& t : saved_) tcsetattr(t.fd, TCSANOW, &t.settings);
    saved_.clear();
    if (out_flags_ >= 0) fcntl(out_fd_, F_SETFL, out_flags_);
    out_flags_ = -1;
    if (exclusive_) ioctl(in_fd_, TIOCNXCL);
    if (owns_fd_) close(in_fd_);
    lock_.Release();
  }

  // Once the carrier is gone the descriptor is no longer offered for
  // polling: a hung-up descriptor is always "readable", and the wait loop
  // would spin on it.
  int PollFd() const override { return lost_ || closed_ ? -1 : in_fd_; }

 private:
  void Drop() {
    lost_ = true;
    Discard();
  }

  void Discard() {
    buffer_.clear();
    head_ = 0;
  }

  // A SIGHUP, or a signal that stops the program (noted, not fatal): either
  // ends the call as a dropped line.
  static bool HangsUp() { return HangupReceived() || StopReceived() != 0; }

  void Check() {
    if (HangsUp()) return Drop();
    if (modem_lines_) {
      int bits = 0;
      if (ioctl(in_fd_, TIOCMGET, &bits) != 0 || !(bits & TIOCM_CD)) return Drop();
    }
    // While bytes read ahead wait to be read, the hang-up is looked for once
    // they are (a read finds it too): a poll of a terminal device with none
    // waiting in its kernel buffer waits on the kernel's own work first, and
    // a caller's flood of keys would pay for that once a key.
    if (head_ < buffer_.size()) return;
    short in_events = in_socket_ ? POLLRDHUP : 0;
    if (PollNow(in_fd_, in_events) & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) return Drop();
    if (out_fd_ != in_fd_ && (PollNow(out_fd_, 0) & (POLLHUP | POLLERR | POLLNVAL)))
      return Drop();
  }

  // Reads what has arrived, without waiting, and keeps it to be read
  // (`keep`) or drops it; returns how many bytes came. End of file and read
  // errors are a lost carrier. On a telnet line only the data is kept, and
  // the negotiation is answered at once.
  size_t Fill(bool keep) {
    if (lost_ || closed_) return 0;
    if (head_ == buffer_.size()) Discard();
    if (buffer_.size() - head_ >= kReadAhead) return 0;
    // A socket is read asking not to wait; another descriptor may block, and
    // is polled first.
    if (!in_socket_) {
      short revents = PollNow(in_fd_, POLLIN);
      if (revents & POLLNVAL) {
        Drop();
        return 0;
      }
      if (!(revents & POLLIN)) {
        if (revents & (POLLHUP | POLLERR)) Drop();
        return 0;
      }
    }
    char tmp[kReadAhead];
    const size_t room = kReadAhead - (buffer_.size() - head_);
    ssize_t n;
    do {
      n = in_socket_ ? recv(in_fd_, tmp, room, MSG_DONTWAIT) : read(in_fd_, tmp, room);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) Drop();
      return 0;
    }
    const std::string_view got(tmp, static_cast<size_t>(n));
    if (!telnet_) {
      if (keep) buffer_.append(got);
      return got.size();
    }
    std::string replies;
    telnet_->Receive(got, keep ? &buffer_ : nullptr, &replies);
    if (!replies.empty()) SendRaw(replies);
    return got.size();
  }

  // Sends bytes as they are.
  void SendRaw(std::string_view bytes);

  // One write that never blocks (the descriptor is non-blocking while the
  // line is open): -1 with errno EAGAIN when the line is full.
  ssize_t WriteSome(const char* data, size_t size) {
    if (out_socket_) return send(out_fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    return write(out_fd_, data, size);
  }

  int in_fd_;
  int out_fd_;
  bool owns_fd_;
  bool in_socket_;
  bool out_socket_;
  bool modem_lines_;
  std::vector<SavedTerminal> saved_;
  int out_flags_;
  PosixLineOptions options_;
  std::unique_ptr<TelnetFilter> telnet_;  // on a telnet line
  // Bytes read ahead: those from head_ on are still to be read.
  std::string buffer_;
  size_t head_ = 0;
  bool lost_ = false;
  bool closed_ = false;
  bool exclusive_ = false;  // TIOCEXCL is set on the device
  SerialLock lock_;
};

void FdLine::SendRaw(std::string_view bytes) {
  double last_progress = MonotonicSeconds();
  while (!bytes.empty()) {
    if (lost_ || closed_) return;
    if (HangsUp()) return Drop();
    ssize_t n = WriteSome(bytes.data(), std::min(bytes.size(), kWriteChunk));
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      last_progress = MonotonicSeconds();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Drop();  // EPIPE, EIO ...
    // The line is full: wait for room, but not for ever.
    double left = options_.send_stall_seconds - (MonotonicSeconds() - last_progress);
    if (left <= 0) return Drop();
    pollfd p{out_fd_, POLLOUT, 0};
    int ms = static_cast<int>(left * 1000.0) + 1;
    int r = poll(&p, 1, ms < 100 ? ms : 100);
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return Drop();
    if (CarrierLost()) return;
  }
}

// True when another open of the terminal `fd` holds it exclusively
// (TIOCEXCL), which does not keep out a process of root.
bool HeldExclusively(int fd) {
#ifdef TIOCGEXCL
  int exclusive = 0;
  return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
#else
  (void)fd;
  return false;
#endif
}

// A device in use by another process (another node, mgetty, a terminal
// program) is refused: its lock file is honoured, and so is an exclusive
// open. While the line is open it holds both itself.
std::unique_ptr<Line> OpenDirect(int port, const PosixLineOptions& options) {
  std::string device = DirectPortDevice(port, options.var);
  if (device.empty())
    throw RunError(kDeviceIo, "port " + std::to_string(port) + " is none of COM1-COM4");
  SerialLock lock(device, LockDirectory(options.var));
  const RunError held(kDeviceIo,
                      device + ": in use by another process, which holds it exclusively");
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EBUSY) throw held;
  if (fd < 0) throw RunError(kDeviceIo, device + ": " + std::strerror(errno));
  if (isatty(fd) && HeldExclusively(fd)) {
    close(fd);
    throw held;
  }
  std::vector<SavedTerminal> saved;
  if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || !MakeRaw(fd, &saved)) {
    int err = errno;
    ioctl(fd, TIOCNXCL);
    close(fd);
    throw RunError(kDeviceIo, device + ": not a serial device: " + std::strerror(err));
  }
  auto line = std::make_unique<FdLine>(fd, fd, true, std::move(saved), -1, options);
  line->HoldDevice(std::move(lock));
  line->Begin();
  return line;
}

// The kinds of connection a board hands its door: a socket, a pipe or a
// terminal. A regular file or /dev/null is no caller.
bool IsConnection(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return S_ISSOCK(st.st_mode) || S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && isatty(fd));
}

// Why descriptor `fd` cannot carry its side of a call, or "" when it can.
std::string Trouble(int fd, bool for_reading) {
  const std::string what = for_reading ? "standard input" : "standard output";
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return what + " is not open";
  int mode = flags & O_ACCMODE;
  if (mode != O_RDWR && mode != (for_reading ? O_RDONLY : O_WRONLY))
    return what + (for_reading ? " is not open for reading" : " is not open for writing");
  if (!IsConnection(fd)) {
    struct stat st {};
    fstat(fd, &st);
    const char* kind = S_ISREG(st.st_mode)   ? "a regular file"
                       : S_ISDIR(st.st_mode) ? "a directory"
                       : S_ISCHR(st.st_mode) ? "a device that is no terminal (/dev/null?)"
                                             : "no terminal, pipe or socket";
    return what + " is " + kind + ", not the caller's connection";
  }
  short events = IsSocket(fd) ? POLLRDHUP : 0;
  if (PollNow(fd, events) & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP))
    return what + " has hung up";
  return "";
}

bool Usable(int fd, bool for_reading) { return Trouble(fd, for_reading).empty(); }

bool SameTerminal(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev &&
         sa.st_ino == sb.st_ino;
}

// The line on descriptors the board has opened (its standard input and
// output, or one descriptor a drop file names), or null when they cannot
// carry a call. They stay open when the line is closed.
std::unique_ptr<Line> OpenInherited(int in_fd, int out_fd, const PosixLineOptions& options) {
  if (!Usable(in_fd, true) || !Usable(out_fd, false)) return nullptr;
  std::vector<SavedTerminal> saved;
  if (isatty(in_fd) && !MakeRaw(in_fd, &saved)) return nullptr;
  if (isatty(out_fd) && !(isatty(in_fd) && SameTerminal(in_fd, out_fd)) &&
      !MakeRaw(out_fd, &saved)) {
    for (const SavedTerminal& t : saved) tcsetattr(t.fd, TCSANOW, &t.settings);
    return nullptr;
  }
  // The board's output descriptor is non-blocking while the line is open, so
  // that each write is one system call that never hangs on a full line; it
  // gets its own flags back when the line closes.
  const int out_flags = fcntl(out_fd, F_GETFL);
  if (!(out_flags & O_NONBLOCK) && fcntl(out_fd, F_SETFL, out_flags | O_NONBLOCK) != 0) {
    for (const SavedTerminal& t : saved) tcsetattr(t.fd, TCSANOW, &t.settings);
    return nullptr;
  }
  auto line = std::make_unique<FdLine>(in_fd, out_fd, false, std::move(saved),
                                       out_flags & O_NONBLOCK ? -1 : out_flags, options);
  line->Begin();
  return line;
}

}  // namespace

std::string DirectPortDevice(int port, const VarLookup& var) {
  int com = 0;
  switch (port) {
    case 1: case 0x3F8: com = 1; break;
    case 2: case 0x2F8: com = 2; break;
    case 3: case 0x3E8: com = 3; break;
    case 4: case 0x2E8: com = 4; break;
    default: return "";
  }
  if (var) {
    std::optional<std::string> named = var("RC_COM" + std::to_string(com));
    if (named && !named->empty()) return *named;
  }
  return "/dev/ttyS" + std::to_string(com - 1);
}

std::string LockDirectory(const VarLookup& var) {
  if (var) {
    std::optional<std::string> named = var("RC_LOCKDIR");
    if (named && !named->empty()) return *named;
  }
  return kLockDirectory;
}

OpenedLine OpenStdioLine(int in_fd, int out_fd, const PosixLineOptions& options) {
  std::unique_ptr<Line> line = OpenInherited(in_fd, out_fd, options);
  const int status = line ? kFossilSignature : 0;
  return {.line = std::move(line), .fossil_status = status};
}

std::string StdioLineTrouble(int in_fd, int out_fd) {
  std::string trouble = Trouble(in_fd, true);
  return trouble.empty() ? Trouble(out_fd, false) : trouble;
}

std::unique_ptr<Line> OpenHandleLine(int fd, bool socket, const PosixLineOptions& options) {
  const std::string what = "the line's descriptor " + std::to_string(fd);
  if (fd < 0 || fcntl(fd, F_GETFD) < 0) throw RunError(kDeviceIo, what + " is not open");
  if (socket && !IsSocket(fd)) throw RunError(kDeviceIo, what + " is not a socket");
  if (!socket && !isatty(fd)) throw RunError(kDeviceIo, what + " is not a terminal device");
  std::unique_ptr<Line> line = OpenInherited(fd, fd, options);
  if (!line)
    throw RunError(kDeviceIo, what + " cannot carry a call (not open for reading and "
                                     "writing, or the connection has closed)");
  return line;
}

OpenedLine OpenPosixLine(const LineRequest& request, const PosixLineOptions& options) {
  PosixLineOptions telnet_options = options;
  telnet_options.telnet = options.telnet || request.telnet;
  if (request.handle >= 0)
    return {.line = OpenHandleLine(request.handle, request.handle_is_socket, telnet_options)};
  // The board's connection is the one port of the driver, whatever its number.
  if (request.fossil) return OpenStdioLine(STDIN_FILENO, STDOUT_FILENO, telnet_options);
  return {.line = OpenDirect(request.port, telnet_options)};
}

OpenedLine OpenPosixLine(const LineRequest& request) {
  return OpenPosixLine(request, PosixLineOptions{});
}

}  // namespace platform
