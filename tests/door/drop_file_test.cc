// The seven drop-file formats, read by their line tables, and damaged files.
#include "door/drop_file.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/env.h"

namespace door {
namespace {

// A drop file of `count` lines, each "x" unless given.
std::vector<std::string> File(int count, std::map<int, std::string> given) {
  // The filler "x" is neither blank nor a number, so a builder has to supply each line that is to
  // be read as a count. Lines left as "x" show that the reading takes no notice of them.
  std::vector<std::string> lines(static_cast<size_t>(count), "x");
  for (auto& [n, text] : given) lines[static_cast<size_t>(n - 1)] = text;
  return lines;
}

// One row of the format table: what is read, and the fields that must come out. The rows are
// filled in by position, so a new member must go where every row can follow it.
struct Case {
  const char* what;
  DropFormat format;
  std::vector<std::string> lines;
  // Handed to the reading as its `alias` option. A format with a line for the alias then prefers
  // it to the real name, but falls back to the real name when that line is blank or, in the
  // 20-line DOOR.SYS, not there at all.
  bool alias;
  // Expected:
  std::string name;
  // Whole minutes as the reading leaves them, after rounding but before any cap of the clock's:
  // 150 stays 150, while 99999999 is held to 32767.
  int minutes;
  // True only for the format's own word or number: "GR" counts in DOOR.SYS but "gr" does not,
  // whereas SFDOORS.DAT takes " true " in any case and with blanks around it.
  bool colour;
  bool local;
  // No value and an empty string are different results. A local call has no speed at all, while a
  // remote CALLINFO.BBS call with the unknown code 9 has a speed text that is empty.
  std::optional<std::string> speed;
};

// A remote DOOR.SYS of 52 lines (the usual length).
std::vector<std::string> DoorSys(std::map<int, std::string> changes) {
  std::map<int, std::string> base = {{1, "COM1:"}, {2, "2400"}, {10, "john smith"},
                                     {19, "45"},   {20, "GR"},  {36, ""}};
  // Assigning through the index replaces a line of the base or adds one it lacks. An insert would
  // keep the old text, and a change such as {1, "COM0:"} would be lost without a word.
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

// Runs the undamaged files of six formats through one loop, so a new rule needs only a new row.
// BBSDEV.DRP has its own tests below, because it is read from its raw text and fills in more
// fields.
TEST(DropFile, EachFormatByItsLineTable) {
  using F = DropFormat;
  // Times are rounded with halves going to the even number: 44.5 gives 44, 12.5 gives 12 and 45.6
  // gives 46. Seconds are rounded first and then cut to whole minutes: 119.5 becomes 120 and so 2
  // minutes, while 59 seconds give 0.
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
    // Only `alias` is set, so the other options keep their defaults; a local call is therefore
    // read as local and its speed line is left alone.
    const DropRead read = ReadDropFields(c.format, c.lines, {.alias = c.alias});
    // A reference into `read`, which has to outlive it; binding to the field of a temporary's copy
    // is avoided by naming the whole result first.
    const std::optional<DropFields>& f = read.fields;
    // This has to be an ASSERT because the lines below dereference the optional. It leaves the
    // whole test, so the rows after a refused file are not run.
    ASSERT_TRUE(f.has_value()) << c.what;
    // Fields and damage are reported side by side, and a file that was read must carry no leftover
    // problem.
    EXPECT_EQ(read.damage.problem, DropProblem::kNone) << c.what;
    EXPECT_EQ(f->user_name, c.name) << c.what;
    EXPECT_EQ(f->minutes, c.minutes) << c.what;
    EXPECT_EQ(f->colour, c.colour) << c.what;
    EXPECT_EQ(f->local, c.local) << c.what;
    // Compares optionals, so a local call fails here if it yields "" instead of no value.
    EXPECT_EQ(f->speed_text, c.speed) << c.what;
  }
}

// Here only the kind of problem is checked; the line it is pinned on and the wording follow in the
// next test. The short files mark the least each format needs: DOOR.SYS is refused at 19 lines
// although its time is there, and accepted at 20 in the table above.
TEST(DropFile, DamagedFilesAreRefused) {
  using F = DropFormat;
  using P = DropProblem;
  // Building a string from a literal stops at its first NUL, so this line yields four bytes: "J",
  // 0x01, 0x02 and 0xFF.
  std::string noise = "J\x01\x02\xff\x00K";
  // Growing the string to six bytes appends two NULs, so that the name line holds NULs as well as
  // other control characters.
  noise.resize(6);
  struct Damaged {
    const char* what;
    F format;
    std::vector<std::string> lines;
    // The first problem found is the one reported, so a row should be damaged in one way only. The
    // DOOR32.SYS rows tell a time that is no number (kNoTime) from a bad type, descriptor or node
    // (kBadLine).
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
    // Default options are enough here. Damage in the speed line shows only because the DOOR.SYS
    // call is remote; on a local call that line is not read.
    const DropRead read = ReadDropFields(c.format, c.lines, {});
    // An EXPECT will do, since `damage` can be read whether or not there are fields, and the
    // remaining rows still run.
    EXPECT_FALSE(read.fields.has_value()) << c.what;
    EXPECT_EQ(read.damage.problem, c.problem) << c.what;
  }
}

TEST(DropFile, DamageIsNamedByItsLine) {
  using F = DropFormat;
  struct {
    F format;
    // The name goes into the message just as it is given, directory and all, as the
    // "/bbs/node2/DOOR.SYS" row shows. It plays no part in choosing the format, which each row
    // states for itself.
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
    // The reading knows nothing of the file's name, so the damage carries only the problem and its
    // place, and the name is joined on here.
    EXPECT_EQ(DamageText(c.file, read.damage), c.text);
  }
}

// A file may call the session local although the caller is on a connection. With `local_is_remote`
// the speed line is read as for a remote call, while `local` stays true, so each file is read both
// ways and the results compared.
TEST(DropFile, ALocalCallReadAsARemoteOneTakesItsSpeedLine) {
  using F = DropFormat;
  struct {
    const char* what;
    F format;
    std::vector<std::string> lines;
    // The DOOR32.SYS row has "-1" as its descriptor, which is refused for a telnet call but does
    // no harm under type 0. In the CHAIN.TXT row the word "KB" that marks the call as local is
    // itself the text of the speed line.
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
    // `auto` makes a value of its own out of the temporary result, so the fields stay valid after
    // this statement.
    auto as_is = ReadDropFields(c.format, c.lines, {}).fields;
    ASSERT_TRUE(as_is.has_value()) << c.what;
    EXPECT_TRUE(as_is->local) << c.what;
    EXPECT_EQ(as_is->speed_text, std::nullopt) << c.what << ": a local call's speed is not read";
    auto remote = ReadDropFields(c.format, c.lines, {.local_is_remote = true}).fields;
    // In the noise row the two readings part: the 400-character speed line is skipped in the first
    // and refused in the second, because a line is checked only when it is read.
    EXPECT_EQ(remote.has_value(), c.speed.has_value()) << c.what;
    // Without fields there is nothing more to compare. If they should have been there, the check
    // above has already recorded the failure.
    if (!remote) continue;
    EXPECT_TRUE(remote->local) << c.what << ": the file's word is kept for start-up to judge";
    EXPECT_EQ(remote->speed_text, c.speed) << c.what;
    // Reading the speed does not turn the file's descriptor into a line to use: the DOOR32.SYS
    // call still names the node's port.
    EXPECT_EQ(remote->line, DropLine::kNodePort) << c.what;
  }
}

// The whole text must be digits once the blanks around it are gone, and the value must lie from 1
// to 250. That is stricter than the minutes, where " 45.6 min" passes for its leading number: here
// "3x", "2 3" and even "+4" are refused.
TEST(DropFile, PlainNodeNumbers) {
  struct {
    const char* text;
    // An empty pair of braces in the table means no value, so a refusal cannot be mistaken for
    // node 0.
    std::optional<int> node;
  } cases[] = {
      {"1", 1},       {" 3 ", 3},          {"007", 7},     {"250", 250},
      {"0", {}},      {"251", {}},         {"-1", {}},     {"", {}},
      {"3x", {}},     {"1/../../tmp", {}}, {"2 3", {}},    {"+4", {}},
      {"99999999999", {}},
  };
  // The comparison is between optionals: a refusal where a number was wanted fails, and so does a
  // number where a refusal was wanted.
  for (const auto& c : cases) EXPECT_EQ(PlainNodeNumber(c.text), c.node) << c.text;
}

// DOOR32.SYS says which line the call is on, and this checks how its type, descriptor and node
// come out.
TEST(DropFile, Door32NamesTheLineAndTheNode) {
  struct {
    const char* what;
    std::vector<std::string> lines;
    // Type 2 gives a telnet descriptor, type 1 a serial one and type 0 the node's own port.
    DropLine line;
    int handle;
    // The node is kept as text in its plain form: "007" becomes "7" and " 12 " becomes "12", so
    // one node cannot go under two spellings.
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
  // Guards the two lines below, which dereference the optional.
  ASSERT_TRUE(door_sys.has_value());
  EXPECT_EQ(door_sys->line, DropLine::kNodePort);
  // An empty node means that the file named none; a format without a node line must not make one
  // up.
  EXPECT_EQ(door_sys->node, "");
}

// Damage counts only in lines the reading uses, so a board may put what it likes in the others.
TEST(DropFile, NoiseInLinesNotReadDoesNotMatter) {
  auto lines = DoorSys({{50, std::string("\x00\x01", 2)}, {30, std::string(400, '#')}});
  EXPECT_TRUE(ReadDropFields(DropFormat::kDoorSys, lines, {}).fields.has_value());
  // The speed line of a local call is not read.
  auto local = DoorSys({{1, "COM0:"}, {2, std::string(400, '#')}});
  EXPECT_TRUE(ReadDropFields(DropFormat::kDoorSys, local, {}).fields.has_value());
}

// Covers the step before the fields are read: turning the file's text into lines for the older
// formats.
TEST(DropFile, LinesAreSplitOnAnyLineEndAndKeptToSixty) {
  // CR LF counts as one line end, while a lone LF or a lone CR is one too. The last line counts
  // even with no end after it, as "D" shows.
  EXPECT_EQ(DropFileLines("A\r\nB\nC\rD"), (std::vector<std::string>{"A", "B", "C", "D"}));
  // Two line ends in a row keep an empty line between them, which holds the later line numbers in
  // place; the end after the last line does not add another.
  EXPECT_EQ(DropFileLines("A\r\n\r\nB\r\n"), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(DropFileLines(" A \r\n"), (std::vector<std::string>{" A "})) << "blanks kept";
  // The byte 0x1A, the old DOS end-of-file mark, ends the text. Standing alone after the last line
  // end it does not become a line of its own.
  EXPECT_EQ(DropFileLines("A\r\nB\r\n\x1a"), (std::vector<std::string>{"A", "B"}));
  // What follows the mark is dropped, the later lines included, and not merely the rest of its own
  // line.
  EXPECT_EQ(DropFileLines("A\r\n\x1aJUNK\r\nMORE"), (std::vector<std::string>{"A"}));
  // No text gives no lines rather than one empty line, the case that the reading reports as an
  // empty file.
  EXPECT_TRUE(DropFileLines("").empty());

  std::string long_file;
  // 75 lines go well past the limit, and each is numbered so that the checks below can tell which
  // were kept.
  for (int i = 1; i <= 75; ++i) long_file += "L" + std::to_string(i) + "\r\n";
  auto lines = DropFileLines(long_file);
  // An ASSERT, since the checks below index up to 59 and would run past the end of a shorter list.
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_EQ(lines[0], "L1");
  // With the check of "L1", this shows that the first sixty lines are kept in order and the
  // surplus is cut from the end.
  EXPECT_EQ(lines[59], "L60");
}

// Names match in any mix of capitals and as a whole, so "DOOR.SY" and "DOOR32.SY" are unknown.
// DORINFO is the exception: its beginning is enough, since the rest varies, so "DORINFO2.DEF" and
// even "DORINFOX" pass while "DORINF1.DEF" does not.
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
      {"DOOR32.SY", DropFormat::kUnknown},     {"BBSDEV.DRP", DropFormat::kBbsDev},
      {"bbsdev.drp", DropFormat::kBbsDev},     {"BBSDEV.DR", DropFormat::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(DropFormatFor(c.name), c.format) << c.name;
}

// BBSDEV.DRP: 19 lines, each ended by CR LF. A socket call on descriptor 5
// whose board logs the caller off at 20:00 UTC; `now` below is 19:30.
std::string BbsDev(std::map<int, std::string> changes, const std::string& end = "\r\n") {
  std::map<int, std::string> lines = {
      {1, "1.0"},        {2, "socket"},       {3, "5"},
      {4, "Jane Doe"},   {5, "u-1207"},       {6, "80"},
      {7, "25"},         {8, "Y"},            {9, "N"},
      {10, "1.316"},     {11, "2026-08-29T20:00:00Z"},
      {12, "IBM437"},    {13, "en-US"},       {14, "Synchronet 3.21a"},
      {15, "The Ridge"}, {16, "Sam Sysop"},   {17, "50"},
      {18, "3"},         {19, "Y"}};
  for (auto& [n, t] : changes) lines[n] = t;
  std::string text;
  // The last line gets its end too, as the format demands; a test that wants a file cut short
  // removes it afterwards. Passing another `end` changes every line end at once.
  for (auto& [n, t] : lines) text += t + end;
  return text;
}

const int64_t kNow = platform::LocalTime{2026, 8, 29, 19, 30, 0}.UnixSeconds();

// Takes the raw text and not a list of lines, because in this format the line ends themselves are
// checked. The options come by value, so setting the time does not touch the caller's.
DropRead ReadBbsDev(const std::string& file, DropReading how = {}) {
  how.now = kNow;
  return ReadDropFile(DropFormat::kBbsDev, file, how);
}

// Each row changes a few lines of a good file and checks the complete set of fields, so a change
// that spills over into another field shows up as well.
TEST(BbsDev, EveryLineAsItIsRead) {
  // Hides the Case above inside this test, since these rows expect more: the line, the descriptor,
  // the encoding and the terminal's size.
  struct Case {
    const char* what;
    std::string file;
    // Expected:
    std::string name;
    int minutes;
    bool colour, local;
    // The format has no speed line, so the word of the line type stands in for it, and a local
    // call again has no value.
    std::optional<std::string> speed;
    DropLine line;
    // -1 means no descriptor, as for stdio and local calls. 0 is a real descriptor, as the serial
    // row shows, so a test for "none" must not treat 0 as missing.
    int handle;
    bool utf8;
    // The size is passed on as the file gives it, even when it is as small as 40 by 1; it is not
    // raised to 80 by 25.
    int columns, rows;
    std::string node;
  } cases[] = {
      {"a socket, its bytes as they are", BbsDev({}), "JANE DOE", 30, true, false, "socket",
       DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"standard input and output", BbsDev({{2, "stdio"}, {3, ""}}), "JANE DOE", 30, true, false,
       "stdio", DropLine::kStdio, -1, false, 80, 25, "3"},
      {"a terminal device", BbsDev({{2, "serial"}, {3, "0"}}), "JANE DOE", 30, true, false,
       "serial", DropLine::kSerialHandle, 0, false, 80, 25, "3"},
      {"the sysop at the board's keyboard", BbsDev({{2, "local"}, {3, ""}}), "JANE DOE", 30,
       true, true, std::nullopt, DropLine::kNodePort, -1, false, 80, 25, "3"},
      {"a UTF-8 terminal", BbsDev({{12, "UTF-8"}}), "JANE DOE", 30, true, false, "socket",
       DropLine::kSocketHandle, 5, true, 80, 25, "3"},
      {"encodings in any case", BbsDev({{12, "utf-8"}}), "JANE DOE", 30, true, false, "socket",
       DropLine::kSocketHandle, 5, true, 80, 25, "3"},
      {"IBM437 in small letters", BbsDev({{12, "ibm437"}}), "JANE DOE", 30, true, false,
       "socket", DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"the alias in code page 437, ? where it has no character",
       BbsDev({{4, "J\xC3\xBCrgen \xE2\x9C\x93 \xCE\xA9"}}), "J\x81RGEN ? \xEA", 30, true, false,
       "socket", DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"no ANSI", BbsDev({{8, "N"}}), "JANE DOE", 30, false, false, "socket",
       DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"a larger terminal", BbsDev({{6, "132"}, {7, "37"}}), "JANE DOE", 30, true, false,
       "socket", DropLine::kSocketHandle, 5, false, 132, 37, "3"},
      {"a smaller terminal", BbsDev({{6, "40"}, {7, "1"}}), "JANE DOE", 30, true, false,
       "socket", DropLine::kSocketHandle, 5, false, 40, 1, "3"},
      {"minutes rounded down", BbsDev({{11, "2026-08-29T20:00:59Z"}}), "JANE DOE", 30, true,
       false, "socket", DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"a deadline less than a minute away", BbsDev({{11, "2026-08-29T19:30:59Z"}}), "JANE DOE",
       0, true, false, "socket", DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"a deadline passed", BbsDev({{11, "2026-08-29T19:00:00Z"}}), "JANE DOE", 0, true, false,
       "socket", DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"a deadline of the next day", BbsDev({{11, "2026-08-30T00:10:00Z"}}), "JANE DOE", 280,
       true, false, "socket", DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"no deadline: no limit of the board's", BbsDev({{11, ""}}), "JANE DOE", 32767, true,
       false, "socket", DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"a deadline years ahead", BbsDev({{11, "9999-12-31T23:59:59Z"}}), "JANE DOE", 32767,
       true, false, "socket", DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"the last node of the table", BbsDev({{18, "250"}}), "JANE DOE", 30, true, false,
       "socket", DropLine::kSocketHandle, 5, false, 80, 25, "250"},
      {"lines ended by LF alone", BbsDev({}, "\n"), "JANE DOE", 30, true, false, "socket",
       DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"no CTerm version, a sysop's access, no local display",
       BbsDev({{10, ""}, {17, "sysop"}, {19, "N"}}), "JANE DOE", 30, true, false, "socket",
       DropLine::kSocketHandle, 5, false, 80, 25, "3"},
      {"a later minor version with lines of its own",
       BbsDev({{1, "1.12"}, {20, "more"}, {21, "\x01 not read"}}), "JANE DOE", 30, true, false,
       "socket", DropLine::kSocketHandle, 5, false, 80, 25, "3"},
  };
  for (const Case& c : cases) {
    for (bool alias : {false, true}) {  // there is only an alias to take
      const DropRead read = ReadBbsDev(c.file, {.alias = alias});
      const std::optional<DropFields>& f = read.fields;
      // Prints the damage with the row's name, so that a refused file tells at once which line was
      // held against it.
      ASSERT_TRUE(f.has_value()) << c.what << ": " << DamageText("BBSDEV.DRP", read.damage);
      // The name is compared as code page 437 bytes. In the accented alias the small u with two
      // dots becomes 0x81 and stays so, since the capitals reach only the plain letters around it;
      // the check mark has no place in the page and becomes "?", and the Omega becomes 0xEA.
      EXPECT_EQ(f->user_name, c.name) << c.what;
      EXPECT_EQ(f->minutes, c.minutes) << c.what;
      EXPECT_EQ(f->colour, c.colour) << c.what;
      EXPECT_EQ(f->local, c.local) << c.what;
      EXPECT_EQ(f->speed_text, c.speed) << c.what;
      EXPECT_EQ(f->line, c.line) << c.what;
      EXPECT_EQ(f->handle, c.handle) << c.what;
      // The field may also hold no value, which equals neither true nor false. A file that names
      // IBM437 must therefore give a definite false here.
      EXPECT_EQ(f->utf8_terminal, c.utf8) << c.what;
      EXPECT_EQ(f->columns, c.columns) << c.what;
      EXPECT_EQ(f->rows, c.rows) << c.what;
      EXPECT_EQ(f->node, c.node) << c.what;
    }
  }
  // A local call on the caller's connection is a remote one: the line type
  // is all the file says of its speed.
  const auto remote =
      ReadBbsDev(BbsDev({{2, "local"}, {3, ""}}), {.local_is_remote = true}).fields;
  // Guards the two checks below, which dereference the optional.
  ASSERT_TRUE(remote.has_value());
  EXPECT_TRUE(remote->local) << "the file's word is kept for start-up to judge";
  EXPECT_EQ(remote->speed_text, "local");
  // The other formats say nothing of the encoding.
  const auto door32 = ReadDropFile(DropFormat::kDoor32,
                                   "2\r\n5\r\n38400\r\nB\r\n1\r\nJane\r\nJ\r\n20\r\n50\r\n1\r\n3\r\n",
                                   {.now = kNow})
                          .fields;
  ASSERT_TRUE(door32.has_value());
  // No value, as opposed to false, lets the rest of the program tell a board that said nothing of
  // the encoding from one that said IBM437.
  EXPECT_EQ(door32->utf8_terminal, std::nullopt);
}

TEST(BbsDev, MalformedFilesAreRefusedByTheirLine) {
  const std::string file = BbsDev({});
  struct {
    const char* what;
    std::string file;
    const char* text;
  } cases[] = {
      // The file as a whole.
      {"empty", "", "BBSDEV.DRP line 1: missing: the file is empty"},
      {"a byte-order mark", "\xEF\xBB\xBF" + file, "BBSDEV.DRP line 1: begins with a byte-order mark"},
      {"cut short", file.substr(0, file.size() - 2),
       "BBSDEV.DRP line 19: has no line end: the file may have been cut short"},
      {"cut short in a line", file.substr(0, file.find("Sysop") + 2),
       "BBSDEV.DRP line 19: missing: the file ends after line 16"},
      {"too few lines", file.substr(0, file.find("en-US")),
       "BBSDEV.DRP line 19: missing: the file ends after line 12"},
      {"lines ended by CR alone", BbsDev({}, "\r"),
       "BBSDEV.DRP line 1: holds a carriage return that ends no line (lines end in CR LF or LF)"},
      {"a CR inside a line", BbsDev({{14, "Synchronet\r3.21a"}}),
       "BBSDEV.DRP line 14: holds a carriage return that ends no line (lines end in CR LF or LF)"},
      {"no UTF-8", BbsDev({{4, "J\xFCrgen"}}), "BBSDEV.DRP line 4: is no UTF-8 text"},
      {"an overlong form", BbsDev({{15, "The \xC0\xAF"}}), "BBSDEV.DRP line 15: is no UTF-8 text"},
      {"a NUL", BbsDev({{5, std::string("u\0", 2)}}), "BBSDEV.DRP line 5: holds control characters"},
      {"a tab", BbsDev({{16, "Sam\tSysop"}}), "BBSDEV.DRP line 16: holds control characters"},
      {"a control of the C1 set", BbsDev({{4, "Jane\xC2\x85"}}),
       "BBSDEV.DRP line 4: holds control characters"},
      {"a leading blank", BbsDev({{4, " Jane"}}), "BBSDEV.DRP line 4: begins or ends with a blank"},
      {"a trailing no-break space", BbsDev({{18, "3\xC2\xA0"}}),
       "BBSDEV.DRP line 18: begins or ends with a blank"},
      {"a blank line", BbsDev({{12, " "}}), "BBSDEV.DRP line 12: begins or ends with a blank"},
      {"a very long line", BbsDev({{15, std::string(256, 'R')}}),
       "BBSDEV.DRP line 15: longer than 255 characters"},
      // The version.
      {"version 2", BbsDev({{1, "2.0"}, {2, "anything at all"}}),
       "BBSDEV.DRP line 1: the format's version 2.0 is not 1.x, the one this door reads"},
      {"version 0", BbsDev({{1, "0.9"}}),
       "BBSDEV.DRP line 1: the format's version 0.9 is not 1.x, the one this door reads"},
      {"no minor", BbsDev({{1, "1"}}), "BBSDEV.DRP line 1: the version \"1\" is no MAJOR.MINOR"},
      {"a leading zero", BbsDev({{1, "01.0"}}),
       "BBSDEV.DRP line 1: the version \"01.0\" is no MAJOR.MINOR"},
      {"a minor of two zeros", BbsDev({{1, "1.00"}}),
       "BBSDEV.DRP line 1: the version \"1.00\" is no MAJOR.MINOR"},
      {"no version", BbsDev({{1, ""}}), "BBSDEV.DRP line 1: the version \"\" is no MAJOR.MINOR"},
      {"version 1.0 of 20 lines", BbsDev({{20, "more"}}),
       "BBSDEV.DRP line 20: a version 1.0 file ends after line 19"},
      {"version 1.0 with an empty line after it", file + "\r\n",
       "BBSDEV.DRP line 20: a version 1.0 file ends after line 19"},
      {"version 1.3 of 18 lines", BbsDev({{1, "1.3"}}).substr(0, file.rfind("Y\r\n")),
       "BBSDEV.DRP line 19: missing: the file ends after line 18"},
      // The line.
      {"a line of no kind", BbsDev({{2, "websocket"}}),
       "BBSDEV.DRP line 2: the line type \"websocket\" is no BBSDEV.DRP line"},
      {"a type in capitals", BbsDev({{2, "SOCKET"}}),
       "BBSDEV.DRP line 2: the line type \"SOCKET\" is no BBSDEV.DRP line"},
      {"a FOSSIL port", BbsDev({{2, "fossil"}, {3, "0"}}),
       "BBSDEV.DRP line 2: the line type \"fossil\" is none a Linux door can use (local, stdio, "
       "socket or serial)"},
      {"a UART", BbsDev({{2, "uart"}, {3, "03F8,4"}}),
       "BBSDEV.DRP line 2: the line type \"uart\" is none a Linux door can use (local, stdio, "
       "socket or serial)"},
      {"a Windows handle", BbsDev({{2, "winserial"}}),
       "BBSDEV.DRP line 2: the line type \"winserial\" is none a Linux door can use (local, "
       "stdio, socket or serial)"},
      {"a descriptor for stdio", BbsDev({{2, "stdio"}, {3, "0"}}),
       "BBSDEV.DRP line 3: must be empty for the line type \"stdio\""},
      {"a descriptor for a local call", BbsDev({{2, "local"}, {3, "5"}}),
       "BBSDEV.DRP line 3: must be empty for the line type \"local\""},
      {"no descriptor", BbsDev({{3, ""}}), "BBSDEV.DRP line 3: the line's descriptor is no number"},
      {"descriptor -1", BbsDev({{3, "-1"}}), "BBSDEV.DRP line 3: the line's descriptor is no number"},
      {"a descriptor with a leading zero", BbsDev({{2, "serial"}, {3, "05"}}),
       "BBSDEV.DRP line 3: the line's descriptor is no number"},
      {"a descriptor beyond any", BbsDev({{3, "4294967296"}}),
       "BBSDEV.DRP line 3: the line's descriptor is no number"},
      // The caller and the terminal.
      {"no alias", BbsDev({{4, ""}}), "BBSDEV.DRP line 4: the caller's name is blank"},
      {"no key", BbsDev({{5, ""}}), "BBSDEV.DRP line 5: the caller's key is empty"},
      {"width 0", BbsDev({{6, "0"}}),
       "BBSDEV.DRP line 6: the terminal's width is no number from 1 to 65535"},
      {"width with a leading zero", BbsDev({{6, "080"}}),
       "BBSDEV.DRP line 6: the terminal's width is no number from 1 to 65535"},
      {"height too large", BbsDev({{7, "65536"}}),
       "BBSDEV.DRP line 7: the terminal's height is no number from 1 to 65535"},
      {"ANSI in small letters", BbsDev({{8, "y"}}), "BBSDEV.DRP line 8: ANSI is neither Y nor N"},
      {"RIP of two letters", BbsDev({{9, "NN"}}), "BBSDEV.DRP line 9: RIP is neither Y nor N"},
      {"a CTerm version of no number", BbsDev({{10, "1..316"}}),
       "BBSDEV.DRP line 10: the CTerm version is no dotted number"},
      // The logoff time.
      {"a blank for the T", BbsDev({{11, "2026-08-29 20:00:00Z"}}),
       "BBSDEV.DRP line 11: the logoff time is no UTC time of the form 2026-08-29T20:00:00Z"},
      {"a zone of its own", BbsDev({{11, "2026-08-29T21:00:00+01:00"}}),
       "BBSDEV.DRP line 11: the logoff time is no UTC time of the form 2026-08-29T20:00:00Z"},
      {"a small z", BbsDev({{11, "2026-08-29T20:00:00z"}}),
       "BBSDEV.DRP line 11: the logoff time is no UTC time of the form 2026-08-29T20:00:00Z"},
      {"fractions of a second", BbsDev({{11, "2026-08-29T20:00:00.5Z"}}),
       "BBSDEV.DRP line 11: the logoff time is no UTC time of the form 2026-08-29T20:00:00Z"},
      {"no such day", BbsDev({{11, "2026-02-29T20:00:00Z"}}),
       "BBSDEV.DRP line 11: the logoff time is no UTC time of the form 2026-08-29T20:00:00Z"},
      {"hour 24", BbsDev({{11, "2026-08-29T24:00:00Z"}}),
       "BBSDEV.DRP line 11: the logoff time is no UTC time of the form 2026-08-29T20:00:00Z"},
      {"a leap second", BbsDev({{11, "2026-08-29T23:59:60Z"}}),
       "BBSDEV.DRP line 11: the logoff time is no UTC time of the form 2026-08-29T20:00:00Z"},
      // The board's words.
      {"no encoding", BbsDev({{12, ""}}),
       "BBSDEV.DRP line 12: the terminal's encoding \"\" is neither IBM437 nor UTF-8"},
      {"an encoding this door cannot speak", BbsDev({{12, "windows-1252"}}),
       "BBSDEV.DRP line 12: the terminal's encoding \"windows-1252\" is neither IBM437 nor UTF-8"},
      {"UTF-8 misspelt", BbsDev({{12, "UTF8"}}),
       "BBSDEV.DRP line 12: the terminal's encoding \"UTF8\" is neither IBM437 nor UTF-8"},
      {"no language", BbsDev({{13, ""}}), "BBSDEV.DRP line 13: the language is no language tag"},
      {"a language as a locale", BbsDev({{13, "en_US.UTF-8"}}),
       "BBSDEV.DRP line 13: the language is no language tag"},
      {"no software", BbsDev({{14, ""}}), "BBSDEV.DRP line 14: the board's software is empty"},
      {"no board name", BbsDev({{15, ""}}), "BBSDEV.DRP line 15: the board's name is empty"},
      {"no sysop", BbsDev({{16, ""}}), "BBSDEV.DRP line 16: the sysop's alias is empty"},
      {"an access level of no kind", BbsDev({{17, "operator"}}),
       "BBSDEV.DRP line 17: the access level is no number, sysop or cosysop"},
      {"a negative access level", BbsDev({{17, "-1"}}),
       "BBSDEV.DRP line 17: the access level is no number, sysop or cosysop"},
      // The node names files of the node: nothing but a plain number of the
      // node table is taken.
      {"node 0", BbsDev({{18, "0"}}),
       "BBSDEV.DRP line 18: the node number is no number from 1 to 250"},
      {"a node beyond the table", BbsDev({{18, "251"}}),
       "BBSDEV.DRP line 18: the node number is no number from 1 to 250"},
      {"a node with a leading zero", BbsDev({{18, "03"}}),
       "BBSDEV.DRP line 18: the node number is no number from 1 to 250"},
      {"a node with a path", BbsDev({{18, "1/../../tmp"}}),
       "BBSDEV.DRP line 18: the node number is no number from 1 to 250"},
      {"a local display of no kind", BbsDev({{19, "yes"}}),
       "BBSDEV.DRP line 19: the local display is neither Y nor N"},
  };
  for (const auto& c : cases) {
    const DropRead read = ReadBbsDev(c.file);
    EXPECT_FALSE(read.fields.has_value()) << c.what;
    // Compares the complete wording, so a changed message in the program has to be changed in this
    // table too.
    EXPECT_EQ(DamageText("BBSDEV.DRP", read.damage), c.text) << c.what;
  }
}

}  // namespace
}  // namespace door
