// The ways out of a session: the closing sequence, the log line, closing the
// port, the error handler with its report, and RunSession, which runs a
// program's session and turns each of its ends into the exit status.
#pragma once

#include <functional>
#include <string>

#include "door/session.h"
#include "platform/run_error.h"

namespace door {

// Runs `body` (the program's whole session) and ends it as it asks: a
// SessionEnd goes through the closing sequence (F10 through ForceUserOff), a
// run-time failure through the error handler. Returns the exit status: 0 for
// a session that ended through the closing sequence, non-zero for an error
// report or a start-up failure.
int RunSession(Session& s, const std::function<void()>& body);

// Log texts of the session's end, by reason: the door's own and the program's.
std::string ReasonText(const DoorProgram& program, ExitReason reason);

// The one orderly end of a session: updates the records where the reason
// calls for it, says goodbye, logs and closes. Never returns.
[[noreturn]] void CloseDoor(Session& s, ExitReason reason);

// Appends the session's three log lines when logging is on.
void UserLogOff(Session& s, ExitReason reason);

// Appends the log's entry for work the program did with no caller (the
// nightly maintenance) when logging is on: the rule, "EVENT: " with what it
// was and when it began, and "OUT: " with the time and `outcome`. Three
// lines, as a call's entry has, so the log keeps its step.
void LogEvent(Session& s, const std::string& event, const platform::LocalTime& began,
              const std::string& outcome);

// Appends the error file's lines for a failure with `code` in routine
// `proc`: the two lines of the report, and what failed in the system's
// words when that is known.
void AppendErrorFile(Session& s, int code, const std::string& proc, const std::string& detail);

// Tells of a failure that ends nothing (work with no caller, or done for
// the board on the way): one line on standard error, `title` before it,
// and the error file's lines (a full disk leaves standard error alone to
// tell it).
void NoteFailure(Session& s, const std::string& title, const platform::RunError& error);

// Closes the port (leaving the line up) and ends the program with `status`.
[[noreturn]] void CloseCommPort(Session& s, int status = 0);

// Handles a run-time failure: a start-up message for a failure during
// start-up, otherwise the error report. Never returns.
[[noreturn]] void ErrorHandler(Session& s, const platform::RunError& error);

// Reports the failure on both screens, on standard error and in the error
// file, which also gets `detail` (what failed, in the system's words) when
// there is one. Never returns.
[[noreturn]] void ErrorReport(Session& s, int code, const std::string& detail = "");

}  // namespace door
