#include "door/session_end.h"

#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"

namespace door {

namespace {

void ShowPieces(Session& s, int row, int col,
                std::initializer_list<std::pair<const char*, int>> pieces, int bg) {
  bool first = true;
  for (const auto& [text, fg] : pieces) {
    if (first) {
      Show(s, text, row, col, fg, bg, 0);
      first = false;
    } else {
      ShowHere(s, text, fg, -1);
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

bool Logging(const Session& s) { return formats::Upper(s.settings.LogFlag) == "LOG"; }

// A failure that comes after the caller has gone is reported on the local
// screen only: the carrier test of the output would otherwise turn the report
// into a "Carrier Dropped" end, and the error would go unrecorded.
void LocalIfCarrierLost(Session& s) {
  if (s.PortOpen && !s.LocalMode && s.line && s.line->CarrierLost()) s.LocalMode = true;
}

}  // namespace

std::string ReasonText(int reason) {
  switch (reason) {
    case kAlreadyPlayed: return "Already Played Today";
    case kQuitBeforePlaying: return "Quit Before Playing";
    case kNormalExit: return "Normal Exit";
    case kNoneAnsi: return "None ANSI - Aborted Game";
    case kSelectedNoTime: return "Selected No, To Time Adjustment";
    case kNoInputTimeOut: return "No-Input Time-Out";
    case kCarrierDropped: return "Carrier Dropped";
    case kTimeLimit: return "Time Limit Exceeded";
    case kForcedOff: return "Forced Off By Sysop";
    case kMaintenanceWait: return "Maintenance Wait Abandoned";
    default: return "";
  }
}

void CloseDoor(Session& s) {
  s.ClosingDoor = true;
  const int reason = s.ExitReason;
  const bool skip_update = reason == kAlreadyPlayed || reason == kQuitBeforePlaying ||
                           reason == kNoneAnsi || reason == kSelectedNoTime;
  if (!skip_update) {
    if (reason != kCarrierDropped) Show(s, "", 1, 1, 16, 0, 0);
    ShowPieces(s, 1, 1,
               {{"Updating ", 14}, {"Records", 15}, {" & ", 14}, {"Bulletins", 15},
                {".....", 14}},
               0);
    if (s.UpdateRecords) s.UpdateRecords();
  } else {
    Show(s, "", 1, 1, 16, 0, 0);
  }
  Show(s, "Closing the ", 3, 1, 15, 0, 0);
  ShowHere(s, s.settings.BBSType, 14, -1);
  ShowHere(s, " Door and Returning to ", 15, -1);
  ShowHere(s, s.settings.BBSName, 14, -1);
  ShowHere(s, "...", 15, -1);
  Show(s, "Please Wait...", 5, 1, 7, -1, 0);
  UserLogOff(s, reason);
  CloseCommPort(s);
}

void UserLogOff(Session& s, int reason) {
  s.CurrentProc = "UserLogOff";
  if (!Logging(s)) return;
  const platform::LocalTime now = s.env.Now();
  const std::string lines = std::string(58, '=') + "\r\n" + s.LogInLine + "\r\n" + "OUT: " +
                            now.TimeHhMm() + " " + ReasonText(reason) + "\r\n";
  // Other nodes are kept out while this one writes.
  AppendToFile(s, s.FileName(".LOG"), lines, platform::Sharing::kDefault);
}

void CloseCommPort(Session& s) {
  s.CurrentProc = "CloseCommPort";
  if (s.PortOpen && s.line) {
    s.line->Close();
    s.PortOpen = false;
  }
  RefreshLocal(s);
  throw platform::ProgramEnd{0};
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

int StartupMessage(int step) {
  switch (step) {
    case 1: return 10;
    case 2: return 13;
    case 3: return 15;
    case 4: return 16;
    case 8: return 17;
    case 10: return 11;
    default: return 0;
  }
}

}  // namespace

void ErrorHandler(Session& s, const platform::RunError& error) {
  LocalIfCarrierLost(s);
  // A sharing conflict that outlasted its 25 retries is reported as it
  // stands, during start-up as well.
  if (error.code() == platform::kPermissionDenied && s.settings.MultiNode &&
      s.ShareRetries > platform::kMaxShareRetries)
    ErrorReport(s, error.code());
  SetLocalColor(s, 7, 0);
  WidenWindow(s);
  s.screen.ClearWindow();
  if (s.StartupStep <= 0) ErrorReport(s, error.code());
  if (int message = StartupMessage(s.StartupStep)) {
    try {
      ShowMessage(s, message, false);
    } catch (const platform::RunError&) {
      // The library itself is what failed: the program still ends quietly.
    }
  }
  SetLocalColor(s, 7, 0);
  if (s.PortOpen && s.line) {
    s.line->Close();
    s.PortOpen = false;
  }
  RefreshLocal(s);
  throw platform::ProgramEnd{1};
}

void ErrorReport(Session& s, int code) {
  if (!s.ErrorReported) {
    s.ErrorReported = true;
    s.LastProc = s.CurrentProc;
    LocalIfCarrierLost(s);
    try {
      for (int i = 0; i < 23; ++i) Show(s, "", 0, 0, 0, 0, 1);
      Show(s, ErrorText(code), 0, 0, 15, 0, 1);
      Show(s, "Please notify SYSOP of program failure in " + s.constants.GameTitle, 0, 0, 15, 0,
           1);
      const platform::LocalTime now = s.env.Now();
      const std::string lines = s.constants.GameTitle + " ERROR " + std::to_string(code) +
                                " on " + now.DateText() + " at " + now.TimeHhMmSs() + "\r\n" +
                                "Last Precedure Was: " + s.LastProc + "\r\n";
      AppendToFile(s, s.FileName(".ERR"), lines, platform::Sharing::kDenyNone);
    } catch (const platform::RunError&) {
      // A failure while reporting ends the program without a second report.
    }
  }
  CloseCommPort(s);
}

}  // namespace door
