#include "door/drop_file.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "formats/config_file.h"
#include "formats/text.h"

namespace door {
namespace {

using formats::Trim;
using formats::Upper;
using formats::LeadingNumber;
using formats::RoundHalfEven;

const std::string kNoLine;

// The lines a reading takes, each checked as it is taken: the first problem
// found is the one reported.
class NeededLines {
 public:
  explicit NeededLines(const std::vector<std::string>& lines) : lines_(lines) {}

  const std::string& Need(int n) {
    if (n > static_cast<int>(lines_.size())) {
      Fail(DropProblem::kTooFewLines, n,
           lines_.empty() ? "missing: the file is empty"
                          : "missing: the file ends after line " + std::to_string(lines_.size()));
      return kNoLine;
    }
    const std::string& line = lines_[static_cast<size_t>(n - 1)];
    if (line.size() > kDropLineLimit)
      Fail(DropProblem::kLongLine, n,
           "longer than " + std::to_string(kDropLineLimit) + " characters");
    for (char c : line) {
      unsigned char u = static_cast<unsigned char>(c);
      if ((u < 32 && u != '\t') || u == 127) {
        Fail(DropProblem::kNoise, n, "holds control characters");
        break;
      }
    }
    return line;
  }

  // A line that only the longer forms of a format have (the alias of a
  // DOOR.SYS): empty when the file is shorter.
  const std::string& Optional(int n) {
    return n > static_cast<int>(lines_.size()) ? kNoLine : Need(n);
  }

  // The minutes left: the number the line starts with, to the nearest whole
  // number, held to what a 16-bit count can carry.
  int Minutes(int n) {
    std::optional<double> value = LeadingNumber(Need(n));
    if (!value) {
      Fail(DropProblem::kNoTime, n, "the minutes left are no number");
      return 0;
    }
    return Clamp16(RoundHalfEven(*value));
  }

  static int Clamp16(long v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<int>(v);
  }

  void Fail(DropProblem p, int line, std::string what) {
    if (damage_.problem != DropProblem::kNone) return;
    damage_.problem = p;
    damage_.line = line;
    damage_.what = std::move(what);
  }
  const DropDamage& damage() const { return damage_; }

 private:
  const std::vector<std::string>& lines_;
  DropDamage damage_;
};

// The value of a line as a number, 0 when it starts with none.
double ValueOf(const std::string& line) { return LeadingNumber(line).value_or(0.0); }

std::string CallInfoSpeed(const std::string& line) {
  static const char* const kSpeeds[] = {"2400", "300",  "1200",  "9600",
                                        "19200", "LOCAL", "38400", "57400"};
  std::optional<double> code = LeadingNumber(line);
  if (!code) return "";
  long c = RoundHalfEven(*code);
  if (c < 0 || c > 7) return "";
  return kSpeeds[c];
}

// A whole number of at most nine digits and nothing else once trimmed, or
// no value.
std::optional<int> WholeNumber(std::string_view line) {
  const std::string t = Trim(line);
  if (t.empty() || t.size() > 9) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || value < 0) return std::nullopt;
  return value;
}

// The comm types of DOOR32.SYS line 1.
constexpr int kDoor32Local = 0;
constexpr int kDoor32Serial = 1;  // a terminal device
constexpr int kDoor32Telnet = 2;  // a telnet socket

// DOOR32.SYS: 1 comm type (0 local, 1 serial, 2 telnet), 2 the comm or
// socket handle, 3 speed, 4 the board's name, 5 record position, 6 real
// name, 7 alias, 8 security level, 9 minutes left, 10 emulation (0 ASCII,
// 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics), 11 node.
DropFields ReadDoor32(NeededLines& need, const DropReading& how) {
  DropFields f;
  f.user_name = need.Need(6);
  if (how.alias) {
    std::string alias = Trim(need.Need(7));
    if (!alias.empty()) f.user_name = alias;
  }
  f.minutes = need.Minutes(9);
  // Every emulation from ANSI on understands the ANSI sequences.
  f.colour = ValueOf(need.Need(10)) >= 1.0;
  const std::optional<int> type = WholeNumber(need.Need(1));
  if (!type || *type > kDoor32Telnet)
    need.Fail(DropProblem::kBadLine, 1, "the line type is none of 0, 1 and 2");
  f.local = type == kDoor32Local;
  if (!f.local) {
    const std::optional<int> handle = WholeNumber(need.Need(2));
    if (!handle) need.Fail(DropProblem::kBadLine, 2, "the line's descriptor is no number");
    f.handle = handle.value_or(-1);
    f.line = type == kDoor32Telnet ? DropLine::kTelnetHandle : DropLine::kSerialHandle;
  }
  if (!f.local || how.local_is_remote) f.speed_text = Trim(need.Need(3));
  // The node number names files of this node: only a plain number is used.
  const std::optional<int> node = PlainNodeNumber(need.Need(11));
  if (!node)
    need.Fail(DropProblem::kBadLine, 11,
              "the node number is no number from 1 to " + std::to_string(formats::kNodeRecordCount));
  f.node = node ? std::to_string(*node) : "";
  return f;
}

}  // namespace

DropFormat DropFormatFor(std::string_view drop_file_name) {
  std::string name = Upper(drop_file_name);
  if (name == "CALLINFO.BBS") return DropFormat::kCallInfo;
  if (name == "SFDOORS.DAT") return DropFormat::kSfDoors;
  if (name == "DOOR.SYS") return DropFormat::kDoorSys;
  if (name == "CHAIN.TXT") return DropFormat::kChainTxt;
  if (name == "DOOR32.SYS") return DropFormat::kDoor32;
  if (name == "BBSDEV.DRP") return DropFormat::kBbsDev;
  if (name.compare(0, 7, "DORINFO") == 0) return DropFormat::kDorInfo;
  return DropFormat::kUnknown;
}

std::vector<std::string> DropFileLines(std::string_view contents) {
  return formats::SplitLines(contents, static_cast<size_t>(kDropFileLines));
}

std::string DamageText(const std::string& file, const DropDamage& damage) {
  if (damage.line < 1) return file + ": damaged drop file";
  return file + " line " + std::to_string(damage.line) + ": " + damage.what;
}

std::optional<int> PlainNodeNumber(std::string_view text) {
  const std::optional<int> number = WholeNumber(text);
  if (!number || *number < 1 || *number > formats::kNodeRecordCount) return std::nullopt;
  return number;
}

DropRead ReadDropFields(DropFormat format, const std::vector<std::string>& lines,
                        const DropReading& how) {
  NeededLines need(lines);
  DropFields f;
  // The line of the caller's name, and whether the speed line of a remote
  // call is to be read.
  int name_line = 0;
  auto remote = [&] { return !f.local || how.local_is_remote; };
  switch (format) {
    case DropFormat::kCallInfo:
      f.user_name = need.Need(name_line = 1);
      f.minutes = need.Minutes(5);
      f.colour = need.Need(6) == "COLOR";
      f.local = need.Need(28) == "LOCAL";
      if (remote()) f.speed_text = CallInfoSpeed(need.Need(2));
      break;
    case DropFormat::kSfDoors:
      f.user_name = need.Need(name_line = 2);
      f.minutes = need.Minutes(7);
      f.colour = Upper(Trim(need.Need(10))) == "TRUE";
      f.local = ValueOf(need.Need(5)) == 0.0;
      if (remote()) f.speed_text = Trim(need.Need(5));
      break;
    case DropFormat::kDoorSys: {
      f.user_name = need.Need(name_line = 10);
      if (how.alias) {
        std::string alias = Trim(need.Optional(36));
        if (!alias.empty()) f.user_name = alias;
      }
      f.minutes = need.Minutes(19);
      f.colour = need.Need(20) == "GR";
      f.local = need.Need(1) == "COM0:";
      if (remote()) f.speed_text = Trim(need.Need(2));
      break;
    }
    case DropFormat::kChainTxt: {
      f.user_name = need.Need(name_line = 3);
      if (how.alias) {
        std::string alias = Trim(need.Need(2));
        if (!alias.empty()) f.user_name = alias;
      }
      // Line 16 holds the seconds left.
      std::optional<double> seconds = LeadingNumber(need.Need(16));
      if (!seconds) need.Fail(DropProblem::kNoTime, 16, "the seconds left are no number");
      f.minutes = NeededLines::Clamp16(RoundHalfEven(seconds.value_or(0.0)) / 60);
      f.colour = ValueOf(need.Need(14)) == 1.0;
      f.local = need.Need(20) == "KB";
      if (remote()) f.speed_text = Trim(need.Need(20));
      break;
    }
    case DropFormat::kDorInfo: {
      f.user_name = Trim(need.Need(name_line = 7)) + " " + Trim(need.Need(8));
      f.minutes = need.Minutes(12);
      f.colour = need.Need(10) != "0";
      f.local = need.Need(4) == "COM0";
      if (remote()) {
        // "2400 BAUD,N,8,1": the speed is the text before the first blank.
        const std::string& line = need.Need(5);
        size_t blank = line.find(' ');
        if (blank != std::string::npos) f.speed_text = Trim(line.substr(0, blank));
      }
      break;
    }
    case DropFormat::kDoor32:
      f = ReadDoor32(need, how);
      name_line = 6;
      break;
    case DropFormat::kBbsDev:  // not read yet
    case DropFormat::kUnknown:
      need.Fail(DropProblem::kTooFewLines, 0, "no drop file of a known kind");
      break;
  }
  f.user_name = Upper(Trim(f.user_name));
  if (f.user_name.empty()) need.Fail(DropProblem::kNoName, name_line, "the caller's name is blank");
  if (need.damage().problem != DropProblem::kNone) return {.damage = need.damage()};
  return {.fields = std::move(f)};
}

}  // namespace door
