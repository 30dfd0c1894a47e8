#include "door/startup.h"

#include <algorithm>

#include "door/drop_file.h"
#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "door/session_end.h"
#include "door/sysop.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"

namespace door {

namespace {

using platform::RunError;

// Far more than 60 drop-file lines can need.
constexpr int64_t kDropFileReadLimit = 1 << 20;
// A terminal answering the RIP probe sends a few bytes; more is line noise.
constexpr size_t kRipReplyLimit = 256;

bool CommandHas(const Session& s, const char* word) {
  return formats::Upper(s.CommandLine).find(word) != std::string::npos;
}

// The companion programs: the prefix and "_SETUP.EXE" of DOS are the
// executables rc_setup and rc_edit, looked for beside this program first and
// then on the PATH.
std::string CompanionProgram(Session& s, const std::string& suffix) {
  std::string name = s.constants.Prefix + suffix;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string dir = s.env.ProgramDirectory();
  if (!dir.empty()) {
    std::string beside = dir + (dir.back() == '/' ? "" : "/") + name;
    if (s.env.Exists(beside)) return beside;
  }
  return name;
}

void RunCompanion(Session& s, const std::string& suffix) {
  s.env.RunProgram(CompanionProgram(s, suffix), {});
}

// Prints a line on the local screen only.
void PrintLocal(Session& s, const std::string& text) {
  s.screen.Print(text);
  s.screen.NewLine();
  RefreshLocal(s);
}

platform::Sharing SharedReading(const Session& s) {
  return s.settings.MultiNode ? platform::Sharing::kDenyNone : platform::Sharing::kNoLocks;
}

std::string ReadDropFile(Session& s) {
  return platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(s.DropFilePath, platform::OpenMode::kRead, SharedReading(s));
    int64_t length = std::min(file->Length(), kDropFileReadLimit);
    std::string text = file->ReadAt(0, static_cast<size_t>(length));
    file->Close();
    return text;
  });
}

// Takes the caller from the drop file (steps 9-12).
void ReadCaller(Session& s) {
  s.DropFilePath = s.env.ResolveName(s.DropFilePath);
  if (!s.env.Exists(s.DropFilePath)) {
    s.StartupStep = 3;
    throw RunError(platform::kFileNotFound, s.DropFilePath + ": no drop file");
  }
  s.StartupStep = 4;
  std::vector<std::string> lines = DropFileLines(ReadDropFile(s));
  DropFormat format = DropFormatFor(s.settings.DropFileName);
  if (format == DropFormat::kUnknown) {
    s.StartupStep = 10;
    throw RunError(platform::kProgramOwn, s.settings.DropFileName + ": unknown drop file");
  }
  DropProblem problem = DropProblem::kNone;
  std::optional<DropFields> fields = ReadDropFields(format, lines, s.AliasMode, &problem);
  if (!fields) throw RunError(platform::kProgramOwn, s.DropFilePath + ": damaged drop file");

  s.UserName = fields->UserName;
  int minutes = fields->Minutes;
  SetTimes(s, minutes);
  s.GraphicsMode = fields->Color ? 1 : 0;
  if (fields->Local) {
    s.LocalMode = true;
    s.BaudText = "Local";
  } else {
    s.LocalMode = false;
    if (!fields->SpeedText)
      throw RunError(platform::kProgramOwn, s.DropFilePath + ": no connection speed");
    s.BaudText = *fields->SpeedText;
  }
}

// Opens the caller's line (step 13).
void OpenPort(Session& s, const formats::NodeRecord& node) {
  platform::LineRequest request;
  request.fossil = s.FossilMode != 0;
  request.port = node.PortNumber();
  request.irq = node.Interrupt();
  int status = 0;
  std::unique_ptr<platform::Line> line = s.env.OpenLine(request, &status);
  if (request.fossil) {
    s.FossilMode = status;
    if (status != platform::kFossilSignature || !line) {
      PrintLocal(s, "Fossil Error #" + std::to_string(status) + " / " + "Shutting Down Door...");
      PrintLocal(s, "Try Door Using Standard COM Port Addressing...");
      TimeDelay(s, 5.0, true);
      s.StartupStep = 0;
      throw RunError(platform::kProgramOwn, "no FOSSIL driver answered");
    }
    s.line = std::move(line);
    PrintLocal(s, "Using Dectected Fossil...");
    TimeDelay(s, 1.0, true);
  } else {
    if (!line) throw RunError(platform::kDeviceIo, "the port could not be opened");
    s.line = std::move(line);
  }
  s.PortOpen = true;
}

// Asks the caller's terminal whether it speaks RIP graphics.
void RipProbe(Session& s) {
  SendToCaller(s, "\x1b[!");
  TimeDelay(s, 1.0, false);
  std::string reply;
  while (reply.size() < kRipReplyLimit) {
    std::string c = SerialPort(s);
    if (c.empty()) break;
    reply += c;
  }
  if (std::optional<std::string> version = RipVersionText(reply)) {
    PrintLocal(s, "RIPTerm " + *version + " Detected...");
    TimeDelay(s, 1.0, false);
    ShowHere(s, "!|w0000270N02|1K|#|#|#\r", -1, -1);
  }
  if (s.line) s.line->Purge();
}

// Waits for one of `keys` (capitals) in either case.
char AskKey(Session& s, const std::string& keys) {
  for (;;) {
    GetKey(s, 2);
    if (s.KeyPressed.size() != 1) continue;
    char c = formats::Upper(s.KeyPressed)[0];
    if (keys.find(c) != std::string::npos) return c;
  }
}

}  // namespace

std::optional<std::string> RipVersionText(std::string_view reply) {
  if (formats::Upper(reply).find("RIPSCRIP") == std::string::npos) return std::nullopt;
  std::string_view tail = reply.size() > 8 ? reply.substr(8) : std::string_view();
  if (tail.size() != 6) return std::string();
  return "v" + std::string(tail.substr(0, 2)) + "." + std::string(tail.substr(2, 2)) + "." +
         std::string(tail.substr(4, 2));
}

void ParaInitialize(Session& s) {
  s.CurrentProc = "ParaInitialize";
  const std::string config = s.FileName(".CFG");
  if (!s.env.Exists(config)) {
    s.LocalMode = true;
    s.StartupStep = 1;
    RunCompanion(s, "_SETUP");
    throw platform::ProgramEnd{0};
  }

  s.StartupStep = 2;
  s.settings = platform::WithShareRetries(
      s.RetryPolicy(), [&] { return formats::ReadDoorSettings(s.env, config); });

  if (CommandHas(s, "SETUP")) {
    s.LocalMode = true;
    s.StartupStep = 1;
    RunCompanion(s, "_SETUP");
    throw platform::ProgramEnd{0};
  }
  if (CommandHas(s, "EDIT")) {
    s.LocalMode = true;
    s.StartupStep = 1;
    RunCompanion(s, "_EDIT");
    SetLocalColor(s, 7, 0);
    s.screen.ClearWindow();
    RefreshLocal(s);
    throw platform::ProgramEnd{0};
  }
  if (CommandHas(s, "LOCAL")) s.LocalMode = true;
  if (formats::Trim(s.CommandLine) == "?") {
    s.StartupStep = 1;
    throw RunError(platform::kProgramOwn, "the command line asks for help");
  }

  std::string node;
  if (!s.settings.NodeVariable.empty())
    node = formats::Trim(s.env.GetVar(s.settings.NodeVariable).value_or(""));
  s.NodeNumber = node.empty() ? "1" : node;

  const int record_no = formats::DecimalValue(s.NodeNumber);
  const formats::NodeRecord record = platform::WithShareRetries(s.RetryPolicy(), [&] {
    return formats::ReadNodeRecord(s.env, s.settings.DoorInfoPath, record_no, SharedReading(s));
  });
  s.DropFilePath = record.DirectoryTrimmed() + s.settings.DropFileName;

  if (CommandHas(s, "FOSSIL")) s.FossilMode = -1;
  s.SplitWipe = CommandHas(s, "SPLIT");
  s.AliasMode = CommandHas(s, "ALIAS");

  if (s.LocalMode) {
    s.UserName = s.AliasMode ? "SYSOP" : formats::Upper(s.settings.SysopName);
    s.BaudText = "Local";
    int minutes = 99;
    SetTimes(s, minutes);
    return;
  }

  ReadCaller(s);
  if (!s.LocalMode) OpenPort(s, record);
}

void StartUp(Session& s) {
  s.CurrentProc = "StartUp";
  WidenWindow(s);
  s.screen.ClearWindow();
  RefreshLocal(s);
  s.SessionPhase = 1;
  s.PortOpen = false;
  s.LocalErase = "\x1d \x1d";
  s.RemoteErase = "\b \b";
  // The sysop's terminal shows colour; there is no multitasker to ask.
  s.LocalDisplay = 1;
  s.DesqviewPresent = false;

  ParaInitialize(s);

  if (s.LocalMode) {
    s.GraphicsMode = s.LocalDisplay;
  } else {
    RipProbe(s);
  }

  SysopLines(s);
  if (s.LocalMode) {
    s.LocalKeyboard = false;
    ToggleKeyBoard(s);
  }
  SetLocalColor(s, 7, 0);
  s.CurrentFg = 7;
  s.CurrentBg = 0;

  const platform::LocalTime now = s.env.Now();
  s.LogInLine = "IN: " + s.UserName + " " + now.TimeHhMm() + " " + now.DateText() + " " +
                s.BaudText + " " + (s.GraphicsMode == 1 ? "Color" : "Mono");

  ShowMessage(s, 1, true);

  if (s.AdjustedMinutes > 0) {
    ShowMessage(s, 3, false);
    if (AskKey(s, "YN") == 'N') {
      s.ExitReason = kSelectedNoTime;
      CloseDoor(s);
    }
  }

  if (s.GraphicsMode != 1) {
    ShowMessage(s, 9, false);
    switch (AskKey(s, "CMA")) {
      case 'C':
        s.GraphicsMode = 1;
        break;
      case 'M':
        s.GraphicsMode = 2;
        break;
      default:
        s.ExitReason = kNoneAnsi;
        CloseDoor(s);
    }
  } else if (s.AdjustedMinutes == 0) {
    Show(s, "* ", 23, 26, 14, -1, 0);
    ShowHere(s, "Press ", 15, -1);
    ShowHere(s, "Any Key ", 14, -1);
    ShowHere(s, "to continue", 15, -1);
    ShowHere(s, " *", 14, -1);
    GetKey(s, 0);
  }

  s.StartupStep = 0;
  if (s.SplitWipe) ScrollBox(s);
}

void ScrollBox(Session& s) {
  s.CurrentProc = "ScrollBox";
  const platform::Cell blank{' ', 7};
  for (int step = 0; step < 40; ++step) {
    for (int row = 3; row <= 16; ++row) {
      s.screen.MoveBlock(row, 2, 1, 39, row, 1);
      s.screen.Set(row, 40, blank);
      s.screen.MoveBlock(row, 41, 1, 39, row, 42);
      s.screen.Set(row, 41, blank);
    }
    RefreshLocal(s);
    s.env.Sleep(0.02);  // the sysop sees the picture slide apart
  }
}

}  // namespace door
