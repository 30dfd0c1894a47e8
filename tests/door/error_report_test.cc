// The log's reason texts, logging on and off, the error handler and the
// error report on both screens and in RIDGE-C.ERR.
#include <gtest/gtest.h>

#include "door/output.h"
#include "door/session_end.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

using testing::DoorTest;

// Codes 2 to 10 and 99 have a text. The rest of the table checks that a code without one, be it a
// neighbour such as 1 or 11, negative or very large, gives an empty string and no failure.
TEST(ReasonText, EveryCode) {
  struct {
    int code;
    const char* text;
  } cases[] = {
      {2, "Already Played Today"},
      {3, "Quit Before Playing"},
      {4, "Normal Exit"},
      {5, "None ANSI - Aborted Game"},
      {6, "Selected No, To Time Adjustment"},
      {7, "No-Input Time-Out"},
      {8, "Carrier Dropped"},
      {9, "Time Limit Exceeded"},
      {10, "Forced Off By Sysop"},
      {99, "Maintenance Wait Abandoned"},
      {0, ""},
      {1, ""},
      {11, ""},
      {12, ""},
      {-1, ""},
      {32767, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReasonText(door::testing::TestProgram(), ExitReason{c.code}), c.text) << c.code;
}

class ErrorReportTest : public DoorTest {
 protected:
  // The log-in line and the clock are fixed here because the tests compare whole log and error
  // entries. The log shows this time as 14:03, the error file as 14:03:22.
  ErrorReportTest() {
    s.end.LogInLine = "IN: JOHN SMITH 14:02 12-25-1994 2400 Color";
    env.SetTime(1994, 12, 25, 14, 3, 22);
    NarrowWindow(s);  // a session's text window: rows 1-23
  }
  std::string ErrFile() { return env.FileText("RIDGE-C.ERR"); }
  // The end of the program arrives as a thrown ProgramEnd, so the test can go on and look at the
  // files and screens left behind. A body that returns normally fails the test here, even where
  // the caller ignores the status; -1 only fills the return value.
  int EndStatus(std::function<void()> body) {
    try {
      body();
    } catch (const platform::ProgramEnd& end) {
      return end.exit_status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
};

// The flag has to be the whole word: "N" and "LOGGING" write nothing, while lower-case "log" works
// as well as "LOG". UserLogOff returns to its caller, so two calls in a row leave two complete
// entries.
TEST_F(ErrorReportTest, LoggingOnlyWithLog) {
  for (const char* flag : {"NOLOG", "N", "", "LOGGING"}) {
    s.settings.LogFlag = flag;
    UserLogOff(s, kNormalExit);
    EXPECT_FALSE(env.Exists("RIDGE-C.LOG")) << flag;
  }
  s.settings.LogFlag = "log";
  UserLogOff(s, kMaintenanceWait);
  UserLogOff(s, ExitReason::kNone);
  EXPECT_EQ(env.FileText("RIDGE-C.LOG"),
            std::string(58, '=') + "\r\n" + s.end.LogInLine + "\r\nOUT: 14:03 Maintenance Wait Abandoned\r\n" +
                std::string(58, '=') + "\r\n" + s.end.LogInLine + "\r\nOUT: 14:03 \r\n")
      << "appended; a code without a text ends the line with the blank";
}

TEST_F(ErrorReportTest, LogIsWrittenUnderALockOnAMultiNodeBoard) {
  s.settings.LogFlag = "LOG";
  s.settings.MultiNode = true;
  UserLogOff(s, kNormalExit);
  EXPECT_EQ(env.locked_opens, 1);
}

TEST_F(ErrorReportTest, ReportOnBothScreensAndInTheErrorFile) {
  s.end.CurrentProc = "Dollar$";
  // From the window's last row every line break scrolls. The two report lines each end in one, so
  // they come to rest on rows 21 and 22, above the cursor's row.
  s.screen.Locate(23, 1);
  // An error report tells the board that something went wrong.
  EXPECT_EQ(EndStatus([&] { ErrorReport(s, platform::kFileNotFound); }), 1);
  // 23 empty lines scrolled the window; the two lines end at its foot.
  EXPECT_EQ(Row(21).substr(0, 14), "File not found");
  // The text is 51 characters long. Comparing 52 also requires a blank after the name, so nothing
  // may follow it on the screen.
  EXPECT_EQ(Row(22).substr(0, 52), "Please notify SYSOP of program failure in Ridgecard ");
  // Attribute 0x0F is bright white on black.
  EXPECT_EQ(s.screen.At(21, 1).attr, 0x0F);
  const std::string sent = Sent();
  EXPECT_NE(sent.find("File not found\r\n"), std::string::npos);
  EXPECT_NE(sent.find("Please notify SYSOP of program failure in Ridgecard\r\n"),
            std::string::npos);
  // The entry is compared byte for byte, spelling included. The second line takes its name from
  // CurrentProc as set before the report began.
  EXPECT_EQ(ErrFile(),
            "Ridgecard ERROR 53 on 12-25-1994 at 14:03:22\r\nLast Precedure Was: Dollar$\r\n");
  EXPECT_EQ(s.end.LastProc, "Dollar$");
  EXPECT_TRUE(env.line().closed);
  EXPECT_FALSE(env.Exists("RIDGE-C.LOG")) << "no log line";
}

// Codes 6, 75 and 255 share one text on the screen, so only the number in the error file tells
// them apart.
TEST_F(ErrorReportTest, ErrorTexts) {
  struct {
    int code;
    const char* text;
  } cases[] = {{57, "Comm Port I/O Error"}, {64, "Bad file name specified"},
               {53, "File not found"},      {70, "Permission denied"},
               {76, "Path Not Found"},      {255, "Unexplainable Error"},
               {6, "Unexplainable Error"},  {75, "Unexplainable Error"}};
  for (const auto& c : cases) {
    platform::FakeEnv fresh;
    // Each code needs its own session, because a session that has reported once goes straight to
    // the end the next time. This one never went through NarrowWindow, so the message stands on
    // row 23 and not on row 21.
    Session session(fresh, door::testing::TestProgram());
    session.caller.LocalMode = true;
    EndStatus([&] { ErrorReport(session, c.code); });
    EXPECT_EQ(session.screen.RowText(23).substr(0, std::string(c.text).size()), c.text) << c.code;
    // The blanks around the number matter: " ERROR 6 on " cannot be found in an entry for error
    // 76.
    EXPECT_NE(fresh.FileText("RIDGE-C.ERR").find(" ERROR " + std::to_string(c.code) + " on "),
              std::string::npos);
  }
}

TEST_F(ErrorReportTest, ReportsAreAppended) {
  // CurrentProc is still empty in this session, so its entry ends with the blank after the colon.
  EndStatus([&] { ErrorReport(s, 57); });
  platform::FakeEnv& e = env;
  // A second session over the same environment stands for a later run: the error file stays, while
  // the mark that a report was made starts afresh.
  Session second(e, door::testing::TestProgram());
  second.end.CurrentProc = "SerialPort$";
  EndStatus([&] { ErrorReport(second, 70); });
  EXPECT_EQ(ErrFile(),
            "Ridgecard ERROR 57 on 12-25-1994 at 14:03:22\r\nLast Precedure Was: \r\n"
            "Ridgecard ERROR 70 on 12-25-1994 at 14:03:22\r\nLast Precedure Was: SerialPort$\r\n");
}

TEST_F(ErrorReportTest, AFailureDuringTheReportEndsWithoutASecondReport) {
  s.settings.MultiNode = true;
  // 30 conflicts are more than the 25 retries, so opening the error file fails for good while the
  // report is being made.
  env.InjectConflicts("RIDGE-C.ERR", 30);
  EXPECT_EQ(EndStatus([&] { ErrorReport(s, 53); }), 1);
  EXPECT_FALSE(env.Exists("RIDGE-C.ERR"));
  // The flag marks that a report was begun, not that it reached the file. It has to be set before
  // the file is written, or a failure there would start another report.
  EXPECT_TRUE(s.end.ErrorReported);
  // Entered again (from the handler): straight to the end.
  Sent();
  EXPECT_EQ(EndStatus([&] { ErrorReport(s, 53); }), 1);
  EXPECT_EQ(Sent(), "");
}

TEST_F(ErrorReportTest, ErrorFileSharedAndConflictsRetried) {
  s.settings.MultiNode = true;
  // Two conflicts stay well below the retry limit, so the entry is still written.
  env.InjectConflicts("RIDGE-C.ERR", 2);
  EndStatus([&] { ErrorReport(s, 53); });
  EXPECT_NE(ErrFile().find("ERROR 53"), std::string::npos);
  EXPECT_GE(env.locked_opens, 1);
}

TEST_F(ErrorReportTest, ACallerWhoHasGoneStillGetsTheErrorRecorded) {
  // The line is lost before the report starts, so the report's own output meets a dropped carrier
  // and must carry on to the local screen and the file.
  env.line().carrier_lost = true;
  EndStatus([&] { ErrorReport(s, 53); });
  EXPECT_NE(ErrFile().find("ERROR 53"), std::string::npos);
  EXPECT_FALSE(env.Exists("RIDGE-C.LOG")) << "not turned into a Carrier Dropped end";
  EXPECT_NE(Row(21).find("File not found"), std::string::npos);
}

TEST_F(ErrorReportTest, StartUpFailuresShowTheirMessageOnly) {
  using enum StartupStep;
  for (StartupStep step : {kCommandLine, kConfiguration, kNoDropFile, kReadingDropFile, kTimeSet,
                           kUnknownDropFile}) {
    SCOPED_TRACE(static_cast<int>(step));
    platform::FakeEnv fresh;
    Session session(fresh, door::testing::TestProgram());
    session.caller.line = fresh.OpenLine(platform::LineRequest{}).line;
    session.caller.PortOpen = true;
    session.settings.LogFlag = "LOG";
    session.end.step = step;
    session.screen.Print("left over");
    try {
      ErrorHandler(session, platform::RunError(platform::kFileNotFound));
      ADD_FAILURE();
    } catch (const platform::ProgramEnd& end) {
      EXPECT_NE(end.exit_status, 0);
    }
    // The same steps do leave an entry in a later test, which supplies both a RIDGE-C.CFG and a
    // detail text. Neither is present here.
    EXPECT_FALSE(fresh.Exists("RIDGE-C.ERR"));
    EXPECT_FALSE(fresh.Exists("RIDGE-C.LOG"));
    EXPECT_EQ(session.screen.RowText(1).find("left over"), std::string::npos) << "cleared";
    EXPECT_TRUE(fresh.line().closed);
  }
}

TEST_F(ErrorReportTest, AStartUpFailureIsToldOnStandardErrorAndToAFossilCaller) {
  // The literal is split after \x1b because F is a hex digit and would be read as part of the
  // escape. The three bytes before "No" must not reach the caller, who gets only the words and a
  // line break.
  env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary({{15, "no drop", "\x1b" "F\x0e" "No drop file."}});
  // The session holds no open line at this point, only the FOSSIL state, so the handler has to get
  // the connection itself before it can send the message, and close it afterwards.
  s.caller.line.reset();
  s.caller.PortOpen = false;
  s.caller.fossil = FossilState::kAsked;
  s.end.step = StartupStep::kNoDropFile;
  EXPECT_EQ(EndStatus([&] {
              ErrorHandler(s, platform::RunError(platform::kFileNotFound, "DOOR.SYS: no drop file"));
            }),
            1);
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_EQ(env.errors[0], "Ridgecard: cannot start: DOOR.SYS: no drop file");
  // The caller's connection gets the message as plain text.
  EXPECT_EQ(env.line().TakeSent(), "No drop file.\r\n");
  EXPECT_TRUE(env.line().closed);
}

TEST_F(ErrorReportTest, AUtf8FossilCallerIsToldInUtf8) {
  env.FileText("RIDGE-C.SLB") =
      formats::LayOutLibrary({{15, "no drop", "\x05 No drop file \xcd\xcd \x05"}});
  s.caller.line.reset();
  s.caller.PortOpen = false;
  s.caller.fossil = FossilState::kAsked;
  s.caller.utf8_mode = true;
  s.end.step = StartupStep::kNoDropFile;
  EXPECT_EQ(EndStatus([&] {
              ErrorHandler(s, platform::RunError(platform::kFileNotFound, "DOOR.SYS: no drop file"));
            }),
            1);
  // Bytes 0x05 and 0xCD of the PC character set become U+2663 and U+2550. The blanks inside the
  // text are kept.
  EXPECT_EQ(env.line().TakeSent(), "\u2663 No drop file \u2550\u2550 \u2663\r\n");
}

TEST_F(ErrorReportTest, AConflictThatOutlastsItsRetriesIsReportedEvenDuringStartUp) {
  s.settings.MultiNode = true;
  s.end.step = StartupStep::kReadingDropFile;
  // The file must exist, so that the open fails with the sharing conflict, error 70, and not with
  // file not found.
  env.FileText("DOOR.SYS") = "COM1:\r\n";
  env.InjectConflicts("DOOR.SYS", 30);
  try {
    // The exception destroys proc before the catch block calls ErrorHandler, yet the report must
    // still name ParaInitialize. The name therefore has to outlive the unwinding.
    Proc proc(s, "ParaInitialize");
    platform::WithShareRetries(s.RetryPolicy(), [&] {
      env.Open("DOOR.SYS", platform::OpenMode::kRead, platform::Sharing::kDenyNone);
    });
    ADD_FAILURE() << "the conflict outlasted 25 retries";
  } catch (const platform::RunError& error) {
    EXPECT_EQ(EndStatus([&] { ErrorHandler(s, error); }), 1);
  }
  EXPECT_EQ(ErrFile().substr(0, 19), "Ridgecard ERROR 70 ");
  // The routine whose file operation failed, not the pause between retries.
  EXPECT_NE(ErrFile().find("\r\nLast Precedure Was: ParaInitialize\r\n"), std::string::npos);
}

TEST_F(ErrorReportTest, TheReportAndWhatFailedGoToStandardErrorAndTheErrorFile) {
  s.end.step = StartupStep::kDone;
  s.end.CurrentProc = "RecordVisit";
  EndStatus([&] {
    ErrorHandler(s, platform::RunError(platform::kPathFileAccess, "RIDGE-C.DAT: Is a directory"));
  });
  // What the local screen showed, which goes when the program ends.
  EXPECT_EQ(Row(23).substr(0, 19), "Unexplainable Error");
  // The first two lines repeat what the screen showed. The third adds the code, the routine and
  // the detail, which matters here because error 75 has no text of its own.
  EXPECT_EQ(env.errors, (std::vector<std::string>{
                            "Unexplainable Error",
                            "Please notify SYSOP of program failure in Ridgecard",
                            "Ridgecard: error 75 in RecordVisit: RIDGE-C.DAT: Is a directory"}));
  // A detail text becomes a third line of the entry. Without one the entry stops after the
  // routine's name.
  EXPECT_EQ(ErrFile(),
            "Ridgecard ERROR 75 on 12-25-1994 at 14:03:22\r\nLast Precedure Was: RecordVisit\r\n"
            "RIDGE-C.DAT: Is a directory\r\n");
  EXPECT_EQ(Sent().find("RIDGE-C.DAT"), std::string::npos) << "the caller is not told the file";
}

TEST_F(ErrorReportTest, AFullDiskStillLeavesTheReportOnStandardError) {
  s.end.CurrentProc = "SavePlayer";
  env.DenyAccess("RIDGE-C.ERR");  // the error file cannot be written either
  EndStatus([&] { ErrorReport(s, platform::kDiskFull, "RIDGE-C.DAT: No space left on device"); });
  // An assertion that stops the test, since the next line reads the third element.
  ASSERT_EQ(env.errors.size(), 3u);
  EXPECT_EQ(env.errors[2], "Ridgecard: error 61 in SavePlayer: RIDGE-C.DAT: No space left on device");
  EXPECT_FALSE(env.Exists("RIDGE-C.ERR"));
}

TEST_F(ErrorReportTest, StartUpFailuresTheSysopMustMendAreKeptInTheErrorFile) {
  using enum StartupStep;
  struct {
    StartupStep step;
    int code;
    const char* detail;
    bool kept;
  } cases[] = {
      {kReadingDropFile, 255, "DOOR.SYS line 19: the minutes left are no number", true},
      {kConfiguration, 255, "the node number \"1/../../tmp\" in NODE is no number from 1 to 250",
       true},
      {kTimeSet, 70, "the game's directory cannot be written: /bbs/game: Permission denied", true},
      {kUnknownDropFile, 255, "EXITINFO.BBS: unknown drop file", true},
      {kNoDropFile, 53, "DOOR.SYS: no drop file", false},  // the board has not written it yet
      {kCommandLine, 255, "the command line asks for help", false},
  };
  for (const auto& c : cases) {
    platform::FakeEnv fresh;
    fresh.SetTime(1994, 12, 25, 14, 3, 22);
    // Keep this file and the details in the table: the start-up test that has neither expects no
    // error file at all for these same steps.
    fresh.FileText("RIDGE-C.CFG") = "a game directory\r\n";
    Session session(fresh, door::testing::TestProgram());
    session.end.step = c.step;
    session.end.CurrentProc = "ParaInitialize";
    EndStatus([&] { ErrorHandler(session, platform::RunError(c.code, c.detail)); });
    const std::string entry = "Ridgecard ERROR " + std::to_string(c.code) +
                              " on 12-25-1994 at 14:03:22\r\nLast Precedure Was: ParaInitialize\r\n" +
                              c.detail + "\r\n";
    // For the cases not kept, the empty text stands for no entry at all.
    EXPECT_EQ(fresh.FileText("RIDGE-C.ERR"), c.kept ? entry : "") << static_cast<int>(c.step);
    // What a command-line failure prints on standard error is not compared here.
    if (c.step != kCommandLine) {
      EXPECT_EQ(fresh.errors, std::vector<std::string>{"Ridgecard: cannot start: " +
                                                       std::string(c.detail)});
    }
  }
}

TEST_F(ErrorReportTest, FailureAfterStartUpIsTheReport) {
  // kDone is what sends the handler to the full report and not to the start-up message. The entry
  // then has the same form as one from calling ErrorReport directly.
  s.end.step = StartupStep::kDone;
  s.end.CurrentProc = "ChangeColor";
  EndStatus([&] { ErrorHandler(s, platform::RunError(platform::kPathNotFound)); });
  EXPECT_EQ(ErrFile(),
            "Ridgecard ERROR 76 on 12-25-1994 at 14:03:22\r\nLast Precedure Was: ChangeColor\r\n");
}

}  // namespace
}  // namespace door
