// Session start-up on the fake Env: command line, configuration, node
// record, drop file, the caller's line, the RIP probe and the opening
// dialogue.
#include "door/startup.h"

#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "door/input.h"
#include "door/session_end.h"
#include "platform/fake_env.h"
#include "tests/door/door_fixture.h"
#include "formats/message_file.h"
#include "platform/run_error.h"

namespace door {
namespace {

// Lines 1-14 of a configuration; `drop` is line 6, `node_var` line 10.
std::string Config(const std::string& drop = "DOOR.SYS", const std::string& node_var = "",
                   const std::string& multi = "N") {
  const std::string lines[14] = {"The Ridge", "Sam Sysop", multi,     "LOG", "Synchronet",
                                 drop,        "R.BLT",     "R.ANB",   "Hi",  node_var,
                                 "",          "3",         "2",       "25"};
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Builds one fixed-width record: four hex digits of port, two characters of IRQ, then the node's
// directory. Records are joined without a separator, so the padding to 46 bytes is what places
// record n at byte (n - 1) * 46; record 3 starts at 92. A directory over 40 characters would be
// cut by the resize.
std::string NodeRecord(const std::string& port, const std::string& irq, const std::string& dir) {
  std::string r = port + irq + dir;
  r.resize(46, ' ');
  return r;
}

// A DOOR.SYS of 52 lines.
std::string DoorSys(const std::string& com = "COM1:", const std::string& graphics = "GR",
                    const std::string& minutes = "45", const std::string& name = "john smith") {
  std::string text;
  for (int n = 1; n <= 52; ++n) {
    std::string line = "0";
    if (n == 1) line = com;
    if (n == 2) line = "2400";
    if (n == 10) line = name;
    if (n == 19) line = minutes;
    if (n == 20) line = graphics;
    if (n == 36) line = "Jazzy";
    text += line + "\r\n";
  }
  return text;
}

// A DOOR32.SYS of 11 lines.
std::string Door32(const std::string& type, const std::string& handle = "5",
                   const std::string& node = "4", const std::string& emulation = "1") {
  const std::string lines[11] = {type,       handle, "38400", "Mystic 1.12", "17",  "jane doe",
                                 "Sparrow",  "20",   "50",    emulation,     node};
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// A BBSDEV.DRP of its 19 lines: a call on `type` (`parameter` its
// descriptor) of a terminal of `encoding`, logged off at `logoff` (UTC), on
// node 4.
std::string BbsDev(const std::string& type, const std::string& parameter,
                   const std::string& encoding = "IBM437",
                   const std::string& logoff = "1994-12-25T14:52:00Z") {
  const std::string lines[19] = {"1.0",    type,     parameter, "jane doe", "u-17",
                                 "80",     "25",     "Y",       "N",        "",
                                 logoff,   encoding, "en",      "Synchronet 3.22a",
                                 "The Ridge", "Sam Sysop", "20", "4", "Y"};
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Fixture that sets up a complete working installation on the fake Env, so a test changes just the
// piece it is about. The Env outlives the single runs: files, variables, line requests and the
// clock carry over from one Start to the next within a test, and tests clear what they count.
class StartupTest : public ::testing::Test {
 protected:
  // The session is built here too, not just in Start, because some tests set its command line or
  // screen and call RunSession, StartUp or ScrollBox without going through Start.
  StartupTest() : session(std::make_unique<Session>(env, door::testing::TestProgram())) {
    // The default configuration names no node variable, which means node 1: record 1, port 03F8,
    // and an empty directory, so DOOR.SYS is found by its bare name. Record 3 has its own
    // directory and the odd port 0001, so a test can tell from the port which record was used.
    env.FileText("RIDGE-C.CFG") = Config();
    env.FileText("DOORINFO.DAT") = NodeRecord("03F8", "4 ", "") + NodeRecord("02F8", "3 ", "") +
                                   NodeRecord("0001", "0 ", "/bbs/node3/");
    env.FileText("DOOR.SYS") = DoorSys();
    env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary({});  // entries without texts
    Guard(env);
  }

  // A start-up that waits for ever fails the test instead of hanging it.
  static void Guard(platform::FakeEnv& e) {
    // 36000 seconds of fake time is far beyond what these runs need. The plain runtime_error
    // matches none of the handlers in Start, so it leaves the test body and gtest reports it as a
    // failure.
    e.Schedule(36000, [] { throw std::runtime_error("start-up never ended"); });
  }

  // Runs StartUp; returns the failure's step, or -1 when start-up ended
  // normally, or -2 when it ended the program, or -3 when it ended the
  // session.
  // Each run is a fresh program run.
  int Start(const std::string& command_line = "") {
    // A new Session drops the caller, clock and screen state of the previous run, while the Env
    // stays. S() refers to this new object from here on, so a test must not hold a reference to
    // the old one across a call of Start.
    session = std::make_unique<Session>(env, door::testing::TestProgram());
    S().command_line = door::testing::Args(command_line);
    try {
      StartUp(S());
    } catch (const platform::RunError& e) {
      // Code and text are kept for the test to check after the run. They are not reset when a
      // later run succeeds, so they are meaningful just after a Start that returned a step.
      error_code = e.code();
      error_text = e.what();
      // The step is read from the session, where start-up records how far it has come. Among the
      // values the tests expect are 1 for the command line, 2 for the configuration, 3 for finding
      // the drop file and 4 for reading it. Steps are not negative here, which leaves -1 to -3
      // free for the other outcomes.
      return static_cast<int>(S().end.step);
    } catch (const platform::ProgramEnd&) {
      return -2;
    } catch (const SessionEnd&) {
      return -3;
    }
    return -1;
  }
  // Text of a row from `col` on.
  std::string Row(int row, int col = 1) { return S().screen.RowText(row).substr(col - 1); }
  // Takes the output away, so a second call returns just what was sent since the first. Tests call
  // it once and keep the string, or call it before a run to discard older output; reading
  // env.line().sent leaves the output in place.
  std::string Sent() { return env.line().TakeSent(); }
  void TypeLater(double seconds, const std::string& keys) {
    // The keys are captured by value because the action runs later, when the parameter no longer
    // exists. The delay counts from the current fake time, so a loop can call this before each
    // run.
    env.Schedule(seconds, [this, keys] { env.line().Type(keys); });
  }
  // A key on the sysop's keyboard once start-up waits for it (keys typed
  // before the question are dropped).
  void PressLater(double seconds, char key) {
    env.Schedule(seconds, [this, key] { env.fake_console().Press(key); });
  }

  Session& S() { return *session; }

  // Declared before `session` because the Session is built on this Env: members are constructed in
  // order and destroyed in reverse, so the Env exists for the whole life of the session.
  platform::FakeEnv env;
  std::unique_ptr<Session> session;
  int error_code = 0;
  std::string error_text;
};

// The LOCAL word alone makes this session: the caller's name comes from the configuration's sysop
// line, not from DOOR.SYS, which names John Smith here.
TEST_F(StartupTest, LocalSessionOnTheSysopsKeyboard) {
  PressLater(1.0, 'x');
  ASSERT_EQ(Start("LOCAL"), -1);
  EXPECT_TRUE(S().caller.LocalMode);
  EXPECT_FALSE(S().caller.PortOpen);
  // An empty request list shows that no port was even asked for, which is stronger than PortOpen
  // being false after a failed attempt.
  EXPECT_TRUE(env.line_requests.empty());
  EXPECT_EQ(S().caller.UserName, "SAM SYSOP");
  EXPECT_EQ(S().caller.BaudText, "Local");
  // A local session gets 99 minutes, and the end time is set five seconds short of them: 99 * 60 -
  // 5 = 5935 seconds.
  EXPECT_EQ(S().clock.EndTime - S().clock.StartTime, 99 * 60 - 5);
  EXPECT_EQ(S().term.graphics, GraphicsMode::kColour);
  EXPECT_EQ(S().end.step, StartupStep::kDone);
  EXPECT_EQ(S().end.LogInLine, "IN: SAM SYSOP 14:02 12-25-1994 Local Color");
  EXPECT_EQ(Row(24, 64).substr(0, 6), "KeyBrd");
  EXPECT_EQ(Row(23, 26).substr(0, 29), "* Press Any Key to continue *");
  // The prompt starts at column 26, and "* " fills columns 26 and 27, so column 28 is the first
  // cell of "Press ". The two colours are checked at the first cell of each piece.
  EXPECT_EQ(S().screen.At(23, 26).attr, 0x0E);  // "* " in yellow
  EXPECT_EQ(S().screen.At(23, 28).attr, 0x0F);  // "Press " in white
  EXPECT_TRUE(env.fake_console().keys.empty()) << "the key was read";
}

// Words are recognised in any letter case, with slashes or blanks between them, and even inside a
// longer word, as "xlocalx" shows. With ALIAS the local name shortens from "SAM SYSOP" to "SYSOP".
TEST_F(StartupTest, CommandLineWords) {
  struct Case {
    const char* line;
    bool local;
    // Compared with zero alone: any value but 0 means the fossil state is expected to be something
    // other than kOff, so -1 is no exact value to match.
    int fossil;
    bool split;
    bool alias;
    const char* name;
  } cases[] = {
      {"LOCAL", true, 0, false, false, "SAM SYSOP"},
      {"local alias", true, 0, false, true, "SYSOP"},
      {"LOCAL FOSSIL", true, -1, false, false, "SAM SYSOP"},
      {"/LOCAL/SPLIT", true, 0, true, false, "SAM SYSOP"},
      {"xlocalx", true, 0, false, false, "SAM SYSOP"},
  };
  for (const Case& c : cases) {
    // Each case has its own Env, holding no DOOR.SYS: a local session must come up without a drop
    // file. The fixture's Env would supply one and hide a lookup that should not happen.
    platform::FakeEnv fresh;
    fresh.FileText("RIDGE-C.CFG") = Config();
    fresh.FileText("DOORINFO.DAT") = NodeRecord("03F8", "4 ", "");
    fresh.FileText("RIDGE-C.SLB") = formats::LayOutLibrary({});
    fresh.Schedule(1.0, [&fresh] { fresh.fake_console().Press('x'); });
    Guard(fresh);
    Session session(fresh, door::testing::TestProgram());
    session.command_line = door::testing::Args(c.line);
    StartUp(session);
    EXPECT_EQ(session.caller.LocalMode, c.local) << c.line;
    // The FOSSIL word is remembered even when LOCAL is given, yet LOCAL still decides the session:
    // the last check finds no line request for any case.
    EXPECT_EQ(session.caller.fossil != FossilState::kOff, c.fossil != 0) << c.line;
    EXPECT_EQ(session.caller.SplitWipe, c.split) << c.line;
    EXPECT_EQ(session.caller.AliasMode, c.alias) << c.line;
    EXPECT_EQ(session.caller.UserName, c.name) << c.line;
    EXPECT_TRUE(fresh.line_requests.empty()) << c.line << ": no port in a local session";
  }
}

// The word must be spelled UTF8, in any case and beside other words; "UTF-8" with a hyphen is not
// recognised and leaves the mode off. The drop file here is DOOR.SYS, so the mode can come from
// nowhere but the command line.
TEST_F(StartupTest, Utf8WordForACallersUtf8Terminal) {
  struct Case {
    const char* line;
    bool utf8;
  } cases[] = {{"", false}, {"UTF8", true}, {"fossil utf8", true}, {"/Utf8/SPLIT", true},
               {"UTF-8", false}};
  for (const Case& c : cases) {
    // Typed three fake seconds in, when the key prompt is up. The RIP probe is unanswered in this
    // test, and keys that arrive before the first screen are discarded instead of answering the
    // prompt.
    TypeLater(3.0, "x");
    ASSERT_EQ(Start(c.line), -1) << c.line;
    EXPECT_EQ(S().caller.utf8_mode, c.utf8) << c.line;
    EXPECT_FALSE(S().caller.LocalMode) << c.line;
    // The prompt's frame of stars is plain text either way.
    EXPECT_NE(Sent().find("\x1b[23;26H* "), std::string::npos) << c.line;
  }
}

// SETUP and EDIT hand over to another program and end this one, hence the -2 for ProgramEnd. When
// both words are given SETUP wins, and either one wins over LOCAL.
TEST_F(StartupTest, CompanionProgramsRunAndEndTheProgram) {
  struct Case {
    const char* line;
    const char* program;
  } cases[] = {
      {"SETUP", "rc_setup"}, {"setup edit", "rc_setup"}, {"EDIT", "rc_edit"},
      {"Edit LOCAL", "rc_edit"},
  };
  for (const Case& c : cases) {
    // The list belongs to the Env and grows across runs, so it is emptied for the count of exactly
    // one program to hold in every case.
    env.programs_run.clear();
    EXPECT_EQ(Start(c.line), -2) << c.line;
    ASSERT_EQ(env.programs_run.size(), 1u) << c.line;
    EXPECT_EQ(env.programs_run[0].program, c.program) << c.line;
    EXPECT_TRUE(env.programs_run[0].args.empty());
    // The mode is local even when the command line does not say LOCAL, as with a bare "SETUP".
    EXPECT_TRUE(S().caller.LocalMode);
    EXPECT_TRUE(env.line_requests.empty());
  }
}

TEST_F(StartupTest, CompanionsAreLookedForBesideTheProgramFirst) {
  env.program_directory = "/opt/ridge";
  // An empty file is enough, since what counts is whether the name exists in the program's
  // directory. When it does, the program is run by its full path; otherwise the bare name is
  // passed on.
  env.FileText("/opt/ridge/rc_setup") = "";
  EXPECT_EQ(Start("SETUP"), -2);
  ASSERT_EQ(env.programs_run.size(), 1u);
  EXPECT_EQ(env.programs_run[0].program, "/opt/ridge/rc_setup");
  // rc_edit is not there: the PATH finds it.
  EXPECT_EQ(Start("EDIT"), -2);
  // Index 1, because the list still holds the SETUP run at index 0.
  EXPECT_EQ(env.programs_run[1].program, "rc_edit");
}

// With no words that put a caller on the connection, a missing configuration is treated as a first
// use: the setup program runs in local mode and the door ends, giving -2 and no error.
TEST_F(StartupTest, NoConfigurationRunsTheSetupProgram) {
  env.Remove("RIDGE-C.CFG");
  EXPECT_EQ(Start(""), -2);
  ASSERT_EQ(env.programs_run.size(), 1u);
  EXPECT_EQ(env.programs_run[0].program, "rc_setup");
  EXPECT_TRUE(S().caller.LocalMode);
}

TEST_F(StartupTest, NoConfigurationOnACallersConnectionIsRefused) {
  // The caller is on standard input/output: the setup program would be
  // theirs to use.
  env.Remove("RIDGE-C.CFG");
  // TELNET alone counts here as well, although it does not select the fossil port. The refusal is
  // an ordinary failure at step 2 with "file not found", so no companion program gets started.
  for (const char* words : {"FOSSIL", "fossil ALIAS", "TELNET"}) {
    EXPECT_EQ(Start(words), 2) << words;
    EXPECT_EQ(error_code, platform::kFileNotFound) << words;
  }
  EXPECT_TRUE(env.programs_run.empty());
}

// Goes through start-up in order and breaks one thing at a time, restoring it before the next
// part. The numbers returned are the values of the session's step, so moving work from one step to
// another changes what these lines expect.
TEST_F(StartupTest, FailuresByStep) {
  EXPECT_EQ(Start("?"), 1) << "help";
  EXPECT_EQ(Start(" ? "), 1);
  EXPECT_EQ(Start("--help"), 1) << "the help words of Linux";
  EXPECT_EQ(Start("-h"), 1);

  // Set back to false below, or later runs that start a companion would fail for this reason
  // instead of their own.
  env.program_missing = true;
  EXPECT_EQ(Start("SETUP"), 1) << "a companion that cannot be started";
  env.program_missing = false;

  // Three lines where the reader needs fourteen: a short file is an error of the configuration
  // step and does not fall back to defaults or to the setup program, unlike a missing one.
  env.FileText("RIDGE-C.CFG") = "only\r\nthree\r\nlines\r\n";
  EXPECT_EQ(Start(""), 2) << "configuration cut short";
  env.FileText("RIDGE-C.CFG") = Config("DOOR.SYS", "NODE");
  // The node table holds three records, so 9 is a well-formed number without a record. It fails in
  // the same step as "junk", which is no number at all.
  env.SetVar("NODE", "9");
  EXPECT_EQ(Start(""), 2) << "no record for node 9";
  env.SetVar("NODE", "junk");
  EXPECT_EQ(Start(""), 2) << "a node number that is no number";
  // Chosen for its low 32 bits: -4294967295 + 4294967296 = 1, so a parser that narrowed the value
  // to 32 bits would take it for node 1 and start normally.
  env.SetVar("NODE", "-4294967295");
  EXPECT_EQ(Start(""), 2) << "a node number far below 1 is no record";
  // Back to a configuration without a node variable. NODE is still set to a bad value, but nothing
  // reads it now, so the following failures come from the drop file.
  env.FileText("RIDGE-C.CFG") = Config();

  env.Remove("DOOR.SYS");
  EXPECT_EQ(Start(""), 3) << "drop file missing";
  EXPECT_EQ(error_code, platform::kFileNotFound);

  env.FileText("DOOR.SYS") = "COM1:\r\n2400\r\n";
  EXPECT_EQ(Start(""), 4) << "drop file too short";
  env.FileText("DOOR.SYS") = DoorSys("COM1:", "GR", "plenty");
  EXPECT_EQ(Start(""), 4) << "time that is no number";
  // The length of 9 is given because the text begins with a zero byte, and without it the string
  // would be empty. The noise is a line of its own, so every line of the valid DOOR.SYS behind it
  // moves down by one.
  env.FileText("DOOR.SYS") = std::string("\x00\x01\xfe\xff\x1b[2J\x00", 9) + "\r\n" + DoorSys();
  EXPECT_EQ(Start(""), 4) << "binary noise";
  // A name of 100000 characters must be refused as a damaged drop file rather than cut short and
  // accepted.
  env.FileText("DOOR.SYS") = DoorSys("COM1:", "GR", "45", std::string(100000, 'A'));
  EXPECT_EQ(Start(""), 4) << "very long line";

  // The type is decided by the file's name, so this fails at step 10 as an unknown type whatever
  // the contents are.
  env.FileText("RIDGE-C.CFG") = Config("EXITINFO.BBS");
  env.FileText("EXITINFO.BBS") = "whatever\r\n";
  EXPECT_EQ(Start(""), 10) << "unknown drop file type";
  EXPECT_EQ(error_code, platform::kProgramOwn);

  env.FileText("RIDGE-C.CFG") = Config("DORINFO1.DEF");
  env.FileText("DORINFO1.DEF") =
      "The Ridge\r\nSAM\r\nSYSOP\r\nCOM1\r\n9600\r\n0\r\nJOHN\r\nSMITH\r\nCity\r\n1\r\n30\r\n60\r\n";
  EXPECT_EQ(Start(""), 8) << "a DORINFO speed line without a blank";
  // The list was not cleared in this test, so it covers all the runs above: none of these failures
  // came after a request for the caller's line.
  EXPECT_TRUE(env.line_requests.empty());
}

TEST_F(StartupTest, RemoteCallOnTheNodesPort) {
  TypeLater(3.0, "x");
  ASSERT_EQ(Start(""), -1);
  EXPECT_FALSE(S().caller.LocalMode);
  EXPECT_TRUE(S().caller.PortOpen);
  ASSERT_EQ(env.line_requests.size(), 1u);
  EXPECT_FALSE(env.line_requests[0].fossil);
  // The record stores the port as hex text, so "03F8" must arrive as 0x3F8, which is 1016, and not
  // as a decimal reading of its digits.
  EXPECT_EQ(env.line_requests[0].port, 0x3F8);
  EXPECT_EQ(env.line_requests[0].irq, 4);
  EXPECT_EQ(S().caller.UserName, "JOHN SMITH");
  EXPECT_EQ(S().caller.BaudText, "2400");
  EXPECT_EQ(S().caller.NodeNumber, "1");
  EXPECT_EQ(S().clock.EndTime - S().clock.StartTime, 45 * 60 - 5);
  EXPECT_EQ(S().end.LogInLine, "IN: JOHN SMITH 14:02 12-25-1994 2400 Color");
  EXPECT_EQ(Row(24, 2).substr(0, 19), "Baud: 2400 / Node 1");
  EXPECT_EQ(Row(24, 64).substr(0, 6), "      ") << "no KeyBrd indicator";
  // Kept in a variable because Sent empties the buffer, and both the start of the output and the
  // later prompt are checked.
  const std::string sent = Sent();
  EXPECT_EQ(sent.substr(0, 3), "\x1b[!") << "the RIP probe comes first";
  EXPECT_NE(sent.find("\x1b[23;26H* "), std::string::npos) << "the caller sees the prompt";
  EXPECT_EQ(S().end.step, StartupStep::kDone);
}

TEST_F(StartupTest, ALineDroppedBeforeTheOpeningScreenIsLoggedWithItsCaller) {
  // The caller has gone by the time the RIP probe waits for its answer.
  env.line().carrier_lost = true;
  // RunSession is used instead of Start because it also closes the session: the lost carrier
  // becomes an OUT line in the log and the result 0, where Start would just report the exception.
  EXPECT_EQ(RunSession(S(), [&] { StartUp(S()); }), 0);
  EXPECT_EQ(env.FileText("RIDGE-C.LOG"), std::string(58, '=') +
                                             "\r\nIN: JOHN SMITH 14:02 12-25-1994 2400 Color\r\n"
                                             "OUT: 14:02 Carrier Dropped\r\n");
}

TEST_F(StartupTest, DropFileFoundInTheNodesDirectoryInAnyCase) {
  env.FileText("RIDGE-C.CFG") = Config("DOOR.SYS", "PCBNODE");
  // The blanks around 3 are dropped before the number is used, so the status line and NodeNumber
  // show a bare "3".
  env.SetVar("PCBNODE", " 3 ");
  // The fixture's DOOR.SYS is still there with another name in it, so "NODE THREE" proves that the
  // node's directory was searched. The path kept afterwards is the spelling on disk, door.sys, not
  // the DOOR.SYS of the configuration.
  env.FileText("/bbs/node3/door.sys") = DoorSys("COM1:", "GR", "45", "node three");
  TypeLater(3.0, "x");
  ASSERT_EQ(Start(""), -1);
  EXPECT_EQ(S().caller.NodeNumber, "3");
  EXPECT_EQ(S().caller.DropFilePath, "/bbs/node3/door.sys");
  EXPECT_EQ(S().caller.UserName, "NODE THREE");
  EXPECT_EQ(env.line_requests[0].port, 1) << "record 3 holds 0001";
  EXPECT_EQ(Row(24, 2).substr(0, 19), "Baud: 2400 / Node 3");
}

// The configuration names a variable that is not set. That is no error, unlike a variable holding
// a bad number: record 1 is used, with its port 0x3F8.
TEST_F(StartupTest, UndefinedNodeVariableIsNodeOne) {
  env.FileText("RIDGE-C.CFG") = Config("DOOR.SYS", "PCBNODE");
  TypeLater(3.0, "x");
  ASSERT_EQ(Start(""), -1);
  EXPECT_EQ(S().caller.NodeNumber, "1");
  EXPECT_EQ(env.line_requests[0].port, 0x3F8);
}

// COM0: on the first line makes the call local without any word on the command line. The name
// still comes from the drop file, while the speed becomes "Local" in place of its 2400.
TEST_F(StartupTest, DropFileSaysLocal) {
  env.FileText("DOOR.SYS") = DoorSys("COM0:", "GR", "150");
  PressLater(1.0, 'x');
  ASSERT_EQ(Start(""), -1);
  EXPECT_TRUE(S().caller.LocalMode);
  EXPECT_FALSE(S().caller.PortOpen);
  EXPECT_TRUE(env.line_requests.empty());
  EXPECT_EQ(S().caller.BaudText, "Local");
  EXPECT_EQ(S().caller.UserName, "JOHN SMITH");
  EXPECT_EQ(S().clock.EndTime - S().clock.StartTime, 99 * 60 - 5) << "150 minutes are cut to 99";
  EXPECT_EQ(S().end.LogInLine, "IN: JOHN SMITH 14:02 12-25-1994 Local Color");
}

TEST_F(StartupTest, AliasFromDoorSys) {
  PressLater(1.0, 'x');
  env.FileText("DOOR.SYS") = DoorSys("COM0:");
  ASSERT_EQ(Start("ALIAS"), -1);
  EXPECT_EQ(S().caller.UserName, "JAZZY");
}

TEST_F(StartupTest, FossilDriverAnswers) {
  TypeLater(5.0, "x");
  ASSERT_EQ(Start("FOSSIL"), -1);
  ASSERT_EQ(env.line_requests.size(), 1u);
  EXPECT_TRUE(env.line_requests[0].fossil);
  EXPECT_EQ(S().caller.FossilMode, 6484);
  EXPECT_TRUE(S().caller.PortOpen);
  // The "F" behind the speed marks a fossil call on the status line and pushes the node two
  // columns to the right.
  EXPECT_EQ(Row(24, 2).substr(0, 21), "Baud: 2400 F / Node 1");
}

// Type 2 hands over a socket and type 1 some other open descriptor; both are passed on by handle,
// so no port or driver is involved. The FOSSIL word changes neither of these, and just marks
// standard input/output as the caller's.
TEST_F(StartupTest, Door32TelnetCallOnTheBoardsSocket) {
  struct Case {
    const char* command_line;
    const char* type;
    bool socket;
  } cases[] = {
      {"", "2", true},
      {"FOSSIL", "2", true},  // the board has opened the line: no driver to ask
      {"", "1", false},
      {"TELNET", "1", false},
  };
  for (const Case& c : cases) {
    // Emptied for each case, as the single request of this run is then at index 0.
    env.line_requests.clear();
    env.FileText("RIDGE-C.CFG") = Config("DOOR32.SYS");
    env.FileText("door32.sys") = Door32(c.type);  // found in any case
    TypeLater(3.0, "x");
    ASSERT_EQ(Start(c.command_line), -1) << c.command_line << c.type;
    ASSERT_EQ(env.line_requests.size(), 1u);
    const platform::LineRequest& r = env.line_requests[0];
    EXPECT_EQ(r.handle, 5) << c.type;
    EXPECT_EQ(r.handle_is_socket, c.socket) << c.type;
    // A type 2 socket implies the telnet protocol, while type 1 has it just with the TELNET word.
    // The command line is wrapped in a std::string because comparing two char pointers would
    // compare addresses.
    EXPECT_EQ(r.telnet, c.socket || std::string(c.command_line) == "TELNET") << c.type;
    EXPECT_FALSE(r.fossil) << c.command_line;
    EXPECT_EQ(r.stdio_is_callers, std::string(c.command_line) == "FOSSIL")
        << "standard input/output are the caller's, never the sysop's console";
    EXPECT_TRUE(S().caller.PortOpen);
    EXPECT_FALSE(S().caller.LocalMode);
    // The FOSSIL word was on the command line in one case, yet the state ends as kOff: once the
    // drop file supplies an open line, the word must not send start-up to a driver.
    EXPECT_EQ(S().caller.fossil, FossilState::kOff);
    EXPECT_EQ(S().caller.UserName, "JANE DOE");
    EXPECT_EQ(S().caller.BaudText, "38400");
    EXPECT_EQ(S().caller.NodeNumber, "4") << "the board's node when no variable names one";
    EXPECT_EQ(S().clock.EndTime - S().clock.StartTime, 50 * 60 - 5);
    EXPECT_EQ(Row(24, 2).substr(0, 20), "Baud: 38400 / Node 4") << c.command_line;
    EXPECT_EQ(S().end.LogInLine, "IN: JANE DOE 14:02 12-25-1994 38400 Color");
    EXPECT_EQ(Row(1).find("Fossil"), std::string::npos);
  }
}

// A BBSDEV.DRP names the caller's line and the terminal's encoding: the
// encoding is the call's, with the UTF8 word or without, from the first
// screen on.
TEST_F(StartupTest, BbsDevNamesTheLineAndTheEncoding) {
  struct Case {
    const char* command_line;
    const char* type;
    const char* parameter;
    const char* encoding;
    // Expected:
    bool fossil;
    int handle;
    // Two rules differ from what one might expect: a socket from BBSDEV.DRP does not imply telnet
    // as DOOR32.SYS type 2 does, it needs the TELNET word; and `utf8` follows the file's encoding,
    // so the UTF8 word with IBM437 gives false.
    bool socket, telnet, utf8;
    const char* status;
  } cases[] = {
      {"", "stdio", "", "UTF-8", true, -1, false, false, true, "Baud: stdio F / Node 4"},
      {"UTF8", "stdio", "", "IBM437", true, -1, false, false, false, "Baud: stdio F / Node 4"},
      {"TELNET", "stdio", "", "ibm437", true, -1, false, true, false, "Baud: stdio F / Node 4"},
      {"", "socket", "5", "UTF-8", false, 5, true, false, true, "Baud: socket / Node 4"},
      {"FOSSIL TELNET", "socket", "5", "IBM437", false, 5, true, true, false,
       "Baud: socket / Node 4"},
      {"FOSSIL", "serial", "7", "IBM437", false, 7, false, false, false, "Baud: serial / Node 4"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.command_line) + " " + c.type + " " + c.encoding;
    // Each run moves the fake clock on, and the logoff time is absolute, so without this the later
    // cases would have fewer than 50 minutes.
    env.SetTime(1994, 12, 25, 14, 2, 0);  // the board's logoff time is 50 minutes away
    env.line_requests.clear();
    env.FileText("RIDGE-C.CFG") = Config("BBSDEV.DRP");
    env.FileText("bbsdev.drp") = BbsDev(c.type, c.parameter, c.encoding);  // found in any case
    // The opening screen draws a frame of the PC's box lines.
    env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary({{.number = 1, .text = "\xC9\xCD\xBB"}});
    // Discards the output of the previous case; otherwise its box characters could satisfy the
    // search below.
    Sent();
    TypeLater(3.0, "x");
    ASSERT_EQ(Start(c.command_line), -1) << what;
    ASSERT_EQ(env.line_requests.size(), 1u) << what;
    const platform::LineRequest& r = env.line_requests[0];
    EXPECT_EQ(r.fossil, c.fossil) << what;
    EXPECT_EQ(r.handle, c.handle) << what;
    EXPECT_EQ(r.handle_is_socket, c.socket) << what;
    EXPECT_EQ(r.telnet, c.telnet) << what;
    EXPECT_EQ(S().caller.utf8_mode, c.utf8) << what;
    const std::string sent = Sent();
    // The library text is the same in each case. For a UTF-8 terminal the bytes C9 CD BB must
    // leave as U+2554, U+2550 and U+2557, and for IBM437 they must leave unchanged.
    EXPECT_NE(sent.find(c.utf8 ? "\u2554\u2550\u2557" : "\xC9\xCD\xBB"), std::string::npos)
        << what;
    EXPECT_FALSE(S().caller.LocalMode) << what;
    EXPECT_EQ(S().caller.UserName, "JANE DOE") << what;
    EXPECT_EQ(S().caller.NodeNumber, "4") << "the board's node when no variable names one";
    EXPECT_EQ(S().clock.EndTime - S().clock.StartTime, 50 * 60 - 5) << what;
    EXPECT_EQ(Row(24, 2).substr(0, std::string(c.status).size()), c.status) << what;
    // A BBSDEV.DRP call shows its line type where other calls show the speed, in the log as well
    // as on the status line.
    EXPECT_EQ(S().end.LogInLine, std::string("IN: JANE DOE 14:02 12-25-1994 ") + c.type + " Color");
  }
}

// The minutes are those from now to the board's logoff time, which is UTC
// whatever the local clock's zone; a time passed leaves none.
TEST_F(StartupTest, BbsDevMinutesFromTheLogoffTime) {
  struct Case {
    // Seconds ahead of UTC. With 3600 the local 14:02 is 13:02 UTC, so a logoff at 13:47Z leaves
    // 45 minutes; comparing it with the local clock directly would find it already passed.
    int utc_offset;  // of the local clock, which shows 14:02:00
    const char* logoff;
    int minutes;
  } cases[] = {
      {0, "1994-12-25T14:52:00Z", 50},
      {0, "1994-12-25T14:52:59Z", 50},       // rounded down
      {3600, "1994-12-25T13:47:00Z", 45},    // an hour ahead of UTC: 13:02 there
      {-18000, "1994-12-25T19:32:00Z", 30},  // five hours behind: 19:02 there
      {0, "1994-12-26T00:00:00Z", 99},       // as any drop file's minutes, at most 99
      {0, "", 99},                           // no logoff time
      {0, "1994-12-25T14:02:30Z", 0},
      {0, "1994-12-25T13:00:00Z", 0},        // passed
  };
  env.FileText("RIDGE-C.CFG") = Config("BBSDEV.DRP");
  for (const Case& c : cases) {
    env.SetUtcOffset(c.utc_offset);
    // Sets the local clock back to 14:02:00 for each case, since the previous run has used some
    // seconds and the results are whole minutes rounded down.
    env.SetTime(1994, 12, 25, 14, 2, 0);
    env.FileText("BBSDEV.DRP") = BbsDev("socket", "5", "IBM437", c.logoff);
    TypeLater(3.0, "x");
    ASSERT_EQ(Start(""), -1) << c.logoff;
    // With no minutes left the end time lies five seconds before the start: 0 * 60 - 5 = -5.
    EXPECT_EQ(S().clock.EndTime - S().clock.StartTime, c.minutes * 60 - 5) << c.logoff;
    // Start-up itself still finishes normally with -1 in the cases of 0 minutes; the session just
    // carries the reason kTimeLimit out of it.
    EXPECT_EQ(S().end.reason == ExitReason::kTimeLimit, c.minutes == 0)
        << c.logoff << ": the time limit ends the call once the game begins";
  }
}

// A board names its BBSDEV.DRP in BBSDEV_DRP, wherever it has written it.
TEST_F(StartupTest, BbsDevFoundThroughTheBoardsVariable) {
  env.FileText("RIDGE-C.CFG") = Config("BBSDEV.DRP");
  env.FileText("/run/sbbs/node7/BBSDEV.DRP") = BbsDev("socket", "9");
  env.SetVar("BBSDEV_DRP", "/run/sbbs/node7/BBSDEV.DRP");
  // A copy of the table, put back further down: the run with an empty variable needs record 1 to
  // look in the node's directory.
  const std::string node_table = env.FileText("DOORINFO.DAT");
  env.Remove("DOORINFO.DAT");  // not needed to find it
  TypeLater(3.0, "x");
  ASSERT_EQ(Start(""), -1) << error_text;
  EXPECT_EQ(S().caller.DropFilePath, "/run/sbbs/node7/BBSDEV.DRP");
  // back() picks the latest request, as the list is not cleared between the runs of this test.
  EXPECT_EQ(env.line_requests.back().handle, 9);
  EXPECT_EQ(S().caller.NodeNumber, "4");

  // The drop file on the command line wins over the variable.
  env.FileText("/bbs/BBSDEV.DRP") = BbsDev("socket", "11");
  TypeLater(3.0, "x");
  ASSERT_EQ(Start("--dropfile /bbs/BBSDEV.DRP"), -1) << error_text;
  EXPECT_EQ(env.line_requests.back().handle, 11);
  env.FileText("DOORINFO.DAT") = node_table;

  // A variable that names no file: the drop file is missing.
  env.SetVar("BBSDEV_DRP", "/run/sbbs/node8/BBSDEV.DRP");
  EXPECT_EQ(Start(""), 3);
  EXPECT_EQ(error_text, "/run/sbbs/node8/BBSDEV.DRP: no drop file");

  // An empty variable, or none: the node's directory.
  env.FileText("BBSDEV.DRP") = BbsDev("socket", "6");
  // A variable set to an empty text is treated like one that is not set, so the bare BBSDEV.DRP of
  // record 1's empty directory is read, with handle 6.
  env.SetVar("BBSDEV_DRP", "");
  TypeLater(3.0, "x");
  ASSERT_EQ(Start(""), -1);
  EXPECT_EQ(S().caller.DropFilePath, "BBSDEV.DRP");
  EXPECT_EQ(env.line_requests.back().handle, 6);

  // The variable is BBSDEV.DRP's alone.
  env.SetVar("BBSDEV_DRP", "/run/sbbs/node7/BBSDEV.DRP");
  env.FileText("RIDGE-C.CFG") = Config("DOOR.SYS");
  TypeLater(3.0, "x");
  ASSERT_EQ(Start(""), -1);
  EXPECT_EQ(S().caller.DropFilePath, "DOOR.SYS");

  // A damaged file is named with its path and line.
  env.FileText("RIDGE-C.CFG") = Config("BBSDEV.DRP");
  env.FileText("/run/sbbs/node7/BBSDEV.DRP") = BbsDev("fossil", "0");
  env.line_requests.clear();
  EXPECT_EQ(Start(""), 4);
  EXPECT_EQ(error_text,
            "/run/sbbs/node7/BBSDEV.DRP line 2: the line type \"fossil\" is none a Linux door "
            "can use (local, stdio, socket or serial)");
  EXPECT_TRUE(env.line_requests.empty()) << "no line opened for it";
}

TEST_F(StartupTest, Door32NodeVariableAliasLocalAndPlainText) {
  env.FileText("RIDGE-C.CFG") = Config("DOOR32.SYS", "PCBNODE");
  env.SetVar("PCBNODE", "3");
  // The file says node 9 and the variable says 3, so the two can be told apart. Emulation "0"
  // reports no graphics, which brings up the colour question instead of the key prompt.
  env.FileText("/bbs/node3/DOOR32.SYS") = Door32("2", "6", "9", "0");
  // Answers the colour question, not a key prompt. A lower-case c is accepted and gives kColour.
  TypeLater(3.0, "c");
  ASSERT_EQ(Start("ALIAS"), -1);
  EXPECT_EQ(S().caller.NodeNumber, "3") << "the variable that found the drop file wins";
  EXPECT_EQ(S().caller.UserName, "SPARROW");
  EXPECT_EQ(env.line_requests[0].handle, 6);
  EXPECT_EQ(S().term.graphics, GraphicsMode::kColour) << "asked, and C answered";

  env.line_requests.clear();
  env.FileText("RIDGE-C.CFG") = Config("DOOR32.SYS");
  env.FileText("DOOR32.SYS") = Door32("0", "garbage");
  PressLater(1.0, 'x');
  ASSERT_EQ(Start(""), -1);
  EXPECT_TRUE(S().caller.LocalMode);
  EXPECT_EQ(S().caller.BaudText, "Local");
  EXPECT_TRUE(env.line_requests.empty());
}

// The drop file named on the command line: no node table and no node
// variable are needed to find it.
TEST_F(StartupTest, TheDropFileNamedOnTheCommandLine) {
  env.Remove("DOORINFO.DAT");
  // The configured name is a type different from the files named below. The type is taken from the
  // name on the command line, so CHAIN.TXT must not matter.
  env.FileText("RIDGE-C.CFG") = Config("CHAIN.TXT", "NODE");
  env.SetVar("NODE", "junk");  // not looked at
  env.FileText("/bbs/node3/Door.Sys") = DoorSys("COM1:", "GR", "45", "node three");
  env.FileText("/bbs/node3/door32.sys") = Door32("2", "6", "4");
  struct {
    const char* command_line;
    const char* node;      // on the status line
    int port;              // the port asked for, when the node's own
    int handle;            // the descriptor asked for, else -1
  } cases[] = {
      // The node's port, from the record a new node table holds for it.
      {"--dropfile /bbs/node3/DOOR.SYS", "1", 0x3F8, -1},
      {"-d /bbs/node3/door.sys -n 3", "3", 0x3E8, -1},
      // The board's socket; the node is the drop file's, else --node.
      {"--dropfile /bbs/node3/DOOR32.SYS", "4", 0, 6},
      {"--dropfile /bbs/node3/DOOR32.SYS --node 9", "9", 0, 6},
  };
  for (const auto& c : cases) {
    env.line_requests.clear();
    TypeLater(3.0, "x");
    ASSERT_EQ(Start(c.command_line), -1) << c.command_line << ": " << error_text;
    EXPECT_EQ(S().caller.NodeNumber, c.node) << c.command_line;
    // The blank after the number keeps node "9" from matching a longer number that starts with the
    // same digit.
    EXPECT_NE(Row(24).find("/ Node " + std::string(c.node) + " "), std::string::npos) << Row(24);
    ASSERT_EQ(env.line_requests.size(), 1u);
    EXPECT_EQ(env.line_requests[0].handle, c.handle) << c.command_line;
    // A request by handle has no port to compare, so the port is checked just for the DOOR.SYS
    // cases.
    if (c.handle < 0) {
      EXPECT_EQ(env.line_requests[0].port, c.port) << c.command_line;
    }
  }
  // The file on disk is spelled in small letters while the command line had capitals: the stored
  // path is the real one.
  EXPECT_EQ(S().caller.DropFilePath, "/bbs/node3/door32.sys");

  // With a node table, the node's record names its port.
  env.FileText("DOORINFO.DAT") = NodeRecord("03F8", "4 ", "") + NodeRecord("02F8", "3 ", "") +
                                 NodeRecord("0001", "0 ", "/elsewhere/");
  env.line_requests.clear();
  TypeLater(3.0, "x");
  ASSERT_EQ(Start("-d /bbs/node3/DOOR.SYS -n 3"), -1);
  EXPECT_EQ(env.line_requests[0].port, 1);
  EXPECT_EQ(S().caller.DropFilePath, "/bbs/node3/Door.Sys");

  // On standard input/output the node's port is not looked for.
  env.Remove("DOORINFO.DAT");
  env.line_requests.clear();
  TypeLater(5.0, "x");
  // Node 200 is accepted without a node table: it just labels the call, as standard input/output
  // needs no port from a record.
  ASSERT_EQ(Start("--dropfile /bbs/node3/DOOR.SYS --node 200 --stdio"), -1) << error_text;
  EXPECT_TRUE(env.line_requests[0].fossil);
  EXPECT_EQ(S().caller.NodeNumber, "200");

  env.line_requests.clear();
  EXPECT_EQ(Start("--dropfile /bbs/node4/DOOR.SYS"), 3) << "drop file missing";
  env.FileText("/bbs/BBSDEV.DRP") = "whatever\r\n";
  EXPECT_EQ(Start("--dropfile /bbs/BBSDEV.DRP --stdio"), 4);
  EXPECT_EQ(error_text, "/bbs/BBSDEV.DRP line 1: the version \"whatever\" is no MAJOR.MINOR");
  EXPECT_TRUE(env.line_requests.empty());

  // A BBSDEV.DRP by its name: its line and its node.
  env.FileText("/bbs/node3/bbsdev.drp") = BbsDev("socket", "8");
  TypeLater(3.0, "x");
  ASSERT_EQ(Start("--dropfile /bbs/node3/BBSDEV.DRP"), -1) << error_text;
  EXPECT_EQ(env.line_requests[0].handle, 8);
  EXPECT_EQ(S().caller.NodeNumber, "4");
}

TEST_F(StartupTest, TheNodeOnTheCommandLineChoosesTheNodesRecord) {
  env.FileText("RIDGE-C.CFG") = Config("DOOR.SYS", "NODE");
  // Variable and command line disagree on purpose. Following the variable would lead to record 2,
  // whose port is 0x2F8 and whose directory is empty.
  env.SetVar("NODE", "2");
  env.FileText("/bbs/node3/DOOR.SYS") = DoorSys("COM1:", "GR", "45", "node three");
  TypeLater(3.0, "x");
  ASSERT_EQ(Start("--node 3"), -1) << error_text;
  EXPECT_EQ(S().caller.NodeNumber, "3") << "--node wins over the variable";
  EXPECT_EQ(S().caller.UserName, "NODE THREE");
  EXPECT_EQ(env.line_requests[0].port, 1);
}

TEST_F(StartupTest, Door32WithoutAUsableHandleIsADamagedDropFile) {
  env.FileText("RIDGE-C.CFG") = Config("DOOR32.SYS");
  // Three ways for the handle to be unusable: empty, no number, and negative. Each is caught while
  // the drop file is read, step 4, so no line is requested with a bad descriptor.
  for (const char* handle : {"", "COM1", "-3"}) {
    env.FileText("DOOR32.SYS") = Door32("2", handle);
    EXPECT_EQ(Start(""), 4) << handle;
    EXPECT_EQ(error_code, platform::kProgramOwn);
    EXPECT_TRUE(env.line_requests.empty());
  }
  env.FileText("DOOR32.SYS") = Door32("7");
  EXPECT_EQ(Start(""), 4) << "a comm type of no kind";
}

TEST_F(StartupTest, TelnetWordOnTheFossilPort) {
  TypeLater(5.0, "x");
  ASSERT_EQ(Start("FOSSIL TELNET"), -1);
  ASSERT_EQ(env.line_requests.size(), 1u);
  EXPECT_TRUE(env.line_requests[0].fossil);
  // The telnet flag goes with the fossil request itself. The handle stays -1, as DOOR.SYS supplies
  // no descriptor.
  EXPECT_TRUE(env.line_requests[0].telnet);
  EXPECT_EQ(env.line_requests[0].handle, -1);
  EXPECT_EQ(S().caller.FossilMode, 6484);
  EXPECT_EQ(S().caller.NodeNumber, "1");
}

TEST_F(StartupTest, NoFossilDriverIsTheFullErrorReport) {
  // An answer of 0 means no driver is there, and the same 0 appears in the message "Fossil Error
  // #0".
  env.fossil_answer = 0;
  const double before = env.Timer();
  ASSERT_EQ(Start("FOSSIL"), 0) << "step 0: the error report, not a start-up message";
  EXPECT_EQ(error_code, platform::kProgramOwn);
  EXPECT_EQ(Row(1).substr(0, 43), "Fossil Error #0 / Shutting Down Door...    ");
  EXPECT_EQ(Row(2).substr(0, 46), "Try Door Using Standard COM Port Addressing...");
  // The two lines stay up for five fake seconds so that someone at the screen can read them before
  // the door closes.
  EXPECT_NEAR(env.Timer() - before, 5.0, 0.1);
  EXPECT_FALSE(S().caller.PortOpen);

  // Nobody is there to read the lines: the board has its node back at once.
  env.fake_console().has_terminal = false;
  const double again = env.Timer();
  ASSERT_EQ(Start("FOSSIL"), 0);
  EXPECT_EQ(Row(2).substr(0, 46), "Try Door Using Standard COM Port Addressing...");
  EXPECT_NEAR(env.Timer() - again, 0.0, 0.001);
}

TEST_F(StartupTest, ALocalCallWithoutTheSysopsTerminalIsRefused) {
  env.fake_console().has_terminal = false;
  // The program ends itself with a message, -2, instead of failing at a step. No log file may
  // appear, since no call took place.
  EXPECT_EQ(Start("LOCAL"), -2);
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_NE(env.errors[0].find("a local session needs the sysop's terminal"), std::string::npos);
  EXPECT_FALSE(env.Exists("RIDGE-C.LOG"));

  // The drop file says the call is local, and there is no terminal either.
  env.errors.clear();
  // The same refusal has to come when it is the drop file that makes the call local, which is
  // known later than the LOCAL word.
  env.FileText("DOOR.SYS") = DoorSys("COM0:");
  EXPECT_EQ(Start(""), -2);
  EXPECT_EQ(env.errors.size(), 1u);
}

TEST_F(StartupTest, TheNodeNumberIsAPlainNumberOfTheNodeTable) {
  std::string table;
  // 250 records, so the highest node number allowed has a record and 251 is the first one past the
  // limit.
  for (int n = 1; n <= 250; ++n) table += NodeRecord("03F8", "4 ", "");
  env.FileText("DOORINFO.DAT") = table;
  env.FileText("RIDGE-C.CFG") = Config("DOOR.SYS", "NODE");
  struct {
    const char* value;
    const char* node;  // nullptr: start-up fails with the configuration's step
  } cases[] = {
      {"1/../../tmp", nullptr}, {"0", nullptr},    {"251", nullptr}, {"3x", nullptr},
      {"-1", nullptr},          {"2\x1b", nullptr}, {" 7 ", "7"},     {"007", "7"},
      {"250", "250"},
  };
  for (const auto& c : cases) {
    env.SetVar("NODE", c.value);
    env.line_requests.clear();
    if (!c.node) {
      EXPECT_EQ(Start(""), 2) << c.value;
      EXPECT_NE(error_text.find(" in NODE is no number from 1 to 250"), std::string::npos)
          << error_text;
      // The value with the escape byte is quoted in the error text, which may end up on a
      // terminal, so that byte must not be passed through.
      EXPECT_EQ(error_text.find('\x1b'), std::string::npos) << "shown without its control byte";
      EXPECT_TRUE(env.line_requests.empty()) << c.value;
      continue;
    }
    TypeLater(3.0, "x");
    ASSERT_EQ(Start(""), -1) << c.value;
    EXPECT_EQ(S().caller.NodeNumber, c.node);
    // "Baud: 2400 " is eleven characters, which puts the slash at offset 11. A number not brought
    // to its plain form would change the text that follows it.
    EXPECT_EQ(Row(24, 2).find("/ Node " + std::string(c.node) + " "), 11u) << Row(24);
  }

  // The board's node in DOOR32.SYS: the drop file is damaged.
  env.FileText("RIDGE-C.CFG") = Config("DOOR32.SYS");
  env.FileText("DOOR32.SYS") = Door32("2", "5", "1/../../tmp");
  env.line_requests.clear();
  EXPECT_EQ(Start(""), 4);
  EXPECT_EQ(error_text, "DOOR32.SYS line 11: the node number is no number from 1 to 250");
  EXPECT_TRUE(env.line_requests.empty());
}

TEST_F(StartupTest, ADamagedDropFileIsNamedWithItsLine) {
  env.FileText("DOOR.SYS") = DoorSys("COM1:", "GR", "abc");
  EXPECT_EQ(Start(""), 4);
  EXPECT_EQ(error_text, "DOOR.SYS line 19: the minutes left are no number");
  env.FileText("DOOR.SYS") = "COM1:\r\n2400\r\n";
  EXPECT_EQ(Start(""), 4);
  EXPECT_EQ(error_text, "DOOR.SYS line 10: missing: the file ends after line 2");
}

// A board with no socket to hand its door (Synchronet's "Standard" I/O
// writes DOOR32.SYS line 1 = 0, line 2 = -1) runs it on the caller's
// connection all the same: the call is remote, with its limits, and the
// caller never gets the sysop's keys or status lines.
TEST_F(StartupTest, ADropFileSayingLocalOnTheCallersConnectionIsARemoteCall) {
  struct {
    const char* command_line;
    const char* drop;
    std::string text;
    const char* speed;
    bool fossil;
  } cases[] = {
      {"FOSSIL", "DOOR32.SYS", Door32("0", "-1"), "38400", true},
      {"fossil utf8", "DOOR32.SYS", Door32("0", "-1"), "38400", true},
      {"FOSSIL", "DOOR.SYS", DoorSys("COM0:"), "2400", true},
      {"FOSSIL TELNET", "DOOR.SYS", DoorSys("COM0:"), "2400", true},
      {"TELNET", "DOOR.SYS", DoorSys("COM0:"), "2400", false},
      {"FOSSIL", "BBSDEV.DRP", BbsDev("local", "", "IBM437", "1994-12-25T14:47:00Z"), "local",
       true},
  };
  for (const auto& c : cases) {
    env.SetTime(1994, 12, 25, 14, 2, 0);  // a BBSDEV.DRP's logoff time is 45 minutes away
    env.FileText("RIDGE-C.CFG") = Config(c.drop);
    env.FileText(c.drop) = c.text;
    env.line_requests.clear();
    Sent();
    // The caller tries the sysop's F2 and F10 at the key prompt.
    TypeLater(7.0, "\x1bOQ\x1b[21~x");
    ASSERT_EQ(Start(c.command_line), -1) << c.command_line << " " << c.drop;
    EXPECT_FALSE(S().caller.LocalMode) << c.command_line;
    EXPECT_TRUE(S().caller.PortOpen);
    ASSERT_EQ(env.line_requests.size(), 1u);
    EXPECT_EQ(env.line_requests[0].fossil, c.fossil) << c.command_line;
    EXPECT_EQ(S().caller.BaudText, c.speed);
    // The fifth character tells the files apart: it is '3' in DOOR32.SYS, with 50 minutes or 2995
    // seconds. DOOR.SYS and BBSDEV.DRP have '.' and 'E' there and give 45 minutes, or 2695
    // seconds.
    EXPECT_EQ(S().clock.EndTime - S().clock.StartTime, (c.drop[4] == '3' ? 50 : 45) * 60 - 5)
        << "the drop file's minutes, not a local call's 99, and F2 took none";
    EXPECT_EQ(S().end.LogInLine, "IN: " + S().caller.UserName + " 14:02 12-25-1994 " + c.speed +
                                     " Color");
    EXPECT_EQ(Row(24, 64).substr(0, 6), "      ") << "no KeyBrd indicator";
    const std::string sent = Sent();
    // The status line exists on the session's screen, but it is drawn for the sysop alone and must
    // not reach the line.
    EXPECT_EQ(sent.find("Baud:"), std::string::npos) << "no status lines for the caller";
    EXPECT_NE(sent.find("Press "), std::string::npos);
    EXPECT_EQ(S().end.log_note, std::string("NOTE: ") + c.drop +
                                    " says the call is local, but the caller is on standard "
                                    "input/output: taken as a remote call");
  }
  // Logged once, between the call's IN and OUT lines.
  UserLogOff(S(), kNormalExit);
  EXPECT_EQ(env.FileText("RIDGE-C.LOG"), std::string(58, '=') + "\r\n" + S().end.LogInLine +
                                             "\r\n" + S().end.log_note +
                                             "\r\nOUT: 14:02 Normal Exit\r\n");

  // The sysop at a terminal of his own stays local.
  env.line_requests.clear();
  PressLater(1.0, 'x');
  // LOCAL on the command line is stronger than FOSSIL: no line is requested and no note is made,
  // as nothing was reinterpreted.
  ASSERT_EQ(Start("LOCAL FOSSIL"), -1);
  EXPECT_TRUE(S().caller.LocalMode);
  EXPECT_TRUE(env.line_requests.empty());
  EXPECT_EQ(S().end.log_note, "");
}

TEST_F(StartupTest, AGameDirectoryThatCannotBeWrittenEndsTheStartFirst) {
  // The empty name stands for the game's own directory, which the error text shows as ".".
  env.read_only_directories.insert("");
  for (const char* command_line : {"", "LOCAL"}) {
    Sent();
    // Remote and local starts both fail at step 8, before anything is drawn or sent: the checks
    // below find no output to the caller and an empty status row.
    EXPECT_EQ(Start(command_line), 8) << command_line;
    EXPECT_EQ(error_code, platform::kPermissionDenied);
    EXPECT_EQ(error_text, "the game's directory cannot be written: .: Permission denied");
    EXPECT_EQ(Sent(), "") << "the caller is shown nothing before the start-up message";
    EXPECT_EQ(Row(24), std::string(80, ' ')) << "no status lines yet";
  }
}

TEST_F(StartupTest, AFossilStartWithoutAConnectionSaysWhy) {
  env.fossil_answer = 0;
  // The reason standard input/output cannot be used is added to the general "no FOSSIL driver
  // answered", so the person who set up the door learns what to change.
  env.stdio_trouble = "standard input is a regular file, not the caller's connection";
  // Set on the session directly, since RunSession does what Start leaves out: it turns the failure
  // into a message in env.errors and the exit code 1.
  S().command_line = door::testing::Args("FOSSIL");
  EXPECT_EQ(RunSession(S(), [&] { StartUp(S()); }), 1);
  ASSERT_FALSE(env.errors.empty());
  EXPECT_EQ(env.errors.back(),
            "Ridgecard: error 255 in ParaInitialize: no FOSSIL driver answered: standard input "
            "is a regular file, not the caller's connection");
}

TEST_F(StartupTest, AConfigurationThatCannotBeReadIsToldToTheCallerOnStandardIo) {
  // The caller is on standard input/output from the command line on, before
  // the configuration is read: he is told, in his terminal's encoding.
  env.FileText("RIDGE-C.SLB") =
      formats::LayOutLibrary({{13, "bad configuration", "\xcd Cannot start \xcd"}});
  env.FileText("RIDGE-C.CFG") = "only\r\nthree\r\nlines\r\n";
  const struct {
    const char* command_line;
    std::string told;
  } cases[] = {
      {"FOSSIL", "\xcd Cannot start \xcd\r\n"},
      {"--stdio --dropfile DOOR.SYS --node 2", "\xcd Cannot start \xcd\r\n"},
      {"--stdio --utf8 --dropfile DOOR.SYS", "\u2550 Cannot start \u2550\r\n"},
      {"FOSSIL UTF8", "\u2550 Cannot start \u2550\r\n"},
  };
  for (const auto& c : cases) {
    // A new session per case, built by hand because the run goes through RunSession and not Start.
    session = std::make_unique<Session>(env, door::testing::TestProgram());
    S().command_line = door::testing::Args(c.command_line);
    EXPECT_EQ(RunSession(S(), [&] { StartUp(S()); }), 1) << c.command_line;
    // Compared as a whole: the caller gets this one line and no details of the failure, and Sent
    // also empties the buffer for the next case.
    EXPECT_EQ(Sent(), c.told) << c.command_line;
  }
}

TEST_F(StartupTest, AMissingDataEditorIsSaidNotTheUsage) {
  // Text 10 is planted so that a wrong fall back to the usage would be found on the screen. A
  // missing companion fails at step 1, as the help words do.
  env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary({{10, "usage", "THE USAGE"}});
  env.program_missing = true;
  EXPECT_EQ(RunSession(S(), [&] {
              S().command_line = door::testing::Args("EDIT");
              StartUp(S());
            }),
            1);
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_EQ(env.errors[0], "Ridgecard: no data editor: rc_edit: cannot be started");
  // On the screen the message starts with a capital and without the program's name, and the
  // comparison covers the first 40 columns.
  EXPECT_EQ(Row(1).substr(0, 40), "No data editor: rc_edit: cannot be start");
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(Row(row).find("THE USAGE"), std::string::npos);
  EXPECT_FALSE(env.Exists("RIDGE-C.ERR"));
}

// DOOR.SYS says "NG", so the caller is asked. Keys that are no answer are passed over: the x
// before C and the 7 before a. C gives colour, m mono, and a gives up the game.
TEST_F(StartupTest, ColourQuestion) {
  struct Case {
    const char* keys;
    GraphicsMode graphics;
    ExitReason exit_reason;
  } cases[] = {{"xC", GraphicsMode::kColour, kNone},
               {"m", GraphicsMode::kMono, kNone},
               {"7a", GraphicsMode::kPlain, kNoneAnsi}};
  for (const Case& c : cases) {
    platform::FakeEnv fresh;
    fresh.FileText("RIDGE-C.CFG") = Config();
    fresh.FileText("DOORINFO.DAT") = NodeRecord("03F8", "4 ", "");
    fresh.FileText("RIDGE-C.SLB") = formats::LayOutLibrary({});
    fresh.FileText("DOOR.SYS") = DoorSys("COM1:", "NG");
    // Capturing the case by reference holds because the action runs during RunSession, within the
    // same turn of the loop.
    fresh.Schedule(3.0, [&fresh, &c] { fresh.line().Type(c.keys); });
    Guard(fresh);
    Session session(fresh, door::testing::TestProgram());
    session.settings.LogFlag = "LOG";
    RunSession(session, [&] { StartUp(session); });
    EXPECT_EQ(session.term.graphics, c.graphics) << c.keys;
    EXPECT_EQ(session.end.reason, c.exit_reason) << c.keys;
    // Mono even for the caller who then chose colour: the log line is composed from the drop file
    // before the question is asked.
    EXPECT_EQ(session.end.LogInLine, "IN: JOHN SMITH 14:02 12-25-1994 2400 Mono") << c.keys;
    // The answer to the question already shows that the caller is there, so no further key is
    // waited for.
    EXPECT_EQ(session.screen.RowText(23).find("Press Any Key"), std::string::npos)
        << "no key prompt after the question";
    if (c.exit_reason != kNone) {
      EXPECT_NE(fresh.FileText("RIDGE-C.LOG").find("OUT: 14:02 None ANSI - Aborted Game"),
                std::string::npos);
    }
  }
}

TEST_F(StartupTest, ShortenedTimeQuestion) {
  env.FileText("RIDGE-C.CFG") = Config("DOOR.SYS", "", "Y");
  env.SetTime(1994, 12, 25, 23, 30, 0);
  TypeLater(3.0, "y");
  ASSERT_EQ(Start(""), -1);
  EXPECT_EQ(S().clock.AdjustedMinutes, 30);
  EXPECT_EQ(S().screen.RowText(23).find("Press Any Key"), std::string::npos);

  platform::FakeEnv fresh;
  fresh.FileText("RIDGE-C.CFG") = Config("DOOR.SYS", "", "Y");
  fresh.FileText("DOORINFO.DAT") = NodeRecord("03F8", "4 ", "");
  fresh.FileText("RIDGE-C.SLB") = formats::LayOutLibrary({});
  fresh.FileText("DOOR.SYS") = DoorSys();
  fresh.SetTime(1994, 12, 25, 23, 30, 0);
  // The q is no answer and is skipped; the N then declines the shortened time and ends the session
  // with kSelectedNoTime.
  fresh.Schedule(3.0, [&fresh] { fresh.line().Type("qN"); });
  Guard(fresh);
  Session session(fresh, door::testing::TestProgram());
  EXPECT_NE(RunSession(session, [&] { StartUp(session); }), -1);
  EXPECT_EQ(session.end.reason, kSelectedNoTime);
}

TEST_F(StartupTest, RipTerminalIsAnnounced) {
  // The reply is waiting before the probe is sent. It has no position answer behind it, so the
  // probe waits its full second before the notice appears.
  env.line().Type("RIPSCRIP015400");
  TypeLater(3.0, "x");
  // The notice shows for a second, until the status lines clear the screen.
  std::string notice;
  // One second of probe and one of notice: 1.5 seconds falls in the middle of the time the notice
  // is shown. Reading the row after Start would be too late, as the screen has been cleared by
  // then.
  env.Schedule(1.5, [&] { notice = Row(1); });
  ASSERT_EQ(Start(""), -1);
  EXPECT_EQ(notice.substr(0, 29), "RIPTerm v01.54.00 Detected...");
  const std::string sent = Sent();
  EXPECT_NE(sent.find("!|w0000270N02|1K|#|#|#\r"), std::string::npos);
  // The reply must be used up completely, or its letters would be taken as keys by the prompt.
  EXPECT_FALSE(env.line().DataWaiting());
}

TEST_F(StartupTest, NoRipReplyLeavesTheScreenAlone) {
  env.line().Type("garbage");
  TypeLater(3.0, "x");
  ASSERT_EQ(Start(""), -1);
  EXPECT_EQ(Sent().find("!|w0000"), std::string::npos);
  EXPECT_EQ(S().screen.RowText(1).find("RIPTerm"), std::string::npos);
}

// How long start-up keeps the caller waiting for the first screen: the RIP
// probe's wait, ended by the answer to the position request that follows
// it, and the notes for the sysop's eyes, skipped without his terminal.
struct FirstScreenCase {
  const char* name;
  const char* command_line;
  bool sysop_terminal;
  const char* answer;  // the terminal's, as soon as the probe has come
  double later_at;     // seconds after that, the rest of it (0: none)
  const char* later;
  // A value of 1.0 has two possible causes: the probe waiting its full second for a position
  // answer that does not come, or a note held for one second because the sysop's terminal is
  // there.
  double first_screen;  // seconds on the fake clock from the start
  bool rip;
};

// gtest finds this by the parameter's type and shows a failing case by its name instead of dumping
// the bytes of the struct.
void PrintTo(const FirstScreenCase& c, std::ostream* out) { *out << c.name; }

// Inherits the whole fixture, including its time guard, and adds just the parameter.
class FirstScreenTest : public StartupTest,
                        public ::testing::WithParamInterface<FirstScreenCase> {};

TEST_P(FirstScreenTest, AsSoonAsTheTerminalHasAnswered) {
  const FirstScreenCase& c = GetParam();
  SCOPED_TRACE(c.name);
  // The RIP query followed at once by the cursor position request. A terminal without RIP may
  // still answer the second part, which tells start-up that nothing more will come.
  const std::string probe = "\x1b[!\x1b[6n";
  env.fake_console().has_terminal = c.sysop_terminal;
  TypeLater(3.0, "x");
  // Every millisecond: the terminal answers once the probe has come, and
  // the time is noted when the caller is first sent more than the probe.
  bool answered = false;
  double first_screen = -1;
  // A std::function, because the action has to name itself in order to schedule its next turn. It
  // works on the local variables of this test by reference, which live until Start has returned.
  std::function<void()> look = [&] {
    if (!answered && env.line().sent.find(probe) != std::string::npos) {
      answered = true;
      env.line().Type(c.answer);
      if (c.later_at > 0) TypeLater(c.later_at, c.later);
    }
    // The first byte beyond the probe counts as the first screen. The time is noted and the
    // function returns without scheduling itself again, so the value is not overwritten.
    if (env.line().sent.size() > probe.size()) {
      first_screen = env.Monotonic();
      return;
    }
    env.Schedule(0.001, look);
  };
  env.Schedule(0.001, look);

  ASSERT_EQ(Start(c.command_line), -1);
  // Read from the line directly and not through Sent, so that the complete output since the start
  // is compared.
  const std::string sent = env.line().sent;
  EXPECT_EQ(sent.substr(0, probe.size()), probe) << "the probe comes first";
  // The look comes once a millisecond, so both the answer and the measurement can lag by a
  // millisecond each; 0.0025 allows for the two.
  EXPECT_NEAR(first_screen, c.first_screen, 0.0025);
  EXPECT_EQ(sent.find("!|w0000270N02|1K|#|#|#\r") != std::string::npos, c.rip);
  // Nothing of the answers, nor what the caller typed before the screen,
  // is a key: the prompt waits for the caller's "x".
  EXPECT_GE(env.Monotonic(), 3.0);
}

// In the split answer the rest arrives after 0.2 seconds, so the screen does too. A broken answer
// does not spoil a proper one behind it, while sequences that merely resemble it, with a number
// missing or a wrong final letter, leave the wait at its full second.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstScreenTest,
    ::testing::Values(
        FirstScreenCase{"a terminal that answers nothing", "", true, "", 0, "", 1.0, false},
        FirstScreenCase{"one that answers the position only", "", true, "\x1b[24;80R", 0, "",
                        0.0, false},
        FirstScreenCase{"the answer in pieces", "", true, "\x1b[24;", 0.2, "80R", 0.2, false},
        FirstScreenCase{"a RIP terminal that answers both", "", false,
                        "RIPSCRIP015400\x1b[1;1R", 0, "", 0.0, true},
        FirstScreenCase{"the same with the sysop there to read the note", "", true,
                        "RIPSCRIP015400\x1b[1;1R", 0, "", 1.0, true},
        FirstScreenCase{"a RIP terminal that answers RIP only", "", false, "RIPSCRIP015400", 0,
                        "", 1.0, true},
        FirstScreenCase{"keys typed behind the answer", "", false, "\x1b[24;80Rzz\x1b[A", 0, "",
                        0.0, false},
        FirstScreenCase{"a broken answer, then the answer", "", false, "\x1b[24\x1b[24;80R", 0,
                        "", 0.0, false},
        FirstScreenCase{"no answer but look-alikes", "", true, "\x1b[24;R\x1b[;80R\x1b[24;80S",
                        0, "", 1.0, false},
        FirstScreenCase{"a FOSSIL call", "FOSSIL", false, "\x1b[24;80R", 0, "", 0.0, false},
        FirstScreenCase{"a FOSSIL call with the sysop's terminal", "FOSSIL", true,
                        "\x1b[24;80R", 0, "", 1.0, false},
        FirstScreenCase{"a FOSSIL call to a terminal that answers nothing", "FOSSIL", false, "",
                        0, "", 1.0, false}));

TEST_F(StartupTest, RipNoteNamesTheVersionBeforeThePositionAnswer) {
  env.line().Type("RIPSCRIP015400\x1b[24;80R");
  TypeLater(3.0, "x");
  std::string notice;
  // Half a second is early enough here because the position answer ends the probe at once, so the
  // notice starts at 0 seconds rather than at 1. The version must be read without the position
  // answer that follows it in the same input.
  env.Schedule(0.5, [&] { notice = Row(1); });
  ASSERT_EQ(Start(""), -1);
  EXPECT_EQ(notice.substr(0, 29), "RIPTerm v01.54.00 Detected...");
}

// Three results are kept apart: nullopt when the reply shows no RIP terminal, an empty text when
// it does but the version is not in the expected form, and the version itself. Six digits are
// split in pairs, so 015410 gives v01.54.10; five or seven digits give the empty text.
TEST(RipVersion, TextFromTheReply) {
  struct {
    const char* reply;
    std::optional<std::string> version;
  } cases[] = {
      {"RIPSCRIP015400", "v01.54.00"}, {"ripscrip015410", "v01.54.10"},
      {"RIPSCRIP01540", ""},           {"RIPSCRIP0154000", ""},
      {"RIPSCRIP", ""},                {"\x1b[0mRIPSCRIP015400", ""},
      {"", std::nullopt},              {"ANSI", std::nullopt},
      {"RIPSCRI", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RipVersionText(c.reply), c.version) << c.reply;
}

TEST_F(StartupTest, SplitWipeClearsTheMiddleRowsLocallyOnly) {
  // Start is not used, so the split runs on the fixture's own session and an exception from
  // StartUp would fail the test directly.
  S().command_line = door::testing::Args("LOCAL SPLIT");
  PressLater(1.0, 'x');
  StartUp(S());
  for (int row = 3; row <= 16; ++row) {
    EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
    // The first and last columns stand for the whole row: the wipe has to reach both edges and
    // leave the normal attribute 7 there.
    EXPECT_EQ(S().screen.At(row, 1).attr, 7);
    EXPECT_EQ(S().screen.At(row, 80).attr, 7);
  }
  EXPECT_EQ(Row(23, 26).substr(0, 5), "* Pre") << "row 23 is left alone";
}

TEST_F(StartupTest, ScrollBoxSlidesBothHalvesOut) {
  // Each row gets the same letters, so row 2 can serve as the pattern for row 17 too. Letters that
  // change from column to column would reveal a row that had been shifted but not cleared.
  for (int row = 1; row <= 20; ++row)
    for (int col = 1; col <= 80; ++col)
      S().screen.Set(row, col, platform::Cell{static_cast<uint8_t>('A' + col % 26), 0x1F});
  const std::string row2 = Row(2);
  ScrollBox(S());
  for (int row = 3; row <= 16; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(Row(2), row2);
  // Rows 2 and 17 border the box of rows 3 to 16 and must come through unchanged.
  EXPECT_EQ(Row(17), row2);
  EXPECT_TRUE(env.line().sent.empty());
}

TEST_F(StartupTest, ScrollBoxTakesTimeOnlyWithTheSysopsTerminal) {
  for (const bool sysop_terminal : {true, false}) {
    SCOPED_TRACE(sysop_terminal ? "a sysop's terminal" : "none");
    env.fake_console().has_terminal = sysop_terminal;
    // Puts something into the box again for each turn, so the blank row below shows that the wipe
    // took place even when it takes no time.
    S().screen.Set(5, 5, platform::Cell{'X', 0x1F});
    const double before = env.Monotonic();
    ScrollBox(S());
    // Forty steps of 0.02 seconds are 0.8 seconds, one step for each column of half an 80-column
    // row. Without a terminal the result is the same, with no delay at all.
    EXPECT_NEAR(env.Monotonic() - before, sysop_terminal ? 40 * 0.02 : 0.0, 1e-9);
    EXPECT_EQ(Row(5), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace door
