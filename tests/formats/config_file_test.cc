#include "formats/config_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/fake_env.h"
#include "platform/run_error.h"
#include "tests/run_error_of.h"

namespace formats {
namespace {

using platform::FakeEnv;
using platform::Sharing;
using testing_support::RunErrorOf;

const char kCfg[] = "RIDGE-C.CFG";

// A configuration file from its lines, each ended CR LF.
std::string Config(const std::vector<std::string>& lines) {
  // The last line gets its CR LF too, so tests of a missing final line end or of other line ends
  // spell out their text by hand.
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Fourteen ordinary lines with lines 12-14 as given.
std::string ConfigWithGame(const std::string& l12, const std::string& l13,
                           const std::string& l14) {
  return Config({"Ridge BBS", "Jo Sysop", "N", "LOG", "PCBoard", "DOOR.SYS",
                 "/bbs/Bull/Ridge.txt", "/bbs/Bull/Ridge.ans", "Welcome", "PCBNODE",
                 "/bbs/Nodes/", l12, l13, l14});
}

// The number ends at the first character that cannot continue it, so "3.7.2" is 3.7 and gives 4,
// and text with no number at the start gives 0. A half goes to the even neighbour: 2.5 gives 2,
// 1.5 and 15E-1 give 2, 3.5 gives 4, while 2.51 is past the half and gives 3. D marks an exponent
// as E does, and an exponent without digits is ignored.
TEST(DecimalValue, ReadsTheNumberAtTheStartOfTheLine) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"7", 7},         {" 3", 3},        {"   42  ", 42},   {"2.5", 2},      {"1.5", 2},
      {"3.5", 4},       {"0.5", 0},       {"2.51", 3},      {"-2", -2},      {"-2.5", -2},
      {"-3.5", -4},     {"", 0},          {"   ", 0},       {"abc", 0},      {"1E1", 10},
      {"1e1", 10},      {"2.5E1", 25},    {"15E-1", 2},     {"1D2", 100},    {"1E", 1},
      {"1E+", 1},       {"+4", 4},        {"+", 0},         {"-", 0},        {".", 0},
      {".6", 1},        {"12abc", 12},    {"3.7.2", 4},     {"0012", 12},
      {"\t5", 5},       {"1E-400", 0},
  };
  // The quotes in the failure message make the cases of blanks and the empty string visible.
  for (const auto& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << '"' << c.text << '"';
}

// A value outside the range of an int stops at the nearer limit; converting it without that check
// would be undefined in C++. This holds for long rows of digits and for huge exponents alike.
TEST(DecimalValue, HugeNumbersStopAtTheLimitsOfAnInt) {
  EXPECT_EQ(DecimalValue("99999999999999999999999"), INT_MAX);
  EXPECT_EQ(DecimalValue("-99999999999999999999999"), INT_MIN);
  EXPECT_EQ(DecimalValue("1E400"), INT_MAX);
  EXPECT_EQ(DecimalValue("-1E99999999999999999999"), INT_MIN);
  EXPECT_EQ(DecimalValue("2147483647"), INT_MAX);
  EXPECT_EQ(DecimalValue("2147483648"), INT_MAX);
  EXPECT_EQ(DecimalValue("-2147483648"), INT_MIN);
  EXPECT_EQ(DecimalValue("2147483646.4"), 2147483646);
  // The exponent has to be applied to the whole fraction: the lone 1 is at the 29th decimal place,
  // and times 10 to the 30th it gives 10. Dropping far decimals before scaling would give 0.
  EXPECT_EQ(DecimalValue("0.00000000000000000000000000001E30"), 10);
}

// The three lines have different rules. Hands go to the nearer end of 1 to 5, so "7" gives 5 and
// "0" gives 1. Extra days have a floor of 0 and here no ceiling, as 1E9 comes through whole.
// Play-ahead days outside 1 to 31 become 31 at both ends, so "0", "-1" and "45" all give 31.
// Rounding comes as in DecimalValue: "2.5" hands are 2.
TEST(GameSettings, LinesTwelveToFourteenAreClamped) {
  struct Case {
    const char *l12, *l13, *l14;
    int hands, extra, ahead;
  } cases[] = {
      {"7", "0", "0", 5, 0, 31},      {"0", "", "32", 1, 0, 31},
      {"", "-2", "", 1, 0, 31},       {" 3", "40", "15", 3, 40, 15},
      {"9", "0", "45", 5, 0, 31},     {"0", "-3", "0", 1, 0, 31},
      {"2.5", "1.5", "7", 2, 2, 7},   {"1", "1", "1", 1, 1, 1},
      {"5", "abc", "31", 5, 0, 31},   {"x", "y", "z", 1, 0, 31},
      {"-1E9", "1E9", "-1", 1, 1000000000, 31},
  };
  for (const auto& c : cases) {
    FakeEnv env;
    env.FileText(kCfg) = ConfigWithGame(c.l12, c.l13, c.l14);
    GameSettings g = ReadGameSettings(env, kCfg, false);
    EXPECT_EQ(g.HandsPerDay, c.hands) << c.l12;
    EXPECT_EQ(g.ExtraDays, c.extra) << c.l13;
    EXPECT_EQ(g.PlayAheadDay, c.ahead) << c.l14;
  }
}

// The last argument says whether the board is multi-node. locked_opens counts over the life of the
// env, so the step from 0 to 1 belongs to the second call alone.
TEST(GameSettings, SecondReadingIsSharedOnlyOnAMultiNodeBoard) {
  FakeEnv env;
  env.FileText(kCfg) = ConfigWithGame("3", "2", "20");
  ReadGameSettings(env, kCfg, false);
  EXPECT_EQ(env.locked_opens, 0);
  ReadGameSettings(env, kCfg, true);
  EXPECT_EQ(env.locked_opens, 1);
}

TEST(GameSettings, ASharingConflictReachesTheCaller) {
  FakeEnv env;
  env.FileText(kCfg) = ConfigWithGame("3", "2", "20");
  // One conflict is set up and the first reading uses it up, which is why the same call succeeds
  // right after. The reader itself does not try again; it passes the error on.
  env.InjectConflicts(kCfg, 1);
  EXPECT_EQ(RunErrorOf([&] { ReadGameSettings(env, kCfg, true); }), 70);
  EXPECT_EQ(ReadGameSettings(env, kCfg, true).HandsPerDay, 3);
}

TEST(GameSettings, AFileOfFewerThanFourteenLinesIsAnInputPastTheEnd) {
  FakeEnv env;
  std::string text = ConfigWithGame("3", "2", "20");
  text.erase(text.rfind("20\r\n"));  // 13 lines
  env.FileText(kCfg) = text;
  EXPECT_EQ(RunErrorOf([&] { ReadGameSettings(env, kCfg, false); }), kInputPastEnd);
  // The last line may lack its line end.
  env.FileText(kCfg) = text + "20";
  EXPECT_EQ(ReadGameSettings(env, kCfg, false).PlayAheadDay, 20);
}

// Blanks around each value are dropped, but case is treated line by line: the node variable is
// turned to capitals, while the log word, the board type and the drop file name stay as typed.
// Code that compares those has to allow for either case, as LoggingOn does for "log".
TEST(DoorSettings, LinesOneToElevenAreReadByTheirRules) {
  FakeEnv env;
  // Sixty characters inside further blanks show the order of the steps: the comment is trimmed
  // first and then cut to 50. Cut first, it would lose three of its places to the leading blanks.
  std::string comment(60, 'c');
  comment.replace(0, 3, "Hi ");
  env.FileText(kCfg) = Config({"  Ridge BBS  ", " Jo Sysop", " y ", " log ", " PCBoard ",
                               " door.sys ", "  /bbs/Bull/Ridge.txt ", " /bbs/Bull/Ridge.ans",
                               "   " + comment + "  ", " pcbNode ", " /bbs/Nodes/ ", "3", "2",
                               "20"});
  DoorSettings s = ReadDoorSettings(env, kCfg);
  EXPECT_EQ(s.BBSName, "Ridge BBS");
  EXPECT_EQ(s.SysopName, "Jo Sysop");
  EXPECT_TRUE(s.MultiNode);
  EXPECT_EQ(s.LogFlag, "log");
  EXPECT_TRUE(s.LoggingOn());
  EXPECT_EQ(s.BBSType, "PCBoard");
  EXPECT_EQ(s.DropFileName, "door.sys");
  EXPECT_EQ(s.TextBulletin, "/bbs/Bull/Ridge.txt");
  EXPECT_EQ(s.AnsiBulletin, "/bbs/Bull/Ridge.ans");
  EXPECT_EQ(s.Comment, comment.substr(0, 50));
  EXPECT_EQ(s.NodeVariable, "PCBNODE");
  EXPECT_EQ(s.DoorInfoPath, "/bbs/Nodes/");
}

// Each switch takes one word only, trimmed and in either case: Y for multi-node and LOG for
// logging. Anything else is off without an error, including "YES" for the one and "Y" for the
// other.
TEST(DoorSettings, MultiNodeAndLogging) {
  struct Case {
    const char* line;
    bool on;
  } multi[] = {{" y ", true}, {"Y", true}, {"YES", false}, {"N", false}, {"", false},
               {"y y", false}};
  for (const auto& c : multi) {
    FakeEnv env;
    env.FileText(kCfg) = Config({"B", "S", c.line, "LOG", "", "DOOR.SYS", "", "", "", "", ""});
    EXPECT_EQ(ReadDoorSettings(env, kCfg).MultiNode, c.on) << c.line;
  }
  Case logging[] = {{"log", true}, {" LOG ", true}, {"NOLOG", false}, {"N", false},
                    {"", false},   {"Y", false}};
  for (const auto& c : logging) {
    FakeEnv env;
    env.FileText(kCfg) = Config({"B", "S", "N", c.line, "", "DOOR.SYS", "", "", "", "", ""});
    EXPECT_EQ(ReadDoorSettings(env, kCfg).LoggingOn(), c.on) << c.line;
  }
}

TEST(DoorSettings, LineEndingsOfEveryKindAndAClosingCtrlZ) {
  const char* texts[] = {
      "B\r\nS\r\nY\r\nLOG\r\nT\r\nDOOR.SYS\r\nt\r\na\r\nc\r\nV\r\n/d/\r\n\x1a",
      "B\nS\nY\nLOG\nT\nDOOR.SYS\nt\na\nc\nV\n/d/\n",
      "B\nS\nY\nLOG\nT\nDOOR.SYS\nt\na\nc\nV\n/d/",
      "B\rS\rY\rLOG\rT\rDOOR.SYS\rt\ra\rc\rV\r/d/\r",
  };
  for (const char* text : texts) {
    FakeEnv env;
    env.FileText(kCfg) = text;
    DoorSettings s = ReadDoorSettings(env, kCfg);
    EXPECT_EQ(s.BBSName, "B");
    EXPECT_TRUE(s.MultiNode);
    EXPECT_EQ(s.AnsiBulletin, "a");
    EXPECT_EQ(s.DoorInfoPath, "/d/");
  }
}

TEST(DoorSettings, EmptyLinesCountAsLines) {
  FakeEnv env;
  // Eleven CR LF pairs, 22 bytes. A reader that skipped empty lines would find none here and run
  // past the end.
  env.FileText(kCfg) = std::string(11 * 2, '\0');
  for (int i = 0; i < 11; ++i) env.FileText(kCfg).replace(i * 2, 2, "\r\n");
  DoorSettings s = ReadDoorSettings(env, kCfg);
  EXPECT_EQ(s.BBSName, "");
  EXPECT_FALSE(s.MultiNode);
}

TEST(DoorSettings, ShortOrMissingFilesAreErrors) {
  FakeEnv env;
  // Ten lines are one short of what the door's reading needs.
  env.FileText(kCfg) = Config({"B", "S", "N", "LOG", "", "DOOR.SYS", "", "", "", ""});  // 10
  EXPECT_EQ(RunErrorOf([&] { ReadDoorSettings(env, kCfg); }), kInputPastEnd);
  // An empty file exists and runs out of lines; a file that is not there gives 53 instead, so
  // callers can tell the two apart.
  env.FileText(kCfg) = "";
  EXPECT_EQ(RunErrorOf([&] { ReadDoorSettings(env, kCfg); }), kInputPastEnd);
  EXPECT_EQ(RunErrorOf([&] { ReadDoorSettings(env, "OTHER.CFG"); }), 53);
  // Eleven lines are enough for the first reading, not for the second.
  env.FileText(kCfg) = Config({"B", "S", "N", "LOG", "", "DOOR.SYS", "", "", "", "", ""});
  EXPECT_EQ(ReadDoorSettings(env, kCfg).DropFileName, "DOOR.SYS");
  EXPECT_EQ(RunErrorOf([&] { ReadGameSettings(env, kCfg, false); }), kInputPastEnd);
}

// Builds one 46-byte record: four characters of port, two of interrupt, forty of directory. Only
// the end is padded, so callers must give the port and interrupt at full width, as in "4 ", or the
// directory would start too early.
std::string Record(const std::string& port, const std::string& irq, const std::string& dir) {
  std::string r = port + irq + dir;
  r.resize(46, ' ');
  return r;
}

TEST(DoorSettings, LineFifteenNamesTheWebDirectoryWhenThereIsOne) {
  const std::vector<std::string> fourteen = {"Ridge BBS", "Jo", "N", "LOG", "PCBoard",
                                             "DOOR.SYS", "", "", "", "", "", "3", "1", "20"};
  struct Case {
    const char* name;
    std::vector<std::string> extra;  // the lines after line 14
    const char* directory;
  } cases[] = {
      {"FourteenLines", {}, ""},
      {"EmptyLine", {""}, ""},
      {"BlanksOnly", {"   "}, ""},
      {"Directory", {"  /srv/www/Ridge Card/  "}, "/srv/www/Ridge Card/"},
      {"LinesAfterIt", {"web", "more"}, "web"},
  };
  for (const Case& c : cases) {
    FakeEnv env;
    std::vector<std::string> lines = fourteen;
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    env.FileText(kCfg) = Config(lines);
    EXPECT_EQ(ReadDoorSettings(env, kCfg).web_directory, c.directory) << c.name;
    // The game's settings read as ever.
    EXPECT_EQ(ReadGameSettings(env, kCfg, false).HandsPerDay, 3) << c.name;
  }
  // A file of eleven lines is still enough for the first reading.
  FakeEnv env;
  env.FileText(kCfg) = Config({"B", "S", "N", "LOG", "", "DOOR.SYS", "", "", "", "", ""});
  EXPECT_EQ(ReadDoorSettings(env, kCfg).web_directory, "");
}

// Node numbers start at 1, so node 3 is the record at byte 92. The port is read as hexadecimal and
// the interrupt as decimal: "03F8" is 0x3F8 while "15" is fifteen.
TEST(NodeRecords, TheNodeNumberSelectsItsRecord) {
  FakeEnv env;
  env.FileText("/bbs/Nodes/DOORINFO.DAT") = Record("03F8", "4 ", "/bbs/Node1/") +
                                            Record("02F8", "3 ", "/bbs/Node2/") +
                                            Record("0001", "15", "  /bbs/Node3/  ");
  NodeRecord r = ReadNodeRecord(env, "/bbs/Nodes/", 3, Sharing::kNoLocks);
  EXPECT_EQ(r.PortNumber(), 1);
  EXPECT_EQ(r.Interrupt(), 15);
  EXPECT_EQ(r.DirectoryTrimmed(), "/bbs/Node3/");
  r = ReadNodeRecord(env, "/bbs/Nodes/", 1, Sharing::kNoLocks);
  EXPECT_EQ(r.PortNumber(), 0x3F8);
  EXPECT_EQ(r.Interrupt(), 4);
  EXPECT_EQ(r.DirectoryTrimmed(), "/bbs/Node1/");
  // Encode gives back the very bytes that were read, so reading a record and writing it unchanged
  // leaves the table as it was.
  EXPECT_EQ(r.Encode(), Record("03F8", "4 ", "/bbs/Node1/"));
}

TEST(NodeRecords, TheFileIsFoundWhateverTheCaseOfItsName) {
  FakeEnv env;
  env.FileText("doorinfo.dat") = Record("02E8", "3 ", "");
  EXPECT_EQ(ReadNodeRecord(env, "", 1, Sharing::kNoLocks).PortNumber(), 0x2E8);
  // The node table editor changes that same file.
  WriteNodeRecord(env, "", 1, NodeRecord{"03F8", "4 ", ""});
  // Exists goes by the exact spelling here, so this shows that the write did not create a second
  // table beside the lower-case one.
  EXPECT_FALSE(env.Exists("DOORINFO.DAT"));
  EXPECT_EQ(ReadNodeRecord(env, "", 1, Sharing::kNoLocks).PortNumber(), 0x3F8);
}

// A record counts only when all its 46 bytes are there; the 20 bytes for node 3 are treated like a
// node beyond the end.
TEST(NodeRecords, ANodeTheFileDoesNotHoldIsAnError) {
  FakeEnv env;
  env.FileText("DOORINFO.DAT") = Record("03F8", "4 ", "") + Record("02F8", "3 ", "") +
                                 std::string(20, ' ');  // the third cut short
  EXPECT_EQ(ReadNodeRecord(env, "", 2, Sharing::kNoLocks).PortNumber(), 0x2F8);
  // Zero and negative nodes give the same error as nodes past the end. INT_MAX is among them
  // because its byte offset, (node - 1) * 46, does not fit in an int.
  for (int node : {3, 4, 251, 0, -1, INT_MAX})
    EXPECT_EQ(RunErrorOf([&] { ReadNodeRecord(env, "", node, Sharing::kNoLocks); }),
              kInputPastEnd)
        << node;
  EXPECT_EQ(RunErrorOf([&] { ReadNodeRecord(env, "/none/", 1, Sharing::kNoLocks); }), 53);
}

// Fields that are blank or hold no number give 0 rather than an error. Blanks do not count as
// digits, so "3F  " is 0x3F, and "ab" as an interrupt is 0 since that field is not hexadecimal.
TEST(NodeRecords, PortAndInterruptFields) {
  struct Case {
    const char *port, *irq;
    int number, interrupt;
  } cases[] = {{"03F8", "4 ", 0x3F8, 4}, {"02e8", "3 ", 0x2E8, 3}, {"0000", "0 ", 0, 0},
               {"    ", "  ", 0, 0},     {"3F  ", " 7", 0x3F, 7},   {"XYZ1", "ab", 0, 0}};
  for (const auto& c : cases) {
    NodeRecord r{c.port, c.irq, ""};
    EXPECT_EQ(r.PortNumber(), c.number) << c.port;
    EXPECT_EQ(r.Interrupt(), c.interrupt) << c.irq;
  }
}

// The table has a fixed size of 250 records of 46 bytes, 11500 in all. Nodes 1 to 4 get a port and
// an interrupt of their own, the other 246 get zeros, and every directory is blank.
TEST(NodeRecords, CreateDoorInfoWritesTheDefaultRecords) {
  FakeEnv env;
  env.FileText("/bbs/DOORINFO.DAT") = "old contents that must go";
  CreateDoorInfo(env, "/bbs/");
  const std::string& data = env.FileText("/bbs/DOORINFO.DAT");
  ASSERT_EQ(data.size(), 11500u);
  const std::string blanks(40, ' ');
  EXPECT_EQ(data.substr(0, 46), "03F84 " + blanks);
  EXPECT_EQ(data.substr(46, 46), "02F83 " + blanks);
  EXPECT_EQ(data.substr(92, 46), "03E84 " + blanks);
  EXPECT_EQ(data.substr(138, 46), "02E83 " + blanks);
  for (int node = 5; node <= 250; ++node)
    ASSERT_EQ(data.substr((node - 1) * 46, 46), "00000 " + blanks) << node;
  // Node 250 is the last one that can be read; 251 would start exactly at the end of the file.
  EXPECT_EQ(ReadNodeRecord(env, "/bbs/", 250, Sharing::kNoLocks).PortNumber(), 0);
  EXPECT_EQ(RunErrorOf([&] { ReadNodeRecord(env, "/bbs/", 251, Sharing::kNoLocks); }),
            kInputPastEnd);
}

TEST(NodeRecords, WriteNodeRecordChangesOneRecordInPlace) {
  FakeEnv env;
  CreateDoorInfo(env, "");
  // The interrupt is given as one character, and the writer pads it to two; otherwise the
  // directory would move up by a byte.
  WriteNodeRecord(env, "", 2, NodeRecord{"0001", "0", "/bbs/Node2/Drop/"});
  const std::string& data = env.FileText("DOORINFO.DAT");
  EXPECT_EQ(data.size(), 11500u);
  EXPECT_EQ(data.substr(46, 46), Record("0001", "0 ", "/bbs/Node2/Drop/"));
  // The start of node 3's record, right behind the one written, is unchanged.
  EXPECT_EQ(data.substr(92, 6), "03E84 ");
  EXPECT_EQ(ReadNodeRecord(env, "", 2, Sharing::kNoLocks).DirectoryTrimmed(),
            "/bbs/Node2/Drop/");
  EXPECT_EQ(RunErrorOf([&] { WriteNodeRecord(env, "", 0, NodeRecord{}); }), kInputPastEnd);
}

// Unlike the door's own reading, which stops with error 53, the setup reading takes a missing file
// as a blank form and reports it through found.
TEST(SetupConfig, AMissingFileStartsEmpty) {
  FakeEnv env;
  SetupConfig c = ReadSetupConfig(env, kCfg);
  EXPECT_FALSE(c.found);
  for (const auto& line : c.lines) EXPECT_EQ(line, "");
}

// Too few lines are no error for the setup form: those the file lacks stay empty. The text mixes
// LF and CR LF, and its fifth line has 387 characters, so neither the line ends nor a length limit
// may cut a value.
TEST(SetupConfig, ReadsFourteenLinesLongOnesWhole) {
  FakeEnv env;
  std::string long_line = std::string(80, 'x') + "-and-on" + std::string(300, 'y');
  env.FileText(kCfg) = "Ridge BBS\nJo\nY\nlog\n" + long_line + "\r\nDOOR.SYS";  // 6 lines
  SetupConfig c = ReadSetupConfig(env, kCfg);
  EXPECT_TRUE(c.found);
  EXPECT_EQ(c.lines[0], "Ridge BBS");
  EXPECT_EQ(c.lines[3], "Y");
  EXPECT_EQ(c.lines[4], long_line);
  EXPECT_EQ(c.lines[5], "DOOR.SYS");
  for (int i = 6; i < 14; ++i) EXPECT_EQ(c.lines[i], "") << i;
}

// The file says LOG or NOLOG, the form says Y or N. Only LOG, in either case, becomes Y; a "Y" in
// the file itself does not mean logging and shows as N.
TEST(SetupConfig, LineFourBecomesYOrN) {
  struct Case {
    const char *line, *form;
  } cases[] = {{"LOG", "Y"}, {"log", "Y"}, {"NOLOG", "N"}, {"", "N"}, {"Y", "N"}};
  for (const auto& c : cases) {
    FakeEnv env;
    env.FileText(kCfg) = Config({"B", "S", "N", c.line});
    EXPECT_EQ(ReadSetupConfig(env, kCfg).lines[3], c.form) << c.line;
  }
}

TEST(SetupConfig, TheEarlierLayoutIsRearrangedAndSavedInTheNewOne) {
  FakeEnv env;
  env.FileText(kCfg) = Config({"old1", "Jo Sysop", "Ridge BBS", "Y", "DOOR.SYS", "old6",
                               "NOLOG", "/bbs/r.ans", "Hello", "PCBoard", "/bbs/r.txt", "3",
                               "1", "20"});
  SetupConfig c = ReadSetupConfig(env, kCfg);
  ConfigLines expected = {"Ridge BBS", "Y", "Jo Sysop", "N", "PCBoard", "DOOR.SYS",
                          "/bbs/r.ans", "Hello", "/bbs/r.txt", "", "", "3", "1", "20"};
  EXPECT_EQ(c.lines, expected);

  WriteSetupConfig(env, kCfg, c.lines);
  EXPECT_EQ(env.FileText(kCfg), Config({"Ridge BBS", "Y", "Jo Sysop", "NOLOG", "PCBoard",
                                        "DOOR.SYS", "/bbs/r.ans", "Hello", "/bbs/r.txt", "",
                                        "", "3", "1", "20"}));
  // Saved in the new layout, it reads back unchanged.
  EXPECT_EQ(ReadSetupConfig(env, kCfg).lines, expected);
}

TEST(SetupConfig, AnEarlierLayoutWithLoggingOnKeepsIt) {
  FakeEnv env;
  env.FileText(kCfg) = Config({"", "", "B", "N", "", "", "log"});
  SetupConfig c = ReadSetupConfig(env, kCfg);
  EXPECT_EQ(c.lines[0], "B");
  EXPECT_EQ(c.lines[3], "Y");
}

TEST(SetupConfig, SavingANewConfigurationWritesThirteenEmptyLinesAndNolog) {
  FakeEnv env;
  SetupConfig c = ReadSetupConfig(env, kCfg);
  WriteSetupConfig(env, kCfg, c.lines);
  EXPECT_EQ(env.FileText(kCfg), Config({"", "", "", "NOLOG", "", "", "", "", "", "", "", "",
                                        "", ""}));
}

TEST(SetupConfig, SavingTrimsEveryValueAndReplacesTheFile) {
  FakeEnv env;
  // The old contents are far longer than the new, so any part of them left behind would show in
  // the comparison.
  env.FileText(kCfg) = std::string(2000, 'z');
  ConfigLines lines = {"  Ridge BBS ", " Jo", "Y ", "Y", " PCBoard", "DOOR.SYS", "", "",
                       "  a comment  ", "", "", " 3 ", "1", "20"};
  WriteSetupConfig(env, kCfg, lines);
  EXPECT_EQ(env.FileText(kCfg), Config({"Ridge BBS", "Jo", "Y", "LOG", "PCBoard", "DOOR.SYS",
                                        "", "", "a comment", "", "", "3", "1", "20"}));
  lines[3] = "y";  // only a capital Y turns logging on
  WriteSetupConfig(env, kCfg, lines);
  EXPECT_EQ(ReadDoorSettings(env, kCfg).LogFlag, "NOLOG");
}

// A file is built under its own name with ".new" added and then takes the place of the old one, so
// a failed write leaves the old contents whole. No ".new" file may remain after success.
TEST(SetupConfig, FilesAreWrittenUnderATemporaryNameAndMovedIntoPlace) {
  FakeEnv env;
  env.FileText(kCfg) = "old";
  WriteSetupConfig(env, kCfg, ConfigLines{});
  EXPECT_FALSE(env.Exists(std::string(kCfg) + ".new"));
  EXPECT_EQ(env.FileText(kCfg).substr(0, 4), "\r\n\r\n");
  CreateDoorInfo(env, "/bbs/");
  EXPECT_FALSE(env.Exists("/bbs/DOORINFO.DAT.new"));
  EXPECT_EQ(env.FileLength("/bbs/DOORINFO.DAT"), 11500);
  // The new copy cannot be written: the old files stay as they were.
  env.InjectReplaceFailures(kCfg, 1);
  // The first line would now begin with "x" if any of the failed write had reached the file; the
  // two empty lines from the earlier save show that none did.
  EXPECT_EQ(RunErrorOf([&] { WriteSetupConfig(env, kCfg, ConfigLines{"x"}); }), 61);
  EXPECT_EQ(env.FileText(kCfg).substr(0, 4), "\r\n\r\n");
  env.FileText("/bbs/DOORINFO.DAT") = "old";
  env.InjectReplaceFailures("/bbs/DOORINFO.DAT", 1);
  EXPECT_EQ(RunErrorOf([&] { CreateDoorInfo(env, "/bbs/"); }), 61);
  EXPECT_EQ(env.FileText("/bbs/DOORINFO.DAT"), "old");
}

// The fifteenth line is trimmed on saving like the others, and written only if something is left.
// The test uses one file throughout, so each step starts from what the step before saved.
TEST(SetupConfig, LineFifteenIsReadAndWrittenOnlyWhenItNamesADirectory) {
  FakeEnv env;
  const std::vector<std::string> fourteen = {"Ridge BBS", "Jo", "N", "LOG", "PCBoard",
                                             "DOOR.SYS", "", "", "", "", "", "3", "1", "20"};
  std::vector<std::string> fifteen = fourteen;
  fifteen.push_back("/srv/www/ridge");
  env.FileText(kCfg) = Config(fifteen);
  SetupConfig c = ReadSetupConfig(env, kCfg);
  EXPECT_EQ(LineOf(c.lines, ConfigLine::kWebDirectory), "/srv/www/ridge");
  LineOf(c.lines, ConfigLine::kWebDirectory) = "  /srv/www/ridge/  ";
  WriteSetupConfig(env, kCfg, c.lines);
  fifteen.back() = "/srv/www/ridge/";
  EXPECT_EQ(env.FileText(kCfg), Config(fifteen));

  // Emptied, the line goes: the file has the 14 lines it always had.
  LineOf(c.lines, ConfigLine::kWebDirectory) = "   ";
  // A value of blanks is trimmed to nothing, and then the line is left out altogether rather than
  // written empty.
  WriteSetupConfig(env, kCfg, c.lines);
  EXPECT_EQ(env.FileText(kCfg), Config(fourteen));
  c = ReadSetupConfig(env, kCfg);
  EXPECT_EQ(LineOf(c.lines, ConfigLine::kWebDirectory), "");
}

TEST(SetupConfig, LineEightIsProposedFromLineSeven) {
  struct Case {
    const char *text, *ansi, *proposal;
  } cases[] = {
      {"/bbs/Ridge.txt", "", "/bbs/Ridge."},
      {"/bbs/Ridge.txt", "   ", "/bbs/Ridge."},
      {"/bbs/Ridge.txt.bak", "", "/bbs/Ridge.txt."},
      {"/home/bbs.d/ridge", "", ""},
      {"/home/bbs.d/ridge.txt", "", "/home/bbs.d/ridge."},
      {"ridge.txt", "", "ridge."},
      {"/bbs/Ridge.txt", "/bbs/Other.ans", "/bbs/Other.ans"},
      {"/bbs/Ridge", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProposeAnsiBulletin(c.text, c.ansi), c.proposal) << c.text << "|" << c.ansi;
}

// Both tables are numbered from 1, and a number outside them gives a null pointer, which callers
// must check before they use the entry. A board without a node variable has a null node_variable,
// not an empty string.
TEST(BoardTypes, TheEighteenBoardsAndTheFiveDropFiles) {
  ASSERT_NE(FindBoardType(1), nullptr);
  EXPECT_STREQ(FindBoardType(1)->name, "Wildcat");
  EXPECT_STREQ(FindBoardType(1)->drop_file, "DOOR.SYS");
  EXPECT_STREQ(FindBoardType(1)->node_variable, "WCNODEID");
  EXPECT_STREQ(FindBoardType(2)->drop_file, "CALLINFO.BBS");
  EXPECT_EQ(FindBoardType(2)->node_variable, nullptr);
  EXPECT_STREQ(FindBoardType(3)->name, "PCBoard");
  EXPECT_STREQ(FindBoardType(3)->node_variable, "PCBNODE");
  EXPECT_STREQ(FindBoardType(5)->drop_file, "SFDOORS.DAT");
  EXPECT_STREQ(FindBoardType(7)->name, "Remote Access");
  EXPECT_STREQ(FindBoardType(9)->name, "T.A.G.");
  EXPECT_STREQ(FindBoardType(9)->drop_file, "DORINFO1.DEF");
  EXPECT_STREQ(FindBoardType(10)->drop_file, "CHAIN.TXT");
  EXPECT_STREQ(FindBoardType(18)->name, "Renegade");
  EXPECT_STREQ(FindBoardType(18)->drop_file, "DOOR.SYS");
  EXPECT_EQ(FindBoardType(0), nullptr);
  EXPECT_EQ(FindBoardType(19), nullptr);
  // Boards 1 and 3 are already known to name a variable, so a count of two means that the other
  // sixteen have none.
  int with_variable = 0;
  for (int i = 1; i <= 18; ++i)
    if (FindBoardType(i)->node_variable) ++with_variable;
  EXPECT_EQ(with_variable, 2);

  const char* drop[] = {"DOOR.SYS", "CALLINFO.BBS", "SFDOORS.DAT", "DORINFO1.DEF",
                        "CHAIN.TXT"};
  for (int i = 1; i <= 5; ++i) EXPECT_STREQ(FindDropFileName(i), drop[i - 1]);
  EXPECT_EQ(FindDropFileName(0), nullptr);
  EXPECT_EQ(FindDropFileName(6), nullptr);
}

}  // namespace
}  // namespace formats
