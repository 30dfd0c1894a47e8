// The sysop's console on Linux: the terminal the program was started from.
#pragma once

#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/key_decoder.h"
#include "platform/screen_painter.h"
#include "platform/text_screen.h"
#include "platform/watch_point.h"

struct termios;

namespace platform {

// Paints the local screen on the terminal of `in_fd`/`out_fd` (standard input
// and output by default) and reads its keys. The terminal is taken at the
// first Paint of a picture that shows anything, or the first ReadKey, and
// only when both descriptors are terminals and they are not the caller's
// line; otherwise the local screen lives in memory only: Paint does nothing
// and ReadKey returns no key.
//
// The picture needs 80 x 25 cells. A smaller terminal is asked once to resize
// itself (xterm's CSI 8;25;80 t); while it stays smaller it shows one line
// saying so instead of the picture, and the whole picture comes back once a
// SIGWINCH finds it big enough. Keys are read all the while.
//
// The caller never waits for the sysop's terminal: it is written without
// waiting, and a terminal that takes no output (stopped with Ctrl-S, or
// nobody reads it) keeps at most the rest of one picture waiting, misses the
// pictures after it and is drawn whole once it has taken that rest. Giving
// the terminal back waits for it a moment at most (kWritePatience).
//
// Offered to watchers (OfferToWatchers), the local screen goes to each of
// them as well, whether or not there is a terminal, and their keys are read
// as the terminal's are, after them.
class PosixConsole : public Console {
 public:
  explicit PosixConsole(int in_fd = 0, int out_fd = 1);
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void Paint(const TextScreen& screen) override;
  Key ReadKey() override;
  void Beep() override;
  // True while the console has a terminal of its own to paint and read: it
  // holds one, or both descriptors are terminals it may take. Asking takes
  // nothing.
  bool HasTerminal() override;
  // True once the console's terminal has gone: its input ended or failed,
  // or SIGHUP arrived while the terminal was the console's (held, lent to a
  // program, or still to be taken; never once it is the caller's line). From
  // then on the local screen lives in memory only.
  bool TerminalLost() override;
  int PollFd() const override { return state_ == State::kAttached ? in_fd_ : -1; }
  bool SmallerThanScreen() override;
  // Gives the terminal back (settings, cursor, main screen). The next Paint
  // or ReadKey takes it again.
  void Restore() override;
  // Also hangs up on the watchers and takes the watch point away.
  void Finish() override;
  void OfferToWatchers(const std::string& name) override { watch_.Open(name); }
  void DescribeToWatchers(const std::string& status) override { watch_.SetStatus(status); }

  // The watch point's descriptors for a wait, and its work once one is ready.
  size_t WatchPollFds(WatchPoint::Poll* out, size_t room) const {
    return watch_.PollFds(out, room);
  }
  void ServiceWatchers() { watch_.Service(); }

  // The console's terminal (standard input and output, or the device a
  // direct port names) carries the caller's line from now on: the console
  // never paints on it or reads keys from it again.
  void SetStdioIsCallersLine();
  // True when the character device `device` (a path) is the terminal this
  // console draws on, so that a line opened on it would be the caller's.
  bool IsConsoleTerminal(const std::string& device) const;
  // True when descriptor `fd` is one of the console's own or the terminal
  // the console draws on.
  bool IsConsoleDescriptor(int fd) const;
  // After Restore: takes the terminal back at once and repaints what it
  // showed, when the console held it before.
  void Resume();

  bool attached() const { return state_ == State::kAttached; }
  // Reads whatever the terminal has sent, without waiting.
  void Pump();
  // True when a key is waiting (from the terminal or a watcher); a lone Esc
  // counts once its short wait is over.
  bool KeyReady();
  // Seconds until an unfinished key sequence is settled, or -1 when none is.
  double PendingSeconds() const;
  // The wait for the rest of a key sequence is over, whatever the clock says.
  void SettleNow() { decoder_.Timeout(); }

 private:
  enum class State {
    kIdle,        // not holding the terminal; takes it on demand
    kAttached,    // holding the terminal in raw mode
    kMemoryOnly,  // never touches a terminal again
  };

  bool Attach();
  // Hands bytes to the terminal: what it does not take at once waits in
  // queued_ for the next Drain; nothing ever waits for the terminal.
  void Write(const std::string& bytes);
  // Writes what waits, as far as the terminal takes it now; true when
  // nothing is left waiting.
  bool Drain();
  void Lost();  // the terminal went away
  void SettlePending();
  // Reads the terminal's size; 0 x 0 when it does not tell.
  void ReadSize();
  bool TooSmall() const;
  // After a SIGWINCH: reads the size again and draws the last picture anew.
  void NoticeResize();
  // Brings the terminal up to date with last_, or shows the size notice.
  void Draw();

  int in_fd_;
  int out_fd_;
  State state_ = State::kIdle;
  bool held_before_ = false;
  bool lost_ = false;
  int term_rows_ = 0;
  int term_cols_ = 0;
  bool resize_asked_ = false;   // the terminal has been asked for 80 x 25
  bool notice_shown_ = false;   // the terminal shows the size notice
  std::unique_ptr<termios> saved_;  // the terminal's settings before we took it
  ScreenPainter painter_;
  KeyDecoder decoder_;
  double last_byte_time_ = 0.0;
  std::string queued_;   // the part of the last picture the terminal has not taken
  bool missed_ = false;  // a picture was not drawn: the next one is drawn whole
  bool stuck_ = false;   // the terminal took nothing of its give-back sequence
  TextScreen last_;
  bool painted_ = false;
  const TextScreen* last_screen_ = nullptr;
  uint64_t last_generation_ = 0;
  WatchPoint watch_;
};

}  // namespace platform
