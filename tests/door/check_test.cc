// What a call would get, on the fake Env: each file's state as the call
// would use it, and the door's part of the report with nothing opened or
// written.
#include "door/check.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/message_file.h"
#include "platform/fake_env.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

// Each row is a file's state met by one kind of use. A missing file is a problem only where the
// call cannot do without it: GONE passes as kReadIfThere and as kWritten, but not as kRead.
TEST(CheckReport, EachFileByHowTheCallUsesIt) {
  platform::FakeEnv env;
  env.FileText("HERE") = "x";
  env.FileText("SECRET") = "x";
  // The file exists but may not be opened, which keeps "not readable" apart from "not there".
  env.DenyAccess("SECRET");
  env.MakeDirectory("/ro");
  // Nothing new can be made in /ro, and what is already in it can be read but not written.
  env.read_only_directories.insert("/ro");
  env.FileText("/ro/KEPT") = "x";
  struct {
    const char* name;
    FileUse use;
    std::string line;  // "" for none
    std::string problem;
  } cases[] = {
      {"HERE", FileUse::kRead, "file: HERE: read: readable", ""},
      {"HERE", FileUse::kReadWritten, "file: HERE: read and written: readable and writable", ""},
      {"GONE", FileUse::kReadIfThere, "file: GONE: read: not there (nothing is shown)", ""},
      {"GONE", FileUse::kWritten, "file: GONE: written: not there yet, can be made", ""},
      {"GONE", FileUse::kRead, "", "problem: GONE: not there: put it there, or name the right one"},
      {"SECRET", FileUse::kRead, "file: SECRET: read: not readable",
       "problem: SECRET: cannot be read: let the door's account read it (its owner and mode)"},
      {"/ro/NEW", FileUse::kWritten, "file: /ro/NEW: written: not there, and cannot be made",
       "problem: /ro/NEW: cannot be made: let the door's account write it and its directory "
       "(owner and mode)"},
      {"/ro/KEPT", FileUse::kReadWritten,
       "file: /ro/KEPT: read and written: readable, not writable",
       "problem: /ro/KEPT: cannot be written: let the door's account write it and its directory "
       "(owner and mode)"},
      {"HERE", FileUse::kDevice, "file: HERE: read and written: readable and writable", ""},
      {"/dev/GONE", FileUse::kDevice, "",
       "problem: /dev/GONE: not there: put it there, or name the right one"},
  };
  for (const auto& c : cases) {
    // A new report for each row, since lines and the count of problems add up within one.
    CheckReport report;
    report.File(env, c.name, c.use);
    std::vector<std::string> wanted;
    if (!c.line.empty()) wanted.push_back(c.line);
    if (!c.problem.empty()) wanted.push_back(c.problem);
    EXPECT_EQ(report.lines(), wanted) << c.name;
    EXPECT_EQ(report.problems(), c.problem.empty() ? 0 : 1) << c.name;
  }
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

class CheckStartTest : public ::testing::Test {
 protected:
  // A start that succeeds, which the tests then spoil or change in one place or another. The
  // values in DOOR32.SYS come back in the report: descriptor 5, 50 minutes and, on its last line,
  // node 2.
  CheckStartTest() {
    env.FileText("RIDGE-C.CFG") = Lines({"The Ridge", "Sam Sysop", "N", "LOG", "Synchronet",
                                         "DOOR.SYS", "R.BLT", "R.ANB", "", "", "", "3", "2", "25"});
    env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary({{1, "opening", "Welcome"}});
    env.FileText("/bbs/node2/DOOR32.SYS") =
        Lines({"2", "5", "38400", "Mystic", "17", "J\xC3\xBCrgen", "Sparrow", "20", "50", "1", "2"});
  }

  // The report of a check with `command_line`; the check opens no line and
  // changes no file.
  std::vector<std::string> Check(const std::string& command_line, bool* started = nullptr) {
    // Names and contents are copied before the session exists and compared after the check, so a
    // file made, changed or removed by it fails the test.
    std::map<std::string, std::string> before;
    for (const std::string& name : env.FileNames()) before[name] = env.FileText(name);
    Session s(env, door::testing::TestProgram());
    s.command_line = door::testing::Args(command_line);
    CheckReport report;
    const bool read = CheckStart(s, report);
    // Both are needed: CheckStart can be asked for a verdict only together with the report, whose
    // problems also stop a call.
    if (started) *started = read && report.problems() == 0;
    std::map<std::string, std::string> after;
    for (const std::string& name : env.FileNames()) after[name] = env.FileText(name);
    EXPECT_EQ(after, before) << command_line;
    EXPECT_TRUE(env.line_requests.empty()) << command_line;
    return report.lines();
  }

  // Compares whole lines, so a wanted text that is merely the beginning of a reported line does
  // not count.
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  platform::FakeEnv env;
};

TEST_F(CheckStartTest, TheCallerAndTheLineAsTheCallWouldHaveThem) {
  bool started = false;
  // With --alias the caller is SPARROW, the drop file's alias in capitals; without it, further
  // down, the real name is used.
  const auto lines = Check("--dropfile /bbs/node2/DOOR32.SYS --stdio --alias", &started);
  EXPECT_TRUE(started);
  for (const char* wanted :
       {"node: 2", "drop file: /bbs/node2/DOOR32.SYS (DOOR32.SYS)", "caller: SPARROW",
        "alias: SPARROW (taken: ALIAS)", "minutes: 50", "emulation: ANSI colour",
        "line: the board's socket, descriptor 5, telnet; standard input and output are the "
        "caller's too",
        "file: RIDGE-C.SLB: read: readable", "message library: RIDGE-C.SLB, 1 entries",
        "game directory: writable"})
    EXPECT_TRUE(Has(lines, wanted)) << wanted;

  // The name as the board wrote it, in code page 437 and shown in UTF-8.
  EXPECT_TRUE(Has(Check("--dropfile /bbs/node2/DOOR32.SYS"), "caller: J\xC3\xBCRGEN"));
}

TEST_F(CheckStartTest, ABbsDevNamedByItsVariableNeedsNoNodeTable) {
  // The clock matters here: the drop file ends the caller's time at 14:52, so from 14:02 the
  // report must say 50 minutes.
  env.SetTime(1994, 12, 25, 14, 2, 0);
  std::string config = env.FileText("RIDGE-C.CFG");
  // Replaces the eight characters of "DOOR.SYS" in the configuration. If that name were ever taken
  // out of the fixture's file, find would give npos and replace would throw.
  config.replace(config.find("DOOR.SYS"), 8, "BBSDEV.DRP");
  env.FileText("RIDGE-C.CFG") = config;
  // The path reaches the check through this variable alone; the command line below names no drop
  // file.
  env.SetVar("BBSDEV_DRP", "/run/bbs/BBSDEV.DRP");
  env.FileText("/run/bbs/BBSDEV.DRP") =
      Lines({"1.0", "stdio", "", "jane doe", "u-17", "80", "25", "Y", "N", "",
             "1994-12-25T14:52:00Z", "UTF-8", "en", "Synchronet", "The Ridge", "Sam", "20", "4",
             "N"});
  bool started = false;
  const auto lines = Check("FOSSIL", &started);
  EXPECT_TRUE(started) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "line: standard input and output, UTF-8"));
  EXPECT_TRUE(Has(lines, "minutes: 50"));
  for (const std::string& l : lines) EXPECT_EQ(l.find("DOORINFO"), std::string::npos) << l;
}

TEST_F(CheckStartTest, TheNodesSerialDeviceMustBeThere) {
  env.FileText("/bbs/node2/DOOR.SYS") = Lines({"COM1:", "2400", "0", "2", "0", "0", "0", "0",
                                               "0", "mary jones", "0", "0", "0", "0", "0", "0",
                                               "0", "0", "30", "GR"});
  // Ties the drop file's COM1: to a device path. No such file exists yet, so the first check must
  // fail.
  env.SetVar("RC_COM1", "/dev/pts/7");
  // Set to the opposite of what is expected, so that a check that leaves the flag alone cannot
  // pass.
  bool started = true;
  auto lines = Check("--dropfile /bbs/node2/DOOR.SYS", &started);
  EXPECT_FALSE(started);
  EXPECT_TRUE(Has(lines, "line: the serial device /dev/pts/7 (port 03F8 of node 1)"))
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "problem: /dev/pts/7: not there: put it there, or name the right one"));

  // In the fake environment an empty file is enough for the device to be there; the same command
  // line now starts.
  env.FileText("/dev/pts/7") = "";
  lines = Check("--dropfile /bbs/node2/DOOR.SYS", &started);
  EXPECT_TRUE(started) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "file: /dev/pts/7: read and written: readable and writable"));
}

TEST_F(CheckStartTest, EachProblemIsNamedWithWhatToDo) {
  bool started = true;
  // Two faults at once, the missing library and the word "five" where the descriptor belongs: the
  // check has to go on after the first and report both.
  env.Remove("RIDGE-C.SLB");
  env.FileText("/bbs/node2/DOOR32.SYS") =
      Lines({"2", "five", "38400", "Mystic", "17", "Jane", "Sparrow", "20", "50", "1", "2"});
  const auto lines = Check("--dropfile /bbs/node2/DOOR32.SYS", &started);
  EXPECT_FALSE(started);
  std::vector<std::string> problems;
  // Keeps what stands before the advice. "problem: " is 9 characters long, so the search for the
  // next ": " starts behind it, and "problem: RIDGE-C.SLB: ..." is cut to "problem: RIDGE-C.SLB".
  for (const std::string& l : lines)
    if (l.rfind("problem: ", 0) == 0) problems.push_back(l.substr(0, l.find(": ", 9)));
  // The order counts too: the drop file's problem comes before the library's.
  EXPECT_EQ(problems, (std::vector<std::string>{"problem: /bbs/node2/DOOR32.SYS line 2",
                                                "problem: RIDGE-C.SLB"}));

  env.Remove("RIDGE-C.CFG");
  const auto bare = Check("", &started);
  EXPECT_FALSE(started);
  // Asserted, not just expected, because bare[0] must not be read from an empty report.
  ASSERT_FALSE(bare.empty());
  EXPECT_EQ(bare[0], "problem: RIDGE-C.CFG: no configuration in the game's directory: run "
                     "rc_setup there to write one (or name the directory with --data)");
}

}  // namespace
}  // namespace door
