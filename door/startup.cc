#include "door/startup.h"

#include <algorithm>

#include "door/drop_file.h"
#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "door/session_end.h"
#include "door/sysop.h"
#include "formats/text.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"

namespace door {

namespace {

using platform::RunError;

// Far more than 60 drop-file lines can need.
constexpr int64_t kDropFileReadLimit = 1 << 20;
// A terminal answering the RIP probe sends a few bytes; more is line noise.
constexpr size_t kRipReplyLimit = 256;

// Text a board or caller supplied, as a line for the sysop may show it: in
// quotes, cut short, with control characters as "?".
std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 40;
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out += c < 32 || c == 127 ? '?' : static_cast<char>(c);
  }
  return out + (text.size() > kShown ? "...\"" : "\"");
}

// The companion programs: the prefix and "_SETUP.EXE" of DOS are the
// executables rc_setup and rc_edit, looked for beside this program first and
// then on the PATH.
std::string CompanionProgram(Session& s, const std::string& suffix) {
  const std::string name = formats::Lower(s.program.Prefix + suffix);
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

// The node number the board's variable (line 10) holds, or 0 when it
// holds none.
int NodeFromVariable(Session& s) {
  if (s.settings.NodeVariable.empty()) return 0;
  const std::string node = formats::Trim(s.env.GetVar(s.settings.NodeVariable).value_or(""));
  if (node.empty()) return 0;
  const std::optional<int> number = PlainNodeNumber(node);
  if (!number)
    throw RunError(platform::kProgramOwn,
                   "the node number " + Quoted(node) + " in " + s.settings.NodeVariable +
                       " is no number from 1 to " + std::to_string(formats::kNodeRecordCount));
  return *number;
}

formats::NodeRecord ReadNodeTable(Session& s, int node) {
  return platform::WithShareRetries(s.RetryPolicy(), [&] {
    return formats::ReadNodeRecord(s.env, s.settings.DoorInfoPath, node, s.SharedReading());
  });
}

// Where the drop file is, and what told the node.
struct DropFileSite {
  // The node's record in DOORINFO.DAT, when it was read to find the drop file.
  std::optional<formats::NodeRecord> record{};
  // The node came from the command line or the board's variable, which win
  // over the drop file's.
  bool node_named = false;
};

// The node and where its drop file is (steps 5 and 6). The drop file named
// on the command line needs no node table: the node is the command line's,
// else the drop file's (ReadCaller). Otherwise the node is the command
// line's, else the board's variable's, and its record in DOORINFO.DAT names
// the drop file's directory, unless the board names its BBSDEV.DRP in
// BBSDEV_DRP.
DropFileSite FindDropFile(Session& s) {
  CallerLine& c = s.caller;
  const CommandLine& line = s.command_line;
  if (!line.drop_file.empty()) {
    c.NodeNumber = std::to_string(line.node != 0 ? line.node : 1);
    c.DropFilePath = line.drop_file;
    return {.node_named = line.node != 0};
  }
  const int node = line.node != 0 ? line.node : NodeFromVariable(s);
  c.NodeNumber = std::to_string(node != 0 ? node : 1);
  // A board names its BBSDEV.DRP in a variable, wherever it has written it:
  // no node table is needed to find it.
  if (DropFormatFor(s.settings.DropFileName) == DropFormat::kBbsDev) {
    const std::string named = s.env.GetVar(kBbsDevVariable).value_or("");
    if (!named.empty()) {
      c.DropFilePath = named;
      return {.node_named = node != 0};
    }
  }
  formats::NodeRecord record = ReadNodeTable(s, formats::DecimalValue(c.NodeNumber));
  c.DropFilePath = record.DirectoryTrimmed() + s.settings.DropFileName;
  return {.record = std::move(record), .node_named = node != 0};
}

// The node's record for its serial port, with the drop file named on the
// command line: from DOORINFO.DAT, or the record a new table would hold
// for the node when there is none.
formats::NodeRecord PortRecord(Session& s) {
  const int node = formats::DecimalValue(s.caller.NodeNumber);
  if (!s.env.Exists(s.env.ResolveName(formats::DoorInfoFileName(s.settings.DoorInfoPath))))
    return formats::DefaultNodeRecord(node);
  return ReadNodeTable(s, node);
}

std::string DropFileBytes(Session& s) {
  return ReadDataFile(s, s.caller.DropFilePath, kDropFileReadLimit);
}

// Takes the caller from the drop file (steps 9-12). `node_named` tells that
// the node number came from the board's variable, which wins over the
// drop file's.
DropFields ReadCaller(Session& s, bool node_named) {
  CallerLine& c = s.caller;
  const CommandLine& line = s.command_line;
  c.DropFilePath = s.env.ResolveName(c.DropFilePath);
  if (!s.env.Exists(c.DropFilePath)) {
    s.end.step = StartupStep::kNoDropFile;
    throw RunError(platform::kFileNotFound, c.DropFilePath + ": no drop file");
  }
  s.end.step = StartupStep::kReadingDropFile;
  const std::string contents = DropFileBytes(s);
  const DropFormat format =
      line.drop_file.empty() ? DropFormatFor(s.settings.DropFileName) : line.drop_format;
  if (format == DropFormat::kUnknown) {
    s.end.step = StartupStep::kUnknownDropFile;
    throw RunError(platform::kProgramOwn, s.settings.DropFileName + ": unknown drop file");
  }
  DropRead read = ReadDropFile(format, contents,
                               {.alias = c.AliasMode,
                                .local_is_remote = line.CallerOnStdio(),
                                .now = s.env.Now().UnixSeconds()});
  if (!read.fields)
    throw RunError(platform::kProgramOwn, DamageText(c.DropFilePath, read.damage));
  DropFields fields = std::move(*read.fields);

  // A drop file that names the caller's encoding chooses it for this call,
  // whatever the command line says, before anything is sent.
  if (fields.utf8_terminal) c.utf8_mode = *fields.utf8_terminal;
  c.UserName = fields.user_name;
  if (!node_named && !fields.node.empty()) c.NodeNumber = fields.node;
  SetTimes(s, fields.minutes);
  s.term.graphics = fields.colour ? GraphicsMode::kColour : GraphicsMode::kPlain;
  if (fields.local && line.CallerOnStdio()) {
    // A board with nothing to hand its door says "local" (DOOR32.SYS line 1
    // of 0), yet runs it on the caller's connection: the sysop's keys and a
    // local call's freedoms are for the sysop at a terminal of his own.
    fields.local = false;
    s.end.log_note = "NOTE: " + c.DropFilePath +
                     " says the call is local, but the caller is on standard input/output:"
                     " taken as a remote call";
  }
  if (fields.local) {
    c.LocalMode = true;
    c.BaudText = "Local";
  } else {
    c.LocalMode = false;
    if (!fields.speed_text)
      throw RunError(platform::kProgramOwn, c.DropFilePath + ": no connection speed");
    c.BaudText = *fields.speed_text;
  }
  return fields;
}

// Opens the caller's line (step 13): the descriptor a DOOR32.SYS or
// BBSDEV.DRP names, the board's standard input and output, or the node's
// port.
void OpenPort(Session& s, const CallPlan& plan) {
  const DropFields& fields = plan.fields;
  const formats::NodeRecord& node = plan.port;
  platform::LineRequest request;
  CallerLine& c = s.caller;
  request.telnet = s.command_line.telnet;
  if (fields.line == DropLine::kStdio) {
    // The board's standard input and output are the FOSSIL driver's port.
    c.fossil = FossilState::kAsked;
  } else if (fields.line != DropLine::kNodePort) {
    // The board has opened the line itself: no driver to ask.
    c.fossil = FossilState::kOff;
    request.handle = fields.handle;
    request.handle_is_socket =
        fields.line == DropLine::kTelnetHandle || fields.line == DropLine::kSocketHandle;
    request.telnet = request.telnet || fields.line == DropLine::kTelnetHandle;
    // A board that names the line and hands the caller standard input and
    // output as well: those are the caller's, never the sysop's console.
    request.stdio_is_callers = s.command_line.stdio;
  }
  request.fossil = c.fossil != FossilState::kOff;
  request.port = node.PortNumber();
  request.irq = node.Interrupt();
  platform::OpenedLine opened = s.env.OpenLine(request);
  if (request.fossil) {
    c.fossil = FossilState::kAnswered;
    c.FossilMode = opened.fossil_status;
    if (c.FossilMode != platform::kFossilSignature || !opened.line) {
      const std::string why = s.env.StdioLineTrouble();
      PrintLocal(s, "Fossil Error #" + std::to_string(c.FossilMode) + " / " +
                        "Shutting Down Door...");
      PrintLocal(s, "Try Door Using Standard COM Port Addressing...");
      PauseForSysop(s, 5.0, true);
      s.end.step = StartupStep::kDone;
      throw RunError(platform::kProgramOwn,
                     "no FOSSIL driver answered" + (why.empty() ? "" : ": " + why));
    }
    c.line = std::move(opened.line);
    PrintLocal(s, "Using Dectected Fossil...");
    PauseForSysop(s, 1.0, true);
  } else {
    if (!opened.line) throw RunError(platform::kDeviceIo, "the port could not be opened");
    c.line = std::move(opened.line);
  }
  c.PortOpen = true;
}

// Finds the answer to a cursor position request, ESC "[" row ";" column
// "R", in the bytes a terminal sends, one byte after the other.
class PositionAnswer {
 public:
  // Takes the next byte: true when it ends an answer.
  bool Feed(unsigned char b) {
    const bool digit = b >= '0' && b <= '9';
    bool fits = false;
    if (length_ == 0) fits = b == kEscape;
    else if (length_ == 1) fits = b == '[';
    else if (digit) fits = digits_ < kMostDigits;
    else if (b == ';') fits = !semicolon_ && digits_ > 0;
    else if (b == 'R') fits = semicolon_ && digits_ > 0;
    if (!fits) {
      *this = {};
      if (b == kEscape) length_ = 1;  // it may begin the answer itself
      return false;
    }
    ++length_;
    if (digit) {
      ++digits_;
    } else if (b == ';') {
      semicolon_ = true;
      digits_ = 0;
    } else if (b == 'R') {
      *this = {};
      return true;
    }
    return false;
  }
  // How many of the last bytes fed may be the beginning of an answer.
  size_t length() const { return length_; }

 private:
  static constexpr unsigned char kEscape = 27;
  static constexpr int kMostDigits = 4;  // rows and columns far beyond any screen's
  size_t length_ = 0;
  int digits_ = 0;  // of the number under way
  bool semicolon_ = false;
};

// The longest the probe waits for the caller's terminal.
constexpr double kProbeSeconds = 1.0;
// The most bytes the probe takes in one look at the line, so that a caller
// who floods it still has the probe end on time.
constexpr int kProbeBytesPerLook = 4096;
// How soon the probe looks at the line again when a key on the sysop's
// keyboard (left for later) has ended a wait for input.
constexpr double kProbeLookAgain = 0.01;

void AppendReply(std::string& reply, std::string_view bytes) {
  reply.append(bytes.substr(0, kRipReplyLimit - std::min(reply.size(), kRipReplyLimit)));
}

// Waits for the caller's terminal to answer the probe: until its answer to
// the position request has come (a terminal answers in order, so whatever
// it answers to the RIP request comes before), and for a second at most.
// Returns what the terminal sent before that answer; all it sent when none
// came.
std::string ProbeReply(Session& s) {
  FlushOutput(s);
  RefreshLocal(s);
  CallerLine& c = s.caller;
  PositionAnswer position;
  std::string reply;
  std::string held;  // bytes that may begin the position answer
  const double end = s.env.Monotonic() + kProbeSeconds;
  for (;;) {
    WatchLine(s);
    for (int n = 0; c.line && n < kProbeBytesPerLook; ++n) {
      const int b = c.line->ReadByte();
      if (b < 0) break;
      held.push_back(static_cast<char>(b));
      if (position.Feed(static_cast<unsigned char>(b))) return reply;
      const size_t settled = held.size() - position.length();
      AppendReply(reply, std::string_view(held).substr(0, settled));
      held.erase(0, settled);
    }
    const double left = end - s.env.Monotonic();
    if (left <= 0) {
      AppendReply(reply, held);
      return reply;
    }
    if (s.env.WaitForInput(std::min(left, 1.0), c.line.get()) &&
        !(c.line && c.line->DataWaiting()))
      s.env.Sleep(std::min(left, kProbeLookAgain));
  }
}

// Asks the caller's terminal whether it speaks RIP graphics, and where its
// cursor is: the position answer tells that the terminal has answered all.
void RipProbe(Session& s) {
  SendToCaller(s, "\x1b[!\x1b[6n");
  const std::string reply = ProbeReply(s);
  if (std::optional<std::string> version = RipVersionText(reply)) {
    PrintLocal(s, "RIPTerm " + *version + " Detected...");
    PauseForSysop(s, 1.0, false);
    ShowTextHere(s, "!|w0000270N02|1K|#|#|#\r");
  }
  if (s.caller.line) s.caller.line->Purge();
  s.caller.unread.clear();
}

// Waits for one of `keys` (capitals) in either case.
char AskKey(Session& s, const std::string& keys) {
  for (;;) {
    const platform::Key key = GetKey(s, CharSet::kLetters).Upper();
    if (key.IsChar() && keys.find(key.character()) != std::string::npos) return key.character();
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

void TakeCallersLine(Session& s) {
  if (s.command_line.stdio) s.caller.fossil = FossilState::kAsked;
  s.caller.utf8_mode = s.command_line.utf8;
}

void ReadSettings(Session& s) {
  s.end.step = StartupStep::kConfiguration;
  s.settings = platform::WithShareRetries(
      s.RetryPolicy(), [&] { return formats::ReadDoorSettings(s.env, s.FileName(".CFG")); });
}

CallPlan PlanCall(Session& s) {
  CallerLine& c = s.caller;
  const CommandLine& line = s.command_line;
  const DropFileSite site = FindDropFile(s);
  c.SplitWipe = line.split;
  c.AliasMode = line.alias;

  CallPlan plan;
  if (c.LocalMode) {
    c.UserName = c.AliasMode ? "SYSOP" : formats::Upper(s.settings.SysopName);
    c.BaudText = "Local";
    SetTimes(s, 99);
    return plan;
  }

  plan.fields = ReadCaller(s, site.node_named);
  if (c.LocalMode) return plan;
  plan.port = site.record.value_or(formats::NodeRecord{});
  plan.read_node_table = site.record.has_value();
  plan.on_node_port = plan.fields.line == DropLine::kNodePort && c.fossil == FossilState::kOff;
  if (!site.record && plan.on_node_port) {
    // The caller is on the node's own serial port: its record says which.
    const StartupStep step = s.end.step;
    s.end.step = StartupStep::kConfiguration;
    plan.port = PortRecord(s);
    plan.read_node_table = true;
    s.end.step = step;
  }
  return plan;
}

void ParaInitialize(Session& s) {
  Proc proc(s, "ParaInitialize");
  CallerLine& c = s.caller;
  // The command line comes first: a start that fails on the configuration
  // already knows that standard input and output are the caller's, and
  // tells the caller there in his terminal's encoding, never painting the
  // local screen on them.
  TakeCallersLine(s);
  const std::string config = s.FileName(".CFG");
  if (!s.env.Exists(config)) {
    // The setup program edits the board's settings at the terminal it is
    // started on; with the caller on standard input/output that would be the
    // caller's, so a call without a configuration is refused instead.
    if (s.command_line.CallerOnStdio()) {
      s.end.step = StartupStep::kConfiguration;
      throw RunError(platform::kFileNotFound, config + ": no configuration");
    }
    c.LocalMode = true;
    s.end.step = StartupStep::kCommandLine;
    RunCompanion(s, "_SETUP");
    throw platform::ProgramEnd{0};
  }

  ReadSettings(s);

  if (s.command_line.setup) {
    c.LocalMode = true;
    s.end.step = StartupStep::kCommandLine;
    RunCompanion(s, "_SETUP");
    throw platform::ProgramEnd{0};
  }
  if (s.command_line.edit) {
    c.LocalMode = true;
    s.end.step = StartupStep::kCommandLine;
    std::string trouble;
    try {
      RunCompanion(s, "_EDIT");
    } catch (const RunError& e) {
      trouble = e.detail();
    }
    SetLocalColour(s, 7, 0);
    s.screen.ClearWindow();
    if (trouble.empty()) {
      RefreshLocal(s);
      throw platform::ProgramEnd{0};
    }
    // The data editor is a program of its own that may not be installed:
    // the sysop is told so, not shown the usage.
    PrintLocal(s, "No data editor: " + trouble);
    PrintLocal(s, "It is a program of its own, looked for beside this one and on the PATH.");
    s.env.WriteError(s.program.GameTitle + ": no data editor: " + trouble);
    throw platform::ProgramEnd{1};
  }
  if (s.command_line.local) c.LocalMode = true;
  if (s.command_line.question || s.command_line.help) {
    s.end.step = StartupStep::kCommandLine;
    throw RunError(platform::kProgramOwn, "the command line asks for help");
  }

  const CallPlan plan = PlanCall(s);
  if (!c.LocalMode) OpenPort(s, plan);
}

namespace {

// The log's "IN:" line for the caller as start-up knows him now.
std::string LogInLine(Session& s) {
  const platform::LocalTime now = s.env.Now();
  return "IN: " + s.caller.UserName + " " + now.TimeHhMm() + " " + now.DateText() + " " +
         s.caller.BaudText + " " + (s.term.graphics == GraphicsMode::kColour ? "Color" : "Mono");
}

}  // namespace

void StartUp(Session& s) {
  Proc proc(s, "StartUp");
  CallerLine& c = s.caller;
  WidenWindow(s);
  s.screen.ClearWindow();
  RefreshLocal(s);
  s.clock.phase = SessionPhase::kStartUp;
  c.PortOpen = false;
  s.term.LocalErase = "\x1d \x1d";
  s.term.RemoteErase = "\b \b";
  // The sysop's terminal shows colour; there is no multitasker to ask.
  s.term.LocalDisplay = GraphicsMode::kColour;
  s.term.DesqviewPresent = false;

  ParaInitialize(s);
  // A call that ends before the line below is built (its line dropped
  // during the RIP probe) is still logged with its caller.
  s.end.LogInLine = LogInLine(s);

  // Every call writes the records in the game's directory: one that cannot
  // be written is found now, before the caller is shown anything but the
  // start-up message.
  try {
    s.env.CheckDirectoryWritable("");
  } catch (const RunError& e) {
    throw RunError(e.code(), "the game's directory cannot be written: " + e.detail());
  }

  if (c.LocalMode && !c.PortOpen && !s.env.console().HasTerminal()) {
    // Nobody could play this call: the sysop's keyboard is not there.
    s.env.WriteError(s.program.GameTitle +
                     ": cannot start: a local session needs the sysop's terminal on standard "
                     "input and output");
    throw platform::ProgramEnd{1};
  }

  if (c.LocalMode) {
    s.term.graphics = s.term.LocalDisplay;
  } else {
    RipProbe(s);
  }

  SysopLines(s);
  OfferToWatchers(s);
  if (c.LocalMode) {
    s.term.LocalKeyboard = false;
    ToggleKeyBoard(s);
  }
  SetLocalColour(s, 7, 0);
  s.term.CurrentFg = 7;
  s.term.CurrentBg = 0;

  s.end.LogInLine = LogInLine(s);

  const DoorMessages& m = s.program.messages;
  ShowMessage(s, m.opening, true);

  if (s.clock.AdjustedMinutes > 0) {
    ShowMessage(s, m.time_question, false);
    if (AskKey(s, "YN") == 'N') EndSession(ExitReason::kSelectedNoTime);
  }

  if (s.term.graphics != GraphicsMode::kColour) {
    ShowMessage(s, m.colour_question, false);
    switch (AskKey(s, "CMA")) {
      case 'C':
        s.term.graphics = GraphicsMode::kColour;
        break;
      case 'M':
        s.term.graphics = GraphicsMode::kMono;
        break;
      default:
        EndSession(ExitReason::kNoneAnsi);
    }
  } else if (s.clock.AdjustedMinutes == 0) {
    ShowText(s, "* ", 23, 26, 14, -1);
    ShowTextHere(s, "Press ", 15, -1);
    ShowTextHere(s, "Any Key ", 14, -1);
    ShowTextHere(s, "to continue", 15, -1);
    ShowTextHere(s, " *", 14, -1);
    GetKey(s);
  }

  s.end.step = StartupStep::kDone;
  if (c.SplitWipe) ScrollBox(s);
}

void ScrollBox(Session& s) {
  Proc proc(s, "ScrollBox");
  const platform::Cell blank{' ', 7};
  for (int step = 0; step < 40; ++step) {
    for (int row = 3; row <= 16; ++row) {
      s.screen.MoveBlock(row, 2, 1, 39, row, 1);
      s.screen.Set(row, 40, blank);
      s.screen.MoveBlock(row, 41, 1, 39, row, 42);
      s.screen.Set(row, 41, blank);
    }
    RefreshLocal(s);
    // The sysop sees the picture slide apart.
    if (s.env.console().HasTerminal()) s.env.Sleep(0.02);
  }
}

}  // namespace door
