#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

volatile sig_atomic_t g_hangup = 0;
volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_restore_enabled = 0;

// The terminal to put back; valid while g_terminal_held is set.
volatile sig_atomic_t g_terminal_held = 0;
int g_in_fd = -1;
int g_out_fd = -1;
termios g_saved;
char g_reset[64];
size_t g_reset_len = 0;

// Async-signal-safe: only fcntl(), write() and tcsetattr(). A terminal that
// takes no output (stopped, or nobody reads it) gets what fits, so that the
// program never hangs here.
void PutTerminalBack() {
  if (!g_restore_enabled || !g_terminal_held) return;
  g_terminal_held = 0;
  const int flags = fcntl(g_out_fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(g_out_fd, F_SETFL, flags | O_NONBLOCK);
  size_t done = 0;
  while (done < g_reset_len) {
    ssize_t n = write(g_out_fd, g_reset + done, g_reset_len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(g_out_fd, F_SETFL, flags);
  tcsetattr(g_in_fd, TCSANOW, &g_saved);
}

void OnHangup(int) { g_hangup = 1; }
void OnStop(int sig) {
  if (!g_stop) g_stop = sig;
}
void OnResize(int) { g_resized = 1; }

// The handler is installed with SA_RESETHAND: the signal raised again here is
// delivered with its default action as soon as the handler returns.
void OnFatal(int sig) {
  const int saved_errno = errno;
  PutTerminalBack();
  raise(sig);
  errno = saved_errno;
}

void AtExit() { PutTerminalBack(); }

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void InstallSignalHandlers(Console* console, StopSignals stop) {
  g_restore_enabled = console != nullptr;
  Install(SIGPIPE, SIG_IGN, 0);
  Install(SIGHUP, OnHangup, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
  for (int sig : {SIGINT, SIGTERM, SIGQUIT}) {
    if (stop == StopSignals::kNote)
      Install(sig, OnStop, SA_RESTART);
    else
      Install(sig, OnFatal, SA_RESETHAND);
  }
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) Install(sig, OnFatal, SA_RESETHAND);
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    at_exit_registered = true;
    std::atexit(AtExit);
  }
}

bool HangupReceived() { return g_hangup != 0; }

void ClearHangupForTest() { g_hangup = 0; }

int StopReceived() { return g_stop; }

void ClearStopForTest() { g_stop = 0; }

bool TakeTerminalResized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void SetTerminalRestore(int in_fd, int out_fd, const termios& saved, const char* reset,
                        size_t reset_len) {
  g_terminal_held = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_in_fd = in_fd;
  g_out_fd = out_fd;
  g_saved = saved;
  g_reset_len = reset_len < sizeof g_reset ? reset_len : sizeof g_reset - 1;
  std::memcpy(g_reset, reset, g_reset_len);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_terminal_held = 1;
}

void ClearTerminalRestore() { g_terminal_held = 0; }

void PutTerminalBackNow() { PutTerminalBack(); }

}  // namespace platform
