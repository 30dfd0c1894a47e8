// What a program that runs as a door tells the door library about itself:
// its names, where its board shows the time, the message numbers of the
// screens the library shows, and the ways its own sessions end.
#pragma once

#include <string>
#include <vector>

namespace door {

// Why a session ended; the log line gives its text. The door's own reasons
// are named here; a program adds its own (ExitReason{2} ...) with their
// texts in DoorProgram::Exits.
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
  bool UpdatesRecords = false;  // the session involved play: records and bulletins are written
};

// Where the board shows the minutes used and left while the program's time
// counters are on (row 0: nowhere).
struct TimeCounters {
  int UsedRow = 0;
  int UsedColumn = 0;
  int LeftRow = 0;
  int LeftColumn = 0;
  int Foreground = 15;
  int Background = 0;
};

// The entries of the program's message library that the door library shows
// (0: none).
struct DoorMessages {
  int Opening = 0;          // the opening screen
  int TimeQuestion = 0;     // "your time was shortened: play on?"
  int ColourQuestion = 0;   // colour, mono or abort
  int Usage = 0;            // the command line's help
  int UnknownDropFile = 0;  // start-up failures, by step
  int BadConfiguration = 0;
  int NoDropFile = 0;
  int BadDropFile = 0;
  int TimeProblem = 0;
  int HelpHeader = 0;       // the help pages' frame, "more" and last-page lines
  int HelpMore = 0;
  int HelpEnd = 0;
  int CarrierDropped = 0;
  int ChatFrame = 0;
  int TimeLimit = 0;
};

struct DoorProgram {
  std::string Title;      // "Ridgecard"
  std::string ShortName;  // base name of every data file, "RIDGE-C"
  std::string Version;
  std::string Copyright;
  std::string Prefix;  // of the companion programs: "RC" runs rc_setup and rc_edit
  TimeCounters Counters;
  DoorMessages Messages;
  std::vector<ProgramExit> Exits;
};

}  // namespace door
