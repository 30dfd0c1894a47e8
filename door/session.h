// The door session: everything the door library keeps for one caller's call,
// from start-up to the last log line, in parts that say what they are. Owned
// by main; every door routine takes the session (or the one part it needs).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/program.h"
#include "formats/config_file.h"
#include "platform/cp437.h"
#include "platform/env.h"
#include "platform/key.h"
#include "platform/share_retry.h"
#include "platform/text_screen.h"

namespace door {

// How the caller's terminal is driven.
enum class GraphicsMode : int { kPlain = 0, kColour = 1, kMono = 2 };

// Where start-up has got to, for the error handler: each step has its own
// message when it fails.
enum class StartupStep : int {
  kDone = 0,
  kCommandLine = 1,      // the command line and the companion programs
  kConfiguration = 2,    // configuration lines 1-11 and the node record
  kNoDropFile = 3,       // the drop file is missing
  kReadingDropFile = 4,  // reading the drop file
  kTimeSet = 8,          // from the setting of the time limit to the end of start-up
  kUnknownDropFile = 10  // the configured drop file is of no known kind
};

// Whether the time limit ends the call: not while the door starts up, only
// once the program's own part has begun.
enum class SessionPhase : int { kStartUp = 1, kProgram = 2 };

// Whether the line is opened through the FOSSIL driver.
enum class FossilState { kOff, kAsked, kAnswered };

// The caller and the line: who is calling, how, and the bytes on their way.
struct CallerLine {
  std::string UserName;  // trimmed, in capitals
  std::string BaudText;  // "Local" for a local session
  std::string NodeNumber = "1";
  std::string DropFilePath;
  bool LocalMode = false;  // nobody on the line: nothing is sent or read
  bool PortOpen = false;
  bool carrier_dropped = false;  // the line dropped: the session goes on locally until it ends
  FossilState fossil = FossilState::kOff;
  int FossilMode = 0;  // the driver's answer once asked (6484: usable)
  bool AliasMode = false;
  bool SplitWipe = false;
  // The caller's terminal speaks UTF-8 ("UTF8" on the command line, or the
  // encoding a BBSDEV.DRP names): what goes out is translated from the PC's
  // characters and what comes in back to them.
  bool utf8_mode = false;
  std::unique_ptr<platform::Line> line;  // once opened
  // Bytes for the caller not yet handed to the line: they go out when the
  // program next waits, at the end of a screen, when the session ends, or
  // when there are kOutputChunk of them.
  std::string pending;
  // Bytes read from the line ahead of a key sequence that turned out to be
  // none: they are the next keys.
  std::string unread;
  // A UTF-8 caller's character whose bytes have not all come yet.
  platform::Utf8Decoder utf8_in;
  int keys_without_pause = 0;  // keys read from the line with no idle wait between
  // For the list of the nodes in play: when the call began (hh:mm) and
  // where in the program the caller is ("menu", "board", "report", "chat").
  std::string since;
  std::string where = "menu";
};

// The session clock, in seconds after midnight, and the phase that decides
// whether the time limit ends the call.
//
// The clock is read as the wall clock stood when it was started (by
// SetTimes) plus the time passed since on the steady clock: a step of the
// wall clock (a time-sync correction) neither ends a call nor lengthens it,
// and past midnight the clock counts on above 86400.
struct SessionClock {
  long StartTime = 0;
  long EndTime = 0;
  long SecondsLeft = 0;
  int MinutesLeft = 0;
  int LastShownMinutes = -32768;
  long AdjustedMinutes = 0;  // minutes left before midnight on a multi-node board
  long LastKeyTime = 0;
  bool TimeWarning = false;  // the few-minutes warning is due
  SessionPhase phase = SessionPhase::kStartUp;
  bool ShowTimeLeft = false;  // the time counters on the board are showing
  // Where the clock was started: the wall clock's seconds after midnight and
  // the steady clock's reading at the same moment.
  bool started = false;
  double wall_at_start = 0.0;
  double steady_at_start = 0.0;
};

// The terminal state: colours, the abort test and the last key.
struct TerminalState {
  GraphicsMode graphics = GraphicsMode::kColour;
  GraphicsMode LocalDisplay = GraphicsMode::kColour;  // the sysop's screen
  int CurrentFg = 7;
  int CurrentBg = 0;
  // While AbortCheck is set, output looks for one key after each piece and
  // a message display stops when it is one of ValidKeys.
  bool AbortCheck = false;
  std::string ValidKeys;
  // The key read by the abort test or the key that ended a timed wait: the
  // one key a routine may look at after the call that read it.
  platform::Key last_key;
  bool LocalKeyboard = false;  // the sysop's keyboard toggle (Alt-K)
  std::string LocalErase = "\x1d \x1d";
  std::string RemoteErase = "\b \b";
  bool DesqviewPresent = false;  // no multitasker to give time to on Linux
};

// The end of the session and what the error report needs.
struct SessionEnding {
  ExitReason reason = ExitReason::kNone;
  StartupStep step = StartupStep::kDone;
  int ShareRetries = 0;  // consecutive sharing conflicts of a data file
  std::string CurrentProc;  // the routine running, for the error report
  std::string LastProc;
  bool ErrorReported = false;
  std::string LogInLine;  // the log's "IN:" line
  // A line the log gives the call between its "IN:" and "OUT:" lines, for
  // something about it the sysop should know; "" for none.
  std::string log_note;
};

struct Session {
  Session(platform::Env& env, DoorProgram program) : env(env), program(std::move(program)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::Env& env;
  platform::TextScreen screen;  // the sysop's local screen
  DoorProgram program;          // what the program told the door about itself
  formats::DoorSettings settings;  // configuration lines 1-11
  CommandLine command_line;        // the program's arguments, parsed

  CallerLine caller;
  SessionClock clock;
  TerminalState term;
  SessionEnding end;

  // Set by the program: saves the caller's record and writes the bulletins
  // when a session that involved play ends.
  std::function<void()> update_records;

  // The retry rule for data files of this session.
  platform::ShareRetryPolicy RetryPolicy();
  // The sharing of a data file that is only read: none on a single node.
  platform::Sharing SharedReading() const {
    return settings.MultiNode ? platform::Sharing::kDenyNone : platform::Sharing::kNoLocks;
  }

  // File names built on the short name: FileName(".LOG") is "RIDGE-C.LOG".
  std::string FileName(const std::string& extension) const {
    return program.short_name + extension;
  }
};

// The end of a session, thrown from wherever it is decided (a wait that
// finds the line dropped, the time limit, inactivity, the sysop's F10, the
// program's own menus) and turned into the closing sequence by RunSession.
struct SessionEnd {
  ExitReason reason;
};
[[noreturn]] inline void EndSession(ExitReason reason) { throw SessionEnd{reason}; }

// Records the routine being entered for the error report. On a normal
// return the previous name comes back; when a failure unwinds through it the
// name stays, so that the report names the routine that failed.
class Proc {
 public:
  Proc(Session& s, const char* name)
      : s_(s), previous_(std::move(s.end.CurrentProc)), uncaught_(std::uncaught_exceptions()) {
    s.end.CurrentProc = name;
  }
  ~Proc() {
    if (std::uncaught_exceptions() == uncaught_) s_.end.CurrentProc = std::move(previous_);
  }
  Proc(const Proc&) = delete;
  Proc& operator=(const Proc&) = delete;

 private:
  Session& s_;
  std::string previous_;
  int uncaught_;
};

// Reads a data file whole: opened shared on a multi-node board, read and
// closed at once, a sharing conflict retried. At most `limit` bytes.
std::string ReadDataFile(Session& s, const std::string& name,
                         size_t limit = static_cast<size_t>(-1));

}  // namespace door
