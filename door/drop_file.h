// The board's drop file: who the caller is, how many minutes are left,
// whether the terminal shows colour and whether the call is local.
//
// Seven formats are read, each by line numbers (lines count from 1). Of the
// six older ones only the first 60 lines of a file are kept; none needs a
// line beyond 36. BBSDEV.DRP, the seventh, is UTF-8 text with rules of its
// own and is read from the file's bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace door {

inline constexpr int kDropFileLines = 60;
// A line longer than this is not a drop-file line but noise.
inline constexpr size_t kDropLineLimit = 255;

enum class DropFormat {
  kUnknown,
  kCallInfo,  // CALLINFO.BBS
  kSfDoors,   // SFDOORS.DAT
  kDoorSys,   // DOOR.SYS
  kChainTxt,  // CHAIN.TXT
  kDorInfo,   // DORINFOn.DEF
  kDoor32,    // DOOR32.SYS
  kBbsDev,    // BBSDEV.DRP
};

// The environment variable in which a board names its BBSDEV.DRP.
inline constexpr const char* kBbsDevVariable = "BBSDEV_DRP";

// The format named by the DropFileName setting, or by the file name of a
// drop file's path: the seven fixed names in any letter case, or any name
// whose first seven characters are "DORINFO" in any case.
DropFormat DropFormatFor(std::string_view drop_file_name);

// The file's first 60 lines, without their line ends (CR LF, LF or CR). A
// DOS end-of-file mark (26) ends the text.
std::vector<std::string> DropFileLines(std::string_view contents);

// Why a drop file could not be read.
enum class DropProblem {
  kNone,
  kTooFewLines,  // the file ends before a line the format needs
  kNoTime,       // the minutes line holds no number
  kNoName,       // the caller's name is blank
  kNoise,        // a needed line holds control characters
  kLongLine,     // a needed line is longer than kDropLineLimit
  kBadLine,      // a needed line holds no value the format allows
};

// The first problem found in a drop file: what, and where.
struct DropDamage {
  DropProblem problem = DropProblem::kNone;
  int line = 0;      // the line it is in, from 1
  std::string what;  // what is wrong there, in a few words
};

// The damage as the sysop is told it: "DOOR.SYS line 19: the minutes left
// are no number".
std::string DamageText(const std::string& file, const DropDamage& damage);

// A node number as a board hands it over: a plain number of nodes 1 to 250
// (blanks around it allowed), or no value. It names files of the node, so
// nothing else is taken.
std::optional<int> PlainNodeNumber(std::string_view text);

// How the caller's line is reached.
enum class DropLine {
  kNodePort,      // the port of the node's record (or the FOSSIL driver's)
  kStdio,         // the board's standard input and output, the FOSSIL driver's port
  kSerialHandle,  // a terminal device the board left open for the door
  kTelnetHandle,  // a telnet socket the board left open for the door
  kSocketHandle,  // a socket the board left open for the door, its bytes as they are
};

struct DropFields {
  std::string user_name;  // trimmed and in capitals
  int minutes = 0;        // as the file says (the clock caps it later)
  bool colour = false;    // the terminal shows ANSI colour
  bool local = false;     // the sysop is at the board's keyboard
  // The speed text of a remote call; no value when the file's speed line
  // cannot be read (a DORINFO speed line without a blank).
  std::optional<std::string> speed_text;
  // DOOR32.SYS and BBSDEV.DRP: the caller's line (the descriptor of a
  // remote call's), and the board's node number (1-250; "" for the other
  // formats, which name no node).
  DropLine line = DropLine::kNodePort;
  int handle = -1;
  std::string node;
  // BBSDEV.DRP: whether the caller's terminal speaks UTF-8 or code page 437
  // (no value for the formats that do not say), and its size.
  std::optional<bool> utf8_terminal;
  int columns = 0;
  int rows = 0;
};

// How a drop file is read.
struct DropReading {
  bool alias = false;  // ALIAS: the caller's alias where the format has one
  // The caller's line is standard input/output: a call the file says is
  // local is still a remote one, so its speed line is read as well.
  bool local_is_remote = false;
  // The moment of the reading (LocalTime::UnixSeconds): a BBSDEV.DRP's
  // logoff time is counted from it.
  int64_t now = 0;
};

// What a drop file gave: its fields, or the damage that stopped the reading.
struct DropRead {
  std::optional<DropFields> fields{};  // no value when the file is damaged
  DropDamage damage{};                 // problem kNone when it is not
};

// Reads the fields of `format` from `lines`. A BBSDEV.DRP's lines are taken
// as its own rules split them (CR LF or LF, each line whole).
DropRead ReadDropFields(DropFormat format, const std::vector<std::string>& lines,
                        const DropReading& how);

// Reads the fields of `format` from the file's bytes, as the board wrote
// them: a BBSDEV.DRP is refused, besides, for a byte-order mark or a last
// line without its end (the file may have been cut short).
DropRead ReadDropFile(DropFormat format, std::string_view contents, const DropReading& how);

}  // namespace door
