#include "door/drop_file.h"

#include <charconv>
#include <climits>
#include <cmath>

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
      Fail(DropProblem::kTooFewLines);
      return kNoLine;
    }
    const std::string& line = lines_[static_cast<size_t>(n - 1)];
    if (line.size() > kDropLineLimit) Fail(DropProblem::kLongLine);
    for (char c : line) {
      unsigned char u = static_cast<unsigned char>(c);
      if ((u < 32 && u != '\t') || u == 127) {
        Fail(DropProblem::kNoise);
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
      Fail(DropProblem::kNoTime);
      return 0;
    }
    return Clamp16(RoundHalfEven(*value));
  }

  static int Clamp16(long v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<int>(v);
  }

  void Fail(DropProblem p) {
    if (problem_ == DropProblem::kNone) problem_ = p;
  }
  DropProblem problem() const { return problem_; }

 private:
  const std::vector<std::string>& lines_;
  DropProblem problem_ = DropProblem::kNone;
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
std::optional<int> WholeNumber(const std::string& line) {
  const std::string t = Trim(line);
  if (t.empty() || t.size() > 9) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || value < 0) return std::nullopt;
  return value;
}

// DOOR32.SYS: 1 comm type (0 local, 1 serial, 2 telnet), 2 the comm or
// socket handle, 3 speed, 4 the board's name, 5 record position, 6 real
// name, 7 alias, 8 security level, 9 minutes left, 10 emulation (0 ASCII,
// 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics), 11 node.
void ReadDoor32(NeededLines& need, bool alias_mode, DropFields* f) {
  f->UserName = need.Need(6);
  if (alias_mode) {
    std::string alias = Trim(need.Need(7));
    if (!alias.empty()) f->UserName = alias;
  }
  f->Minutes = need.Minutes(9);
  // Every emulation from ANSI on understands the ANSI sequences.
  f->Color = ValueOf(need.Need(10)) >= 1.0;
  const std::optional<int> type = WholeNumber(need.Need(1));
  if (!type || *type > 2) need.Fail(DropProblem::kBadLine);
  f->Local = type == 0;
  if (!f->Local) {
    const std::optional<int> handle = WholeNumber(need.Need(2));
    if (!handle) need.Fail(DropProblem::kBadLine);
    f->Handle = handle.value_or(-1);
    f->Line = type == 2 ? DropLine::kTelnetHandle : DropLine::kSerialHandle;
    f->SpeedText = Trim(need.Need(3));
  }
  // The node number names files of this node: only a plain number is used.
  const std::optional<int> node = WholeNumber(need.Need(11));
  if (node && *node > 0) f->Node = std::to_string(*node);
}

}  // namespace

DropFormat DropFormatFor(std::string_view drop_file_name) {
  std::string name = Upper(drop_file_name);
  if (name == "CALLINFO.BBS") return DropFormat::kCallInfo;
  if (name == "SFDOORS.DAT") return DropFormat::kSfDoors;
  if (name == "DOOR.SYS") return DropFormat::kDoorSys;
  if (name == "CHAIN.TXT") return DropFormat::kChainTxt;
  if (name == "DOOR32.SYS") return DropFormat::kDoor32;
  if (name.compare(0, 7, "DORINFO") == 0) return DropFormat::kDorInfo;
  return DropFormat::kUnknown;
}

std::vector<std::string> DropFileLines(std::string_view contents) {
  return formats::SplitLines(contents, static_cast<size_t>(kDropFileLines));
}

std::optional<DropFields> ReadDropFields(DropFormat format, const std::vector<std::string>& lines,
                                         bool alias_mode, DropProblem* problem) {
  NeededLines need(lines);
  DropFields f;
  std::string speed_line;
  switch (format) {
    case DropFormat::kCallInfo:
      f.UserName = need.Need(1);
      f.Minutes = need.Minutes(5);
      f.Color = need.Need(6) == "COLOR";
      f.Local = need.Need(28) == "LOCAL";
      if (!f.Local) f.SpeedText = CallInfoSpeed(need.Need(2));
      break;
    case DropFormat::kSfDoors:
      f.UserName = need.Need(2);
      f.Minutes = need.Minutes(7);
      f.Color = Upper(Trim(need.Need(10))) == "TRUE";
      f.Local = ValueOf(need.Need(5)) == 0.0;
      if (!f.Local) f.SpeedText = Trim(need.Need(5));
      break;
    case DropFormat::kDoorSys: {
      f.UserName = need.Need(10);
      if (alias_mode) {
        std::string alias = Trim(need.Optional(36));
        if (!alias.empty()) f.UserName = alias;
      }
      f.Minutes = need.Minutes(19);
      f.Color = need.Need(20) == "GR";
      f.Local = need.Need(1) == "COM0:";
      if (!f.Local) f.SpeedText = Trim(need.Need(2));
      break;
    }
    case DropFormat::kChainTxt: {
      f.UserName = need.Need(3);
      if (alias_mode) {
        std::string alias = Trim(need.Need(2));
        if (!alias.empty()) f.UserName = alias;
      }
      // Line 16 holds the seconds left.
      std::optional<double> seconds = LeadingNumber(need.Need(16));
      if (!seconds) need.Fail(DropProblem::kNoTime);
      f.Minutes = NeededLines::Clamp16(RoundHalfEven(seconds.value_or(0.0)) / 60);
      f.Color = ValueOf(need.Need(14)) == 1.0;
      f.Local = need.Need(20) == "KB";
      if (!f.Local) f.SpeedText = Trim(need.Need(20));
      break;
    }
    case DropFormat::kDorInfo: {
      f.UserName = Trim(need.Need(7)) + " " + Trim(need.Need(8));
      f.Minutes = need.Minutes(12);
      f.Color = need.Need(10) != "0";
      f.Local = need.Need(4) == "COM0";
      if (!f.Local) {
        // "2400 BAUD,N,8,1": the speed is the text before the first blank.
        const std::string& line = need.Need(5);
        size_t blank = line.find(' ');
        if (blank != std::string::npos) f.SpeedText = Trim(line.substr(0, blank));
      }
      break;
    }
    case DropFormat::kDoor32:
      ReadDoor32(need, alias_mode, &f);
      break;
    case DropFormat::kUnknown:
      need.Fail(DropProblem::kTooFewLines);
      break;
  }
  f.UserName = Upper(Trim(f.UserName));
  if (need.problem() == DropProblem::kNone && f.UserName.empty()) need.Fail(DropProblem::kNoName);
  if (problem) *problem = need.problem();
  if (need.problem() != DropProblem::kNone) return std::nullopt;
  return f;
}

}  // namespace door
