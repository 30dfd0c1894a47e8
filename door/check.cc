/*
 * Goes through the start of a call and writes down what it finds. CheckStart takes the caller's
 * line, the settings and the call plan in that order on one Session, then reports the node, drop
 * file, caller and line from them. A RunError on the way ends that part and becomes a problem, its
 * remedy chosen by s.end.step. The message library, the screens, the logs and the directory are
 * looked at in either case. Findings gather in the CheckReport, whose count of problems, not
 * CheckStart's result, tells whether something is wrong.
 */
#include "door/check.h"

#include "door/startup.h"
#include "formats/config_file.h"
#include "formats/installation.h"
#include "formats/message_file.h"
#include "formats/text.h"
#include "platform/cp437.h"
#include "platform/posix_line.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"

namespace door {

namespace {

using platform::RunError;

// A value from a file in code page 437 as the sysop's terminal shows it: in
// UTF-8, control characters as "?".
std::string Shown(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, a byte of 128 or more would be negative and pass for a control
    // character, so the tests use the unsigned value. Byte 27 becomes "?" and cannot start an
    // escape sequence on the terminal; byte 130 becomes the UTF-8 form of its glyph, an e with an
    // acute accent.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127)
      out += '?';
    else if (u < 128)
      out += c;
    else
      out += platform::Cp437GlyphUtf8(u);
  }
  return out;
}

// The whole name is lowercased, prefix included, as the remedies print it for the sysop to type.
std::string SetupProgram(const Session& s) { return formats::Lower(s.program.Prefix + "_SETUP"); }

// What to do about a start-up failure at `step`.
std::string Remedy(const Session& s, StartupStep step) {
  switch (step) {
    case StartupStep::kConfiguration:
      return "check RIDGE-C.CFG and this node's record in DOORINFO.DAT with " + SetupProgram(s) +
             " (the node is a plain number from 1 to 250)";
    case StartupStep::kNoDropFile:
      return "check the drop file's path (--dropfile, or the node's directory in DOORINFO.DAT "
             "and line 6 of RIDGE-C.CFG), and that the board writes it before it runs the door";
    case StartupStep::kReadingDropFile:
      return "make sure the board writes a whole drop file of the kind named (line 6 of "
             "RIDGE-C.CFG, or --dropfile's name) and that the door's account may read it";
    case StartupStep::kUnknownDropFile:
      return "choose the drop file your board writes with " + SetupProgram(s) +
             " (line 6), or name its path with --dropfile";
    case StartupStep::kTimeSet:
      return "check the drop file the board wrote";
    case StartupStep::kCommandLine:
    case StartupStep::kDone:
      break;
  }
  // Steps without advice of their own break out of the switch and end here.
  return "see the sysop's guide";
}

// How the caller would be reached, with the node's serial device as a file;
// a problem when the call could not reach him.
void SayLine(Session& s, const CallPlan& plan, CheckReport& report) {
  const CallerLine& c = s.caller;
  if (c.LocalMode) {
    report.Say("line", "none: a local call at the sysop's console");
    return;
  }
  std::string text;
  std::string device;
  // Telnet can come from the command line or from the kind of line: a telnet handle switches it on
  // below whatever the command line says.
  bool telnet = s.command_line.telnet;
  switch (plan.fields.line) {
    case DropLine::kTelnetHandle:
      text = "the board's socket, descriptor " + std::to_string(plan.fields.handle);
      telnet = true;
      break;
    case DropLine::kSocketHandle:
      text = "the board's socket, descriptor " + std::to_string(plan.fields.handle) +
             ", its bytes as they are";
      break;
    case DropLine::kStdio:
      text = "standard input and output";
      break;
    case DropLine::kSerialHandle:
      text = "the terminal device on descriptor " + std::to_string(plan.fields.handle);
      break;
    case DropLine::kNodePort:
      // A plan for the node's port need not end on that port; without on_node_port the caller is
      // on standard input and output, and device stays empty, so no file is checked at the end.
      if (!plan.on_node_port) {
        text = "standard input and output";
        break;
      }
      // The port number is turned into a device name with the environment's variables at hand,
      // read through the session's Env.
      device = platform::DirectPortDevice(
          plan.port.PortNumber(), [&s](const std::string& name) { return s.env.GetVar(name); });
      // Without a device there is no line to describe, so the problem takes the place of the
      // "line" entry.
      if (device.empty()) {
        report.Problem("node " + c.NodeNumber + "'s port " + Shown(plan.port.port) +
                           " in DOORINFO.DAT is none of COM1-COM4",
                       "set the node's port with " + SetupProgram(s) +
                           " (the node table), or give the door the caller on standard input "
                           "and output with --stdio");
        return;
      }
      text = "the serial device " + device + " (port " + Shown(plan.port.port) + " of node " +
             c.NodeNumber + ")";
      break;
  }
  if (telnet) text += ", telnet";
  if (c.utf8_mode) text += ", UTF-8";
  // This note is for the lines that come as a descriptor. For kStdio it would say the same thing
  // twice.
  if (plan.fields.line != DropLine::kNodePort && plan.fields.line != DropLine::kStdio &&
      s.command_line.stdio)
    text += "; standard input and output are the caller's too";
  report.Say("line", text);
  // device is set only for a serial port opened by name; descriptors have no file to look up here.
  if (!device.empty()) report.File(s.env, device, FileUse::kDevice);
}

// The caller as the call would have him.
void SayCaller(Session& s, const CallPlan& plan, CheckReport& report) {
  const CallerLine& c = s.caller;
  report.Say("caller", Shown(c.UserName));
  // The alias is reported only when a drop file gave a user name. An alias that is present but not
  // in use is still shown, with the reason.
  if (!plan.fields.user_name.empty()) {
    const std::string& alias = plan.fields.alias;
    report.Say("alias", alias.empty()          ? "none"
                        : c.AliasMode          ? Shown(alias) + " (taken: ALIAS)"
                                               : Shown(alias) + " (not taken without ALIAS)");
  }
  // Five seconds are added before the division, so 3595 seconds left count as 60 minutes.
  std::string minutes = std::to_string((s.clock.SecondsLeft + 5) / 60);
  if (s.clock.AdjustedMinutes > 0) minutes += " (cut short before midnight; the caller is asked)";
  report.Say("minutes", minutes);
  report.Say("emulation", c.LocalMode || plan.fields.colour
                              ? "ANSI colour"
                              : "plain text (the caller is asked for colour, mono or abort)");
  report.Say("speed", Shown(c.BaudText));
  SayLine(s, plan, report);
}

// The message library: there, readable, and holding the door's screens.
void CheckLibrary(Session& s, CheckReport& report) {
  // The name found here, the board's own file or the shipped one, is used for every later step and
  // message, so the report names the file that was examined.
  const std::string name = formats::BoardOrShippedFile(s.env, s.FileName(".SLB"));
  if (!s.env.Exists(name)) {
    report.Problem(name + ": no message library, neither in the game's directory nor in " +
                       formats::SharedDirectory(s.env),
                   "install Ridgecard's shipped files, or build the library with rc_slb");
    return;
  }
  report.File(s.env, name, FileUse::kRead);
  try {
    auto file = s.env.Open(name, platform::OpenMode::kRead, platform::Sharing::kNoLocks);
    const int entries = formats::IndexCount(*file);
    // Reading the opening screen is the test of the contents: an index that can be counted does
    // not show that an entry can be read. No value means damage, while a failure to open or read
    // arrives as a RunError below.
    const bool opening = formats::ReadEntryText(*file, s.program.messages.opening).has_value();
    file->Close();
    if (!opening) {
      report.Problem(name + ": a damaged message library (its opening screen cannot be read)",
                     "build it anew with rc_slb from its source");
      return;
    }
    report.Say("message library", name + ", " + std::to_string(entries) + " entries");
  } catch (const RunError& e) {
    report.Problem(std::string(e.what()), "let the door's account read the message library");
  }
}

}  // namespace

void CheckReport::Say(const std::string& what, const std::string& value) {
  lines_.push_back(what + ": " + value);
}

// The line goes into the same list as the plain findings, so problems appear in the order they
// were met, and the count rises with each.
void CheckReport::Problem(const std::string& what, const std::string& todo) {
  lines_.push_back("problem: " + what + ": " + todo);
  ++problems_;
}

// The use decides what counts as a fault. A missing file is a problem for kRead and kDevice, a
// plain remark for kReadIfThere, and for kWritten a problem only if it cannot be made. A file that
// is there gets its state line first and then, if access falls short, a problem as well.
void CheckReport::File(platform::Env& env, const std::string& file, FileUse use) {
  const platform::FileAccess a = env.AccessOf(file);
  // Both are told by exclusion, so kDevice is read and written, kWritten only written, and kRead
  // and kReadIfThere only read. A new FileUse value would count as both unless it is named here.
  const bool reads = use != FileUse::kWritten;
  const bool writes = use != FileUse::kRead && use != FileUse::kReadIfThere;
  const char* how = reads && writes ? "read and written" : writes ? "written" : "read";
  std::string state;
  if (!a.exists) {
    if (use == FileUse::kRead || use == FileUse::kDevice) {
      Problem(file + ": not there", "put it there, or name the right one");
      return;
    }
    // For a file that is not there, writable is taken to mean that it can be made.
    state = use == FileUse::kReadIfThere ? "not there (nothing is shown)"
            : a.writable                 ? "not there yet, can be made"
                                         : "not there, and cannot be made";
  } else if (reads && writes) {
    state = a.readable && a.writable ? "readable and writable"
            : a.readable             ? "readable, not writable"
                                     : "not readable";
  } else {
    state = reads ? (a.readable ? "readable" : "not readable")
                  : (a.writable ? "writable" : "not writable");
  }
  Say("file", file + ": " + how + ": " + state);
  // At most one problem is reported for a file: one that can be neither read nor written is listed
  // as unreadable only.
  if (a.exists && reads && !a.readable)
    Problem(file + ": cannot be read", "let the door's account read it (its owner and mode)");
  else if (writes && !a.writable)
    Problem(file + ": cannot be " + (a.exists ? "written" : "made"),
            "let the door's account write it and its directory (owner and mode)");
}

// Returns whether the configuration exists, nothing more: a start that fails with a RunError still
// gives true, and its problem is in the report.
bool CheckStart(Session& s, CheckReport& report) {
  const std::string config = s.FileName(".CFG");
  if (!s.env.Exists(config)) {
    report.Problem(config + ": no configuration in the game's directory",
                   "run " + SetupProgram(s) + " there to write one (or name the directory with "
                                              "--data)");
  } else {
    try {
      TakeCallersLine(s);
      ReadSettings(s);
      report.File(s.env, config, FileUse::kRead);
      // This must come before PlanCall and SayCaller, which work from the session as it stands;
      // SayLine then stops at the local console.
      if (s.command_line.local) s.caller.LocalMode = true;
      const CallPlan plan = PlanCall(s);
      // Without --dropfile the format follows from the drop file name in the settings; with it,
      // from the command line.
      const bool table = s.command_line.drop_file.empty();
      // With --dropfile a board without a node table has the port a new one
      // would give the node.
      const std::string door_info =
          s.env.ResolveName(formats::DoorInfoFileName(s.settings.DoorInfoPath));
      // The node table is listed only if the plan read it and it is there, so a board without one
      // gets no problem from this step.
      if (plan.read_node_table && s.env.Exists(door_info))
        report.File(s.env, door_info, FileUse::kRead);
      report.Say("node", s.caller.NodeNumber);
      if (!plan.fields.user_name.empty()) {  // a drop file was read
        const DropFormat format =
            table ? DropFormatFor(s.settings.DropFileName) : s.command_line.drop_format;
        report.Say("drop file", s.caller.DropFilePath + " (" + DropFormatName(format) + ")");
        report.File(s.env, s.caller.DropFilePath, FileUse::kRead);
      }
      SayCaller(s, plan, report);
    } catch (const RunError& e) {
      report.Problem(e.what(), Remedy(s, s.end.step));
    }
  }

  // From here on the checks run even after a failed start, so one run can show several faults.
  CheckLibrary(s, report);
  report.File(s.env, formats::BoardOrShippedFile(s.env, s.FileName(".ANS")),
              FileUse::kReadIfThere);
  report.File(s.env, formats::BoardOrShippedFile(s.env, s.FileName(".ASC")),
              FileUse::kReadIfThere);
  // After a failed start this goes by whatever s.settings holds at that point.
  if (s.settings.LoggingOn()) report.File(s.env, s.FileName(".LOG"), FileUse::kWritten);
  report.File(s.env, s.FileName(".ERR"), FileUse::kWritten);
  try {
    s.env.CheckDirectoryWritable("");
    report.Say("game directory", "writable");
  } catch (const RunError& e) {
    report.Problem("the game's directory cannot be written: " + e.detail(),
                   "let the door's account write there (owner and mode), or run the check as "
                   "that account");
  }
  // The file is looked up again here, so the answer does not depend on which branch ran above.
  return s.env.Exists(config);
}

}  // namespace door
