// What the program does on signals: a hang-up is noted for the line to report
// as carrier loss, a broken pipe is ignored, the signals that stop a program
// (SIGTERM, SIGINT, SIGQUIT) either end it or are noted for the session to
// end as a dropped line does, and the signals that end the program put the
// sysop's terminal back first.
#pragma once

#include <cstddef>

struct termios;

namespace platform {

class Console;

// What SIGTERM, SIGINT and SIGQUIT do.
enum class StopSignals {
  // They end the process as the fatal signals do (a program with nothing to
  // save).
  kEnd,
  // They are only noted (StopReceived), as many times as they come: a door
  // ends its call as when the line drops, through its closing sequence,
  // which a second signal does not cut short.
  kNote,
};

// Installs the handlers. SIGHUP only sets the flag below; SIGPIPE is ignored;
// the stop signals do what `stop` says; the fatal signals (SIGABRT, SIGSEGV,
// SIGBUS, ...) put the terminal of `console` back as it was and then end the
// process as the signal would have. `console` may be null: then no terminal
// is touched.
void InstallSignalHandlers(Console* console, StopSignals stop = StopSignals::kEnd);

// True once SIGHUP has arrived.
bool HangupReceived();

// The first stop signal noted (SIGTERM, SIGINT or SIGQUIT), or 0.
int StopReceived();

// True once when the terminal has changed its size since the last call.
bool TakeTerminalResized();

// For the console that holds a terminal: the settings and the byte sequence
// that give it back, kept where a signal handler can reach them without
// allocating. `reset` is copied (up to 63 bytes).
void SetTerminalRestore(int in_fd, int out_fd, const termios& saved, const char* reset,
                        size_t reset_len);
// The terminal has been given back; the handlers leave it alone.
void ClearTerminalRestore();
// Gives the held terminal back at once, as a fatal signal does, for a program
// about to end abruptly: what it writes next stays on the terminal's own
// screen. Async-signal-safe; nothing when no terminal is held.
void PutTerminalBackNow();

// Test hooks: forget a hang-up, a stop signal.
void ClearHangupForTest();
void ClearStopForTest();

}  // namespace platform
