// The door session: everything the door library keeps for one caller's call,
// from start-up to the last log line. Owned by main; every door routine takes
// it by reference.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/share_retry.h"
#include "platform/text_screen.h"
#include "formats/config_file.h"

namespace door {

// The game's names and version, set once at the very start.
struct ProgramConstants {
  std::string GameTitle = "Ridgecard";
  std::string ShortName = "RIDGE-C";  // base name of every data file
  std::string Version = "4.2\xAB A";  // 171 is the one-half sign
  std::string Copyright = "Copyright (c) 2026 Ridgecard developers";
  std::string Prefix = "RC";  // companion programs: rc_setup, rc_edit
};

// Why a session ended; the log line gives the text.
enum ExitCode : int {
  kAlreadyPlayed = 2,
  kQuitBeforePlaying = 3,
  kNormalExit = 4,
  kNoneAnsi = 5,
  kSelectedNoTime = 6,
  kNoInputTimeOut = 7,
  kCarrierDropped = 8,
  kTimeLimit = 9,
  kForcedOff = 10,
  kMaintenanceWait = 99,
};

struct Session {
  explicit Session(platform::Env& env) : env(env) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::Env& env;
  platform::TextScreen screen;          // the sysop's local screen
  std::unique_ptr<platform::Line> line;  // the caller's line once opened

  ProgramConstants constants;

  // Configuration lines 1-11 (lines 12-14 belong to the game).
  formats::DoorSettings settings;

  // Terminal output and colour.
  std::string OutText;
  std::string KeyPressed;
  bool AbortCheck = false;
  std::string ValidKeys;
  bool LocalMode = false;
  bool PortOpen = false;
  int GraphicsMode = 1;  // 0 plain, 1 ANSI colour, 2 ANSI monochrome
  int LocalDisplay = 1;  // 1 colour adapter, 2 monochrome adapter
  int CurrentFg = 7;
  int CurrentBg = 0;
  std::string CurrentProc;

  // Start-up.
  std::string UserName;
  std::string BaudText;
  std::string NodeNumber = "1";
  std::string DropFilePath;
  int FossilMode = 0;  // 0 off; -1 asked for; the driver's answer once open
  bool SplitWipe = false;
  bool AliasMode = false;
  bool DesqviewPresent = false;
  std::string LogInLine;
  std::string LocalErase = "\x1d \x1d";
  std::string RemoteErase = "\b \b";
  int StartupStep = 0;
  std::string CommandLine;  // the program's arguments joined by blanks

  // Session clock, in seconds after midnight.
  long StartTime = 0;
  long EndTime = 0;
  long SecondsLeft = 0;
  int MinutesLeft = 0;
  int LastShownMinutes = -32768;
  long AdjustedMinutes = 0;
  long LastKeyTime = 0;
  bool TimeWarning = false;
  bool LocalKeyboard = false;

  // Program phase and the time counters on the board.
  int SessionPhase = 1;
  bool ShowTimeLeft = false;
  int TimeUsedRow = 23;
  int TimeUsedColumn = 14;
  int TimeLeftRow = 23;
  int TimeLeftColumn = 27;
  int TimeForeground = 15;
  int TimeBackground = 5;

  // Session end and errors.
  int ExitReason = 0;
  bool ClosingDoor = false;  // the closing sequence has begun
  int ShareRetries = 0;
  bool ErrorReported = false;
  std::string LastProc;

  // Set by the game: saves the caller's record and writes the bulletins when
  // a session that involved play ends.
  std::function<void()> UpdateRecords;

  // The retry rule for data files of this session.
  platform::ShareRetryPolicy RetryPolicy();

  // File names built on the short name: FileName(".LOG") is "RIDGE-C.LOG".
  std::string FileName(const std::string& extension) const {
    return constants.ShortName + extension;
  }
};

}  // namespace door
