#include "door/drop_file.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>

#include "formats/config_file.h"
#include "formats/text.h"
#include "platform/cp437.h"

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

  // Whether the file has line `n`; a failure when it has not.
  bool Has(int n) {
    if (n <= static_cast<int>(lines_.size())) return true;
    Fail(DropProblem::kTooFewLines, n,
         lines_.empty() ? "missing: the file is empty"
                        : "missing: the file ends after line " + std::to_string(lines_.size()));
    return false;
  }
  int count() const { return static_cast<int>(lines_.size()); }

  const std::string& Need(int n) {
    if (!Has(n)) return kNoLine;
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

  // A line of BBSDEV.DRP, checked by that format's rules for every line:
  // UTF-8 text with no control character and no blank at either end.
  const std::string& Value(int n);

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

// Blanks as Unicode counts them (White_Space without the controls, which
// no line may hold anyway).
bool IsBlank(char32_t cp) {
  return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
         cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// What is wrong with a line of BBSDEV.DRP as text, or "".
std::string TextProblem(std::string_view line) {
  size_t at = 0;
  char32_t first = 0, last = 0;
  while (at < line.size()) {
    const std::optional<char32_t> cp = platform::DecodeUtf8(line, at);
    if (!cp) return "is no UTF-8 text";
    if (*cp == '\r') return "holds a carriage return that ends no line (lines end in CR LF or LF)";
    if (*cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F)) return "holds control characters";
    if (first == 0) first = *cp;
    last = *cp;
  }
  if (first != 0 && (IsBlank(first) || IsBlank(last))) return "begins or ends with a blank";
  return "";
}

const std::string& NeededLines::Value(int n) {
  if (!Has(n)) return kNoLine;
  const std::string& line = lines_[static_cast<size_t>(n - 1)];
  if (const std::string what = TextProblem(line); !what.empty()) {
    Fail(DropProblem::kNoise, n, what);
  } else if (line.size() > kDropLineLimit) {
    Fail(DropProblem::kLongLine, n, "longer than " + std::to_string(kDropLineLimit) + " characters");
  }
  return line;
}

// A number as BBSDEV.DRP writes one: decimal digits, no leading zero (0
// itself excepted), at most what 64 bits hold; or no value.
std::optional<uint64_t> PlainNumber(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The moment a logoff time of the form 2026-08-29T20:00:00Z (UTC, a date of
// the calendar, hours 00-23, seconds 00-59) names, in seconds since 1970;
// or no value.
std::optional<int64_t> UtcMoment(std::string_view text) {
  static constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kForm.size()) return std::nullopt;
  for (size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return std::nullopt;
  }
  auto number = [&](size_t at, size_t length) {
    int value = 0;
    for (size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  using namespace std::chrono;
  const year_month_day date{year(number(0, 4)), month(static_cast<unsigned>(number(5, 2))),
                            day(static_cast<unsigned>(number(8, 2)))};
  const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return int64_t{sys_days(date).time_since_epoch().count()} * 86400 + hour * 3600 +
         minute * 60 + second;
}

// A language tag as BCP 47 builds every one: subtags of one to eight letters
// and digits joined by "-" ("en-US", "de-CH-1901", "i-klingon").
bool IsLanguageTag(std::string_view tag) {
  size_t run = 0;
  for (char c : tag) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (c == '-' && run > 0) {
      run = 0;
    } else if (!alnum || ++run > 8) {
      return false;
    }
  }
  return run > 0;
}

// One or more plain numbers joined by "." ("1.332"), as a CTerm version.
bool IsDottedNumber(std::string_view text) {
  for (size_t start = 0;;) {
    const size_t dot = text.find('.', start);
    if (!PlainNumber(text.substr(start, dot == std::string_view::npos ? dot : dot - start)))
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// A BBSDEV.DRP value in code page 437, "?" for a character it lacks.
std::string Cp437Text(std::string_view utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> cp = platform::DecodeUtf8(utf8, at);
    out += static_cast<char>(cp ? platform::TypedCp437(*cp).value_or('?') : '?');
  }
  return out;
}

// Quoted for the sysop: a value read from the file.
std::string InQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

constexpr int kBbsDevLines = 19;

// BBSDEV.DRP, version 1: one value a line, in UTF-8, each line ended by
// CR LF (or LF), no line with a control character or a blank at either end.
//  1 the format's version, MAJOR.MINOR: major 1 is read. A 1.0 file has the
//    19 lines; a later minor may add lines after them, which are not read.
//  2 the line: local, stdio, socket or serial (winserial, uart and fossil
//    are those of other systems); 3 the descriptor of a socket or serial
//    line, empty for the others
//  4 the caller's alias  5 the caller's key on the board (not used)
//  6, 7 the terminal's columns and rows, 1-65535  8 ANSI, Y or N  9 RIP, Y or N
//  10 the CTerm version, or empty
//  11 the logoff time in UTC, 2026-08-29T20:00:00Z, or empty for none
//  12 the terminal's encoding (IBM437 and UTF-8 are the two a door of code
//     page 437 can speak)  13 the caller's language, a BCP 47 tag
//  14 the board's software  15 the board's name  16 the sysop's alias
//  17 the access level: a number, sysop or cosysop  18 the node
//  19 whether the board shows a local display, Y or N
// Only 2-4, 6-8, 11, 12 and 18 are used; the others are checked as the
// format writes them.
DropFields ReadBbsDev(NeededLines& need, const DropReading& how) {
  DropFields f;
  const std::string& version = need.Value(1);
  const size_t dot = version.find('.');
  const std::optional<uint64_t> major = PlainNumber(version.substr(0, dot));
  const std::optional<uint64_t> minor =
      dot == std::string::npos ? std::nullopt : PlainNumber(version.substr(dot + 1));
  if (!major || !minor) {
    need.Fail(DropProblem::kBadLine, 1, "the version " + InQuotes(version) + " is no MAJOR.MINOR");
  } else if (*major != 1) {
    // A later major version may say anything on its lines.
    need.Fail(DropProblem::kBadLine, 1,
              "the format's version " + version + " is not 1.x, the one this door reads");
  } else if (*minor == 0 && need.count() > kBbsDevLines) {
    need.Fail(DropProblem::kBadLine, kBbsDevLines + 1,
              "a version 1.0 file ends after line " + std::to_string(kBbsDevLines));
  }
  if (need.damage().problem != DropProblem::kNone || !need.Has(kBbsDevLines)) return f;

  // The line and its descriptor.
  const std::string& type = need.Value(2);
  const std::string& parameter = need.Value(3);
  f.local = type == "local";
  if (type == "local" || type == "stdio") {
    if (!parameter.empty())
      need.Fail(DropProblem::kBadLine, 3, "must be empty for the line type " + InQuotes(type));
    f.line = f.local ? DropLine::kNodePort : DropLine::kStdio;
  } else if (type == "socket" || type == "serial") {
    const std::optional<uint64_t> handle = PlainNumber(parameter);
    if (!handle || *handle > static_cast<uint64_t>(INT_MAX))
      need.Fail(DropProblem::kBadLine, 3, "the line's descriptor is no number");
    f.handle = handle && *handle <= static_cast<uint64_t>(INT_MAX) ? static_cast<int>(*handle) : -1;
    f.line = type == "socket" ? DropLine::kSocketHandle : DropLine::kSerialHandle;
  } else if (type == "winserial" || type == "uart" || type == "fossil") {
    need.Fail(DropProblem::kBadLine, 2,
              "the line type " + InQuotes(type) +
                  " is none a Linux door can use (local, stdio, socket or serial)");
  } else {
    need.Fail(DropProblem::kBadLine, 2, "the line type " + InQuotes(type) + " is no BBSDEV.DRP line");
  }
  if (!f.local || how.local_is_remote) f.speed_text = type;

  f.user_name = Cp437Text(need.Value(4));
  if (need.Value(5).empty()) need.Fail(DropProblem::kBadLine, 5, "the caller's key is empty");
  auto size = [&](int n, const char* what) {
    const std::optional<uint64_t> v = PlainNumber(need.Value(n));
    if (!v || *v < 1 || *v > 65535)
      need.Fail(DropProblem::kBadLine, n,
                std::string("the terminal's ") + what + " is no number from 1 to 65535");
    return v && *v <= 65535 ? static_cast<int>(*v) : 0;
  };
  f.columns = size(6, "width");
  f.rows = size(7, "height");
  auto yes = [&](int n, const char* what) {
    const std::string& v = need.Value(n);
    if (v != "Y" && v != "N")
      need.Fail(DropProblem::kBadLine, n, std::string(what) + " is neither Y nor N");
    return v == "Y";
  };
  f.colour = yes(8, "ANSI");
  yes(9, "RIP");
  if (const std::string& cterm = need.Value(10); !cterm.empty() && !IsDottedNumber(cterm))
    need.Fail(DropProblem::kBadLine, 10, "the CTerm version is no dotted number");

  // The minutes from now to the logoff time, down to whole minutes.
  const std::string& logoff = need.Value(11);
  f.minutes = 32767;  // no logoff time: no limit of the board's
  if (!logoff.empty()) {
    const std::optional<int64_t> at = UtcMoment(logoff);
    if (!at)
      need.Fail(DropProblem::kNoTime, 11,
                "the logoff time is no UTC time of the form 2026-08-29T20:00:00Z");
    const int64_t left = at.value_or(how.now) - how.now;
    f.minutes = left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left / 60, 32767));
  }

  const std::string& encoding = need.Value(12);
  if (Upper(encoding) == "UTF-8") {
    f.utf8_terminal = true;
  } else if (Upper(encoding) == "IBM437") {
    f.utf8_terminal = false;
  } else {
    need.Fail(DropProblem::kBadLine, 12,
              "the terminal's encoding " + InQuotes(encoding) + " is neither IBM437 nor UTF-8");
  }
  if (!IsLanguageTag(need.Value(13)))
    need.Fail(DropProblem::kBadLine, 13, "the language is no language tag");
  static const std::pair<int, const char*> kNamed[] = {
      {14, "the board's software"}, {15, "the board's name"}, {16, "the sysop's alias"}};
  for (auto [n, what] : kNamed)
    if (need.Value(n).empty()) need.Fail(DropProblem::kBadLine, n, std::string(what) + " is empty");
  if (const std::string& level = need.Value(17);
      level != "sysop" && level != "cosysop" && !PlainNumber(level))
    need.Fail(DropProblem::kBadLine, 17, "the access level is no number, sysop or cosysop");
  // The node number names files of this node: only a plain number is used.
  const std::string& node_line = need.Value(18);
  const std::optional<int> node = PlainNumber(node_line) ? PlainNodeNumber(node_line) : std::nullopt;
  if (!node)
    need.Fail(DropProblem::kBadLine, 18,
              "the node number is no number from 1 to " + std::to_string(formats::kNodeRecordCount));
  f.node = node ? std::to_string(*node) : "";
  yes(19, "the local display");
  return f;
}

// A BBSDEV.DRP's lines, split at LF with the CR before it: as many as its
// reading looks at (one past the 19 of version 1.0, to find one too many).
std::vector<std::string> BbsDevLines(std::string_view contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size() && lines.size() <= static_cast<size_t>(kBbsDevLines)) {
    size_t end = contents.find('\n', start);
    if (end == std::string_view::npos) end = contents.size();
    std::string_view line = contents.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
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
    case DropFormat::kBbsDev:
      f = ReadBbsDev(need, how);
      name_line = 4;
      break;
    case DropFormat::kUnknown:
      need.Fail(DropProblem::kTooFewLines, 0, "no drop file of a known kind");
      break;
  }
  f.user_name = Upper(Trim(f.user_name));
  if (f.user_name.empty()) need.Fail(DropProblem::kNoName, name_line, "the caller's name is blank");
  if (need.damage().problem != DropProblem::kNone) return {.damage = need.damage()};
  return {.fields = std::move(f)};
}

DropRead ReadDropFile(DropFormat format, std::string_view contents, const DropReading& how) {
  if (format != DropFormat::kBbsDev) return ReadDropFields(format, DropFileLines(contents), how);
  if (contents.starts_with("\xEF\xBB\xBF"))
    return {.damage = {DropProblem::kNoise, 1, "begins with a byte-order mark"}};
  DropRead read = ReadDropFields(format, BbsDevLines(contents), how);
  // A file whose values are whole may still lack the end of its last line.
  if (read.fields && !contents.ends_with('\n')) {
    const int last = static_cast<int>(std::count(contents.begin(), contents.end(), '\n')) + 1;
    return {.damage = {DropProblem::kTooFewLines, last,
                       "has no line end: the file may have been cut short"}};
  }
  return read;
}

}  // namespace door
