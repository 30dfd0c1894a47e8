#include "platform/posix_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/cp437.h"
#include "platform/monotonic_clock.h"
#include "platform/signals.h"
#include "platform/write_all.h"

namespace platform {

namespace {

// How long a lone ESC waits for the rest of a key sequence.
constexpr double kEscapeWait = 0.05;
// The most decoded keys read ahead of the program.
constexpr size_t kKeysHeld = 128;

// Alternate screen on, line wrap off, so that the bottom-right cell never
// scrolls the picture.
constexpr char kTakeSequence[] = "\x1b[?1049h\x1b[?7l";
// Colours reset, cursor shown in the terminal's own shape, line wrap on, main
// screen back.
constexpr char kGiveBackSequence[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?1049l";
// xterm's window manipulation: resize the text area to 25 rows of 80.
constexpr char kResizeRequest[] = "\x1b[8;25;80t";

// True when every cell of `screen` is a blank on black.
bool ShowsNothing(const TextScreen& screen) {
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      const Cell& cell = screen.At(row, col);
      if ((cell.ch != ' ' && cell.ch != 0 && cell.ch != 255) || (cell.attr & 0x70)) return false;
    }
  return true;
}

}  // namespace

PosixConsole::PosixConsole(int in_fd, int out_fd)
    : in_fd_(in_fd), out_fd_(out_fd), saved_(std::make_unique<termios>()) {}

PosixConsole::~PosixConsole() { Restore(); }

bool PosixConsole::Attach() {
  if (state_ == State::kAttached) return true;
  if (state_ == State::kMemoryOnly) return false;
  if (!isatty(in_fd_) || !isatty(out_fd_) || tcgetattr(in_fd_, saved_.get()) != 0) {
    // A terminal held before that can no longer be taken has gone.
    if (held_before_) lost_ = true;
    state_ = State::kMemoryOnly;
    return false;
  }
  termios raw = *saved_;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // At once: a terminal that takes no output would never drain.
  if (tcsetattr(in_fd_, TCSANOW, &raw) != 0) {
    state_ = State::kMemoryOnly;
    return false;
  }
  SetTerminalRestore(in_fd_, out_fd_, *saved_, kGiveBackSequence, sizeof kGiveBackSequence - 1);
  state_ = State::kAttached;
  held_before_ = true;
  painter_.Invalidate();
  painted_ = false;
  notice_shown_ = false;
  missed_ = false;
  queued_.clear();
  Write(kTakeSequence);
  TakeTerminalResized();  // the size is read now
  ReadSize();
  if (TooSmall() && !resize_asked_) {
    resize_asked_ = true;
    Write(kResizeRequest);
  }
  return state_ == State::kAttached;
}

void PosixConsole::ReadSize() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 && ioctl(in_fd_, TIOCGWINSZ, &ws) != 0) ws = {};
  term_rows_ = ws.ws_row;
  term_cols_ = ws.ws_col;
}

bool PosixConsole::TooSmall() const {
  // A terminal that tells no size (a serial line, a bare pty) is taken to be
  // big enough.
  if (term_rows_ <= 0 || term_cols_ <= 0) return false;
  return term_rows_ < TextScreen::kRows || term_cols_ < TextScreen::kCols;
}

bool PosixConsole::SmallerThanScreen() {
  if (state_ == State::kMemoryOnly || !isatty(out_fd_)) return false;
  ReadSize();
  return TooSmall();
}

void PosixConsole::NoticeResize() {
  if (state_ != State::kAttached || !TakeTerminalResized()) return;
  ReadSize();
  // The terminal may have moved or dropped what it showed.
  painter_.Invalidate();
  notice_shown_ = false;
  if (painted_) Draw();
}

void PosixConsole::Draw() {
  // A terminal still taking the last picture misses this one; once it has
  // taken all, the next picture is drawn whole.
  if (!Drain()) {
    missed_ = true;
    return;
  }
  if (missed_) {
    missed_ = false;
    painter_.Invalidate();
    notice_shown_ = false;
  }
  if (TooSmall()) {
    painter_.Invalidate();  // the picture comes back whole
    if (notice_shown_) return;
    notice_shown_ = true;
    Write("\x1b[0m\x1b[2J\x1b[1;1HThe local screen needs " + std::to_string(TextScreen::kCols) +
          " x " + std::to_string(TextScreen::kRows) + " characters; this terminal has " +
          std::to_string(term_cols_) + " x " + std::to_string(term_rows_) + ".");
    return;
  }
  notice_shown_ = false;
  std::string out = painter_.Paint(last_);
  if (!out.empty()) Write(out);
}

void PosixConsole::Restore() {
  if (state_ != State::kAttached) return;
  ClearTerminalRestore();
  state_ = State::kIdle;
  std::string rest;
  rest.swap(queued_);
  stuck_ = !WriteAll(out_fd_, rest + kGiveBackSequence);
  tcsetattr(in_fd_, TCSANOW, saved_.get());
}

void PosixConsole::Finish() {
  watch_.Close();
  if (state_ != State::kAttached) return;
  Restore();
  if (!painted_ || stuck_) return;  // a terminal that took nothing for a while gets no more
  // The rows of the game's window that hold anything, as plain text.
  constexpr int kLastRow = 23;
  int first = 0, last = 0;
  for (int row = 1; row <= kLastRow; ++row) {
    if (last_.RowText(row).find_first_not_of(' ') == std::string::npos) continue;
    if (!first) first = row;
    last = row;
  }
  if (!first) return;
  std::string text;
  for (int row = first; row <= last; ++row) {
    std::string cells = last_.RowText(row);
    cells.erase(cells.find_last_not_of(' ') + 1);
    for (char c : cells) text += Cp437GlyphUtf8(static_cast<uint8_t>(c));
    text += "\r\n";
  }
  WriteAll(out_fd_, text);
}

void PosixConsole::Resume() {
  if (state_ != State::kIdle || !held_before_) return;
  const bool had_picture = painted_;
  if (!Attach()) return;
  if (had_picture) Paint(last_);
}

void PosixConsole::SetStdioIsCallersLine() {
  // The line owns these descriptors now; their settings are its business.
  ClearTerminalRestore();
  state_ = State::kMemoryOnly;
}

bool PosixConsole::IsConsoleTerminal(const std::string& device) const {
  if (device.empty() || state_ == State::kMemoryOnly) return false;
  struct stat dev {};
  if (stat(device.c_str(), &dev) != 0 || !S_ISCHR(dev.st_mode)) return false;
  // /dev/tty stands for the controlling terminal, whichever that is.
  const bool controlling = dev.st_rdev == makedev(5, 0);
  for (int fd : {in_fd_, out_fd_}) {
    struct stat st {};
    if (fd < 0 || !isatty(fd) || fstat(fd, &st) != 0) continue;
    if (st.st_rdev == dev.st_rdev) return true;
    if (controlling && tcgetpgrp(fd) != -1) return true;
  }
  return false;
}

bool PosixConsole::IsConsoleDescriptor(int fd) const {
  if (fd == in_fd_ || fd == out_fd_) return true;
  struct stat line {};
  if (state_ == State::kMemoryOnly || !isatty(fd) || fstat(fd, &line) != 0) return false;
  for (int own : {in_fd_, out_fd_}) {
    struct stat st {};
    if (own >= 0 && isatty(own) && fstat(own, &st) == 0 && st.st_rdev == line.st_rdev)
      return true;
  }
  return false;
}

void PosixConsole::Lost() {
  ClearTerminalRestore();
  state_ = State::kMemoryOnly;
  lost_ = true;
}

bool PosixConsole::HasTerminal() {
  if (TerminalLost()) return false;
  switch (state_) {
    case State::kAttached: return true;
    case State::kIdle: return isatty(in_fd_) && isatty(out_fd_);
    case State::kMemoryOnly: return false;
  }
  return false;
}

bool PosixConsole::TerminalLost() {
  if (lost_) return true;
  // A hang-up concerns the console while it holds its terminal, has lent it
  // to a program it runs, or may still take it; never once the terminal is
  // the caller's line, whose hang-up the line reports.
  const bool may_take = isatty(in_fd_) && isatty(out_fd_);
  const bool holds =
      state_ == State::kAttached || (state_ == State::kIdle && (held_before_ || may_take));
  if (holds && HangupReceived()) {
    // Should the terminal still be there (a SIGHUP sent by hand), it gets
    // its settings back; on a dead one this fails at once.
    Restore();
    Lost();
    return true;
  }
  if (state_ == State::kAttached) Pump();  // an input that has ended
  return lost_;
}

void PosixConsole::Write(const std::string& bytes) {
  if (state_ != State::kAttached) return;
  queued_ += bytes;
  Drain();
}

bool PosixConsole::Drain() {
  while (!queued_.empty() && state_ == State::kAttached) {
    const long n = WriteNow(out_fd_, queued_);
    if (n < 0) {
      Lost();
    } else if (n == 0) {
      return false;  // the terminal takes nothing now
    } else {
      queued_.erase(0, static_cast<size_t>(n));
    }
  }
  queued_.clear();  // all taken, or the terminal has gone
  return true;
}

void PosixConsole::Paint(const TextScreen& screen) {
  watch_.Paint(screen);
  // The door blanks its screen before it knows whether standard input and
  // output are the sysop's terminal or the caller's line (the FOSSIL port);
  // an empty picture is no reason to take the terminal.
  if (state_ == State::kIdle && !held_before_ && ShowsNothing(screen)) return;
  if (!Attach()) return;
  NoticeResize();  // draws the last picture anew after a resize
  if (!missed_ && painted_ && &screen == last_screen_ &&
      screen.generation() == last_generation_) {
    Drain();  // the rest of the last picture, as far as the terminal takes it
    return;
  }
  last_ = screen;
  last_screen_ = &screen;
  last_generation_ = screen.generation();
  painted_ = true;
  Draw();
}

void PosixConsole::Pump() {
  if (state_ != State::kAttached) return;
  NoticeResize();
  // Keys typed further ahead stay with the terminal until the program has
  // taken these, so that a flood of typing holds no more memory than that.
  while (decoder_.KeysWaiting() < kKeysHeld) {
    pollfd p{in_fd_, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    if (p.revents & POLLIN) {
      char buf[256];
      ssize_t n = read(in_fd_, buf, sizeof buf);
      if (n > 0) {
        decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)));
        last_byte_time_ = MonotonicSeconds();
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    }
    // Hung up, or readable with nothing to read: the terminal is gone.
    Lost();
    return;
  }
}

void PosixConsole::SettlePending() {
  if (decoder_.Pending() && MonotonicSeconds() - last_byte_time_ >= kEscapeWait)
    decoder_.Timeout();
}

bool PosixConsole::KeyReady() {
  SettlePending();
  return decoder_.HasKey() || watch_.KeyReady();
}

double PosixConsole::PendingSeconds() const {
  if (!decoder_.Pending()) return -1.0;
  double left = kEscapeWait - (MonotonicSeconds() - last_byte_time_);
  return left > 0 ? left : 0.0;
}

Key PosixConsole::ReadKey() {
  if (Attach()) Pump();
  SettlePending();
  if (decoder_.HasKey()) return decoder_.TakeKey();
  return watch_.ReadKey();
}

void PosixConsole::Beep() {
  watch_.Beep();
  // A terminal still taking a picture misses the bell.
  if (Attach() && Drain()) Write("\a");
}

}  // namespace platform
