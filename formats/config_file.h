// The configuration file RIDGE-C.CFG and the node table DOORINFO.DAT, as
// both the game and the setup program read and write them.
//
// The configuration file is 14 text lines ended CR LF, and a 15th when the
// board publishes its standings on the web; a line's value is the whole line.
// DOORINFO.DAT holds one 46-byte record per node.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text.h"
#include "platform/env.h"

namespace formats {

// The lines every configuration has; line 15 may follow (a file of 14 lines
// has no web directory).
inline constexpr int kConfigLines = 14;
inline constexpr int kAllConfigLines = 15;

// The lines of the configuration file, by their numbers in it.
enum class ConfigLine : int {
  kBBSName = 1,
  kSysopName = 2,
  kMultiNode = 3,
  kLogFlag = 4,
  kBBSType = 5,
  kDropFileName = 6,
  kTextBulletin = 7,
  kAnsiBulletin = 8,
  kComment = 9,
  kNodeVariable = 10,
  kDoorInfoPath = 11,
  kHandsPerDay = 12,
  kExtraDays = 13,
  kPlayAheadDay = 14,
  kWebDirectory = 15,
};

// Line `line` of `lines`, the file's lines in their order (ConfigLines, or
// the lines as read).
template <typename Lines>
auto& LineOf(Lines& lines, ConfigLine line) {
  return lines[static_cast<size_t>(line) - 1];
}
inline constexpr int kNodeRecordSize = 46;
inline constexpr int kNodeRecordCount = 250;
inline constexpr char kDoorInfoName[] = "DOORINFO.DAT";
inline constexpr char kPathSeparator = '/';

// Raised for a configuration file with too few lines and for a node record
// that DOORINFO.DAT does not hold: "input past end of file".
inline constexpr int kInputPastEnd = 62;

// Lines 1-11 as the game reads them at the start of every call, and line 15.
struct DoorSettings {
  std::string BBSName;
  std::string SysopName;
  bool MultiNode = false;
  std::string LogFlag;  // logging is on when its capitals are "LOG"
  std::string BBSType;
  std::string DropFileName;
  std::string TextBulletin;  // a path: case kept
  std::string AnsiBulletin;  // a path: case kept
  std::string Comment;       // at most 50 characters
  std::string NodeVariable;
  std::string DoorInfoPath;  // a directory: case kept; empty or ending in '/'
  // Line 15: the directory the web page and JSON file of the standings go
  // to, with the bulletins; case kept; empty (or no line 15) for none.
  std::string web_directory;

  bool LoggingOn() const;  // LogFlag in capitals is "LOG"
};

// Reads lines 1-11 of `config_name`, and line 15 when the file has one.
// Throws RunError when the file cannot be read, or kInputPastEnd when it has
// fewer than 11 lines.
DoorSettings ReadDoorSettings(platform::Env& env, const std::string& config_name);

// Lines 12-14 after the game's clamping.
struct GameSettings {
  int HandsPerDay = 1;    // 1-5
  int ExtraDays = 0;      // 0 and up
  int PlayAheadDay = 31;  // 1-31
};

GameSettings ClampGameSettings(int hands_per_day, int extra_days, int play_ahead_day);

// Reads lines 12-14 (shared when `multi_node`). Throws RunError when the file
// cannot be read, or kInputPastEnd when it has fewer than 14 lines. A sharing
// conflict is thrown as RunError 70 for the caller's retry helper.
GameSettings ReadGameSettings(platform::Env& env, const std::string& config_name,
                              bool multi_node);

// One record of DOORINFO.DAT.
struct NodeRecord {
  std::string port;       // 4 hexadecimal digits, e.g. "03F8"
  std::string irq;        // 2 characters of decimal text, e.g. "4 "
  std::string directory;  // 40 characters, blank-filled

  int PortNumber() const;  // the port field as a hexadecimal number (0 when none)
  int Interrupt() const;   // the decimal value of the interrupt field
  std::string DirectoryTrimmed() const { return Trim(directory); }
  std::string Encode() const;  // the 46 bytes
};

// The record of `node` in a newly created DOORINFO.DAT.
NodeRecord DefaultNodeRecord(int node);

// `door_info_path` + DOORINFO.DAT.
std::string DoorInfoFileName(const std::string& door_info_path);

// Reads record `node` (1-based) of `door_info_path` + DOORINFO.DAT (the name
// matched without regard to case when the file exists under another case).
// A node below 1, or whose record lies beyond the end of the file or is cut
// short by it, throws RunError kInputPastEnd; a missing file throws 53.
NodeRecord ReadNodeRecord(platform::Env& env, const std::string& door_info_path, int node,
                          platform::Sharing sharing);

// Writes record `node` (1-based) in place, in the file ReadNodeRecord reads;
// the file grows when the record lies beyond its end. A node below 1 throws
// RunError kInputPastEnd.
void WriteNodeRecord(platform::Env& env, const std::string& door_info_path, int node,
                     const NodeRecord& record);

// Creates `door_info_path` + DOORINFO.DAT anew with the 250 default records.
void CreateDoorInfo(platform::Env& env, const std::string& door_info_path);

// --- the setup program's side ---

using ConfigLines = std::array<std::string, kAllConfigLines>;

struct SetupConfig {
  ConfigLines lines;   // line 4 in its editing form, "Y" or "N"
  bool found = false;  // false: the file did not exist, all lines empty
};

// Reads all 15 lines (each whole, however long; missing lines empty; CR LF,
// LF or CR endings), rearranges a file of the earlier layout and turns line 4
// into "Y" or "N".
SetupConfig ReadSetupConfig(platform::Env& env, const std::string& config_name);

// Trims every value, turns line 4 into "LOG" or "NOLOG" and writes the file
// anew: 14 lines, and line 15 when it names a directory.
void WriteSetupConfig(platform::Env& env, const std::string& config_name,
                      const ConfigLines& lines);

// The proposal for line 8 when the sysop leaves line 7: line 7 up to and
// including the last "." of its file name, when its file name has a "." and line 8 is blank;
// otherwise line 8 unchanged.
std::string ProposeAnsiBulletin(std::string_view text_bulletin, std::string_view ansi_bulletin);

// Board software offered for line 5, numbered 1-18.
struct BoardType {
  const char* name;
  const char* drop_file;
  const char* node_variable;  // nullptr: left unchanged
};
const BoardType* FindBoardType(int number);  // nullptr outside 1-18

// Drop files offered for line 6, numbered 1-5; nullptr outside.
const char* FindDropFileName(int number);

}  // namespace formats
