// What a program that runs as a door tells the door library about itself:
// its names, where its board shows the time, the message numbers of the
// screens the library shows, and the ways its own sessions end.
#pragma once

#include <string>
#include <vector>

namespace door {

// Why a session ended; the log line gives its text. The door's own reasons
// are named here; a program adds its own (ExitReason{2} ...) with their
// texts in DoorProgram::exits.
enum class ExitReason : int {
  kNone = 0,
  kNoneAnsi = 5,         // the caller's terminal shows no ANSI
  kSelectedNoTime = 6,   // the caller refused the shortened time
  kNoInputTimeOut = 7,
  kCarrierDropped = 8,
  kTimeLimit = 9,
  kForcedOff = 10,       // the sysop's F10
};

// One of the program's own reasons for ending a session.
struct ProgramExit {
  ExitReason reason;
  std::string text;     // for the log
  bool updates_records = false;  // the session involved play: records and bulletins are written
};

// Where the board shows the minutes used and left while the program's time
// counters are on (row 0: nowhere).
struct TimeCounters {
  int TimeUsedRow = 0;
  int TimeUsedColumn = 0;
  int TimeLeftRow = 0;
  int TimeLeftColumn = 0;
  int TimeForeground = 15;
  int TimeBackground = 0;
};

// The entries of the program's message library that the door library shows
// (0: none).
struct DoorMessages {
  int opening = 0;            // the opening screen
  int time_question = 0;      // "your time was shortened: play on?"
  int colour_question = 0;    // colour, mono or abort
  int usage = 0;              // the command line's help
  int unknown_drop_file = 0;  // start-up failures, by step
  int bad_configuration = 0;
  int no_drop_file = 0;
  int bad_drop_file = 0;
  int time_problem = 0;
  int help_header = 0;  // the help pages' frame, "more" and last-page lines
  int help_more = 0;
  int help_end = 0;
  int carrier_dropped = 0;
  int chat_frame = 0;
  int time_limit = 0;
};

struct DoorProgram {
  std::string GameTitle;   // "Ridgecard"
  std::string short_name;  // base name of every data file, "RIDGE-C"
  std::string Version;
  std::string Copyright;
  std::string Prefix;  // of the companion programs: "RC" runs rc_setup and rc_edit
  TimeCounters counters;
  DoorMessages messages;
  std::vector<ProgramExit> exits;
};

}  // namespace door
