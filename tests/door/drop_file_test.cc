// The six drop-file formats, read by their line tables, and damaged files.
#include "door/drop_file.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace door {
namespace {

// A drop file of `count` lines, each "x" unless given.
std::vector<std::string> File(int count, std::map<int, std::string> given) {
  std::vector<std::string> lines(static_cast<size_t>(count), "x");
  for (auto& [n, text] : given) lines[static_cast<size_t>(n - 1)] = text;
  return lines;
}

struct Case {
  const char* what;
  DropFormat format;
  std::vector<std::string> lines;
  bool alias;
  // Expected:
  std::string name;
  int minutes;
  bool colour;
  bool local;
  std::optional<std::string> speed;
};

// A remote DOOR.SYS of 52 lines (the usual length).
std::vector<std::string> DoorSys(std::map<int, std::string> changes) {
  std::map<int, std::string> base = {{1, "COM1:"}, {2, "2400"}, {10, "john smith"},
                                     {19, "45"},   {20, "GR"},  {36, ""}};
  for (auto& [n, t] : changes) base[n] = t;
  return File(52, base);
}

std::vector<std::string> CallInfo(std::map<int, std::string> changes) {
  std::map<int, std::string> base = {{1, "MARY JONES"}, {2, "0"}, {5, "30"},
                                     {6, "COLOR"},      {28, "REMOTE"}};
  for (auto& [n, t] : changes) base[n] = t;
  return File(32, base);
}

std::vector<std::string> SfDoors(std::map<int, std::string> changes) {
  std::map<int, std::string> base = {{2, "Bob Brown"}, {5, "9600"}, {7, "20"}, {10, "FALSE"}};
  for (auto& [n, t] : changes) base[n] = t;
  return File(30, base);
}

std::vector<std::string> ChainTxt(std::map<int, std::string> changes) {
  std::map<int, std::string> base = {{2, "handle"}, {3, "Ann Lee"}, {14, "1"},
                                     {16, "3600.0"}, {20, "14400"}};
  for (auto& [n, t] : changes) base[n] = t;
  return File(31, base);
}

std::vector<std::string> DorInfo(std::map<int, std::string> changes) {
  std::map<int, std::string> base = {{4, "COM2"},  {5, "9600 BAUD,N,8,1"}, {7, "JOHN"},
                                     {8, "SMITH"}, {10, "1"},              {12, "60"}};
  for (auto& [n, t] : changes) base[n] = t;
  return File(13, base);
}

// A DOOR32.SYS of 11 lines: a telnet call on descriptor 5.
std::vector<std::string> Door32(std::map<int, std::string> changes) {
  std::map<int, std::string> base = {{1, "2"},     {2, "5"},     {3, "38400"},
                                     {4, "Mystic BBS 1.12"},     {5, "17"},
                                     {6, "Jane Doe"}, {7, "Sparrow"}, {8, "20"},
                                     {9, "50"},    {10, "1"},    {11, "3"}};
  for (auto& [n, t] : changes) base[n] = t;
  return File(11, base);
}

TEST(DropFile, EachFormatByItsLineTable) {
  using F = DropFormat;
  const Case cases[] = {
      {"DOOR.SYS remote, colour", F::kDoorSys, DoorSys({}), false, "JOHN SMITH", 45, true, false,
       "2400"},
      {"DOOR.SYS COM0: is a local call", F::kDoorSys, DoorSys({{1, "COM0:"}}), false,
       "JOHN SMITH", 45, true, true, std::nullopt},
      {"DOOR.SYS NG is no colour", F::kDoorSys, DoorSys({{20, "NG"}}), false, "JOHN SMITH", 45,
       false, false, "2400"},
      {"DOOR.SYS speed trimmed", F::kDoorSys, DoorSys({{2, " 38400 "}}), false, "JOHN SMITH",
       45, true, false, "38400"},
      {"DOOR.SYS alias", F::kDoorSys, DoorSys({{36, " Jazzy "}}), true, "JAZZY", 45, true, false,
       "2400"},
      {"DOOR.SYS alias blank falls back to line 10", F::kDoorSys, DoorSys({{36, "   "}}), true,
       "JOHN SMITH", 45, true, false, "2400"},
      {"DOOR.SYS alias ignored without ALIAS", F::kDoorSys, DoorSys({{36, "Jazzy"}}), false,
       "JOHN SMITH", 45, true, false, "2400"},
      {"DOOR.SYS short form has no alias line", F::kDoorSys,
       File(20, {{1, "COM2:"}, {2, "1200"}, {10, "Sue"}, {19, "10"}, {20, "GR"}}), true, "SUE",
       10, true, false, "1200"},
      {"DOOR.SYS minutes rounded halves to even", F::kDoorSys, DoorSys({{19, "44.5"}}), false,
       "JOHN SMITH", 44, true, false, "2400"},
      {"DOOR.SYS minutes: number at the start", F::kDoorSys, DoorSys({{19, " 45.6 min"}}), false,
       "JOHN SMITH", 46, true, false, "2400"},
      {"DOOR.SYS more than 99 minutes is kept for the clock to cap", F::kDoorSys,
       DoorSys({{19, "150"}}), false, "JOHN SMITH", 150, true, false, "2400"},
      {"DOOR.SYS huge time held to 16 bits", F::kDoorSys, DoorSys({{19, "99999999"}}), false,
       "JOHN SMITH", 32767, true, false, "2400"},
      {"DOOR.SYS comparisons are exact", F::kDoorSys, DoorSys({{1, "com0:"}, {20, "gr"}}), false,
       "JOHN SMITH", 45, false, false, "2400"},
      {"CALLINFO.BBS remote code 0", F::kCallInfo, CallInfo({}), false, "MARY JONES", 30, true,
       false, "2400"},
      {"CALLINFO.BBS code 7", F::kCallInfo, CallInfo({{2, "7"}}), false, "MARY JONES", 30, true,
       false, "57400"},
      {"CALLINFO.BBS code 5 on a remote call", F::kCallInfo, CallInfo({{2, "5"}}), false,
       "MARY JONES", 30, true, false, "LOCAL"},
      {"CALLINFO.BBS code 6", F::kCallInfo, CallInfo({{2, "6"}}), false, "MARY JONES", 30, true,
       false, "38400"},
      {"CALLINFO.BBS unknown code", F::kCallInfo, CallInfo({{2, "9"}}), false, "MARY JONES", 30,
       true, false, ""},
      {"CALLINFO.BBS line 28 LOCAL", F::kCallInfo, CallInfo({{28, "LOCAL"}, {6, "MONO"}}), false,
       "MARY JONES", 30, false, true, std::nullopt},
      {"SFDOORS.DAT remote", F::kSfDoors, SfDoors({{5, " 9600 "}}), false, "BOB BROWN", 20, false,
       false, "9600"},
      {"SFDOORS.DAT colour in any case", F::kSfDoors, SfDoors({{10, " true "}}), false,
       "BOB BROWN", 20, true, false, "9600"},
      {"SFDOORS.DAT speed 0 is local", F::kSfDoors, SfDoors({{5, "0"}}), false, "BOB BROWN", 20,
       false, true, std::nullopt},
      {"CHAIN.TXT 3600.0 seconds", F::kChainTxt, ChainTxt({}), false, "ANN LEE", 60, true, false,
       "14400"},
      {"CHAIN.TXT 59 seconds", F::kChainTxt, ChainTxt({{16, "59"}}), false, "ANN LEE", 0, true,
       false, "14400"},
      {"CHAIN.TXT 119.5 seconds rounds to 120", F::kChainTxt, ChainTxt({{16, "119.5"}}), false,
       "ANN LEE", 2, true, false, "14400"},
      {"CHAIN.TXT colour 0", F::kChainTxt, ChainTxt({{14, "0"}}), false, "ANN LEE", 60, false,
       false, "14400"},
      {"CHAIN.TXT KB is local", F::kChainTxt, ChainTxt({{20, "KB"}}), false, "ANN LEE", 60, true,
       true, std::nullopt},
      {"CHAIN.TXT alias", F::kChainTxt, ChainTxt({}), true, "HANDLE", 60, true, false, "14400"},
      {"CHAIN.TXT blank alias", F::kChainTxt, ChainTxt({{2, ""}}), true, "ANN LEE", 60, true,
       false, "14400"},
      {"DORINFO name from two lines", F::kDorInfo, DorInfo({{7, " JOHN "}, {8, "SMITH "}}), false,
       "JOHN SMITH", 60, true, false, "9600"},
      {"DORINFO single name", F::kDorInfo, DorInfo({{7, "Zed"}, {8, ""}}), false, "ZED", 60, true,
       false, "9600"},
      {"DORINFO mono", F::kDorInfo, DorInfo({{10, "0"}}), false, "JOHN SMITH", 60, false, false,
       "9600"},
      {"DORINFO COM0 is local", F::kDorInfo, DorInfo({{4, "COM0"}}), false, "JOHN SMITH", 60,
       true, true, std::nullopt},
      {"DORINFO speed line without a blank", F::kDorInfo, DorInfo({{5, "9600"}}), false,
       "JOHN SMITH", 60, true, false, std::nullopt},
      {"DORINFO alias does not apply", F::kDorInfo, DorInfo({}), true, "JOHN SMITH", 60, true,
       false, "9600"},
      {"DOOR32.SYS telnet, ANSI", F::kDoor32, Door32({}), false, "JANE DOE", 50, true, false,
       "38400"},
      {"DOOR32.SYS alias", F::kDoor32, Door32({}), true, "SPARROW", 50, true, false, "38400"},
      {"DOOR32.SYS blank alias", F::kDoor32, Door32({{7, "  "}}), true, "JANE DOE", 50, true,
       false, "38400"},
      {"DOOR32.SYS type 0 is a local call", F::kDoor32, Door32({{1, "0"}, {2, "x"}}), false,
       "JANE DOE", 50, true, true, std::nullopt},
      {"DOOR32.SYS ASCII is no colour", F::kDoor32, Door32({{10, "0"}}), false, "JANE DOE", 50,
       false, false, "38400"},
      {"DOOR32.SYS Avatar, RIP and Max Graphics speak ANSI", F::kDoor32, Door32({{10, "4"}}),
       false, "JANE DOE", 50, true, false, "38400"},
      {"DOOR32.SYS emulation no number", F::kDoor32, Door32({{10, "ANSI"}}), false, "JANE DOE",
       50, false, false, "38400"},
      {"DOOR32.SYS speed trimmed, minutes rounded", F::kDoor32,
       Door32({{3, " 0 "}, {9, "12.5"}}), false, "JANE DOE", 12, true, false, "0"},
  };
  for (const Case& c : cases) {
    const DropRead read = ReadDropFields(c.format, c.lines, {.alias = c.alias});
    const std::optional<DropFields>& f = read.fields;
    ASSERT_TRUE(f.has_value()) << c.what;
    EXPECT_EQ(read.damage.problem, DropProblem::kNone) << c.what;
    EXPECT_EQ(f->user_name, c.name) << c.what;
    EXPECT_EQ(f->minutes, c.minutes) << c.what;
    EXPECT_EQ(f->colour, c.colour) << c.what;
    EXPECT_EQ(f->local, c.local) << c.what;
    EXPECT_EQ(f->speed_text, c.speed) << c.what;
  }
}

TEST(DropFile, DamagedFilesAreRefused) {
  using F = DropFormat;
  using P = DropProblem;
  std::string noise = "J\x01\x02\xff\x00K";
  noise.resize(6);
  struct Damaged {
    const char* what;
    F format;
    std::vector<std::string> lines;
    P problem;
  } cases[] = {
      {"DOOR.SYS of 19 lines", F::kDoorSys, File(19, {{10, "A"}, {19, "5"}}), P::kTooFewLines},
      {"empty DOOR.SYS", F::kDoorSys, {}, P::kTooFewLines},
      {"CALLINFO.BBS without line 28", F::kCallInfo, File(27, {{5, "5"}}), P::kTooFewLines},
      {"DORINFO of 11 lines", F::kDorInfo, File(11, {{7, "A"}}), P::kTooFewLines},
      {"CHAIN.TXT of 16 lines", F::kChainTxt, File(16, {{16, "60"}}), P::kTooFewLines},
      {"SFDOORS.DAT of 9 lines", F::kSfDoors, File(9, {{7, "5"}}), P::kTooFewLines},
      {"time that is no number", F::kDoorSys, DoorSys({{19, "lots"}}), P::kNoTime},
      {"blank time", F::kDoorSys, DoorSys({{19, ""}}), P::kNoTime},
      {"CHAIN.TXT seconds no number", F::kChainTxt, ChainTxt({{16, "?"}}), P::kNoTime},
      {"DORINFO time no number", F::kDorInfo, DorInfo({{12, "-"}}), P::kNoTime},
      {"binary noise in the name", F::kDoorSys, DoorSys({{10, noise}}), P::kNoise},
      {"binary noise in the time", F::kCallInfo, CallInfo({{5, "\x1b[2J"}}), P::kNoise},
      {"very long name line", F::kDoorSys, DoorSys({{10, std::string(300, 'A')}}),
       P::kLongLine},
      {"very long speed line", F::kDoorSys, DoorSys({{2, std::string(5000, '9')}}),
       P::kLongLine},
      {"blank name", F::kDoorSys, DoorSys({{10, "   "}}), P::kNoName},
      {"blank DORINFO names", F::kDorInfo, DorInfo({{7, " "}, {8, ""}}), P::kNoName},
      {"DOOR32.SYS of 10 lines", F::kDoor32, File(10, {{1, "2"}, {2, "5"}, {6, "A"}, {9, "5"}}),
       P::kTooFewLines},
      {"DOOR32.SYS time no number", F::kDoor32, Door32({{9, "ever"}}), P::kNoTime},
      {"DOOR32.SYS comm type no number", F::kDoor32, Door32({{1, "telnet"}}), P::kBadLine},
      {"DOOR32.SYS comm type of no kind", F::kDoor32, Door32({{1, "3"}}), P::kBadLine},
      {"DOOR32.SYS handle no number", F::kDoor32, Door32({{2, "COM1"}}), P::kBadLine},
      {"DOOR32.SYS negative handle", F::kDoor32, Door32({{2, "-1"}}), P::kBadLine},
      {"DOOR32.SYS handle with more after it", F::kDoor32, Door32({{2, "5 6"}}), P::kBadLine},
      {"DOOR32.SYS handle beyond any descriptor", F::kDoor32, Door32({{2, "99999999999"}}),
       P::kBadLine},
      {"DOOR32.SYS blank name", F::kDoor32, Door32({{6, ""}}), P::kNoName},
      // The node names files of the node: nothing but a plain number of the
      // node table is taken.
      {"DOOR32.SYS node 0", F::kDoor32, Door32({{11, "0"}}), P::kBadLine},
      {"DOOR32.SYS node no number", F::kDoor32, Door32({{11, "two"}}), P::kBadLine},
      {"DOOR32.SYS node with a path", F::kDoor32, Door32({{11, "1/../../tmp"}}), P::kBadLine},
      {"DOOR32.SYS node beyond the table", F::kDoor32, Door32({{11, "251"}}), P::kBadLine},
      {"DOOR32.SYS negative node", F::kDoor32, Door32({{11, "-2"}}), P::kBadLine},
  };
  for (const auto& c : cases) {
    const DropRead read = ReadDropFields(c.format, c.lines, {});
    EXPECT_FALSE(read.fields.has_value()) << c.what;
    EXPECT_EQ(read.damage.problem, c.problem) << c.what;
  }
}

TEST(DropFile, DamageIsNamedByItsLine) {
  using F = DropFormat;
  struct {
    F format;
    const char* file;
    std::vector<std::string> lines;
    const char* text;
  } cases[] = {
      {F::kDoorSys, "DOOR.SYS", File(12, {{10, "A"}}),
       "DOOR.SYS line 19: missing: the file ends after line 12"},
      {F::kDoorSys, "/bbs/node2/DOOR.SYS", {}, "/bbs/node2/DOOR.SYS line 10: missing: the file is empty"},
      {F::kDoorSys, "DOOR.SYS", DoorSys({{19, "abc"}}),
       "DOOR.SYS line 19: the minutes left are no number"},
      {F::kDoorSys, "DOOR.SYS", DoorSys({{10, " "}}), "DOOR.SYS line 10: the caller's name is blank"},
      {F::kDoorSys, "DOOR.SYS", DoorSys({{10, std::string(256, 'A')}}),
       "DOOR.SYS line 10: longer than 255 characters"},
      {F::kDoorSys, "DOOR.SYS", DoorSys({{20, "G\x07R"}}), "DOOR.SYS line 20: holds control characters"},
      {F::kChainTxt, "CHAIN.TXT", ChainTxt({{16, "soon"}}),
       "CHAIN.TXT line 16: the seconds left are no number"},
      {F::kDorInfo, "DORINFO1.DEF", DorInfo({{7, ""}, {8, ""}}),
       "DORINFO1.DEF line 7: the caller's name is blank"},
      {F::kCallInfo, "CALLINFO.BBS", CallInfo({{5, "\x1b[2J"}}),
       "CALLINFO.BBS line 5: holds control characters"},
      {F::kDoor32, "DOOR32.SYS", Door32({{1, "7"}}),
       "DOOR32.SYS line 1: the line type is none of 0, 1 and 2"},
      {F::kDoor32, "DOOR32.SYS", Door32({{2, "x"}}),
       "DOOR32.SYS line 2: the line's descriptor is no number"},
      {F::kDoor32, "DOOR32.SYS", Door32({{11, "1/../../tmp"}}),
       "DOOR32.SYS line 11: the node number is no number from 1 to 250"},
  };
  for (const auto& c : cases) {
    const DropRead read = ReadDropFields(c.format, c.lines, {});
    EXPECT_FALSE(read.fields.has_value()) << c.text;
    EXPECT_EQ(DamageText(c.file, read.damage), c.text);
  }
}

TEST(DropFile, ALocalCallReadAsARemoteOneTakesItsSpeedLine) {
  using F = DropFormat;
  struct {
    const char* what;
    F format;
    std::vector<std::string> lines;
    std::optional<std::string> speed;  // no value: the file is damaged
  } cases[] = {
      {"DOOR.SYS COM0:", F::kDoorSys, DoorSys({{1, "COM0:"}, {2, " 19200 "}}), "19200"},
      {"DOOR32.SYS of a board with no socket to give", F::kDoor32,
       Door32({{1, "0"}, {2, "-1"}, {3, "115200"}}), "115200"},
      {"CHAIN.TXT KB", F::kChainTxt, ChainTxt({{20, "KB"}}), "KB"},
      {"the speed line is noise", F::kDoorSys, DoorSys({{1, "COM0:"}, {2, std::string(400, '9')}}),
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto as_is = ReadDropFields(c.format, c.lines, {}).fields;
    ASSERT_TRUE(as_is.has_value()) << c.what;
    EXPECT_TRUE(as_is->local) << c.what;
    EXPECT_EQ(as_is->speed_text, std::nullopt) << c.what << ": a local call's speed is not read";
    auto remote = ReadDropFields(c.format, c.lines, {.local_is_remote = true}).fields;
    EXPECT_EQ(remote.has_value(), c.speed.has_value()) << c.what;
    if (!remote) continue;
    EXPECT_TRUE(remote->local) << c.what << ": the file's word is kept for start-up to judge";
    EXPECT_EQ(remote->speed_text, c.speed) << c.what;
    EXPECT_EQ(remote->line, DropLine::kNodePort) << c.what;
  }
}

TEST(DropFile, PlainNodeNumbers) {
  struct {
    const char* text;
    std::optional<int> node;
  } cases[] = {
      {"1", 1},       {" 3 ", 3},          {"007", 7},     {"250", 250},
      {"0", {}},      {"251", {}},         {"-1", {}},     {"", {}},
      {"3x", {}},     {"1/../../tmp", {}}, {"2 3", {}},    {"+4", {}},
      {"99999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainNodeNumber(c.text), c.node) << c.text;
}

TEST(DropFile, Door32NamesTheLineAndTheNode) {
  struct {
    const char* what;
    std::vector<std::string> lines;
    DropLine line;
    int handle;
    std::string node;
  } cases[] = {
      {"telnet socket", Door32({}), DropLine::kTelnetHandle, 5, "3"},
      {"serial device", Door32({{1, "1"}, {2, " 7 "}}), DropLine::kSerialHandle, 7, "3"},
      {"local call", Door32({{1, "0"}}), DropLine::kNodePort, -1, "3"},
      {"node with leading zeros", Door32({{11, "007"}}), DropLine::kTelnetHandle, 5, "7"},
      {"node with blanks around it", Door32({{11, " 12 "}}), DropLine::kTelnetHandle, 5, "12"},
      {"the last node of the table", Door32({{11, "250"}}), DropLine::kTelnetHandle, 5, "250"},
  };
  for (const auto& c : cases) {
    auto f = ReadDropFields(DropFormat::kDoor32, c.lines, {}).fields;
    ASSERT_TRUE(f.has_value()) << c.what;
    EXPECT_EQ(f->line, c.line) << c.what;
    EXPECT_EQ(f->handle, c.handle) << c.what;
    EXPECT_EQ(f->node, c.node) << c.what;
  }
  // The other formats name no line of their own.
  auto door_sys = ReadDropFields(DropFormat::kDoorSys, DoorSys({}), {}).fields;
  ASSERT_TRUE(door_sys.has_value());
  EXPECT_EQ(door_sys->line, DropLine::kNodePort);
  EXPECT_EQ(door_sys->node, "");
}

TEST(DropFile, NoiseInLinesNotReadDoesNotMatter) {
  auto lines = DoorSys({{50, std::string("\x00\x01", 2)}, {30, std::string(400, '#')}});
  EXPECT_TRUE(ReadDropFields(DropFormat::kDoorSys, lines, {}).fields.has_value());
  // The speed line of a local call is not read.
  auto local = DoorSys({{1, "COM0:"}, {2, std::string(400, '#')}});
  EXPECT_TRUE(ReadDropFields(DropFormat::kDoorSys, local, {}).fields.has_value());
}

TEST(DropFile, LinesAreSplitOnAnyLineEndAndKeptToSixty) {
  EXPECT_EQ(DropFileLines("A\r\nB\nC\rD"), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(DropFileLines("A\r\n\r\nB\r\n"), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(DropFileLines(" A \r\n"), (std::vector<std::string>{" A "})) << "blanks kept";
  EXPECT_EQ(DropFileLines("A\r\nB\r\n\x1a"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(DropFileLines("A\r\n\x1aJUNK\r\nMORE"), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(DropFileLines("").empty());

  std::string long_file;
  for (int i = 1; i <= 75; ++i) long_file += "L" + std::to_string(i) + "\r\n";
  auto lines = DropFileLines(long_file);
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_EQ(lines[0], "L1");
  EXPECT_EQ(lines[59], "L60");
}

TEST(DropFile, FormatByName) {
  struct {
    const char* name;
    DropFormat format;
  } cases[] = {
      {"DOOR.SYS", DropFormat::kDoorSys},      {"door.sys", DropFormat::kDoorSys},
      {"Door.Sys", DropFormat::kDoorSys},      {"CALLINFO.BBS", DropFormat::kCallInfo},
      {"callinfo.bbs", DropFormat::kCallInfo}, {"SFDOORS.DAT", DropFormat::kSfDoors},
      {"Chain.Txt", DropFormat::kChainTxt},    {"DORINFO1.DEF", DropFormat::kDorInfo},
      {"DORINFO2.DEF", DropFormat::kDorInfo},  {"DORINFOX", DropFormat::kDorInfo},
      {"DORINF1.DEF", DropFormat::kUnknown},   {"DOOR.SY", DropFormat::kUnknown},
      {"EXITINFO.BBS", DropFormat::kUnknown},  {"", DropFormat::kUnknown},
      {"DOOR32.SYS", DropFormat::kDoor32},     {"door32.sys", DropFormat::kDoor32},
      {"DOOR32.SY", DropFormat::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(DropFormatFor(c.name), c.format) << c.name;
}

}  // namespace
}  // namespace door
