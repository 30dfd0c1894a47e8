// The ways out of a session: the closing sequence, the log line, closing the
// port, and the error handler with its report.
#pragma once

#include "door/session.h"
#include "platform/run_error.h"

namespace door {

// Log texts of the session's end, by ExitReason.
std::string ReasonText(int reason);

// The one orderly end of a session: updates the records where the reason
// calls for it, says goodbye, logs and closes. Never returns.
[[noreturn]] void CloseDoor(Session& s);

// Appends the session's three log lines when logging is on.
void UserLogOff(Session& s, int reason);

// Closes the port (leaving the line up) and ends the program.
[[noreturn]] void CloseCommPort(Session& s);

// Handles a run-time failure that reached main: a start-up message for a
// failure during start-up, otherwise the error report. Never returns.
[[noreturn]] void ErrorHandler(Session& s, const platform::RunError& error);

// Reports the failure on both screens and in the error file. Never returns.
[[noreturn]] void ErrorReport(Session& s, int code);

}  // namespace door
