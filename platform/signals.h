// What the program does on signals: a hang-up is noted for the line to report
// as carrier loss, a broken pipe is ignored, and the signals that end the
// program put the sysop's terminal back first.
#pragma once

#include <cstddef>

struct termios;

namespace platform {

class Console;

// Installs the handlers. SIGHUP only sets the flag below; SIGPIPE is ignored;
// SIGINT, SIGTERM and the fatal signals (SIGQUIT, SIGABRT, SIGSEGV, ...) put
// the terminal of `console` back as it was and then end the process as the
// signal would have. `console` may be null: then no terminal is touched.
void InstallSignalHandlers(Console* console);

// True once SIGHUP has arrived.
bool HangupReceived();

// True once when the terminal has changed its size since the last call.
bool TakeTerminalResized();

// For the console that holds a terminal: the settings and the byte sequence
// that give it back, kept where a signal handler can reach them without
// allocating. `reset` is copied (up to 63 bytes).
void SetTerminalRestore(int in_fd, int out_fd, const termios& saved, const char* reset,
                        size_t reset_len);
// The terminal has been given back; the handlers leave it alone.
void ClearTerminalRestore();

// Test hook: forgets a hang-up.
void ClearHangupForTest();

}  // namespace platform
