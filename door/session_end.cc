#include "door/session_end.h"

#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "door/sysop.h"
#include "formats/text.h"

namespace door {

namespace {

void ShowPieces(Session& s, int row, int col,
                std::initializer_list<std::pair<const char*, int>> pieces, int bg) {
  bool first = true;
  for (const auto& [text, fg] : pieces) {
    if (first) {
      ShowText(s, text, row, col, fg, bg);
      first = false;
    } else {
      ShowTextHere(s, text, fg, -1);
    }
  }
}

// Appends `text` to the file `name`, opened with `sharing` on a multi-node
// board (no lock on a single node), retrying sharing conflicts.
void AppendToFile(Session& s, const std::string& name, const std::string& text,
                  platform::Sharing sharing) {
  if (!s.settings.MultiNode) sharing = platform::Sharing::kNoLocks;
  platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(name, platform::OpenMode::kAppend, sharing);
    file->Append(text);
    file->Close();
  });
}

const ProgramExit* FindExit(const DoorProgram& program, ExitReason reason) {
  for (const ProgramExit& e : program.exits)
    if (e.reason == reason) return &e;
  return nullptr;
}

// The door's own ends that involve no play: nothing to record.
bool UpdatesRecords(const DoorProgram& program, ExitReason reason) {
  if (reason == ExitReason::kNoneAnsi || reason == ExitReason::kSelectedNoTime) return false;
  const ProgramExit* e = FindExit(program, reason);
  return e == nullptr || e->updates_records;
}

}  // namespace

std::string ReasonText(const DoorProgram& program, ExitReason reason) {
  switch (reason) {
    case ExitReason::kNoneAnsi: return "None ANSI - Aborted Game";
    case ExitReason::kSelectedNoTime: return "Selected No, To Time Adjustment";
    case ExitReason::kNoInputTimeOut: return "No-Input Time-Out";
    case ExitReason::kCarrierDropped: return "Carrier Dropped";
    case ExitReason::kTimeLimit: return "Time Limit Exceeded";
    case ExitReason::kForcedOff: return "Forced Off By Sysop";
    default:
      break;
  }
  const ProgramExit* e = FindExit(program, reason);
  return e ? e->text : "";
}

void CloseDoor(Session& s, ExitReason reason) {
  s.end.reason = reason;
  if (UpdatesRecords(s.program, reason)) {
    if (reason != ExitReason::kCarrierDropped) ShowText(s, "", 1, 1, kClearScreen, 0);
    ShowPieces(s, 1, 1,
               {{"Updating ", 14}, {"Records", 15}, {" & ", 14}, {"Bulletins", 15},
                {".....", 14}},
               0);
    if (s.update_records) s.update_records();
  } else {
    ShowText(s, "", 1, 1, kClearScreen, 0);
  }
  ShowText(s, "Closing the ", 3, 1, 15, 0);
  ShowTextHere(s, s.settings.BBSType, 14, -1);
  ShowTextHere(s, " Door and Returning to ", 15, -1);
  ShowTextHere(s, s.settings.BBSName, 14, -1);
  ShowTextHere(s, "...", 15, -1);
  ShowText(s, "Please Wait...", 5, 1, 7, -1);
  UserLogOff(s, reason);
  CloseCommPort(s);
}

namespace {

// Appends an entry of the log when logging is on: the rule, `lines` (each
// ended CR LF) and the "OUT:" line with the time now and `outcome`.
void AppendLogEntry(Session& s, const std::string& lines, const std::string& outcome) {
  if (!s.settings.LoggingOn()) return;
  const std::string entry = std::string(58, '=') + "\r\n" + lines + "OUT: " +
                            s.env.Now().TimeHhMm() + " " + outcome + "\r\n";
  // Other nodes are kept out while this one writes.
  AppendToFile(s, s.FileName(".LOG"), entry, platform::Sharing::kDefault);
}

}  // namespace

void UserLogOff(Session& s, ExitReason reason) {
  Proc proc(s, "UserLogOff");
  const std::string note = s.end.log_note.empty() ? "" : s.end.log_note + "\r\n";
  AppendLogEntry(s, s.end.LogInLine + "\r\n" + note, ReasonText(s.program, reason));
}

void LogEvent(Session& s, const std::string& event, const platform::LocalTime& began,
              const std::string& outcome) {
  AppendLogEntry(s, "EVENT: " + event + " " + began.TimeHhMm() + " " + began.DateText() + "\r\n",
                 outcome);
}

void AppendErrorFile(Session& s, int code, const std::string& proc, const std::string& detail) {
  const platform::LocalTime now = s.env.Now();
  std::string lines = s.program.GameTitle + " ERROR " + std::to_string(code) + " on " +
                      now.DateText() + " at " + now.TimeHhMmSs() + "\r\n" +
                      "Last Precedure Was: " + proc + "\r\n";
  if (!detail.empty()) lines += detail + "\r\n";
  AppendToFile(s, s.FileName(".ERR"), lines, platform::Sharing::kDenyNone);
}

void NoteFailure(Session& s, const std::string& title, const platform::RunError& error) {
  const std::string detail = error.detail();
  s.env.WriteError(title + "error " + std::to_string(error.code()) + " in " + s.end.CurrentProc +
                   (detail.empty() ? "" : ": " + detail));
  try {
    AppendErrorFile(s, error.code(), s.end.CurrentProc, detail);
  } catch (const platform::RunError&) {
    // A full disk, say: standard error has told it.
  }
}

void CloseCommPort(Session& s, int status) {
  Proc proc(s, "CloseCommPort");
  FlushOutput(s);
  if (s.caller.PortOpen && s.caller.line) {
    s.caller.line->Close();
    s.caller.PortOpen = false;
  }
  RefreshLocal(s);
  throw platform::ProgramEnd{status};
}

namespace {

const char* ErrorText(int code) {
  switch (code) {
    case platform::kDeviceIo: return "Comm Port I/O Error";
    case platform::kBadFileName: return "Bad file name specified";
    case platform::kFileNotFound: return "File not found";
    case platform::kPermissionDenied: return "Permission denied";
    case platform::kPathNotFound: return "Path Not Found";
    default: return "Unexplainable Error";
  }
}

int StartupMessage(const DoorMessages& m, StartupStep step) {
  switch (step) {
    case StartupStep::kCommandLine: return m.usage;
    case StartupStep::kConfiguration: return m.bad_configuration;
    case StartupStep::kNoDropFile: return m.no_drop_file;
    case StartupStep::kReadingDropFile: return m.bad_drop_file;
    case StartupStep::kTimeSet: return m.time_problem;
    case StartupStep::kUnknownDropFile: return m.unknown_drop_file;
    case StartupStep::kDone: break;
  }
  return 0;
}

// The text rows 1-23 of the local screen show, blank rows and trailing
// blanks left out, each ended CR LF.
std::string ScreenText(const Session& s) {
  std::string text;
  for (int row = 1; row <= 23; ++row) {
    std::string line = s.screen.RowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) text += line + "\r\n";
  }
  return text;
}

// A start-up failure the sysop has to mend is kept in the error file as
// well; not the command line's help or a companion program that did not
// start, not a missing drop file (a board that runs the door before it
// writes one), and nothing in a directory without a configuration, which is
// no game directory.
bool RecordsStartupFailure(Session& s) {
  return s.end.step != StartupStep::kCommandLine && s.end.step != StartupStep::kNoDropFile &&
         s.env.Exists(s.FileName(".CFG"));
}

// A start-up failure, where the sysop and the caller can see it: one line on
// standard error, and with "FOSSIL" the message as plain text on the
// caller's connection, which has not been opened yet.
void TellStartupFailure(Session& s, const platform::RunError& error, bool usage) {
  if (!usage) s.env.WriteError(s.program.GameTitle + ": cannot start: " + error.what());
  if (s.caller.fossil == FossilState::kOff || s.caller.PortOpen) return;
  platform::LineRequest request;
  request.fossil = true;
  if (std::unique_ptr<platform::Line> line = s.env.OpenLine(request).line) {
    std::string bytes;
    AppendLineBytes(s.caller, ScreenText(s), bytes);
    line->Send(bytes);
    line->Close();
  }
}

}  // namespace

void ErrorHandler(Session& s, const platform::RunError& error) {
  CheckCarrier(s);
  // A sharing conflict that outlasted its 25 retries is reported as it
  // stands, during start-up as well.
  if (error.sharing_conflict() && s.settings.MultiNode &&
      s.end.ShareRetries > platform::kMaxShareRetries)
    ErrorReport(s, error.code(), error.detail());
  SetLocalColour(s, 7, 0);
  WidenWindow(s);
  s.screen.ClearWindow();
  if (s.end.step == StartupStep::kDone) ErrorReport(s, error.code(), error.detail());
  if (int message = StartupMessage(s.program.messages, s.end.step)) {
    try {
      ShowMessage(s, message, false);
      FlushOutput(s);  // the message goes out; nothing after it does
    } catch (const platform::RunError&) {
      // The library itself is what failed: the program still ends quietly.
    }
  }
  SetLocalColour(s, 7, 0);
  // The command line's help is said on the screen alone.
  const bool usage = s.end.step == StartupStep::kCommandLine;
  DropCallerOutput(s);
  if (RecordsStartupFailure(s)) {
    try {
      AppendErrorFile(s, error.code(), s.end.CurrentProc, error.detail());
    } catch (const platform::RunError&) {
      // Where nothing can be written, standard error still tells.
    }
  }
  TellStartupFailure(s, error, usage);
  if (s.caller.PortOpen && s.caller.line) {
    s.caller.line->Close();
    s.caller.PortOpen = false;
  }
  RefreshLocal(s);
  throw platform::ProgramEnd{1};
}

void ErrorReport(Session& s, int code, const std::string& detail) {
  if (!s.end.ErrorReported) {
    s.end.ErrorReported = true;
    s.end.LastProc = s.end.CurrentProc;
    // A failure that comes after the caller has gone is reported on the
    // local screen only.
    CheckCarrier(s);
    const std::string shown[] = {
        ErrorText(code), "Please notify SYSOP of program failure in " + s.program.GameTitle};
    try {
      for (int i = 0; i < 23; ++i) ShowText(s, "", 0, 0, 0, 0, LineMode::kNewLine);
      for (const std::string& line : shown) ShowText(s, line, 0, 0, 15, 0, LineMode::kNewLine);
    } catch (const platform::RunError&) {
      // A failure while reporting ends the program without a second report.
    }
    // The local screen goes when the program ends: standard error keeps
    // what it said, and what failed.
    for (const std::string& line : shown) s.env.WriteError(line);
    s.env.WriteError(s.program.GameTitle + ": error " + std::to_string(code) + " in " +
                     s.end.LastProc + (detail.empty() ? "" : ": " + detail));
    try {
      AppendErrorFile(s, code, s.end.LastProc, detail);
    } catch (const platform::RunError&) {
      // A full disk, say: standard error has told it.
    }
  }
  CloseCommPort(s, 1);
}

int RunSession(Session& s, const std::function<void()>& body) {
  try {
    try {
      try {
        body();
      } catch (const SessionEnd& end) {
        const DoorMessages& m = s.program.messages;
        switch (end.reason) {
          case ExitReason::kForcedOff:
            ForceUserOff(s);
          case ExitReason::kCarrierDropped:
            WidenWindow(s);
            ShowMessage(s, m.carrier_dropped, true);
            break;
          case ExitReason::kTimeLimit:
            ShowMessage(s, m.time_limit, true);
            break;
          default:
            break;
        }
        CloseDoor(s, end.reason);
      }
    } catch (const platform::RunError& error) {
      ErrorHandler(s, error);
    } catch (const SessionEnd&) {
      // An end asked for while the session was already closing: the closing
      // sequence has done what it could.
      CloseCommPort(s);
    } catch (const std::exception& error) {
      // Anything else (out of memory, ...) is reported as the program's own.
      ErrorHandler(s, platform::RunError(platform::kProgramOwn, error.what()));
    }
  } catch (const platform::ProgramEnd& end) {
    return end.exit_status;
  } catch (const platform::RunError&) {
    return 1;  // a failure while the error itself was being handled
  }
  return 0;
}

}  // namespace door
