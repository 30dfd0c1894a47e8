/*
 * Reads and writes the text configuration file and the binary node table for both the game and the
 * setup program. The game's readers throw when a line they need is absent, and return typed
 * settings. The setup side keeps the lines as text in one array, leaves absent ones empty, and
 * changes the log flag between its stored form and Y or N. Node records have no key and are found
 * by position alone, so the reader, the writer and the creator must agree on one record size.
 */
#include "formats/config_file.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <memory>

#include "platform/run_error.h"

namespace formats {

namespace {

using platform::OpenMode;
using platform::RunError;
using platform::Sharing;

constexpr size_t kCommentWidth = 50;
// The three node fields must add up to kNodeRecordSize: 4 + 2 + 40 = 46. Encode and ReadNodeRecord
// both cut by these widths, so a change to one breaks the tables already on disk.
constexpr size_t kPortWidth = 4;
constexpr size_t kIrqWidth = 2;
constexpr size_t kDirectoryWidth = 40;
constexpr int kDoorLines = 11;

// The whole file as lines; fewer than `needed` lines is an input past the end.
std::vector<std::string> ReadLines(platform::Env& env, const std::string& name,
                                   Sharing sharing, size_t needed) {
  std::string text;
  {
    // The file is closed before the lines are counted, so it is not held open when too few lines
    // cause a throw.
    std::unique_ptr<platform::File> file = env.Open(name, OpenMode::kRead, sharing);
    text = file->ReadAll();
    file->Close();
  }
  std::vector<std::string> lines = SplitLines(text);
  // With `needed` 0 this never throws; ReadSetupConfig uses that to accept a short file.
  if (lines.size() < needed)
    throw RunError(kInputPastEnd, name + ": input past end of file (" +
                                      std::to_string(lines.size()) + " lines, " +
                                      std::to_string(needed) + " needed)");
  return lines;
}


// A board's number is its place in this table, counted from 1. An entry put in the middle
// renumbers those after it, so the order matters to callers of FindBoardType.
const BoardType kBoardTypes[] = {
    {"Wildcat", "DOOR.SYS", "WCNODEID"},
    {"Wildcat", "CALLINFO.BBS", nullptr},
    {"PCBoard", "DOOR.SYS", "PCBNODE"},
    {"GAP", "DOOR.SYS", nullptr},
    {"Spitfire", "SFDOORS.DAT", nullptr},
    {"QuickBBS", "DORINFO1.DEF", nullptr},
    {"Remote Access", "DORINFO1.DEF", nullptr},
    {"RBBS", "DORINFO1.DEF", nullptr},
    {"T.A.G.", "DORINFO1.DEF", nullptr},
    {"WWIV", "CHAIN.TXT", nullptr},
    {"Telegard", "DOOR.SYS", nullptr},
    {"Synchronet", "DOOR.SYS", nullptr},
    {"TriBBS", "DOOR.SYS", nullptr},
    {"VBBS", "DOOR.SYS", nullptr},
    {"Ultra", "DOOR.SYS", nullptr},
    {"PowerBBS", "DOOR.SYS", nullptr},
    {"Powerboard", "DOOR.SYS", nullptr},
    {"Renegade", "DOOR.SYS", nullptr},
};

const char* const kDropFileNames[] = {"DOOR.SYS", "CALLINFO.BBS", "SFDOORS.DAT", "DORINFO1.DEF",
                                      "CHAIN.TXT"};

}  // namespace

bool DoorSettings::LoggingOn() const { return Upper(LogFlag) == "LOG"; }

DoorSettings ReadDoorSettings(platform::Env& env, const std::string& config_name) {
  const std::vector<std::string> lines =
      ReadLines(env, config_name, Sharing::kNoLocks, kDoorLines);
  auto line = [&](ConfigLine n) { return Trim(LineOf(lines, n)); };
  using enum ConfigLine;
  DoorSettings s;
  s.BBSName = line(kBBSName);
  s.SysopName = line(kSysopName);
  s.MultiNode = Upper(line(kMultiNode)) == "Y";
  s.LogFlag = line(kLogFlag);
  s.BBSType = line(kBBSType);
  s.DropFileName = line(kDropFileName);
  s.TextBulletin = line(kTextBulletin);
  s.AnsiBulletin = line(kAnsiBulletin);
  // Trimmed before it is cut, so leading blanks do not use up any of the 50 characters.
  s.Comment = line(kComment).substr(0, kCommentWidth);
  s.NodeVariable = Upper(line(kNodeVariable));
  s.DoorInfoPath = line(kDoorInfoPath);
  if (lines.size() >= static_cast<size_t>(kWebDirectory)) s.web_directory = line(kWebDirectory);
  return s;
}

// Hands go to the nearest limit: 0 becomes 1 and 9 becomes 5. Extra days below 1 become 0, with no
// upper limit. A play-ahead day outside the range becomes 31 on either side, so 0 gives 31, not 1.
GameSettings ClampGameSettings(int hands_per_day, int extra_days, int play_ahead_day) {
  GameSettings g;
  g.HandsPerDay = hands_per_day < 1 ? 1 : hands_per_day > 5 ? 5 : hands_per_day;
  g.ExtraDays = extra_days < 1 ? 0 : extra_days;
  g.PlayAheadDay = (play_ahead_day < 1 || play_ahead_day > 31) ? 31 : play_ahead_day;
  return g;
}

GameSettings ReadGameSettings(platform::Env& env, const std::string& config_name,
                              bool multi_node) {
  // All 14 lines are required, although only the last three are used. A file that satisfies
  // ReadDoorSettings can therefore still throw here.
  const std::vector<std::string> lines = ReadLines(
      env, config_name, multi_node ? Sharing::kDenyNone : Sharing::kNoLocks, kConfigLines);
  auto value = [&](ConfigLine n) { return DecimalValue(LineOf(lines, n)); };
  return ClampGameSettings(value(ConfigLine::kHandsPerDay), value(ConfigLine::kExtraDays),
                           value(ConfigLine::kPlayAheadDay));
}

// Skips leading blanks and stops at the first character that is not a hexadecimal digit. "03F8"
// builds up as 0, 3, 63 and 1016; a blank field gives 0.
int NodeRecord::PortNumber() const {
  size_t i = port.find_first_not_of(' ');
  int value = 0;
  for (; i < port.size(); ++i) {
    char c = port[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      break;
    if (value > 0xFFFFFF) break;  // the field holds four digits; stay in range
    value = value * 16 + digit;
  }
  return value;
}

int NodeRecord::Interrupt() const { return DecimalValue(irq); }

NodeRecord DefaultNodeRecord(int node) {
  static const char* const kPorts[] = {"03F8", "02F8", "03E8", "02E8"};
  static const char* const kIrqs[] = {"4 ", "3 ", "4 ", "3 "};
  NodeRecord record;
  // Nodes 1 to 4 index the two tables by node - 1. Any other number, 0 or below included, gets
  // port "0000", which PortNumber reads as 0.
  if (node >= 1 && node <= 4) {
    record.port = kPorts[node - 1];
    record.irq = kIrqs[node - 1];
  } else {
    record.port = "0000";
    record.irq = "0 ";
  }
  record.directory = std::string(kDirectoryWidth, ' ');
  return record;
}

// The result has to be exactly 46 bytes: WriteNodeRecord lays it over one record in place, and a
// longer one would run into the next node's.
std::string NodeRecord::Encode() const {
  return Padded(port, kPortWidth) + Padded(irq, kIrqWidth) + Padded(directory, kDirectoryWidth);
}

std::string DoorInfoFileName(const std::string& door_info_path) {
  return door_info_path + kDoorInfoName;
}

NodeRecord ReadNodeRecord(platform::Env& env, const std::string& door_info_path, int node,
                          platform::Sharing sharing) {
  std::string name = env.ResolveName(DoorInfoFileName(door_info_path));
  // Checked before the offset is worked out, as node 0 would give a position before the start of
  // the file.
  if (node < 1)
    throw RunError(kInputPastEnd, name + ": no record for node " + std::to_string(node));
  std::string bytes;
  {
    std::unique_ptr<platform::File> file = env.Open(name, OpenMode::kRead, sharing);
    // Node 3 starts at byte 2 * 46 = 92. The cast comes before the multiplication, so a large node
    // number is multiplied in 64 bits and does not overflow an int.
    bytes = file->ReadAt(static_cast<int64_t>(node - 1) * kNodeRecordSize, kNodeRecordSize);
    file->Close();
  }
  // A short read covers both failures: no bytes means the file ends before the record, and fewer
  // than 46 mean it ends inside it, which the message adds.
  if (bytes.size() < static_cast<size_t>(kNodeRecordSize))
    throw RunError(kInputPastEnd, name + ": no record for node " + std::to_string(node) +
                                      (bytes.empty() ? "" : " (record cut short)"));
  NodeRecord record;
  record.port = bytes.substr(0, kPortWidth);
  record.irq = bytes.substr(kPortWidth, kIrqWidth);
  record.directory = bytes.substr(kPortWidth + kIrqWidth, kDirectoryWidth);
  return record;
}

void WriteNodeRecord(platform::Env& env, const std::string& door_info_path, int node,
                     const NodeRecord& record) {
  // The file the game reads, whatever the case of its name.
  std::string name = env.ResolveName(DoorInfoFileName(door_info_path));
  if (node < 1)
    throw RunError(kInputPastEnd, name + ": no record for node " + std::to_string(node));
  std::unique_ptr<platform::File> file = env.Open(name, OpenMode::kUpdate, Sharing::kNoLocks);
  // Only this node's 46 bytes are written, at the offset ReadNodeRecord uses.
  file->WriteAt(static_cast<int64_t>(node - 1) * kNodeRecordSize, record.Encode());
  file->Close();
}

void CreateDoorInfo(platform::Env& env, const std::string& door_info_path) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(kNodeRecordSize) * kNodeRecordCount);
  // The whole table, 250 * 46 = 11500 bytes, is built in memory first and handed over in one call.
  for (int node = 1; node <= kNodeRecordCount; ++node) bytes += DefaultNodeRecord(node).Encode();
  env.ReplaceFile(DoorInfoFileName(door_info_path), bytes);
}

SetupConfig ReadSetupConfig(platform::Env& env, const std::string& config_name) {
  SetupConfig config;
  // Without a file the lines stay empty, the log flag too: it is not turned into "N" on this path.
  if (!env.Exists(config_name)) return config;
  config.found = true;
  std::vector<std::string> lines = ReadLines(env, config_name, Sharing::kNoLocks, 0);
  // Stops at the shorter of the two, so absent lines stay empty and lines after the 15th are
  // dropped.
  for (size_t i = 0; i < config.lines.size() && i < lines.size(); ++i)
    config.lines[i] = lines[i];

  // The earlier layout kept the log flag on line 7.
  std::string old7 = Upper(Trim(config.lines[6]));
  if (old7 == "LOG" || old7 == "NOLOG") {
    const ConfigLines old = config.lines;
    static const int kFrom[] = {3, 4, 2, 7, 10, 5, 8, 9, 11};  // old line of new 1-9
    for (int i = 0; i < 9; ++i) config.lines[i] = old[kFrom[i] - 1];
    LineOf(config.lines, ConfigLine::kNodeVariable).clear();
    LineOf(config.lines, ConfigLine::kDoorInfoPath).clear();
  }
  std::string& log_flag = LineOf(config.lines, ConfigLine::kLogFlag);
  log_flag = Upper(Trim(log_flag)) == "LOG" ? "Y" : "N";
  return config;
}

void WriteSetupConfig(platform::Env& env, const std::string& config_name,
                      const ConfigLines& lines) {
  ConfigLines values = lines;
  for (std::string& value : values) value = Trim(value);
  std::string& log_flag = LineOf(values, ConfigLine::kLogFlag);
  // Expects the editing form that ReadSetupConfig gives. Only a capital "Y" is stored as LOG;
  // every other value is stored as NOLOG.
  log_flag = log_flag == "Y" ? "LOG" : "NOLOG";
  // A board without web standings keeps the file of 14 lines it always had.
  const size_t count = static_cast<size_t>(
      LineOf(values, ConfigLine::kWebDirectory).empty() ? kConfigLines : kAllConfigLines);
  std::string text;
  for (size_t i = 0; i < count; ++i) text += values[i] + "\r\n";
  env.ReplaceFile(config_name, text);
}

std::string ProposeAnsiBulletin(std::string_view text_bulletin, std::string_view ansi_bulletin) {
  // The last "." of the file name, not of a directory ("/home/bbs.d/ridge").
  const size_t slash = text_bulletin.rfind(kPathSeparator);
  const size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = text_bulletin.rfind('.');
  if (dot != std::string_view::npos && dot < name_start) dot = std::string_view::npos;
  if (dot == std::string_view::npos || !Trim(ansi_bulletin).empty())
    return std::string(ansi_bulletin);
  // The dot itself is kept, so "text/ridge.txt" proposes "text/ridge." and the sysop has only the
  // extension to type.
  return std::string(text_bulletin.substr(0, dot + 1));
}

const BoardType* FindBoardType(int number) {
  constexpr int count = static_cast<int>(sizeof kBoardTypes / sizeof kBoardTypes[0]);
  // Numbers count from 1, and the limit follows the size of the table, so an added entry needs no
  // change here.
  if (number < 1 || number > count) return nullptr;
  return &kBoardTypes[number - 1];
}

// Numbered from 1 by place in kDropFileNames, as FindBoardType does with its table; a caller must
// expect nullptr for a number outside it.
const char* FindDropFileName(int number) {
  constexpr int count = static_cast<int>(sizeof kDropFileNames / sizeof kDropFileNames[0]);
  if (number < 1 || number > count) return nullptr;
  return kDropFileNames[number - 1];
}

}  // namespace formats
