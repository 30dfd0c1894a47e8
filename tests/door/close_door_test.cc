/*
 * Checks how CloseDoor ends a call: what becomes of the screen, whether the records are updated,
 * the goodbye lines, and the log entry with its retries. The fixture fills in the settings and the
 * log-in line and puts a counter in place of the record update. Each test sets the exit reason in
 * the session and passes it to CloseDoor, through ExpectEnd where the call ends as it should, or
 * directly where a RunError is to come out. The fake environment supplies the clock, the line and
 * the log file.
 */
#include <gtest/gtest.h>

#include "door/output.h"
#include "door/session_end.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

using testing::DoorTest;

class CloseDoorTest : public DoorTest {
 protected:
  CloseDoorTest() {
    s.settings.BBSType = "Synchronet";
    s.settings.BBSName = "The Ridge";
    s.settings.LogFlag = "LOG";
    s.end.LogInLine = "IN: JOHN SMITH 14:02 12-25-1994 2400 Color";
    // Counts instead of updating. gtest builds a new fixture for each test, so the count starts at
    // 0 there and adds up over a test's loop.
    s.update_records = [this] { ++updates; };
  }
  int updates = 0;
};

TEST_F(CloseDoorTest, ReasonsWithoutPlaySkipTheUpdate) {
  for (ExitReason reason :
       {kAlreadyPlayed, kQuitBeforePlaying, kNoneAnsi, kSelectedNoTime, kMaintenanceWait}) {
    // Printed again for each reason, since the closing before it has cleared the row.
    s.screen.Locate(10, 1);
    s.screen.Print("left over");
    s.end.reason = reason;
    EXPECT_EQ(ExpectEnd([&] { CloseDoor(s, s.end.reason); }), reason);
    EXPECT_EQ(Row(10).substr(0, 9), "         ") << static_cast<int>(reason);  // cleared
    EXPECT_EQ(Row(1).find("Updating"), std::string::npos);
  }
  EXPECT_EQ(updates, 0);
}

TEST_F(CloseDoorTest, ReasonsWithPlayUpdateTheRecords) {
  for (ExitReason reason : {kNormalExit, kNoInputTimeOut, kTimeLimit}) {
    s.end.reason = reason;
    ExpectEnd([&] { CloseDoor(s, s.end.reason); });
    EXPECT_EQ(Row(1).substr(0, 33), "Updating Records & Bulletins.....") << static_cast<int>(reason);
  }
  EXPECT_EQ(updates, 3);
}

TEST_F(CloseDoorTest, CarrierDroppedKeepsTheScreen) {
  s.screen.Locate(10, 1);
  s.screen.Print("the board");
  // Comes before CloseDoor, which here must leave row 10 alone and still update the records.
  Local();  // the line has gone
  s.end.reason = kCarrierDropped;
  ExpectEnd([&] { CloseDoor(s, s.end.reason); });
  EXPECT_EQ(Row(10).substr(0, 9), "the board");
  EXPECT_EQ(updates, 1);
}

TEST_F(CloseDoorTest, HangingUpDuringTheGoodbyeKeepsTheReason) {
  for (ExitReason reason : {kQuitBeforePlaying, kNormalExit}) {
    // Needed in each round: the round before ends with LocalMode set by the lost carrier.
    Remote();
    env.line().carrier_lost = true;  // the caller hangs up at once
    s.end.reason = reason;
    EXPECT_EQ(ExpectEnd([&] { CloseDoor(s, s.end.reason); }), reason);
    EXPECT_TRUE(s.caller.LocalMode);
    EXPECT_EQ(Row(3).substr(0, 12), "Closing the ");
  }
  EXPECT_EQ(updates, 1);  // only the end after play updated the records
  const std::string log = env.FileText("RIDGE-C.LOG");
  EXPECT_NE(log.find("OUT: 14:02 Quit Before Playing"), std::string::npos);
  EXPECT_NE(log.find("OUT: 14:02 Normal Exit"), std::string::npos);
  EXPECT_EQ(log.find("Carrier Dropped"), std::string::npos);
}

TEST_F(CloseDoorTest, GoodbyeLineAndLog) {
  s.end.reason = kNormalExit;
  // 33 minutes take the clock from 14:02 to 14:35, the time in the OUT line below.
  env.Advance(33 * 60);
  ExpectEnd([&] { CloseDoor(s, s.end.reason); });
  EXPECT_EQ(Row(3).substr(0, 60),
            "Closing the Synchronet Door and Returning to The Ridge...   ");
  // "Closing the " fills 12 columns, so the board type starts in column 13.
  EXPECT_EQ(s.screen.At(3, 13).attr, 0x0E);  // the board type in yellow
  EXPECT_EQ(Row(5).substr(0, 14), "Please Wait...");
  EXPECT_EQ(env.FileText("RIDGE-C.LOG"),
            std::string(58, '=') + "\r\nIN: JOHN SMITH 14:02 12-25-1994 2400 Color\r\n" +
                "OUT: 14:35 Normal Exit\r\n");
  EXPECT_TRUE(env.line().closed);
}

TEST_F(CloseDoorTest, SharingConflictsOnTheLogAreRetriedOnAMultiNodeBoard) {
  s.settings.MultiNode = true;
  env.InjectConflicts("RIDGE-C.LOG", 3);
  s.end.reason = kQuitBeforePlaying;
  const double before = env.Timer();
  ExpectEnd([&] { CloseDoor(s, s.end.reason); });
  EXPECT_NEAR(env.Timer() - before, 3.0, 0.01);  // one second per conflict
  // The count goes back to 0 once the log has been opened.
  EXPECT_EQ(s.end.ShareRetries, 0);
  EXPECT_NE(env.FileText("RIDGE-C.LOG").find("Quit Before Playing"), std::string::npos);
}

// Twenty-five conflicts are waited out; the next one lets the error through, and the count stays
// at 26.
TEST_F(CloseDoorTest, TheTwentySixthConflictIsAFailure) {
  s.settings.MultiNode = true;
  env.InjectConflicts("RIDGE-C.LOG", 26);
  s.end.reason = kQuitBeforePlaying;
  try {
    CloseDoor(s, s.end.reason);
    FAIL() << "no failure";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.code(), platform::kPermissionDenied);
  }
  EXPECT_EQ(s.end.ShareRetries, 26);
}

TEST_F(CloseDoorTest, PermissionDeniedIsReportedAtOnceEvenOnAMultiNodeBoard) {
  s.settings.MultiNode = true;
  env.DenyAccess("RIDGE-C.LOG");
  s.end.reason = kQuitBeforePlaying;
  const double before = env.Timer();
  try {
    CloseDoor(s, s.end.reason);
    FAIL() << "no failure";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.code(), platform::kPermissionDenied) << "reported as error 70 all the same";
    // The code is the same as for a conflict, so only this flag tells that waiting is of no use.
    EXPECT_FALSE(e.sharing_conflict());
  }
  EXPECT_EQ(env.Timer(), before) << "no wait: no other node will let go of it";
  EXPECT_EQ(s.end.ShareRetries, 0);
}

// MultiNode is not set here, so the first conflict already comes out as an error.
TEST_F(CloseDoorTest, SingleNodeConflictIsNotRetried) {
  env.InjectConflicts("RIDGE-C.LOG", 1);
  s.end.reason = kQuitBeforePlaying;
  EXPECT_THROW(CloseDoor(s, s.end.reason), platform::RunError);
  EXPECT_EQ(s.end.ShareRetries, 0);
}

}  // namespace
}  // namespace door
