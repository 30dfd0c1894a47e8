/*
 * Checks that one call to the output routines keeps two views in step: the bytes meant for the
 * caller and the cells, cursor and colour of the local screen. The session counts as remote until
 * a test calls Local(), after which nothing may reach the line. Output is gathered first, so tests
 * read it through Sent(), which hands it over and empties it; a bare Sent() discards the setup's
 * bytes. Later tests cover what hangs on that gathering: key polling, a lost carrier and the
 * moment of sending.
 */
#include "door/output.h"

#include <gtest/gtest.h>

#include "door/input.h"
#include "tests/case_name.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

using testing::DoorTest;
using enum GraphicsMode;

// One row gives the colours in force before the call, the two arguments of ChangeColor and the
// expected result. An fg or bg of -1 asks for no change to that colour.
struct ColourCase {
  const char* name;
  GraphicsMode graphics;
  int current_bg;
  int fg;
  int bg;
  const char* sent;
  int current_fg_after;  // -1: unchanged from 7
};

// Deriving from DoorTest gives each row a fresh session, so the colours one row leaves behind
// can't affect the next.
class ChangeColorTest : public DoorTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ChangeColorTest, SendsTheCodes) {
  const ColourCase& c = GetParam();
  s.term.graphics = c.graphics;
  s.term.CurrentBg = c.current_bg;
  s.term.CurrentFg = 7;
  ChangeColor(s, c.fg, c.bg);
  EXPECT_EQ(Sent(), c.sent);
  // A row that expects 7 looks the same here as one that changes nothing; the bytes compared above
  // tell them apart.
  EXPECT_EQ(s.term.CurrentFg, c.current_fg_after < 0 ? 7 : c.current_fg_after);
}

// Colours use PC numbers, whose red and blue are swapped against ANSI: 4 goes out as 31 or 41, 1
// as 44. A dark foreground starts with "0;", which also resets the background, so a standing
// background 4 must follow again as 41; black needs no resend, and the "1;" of a bright foreground
// resets nothing. In mono, colours fold to grey or white (4 to 7, 9 to 15), and black survives
// only in the row that puts it on grey.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeColorTest,
    ::testing::Values(
        ColourCase{"DarkForegroundResendsBackground", kColour, 4, 2, -1, "\x1b[0;32m\x1b[41m", 2},
        ColourCase{"BrightForegroundKeepsBackground", kColour, 4, 12, -1, "\x1b[1;31m", 12},
        ColourCase{"BlackBackgroundNotResent", kColour, 0, 2, -1, "\x1b[0;32m", 2},
        ColourCase{"BothGiven", kColour, 0, 14, 1, "\x1b[1;33m\x1b[44m", 14},
        ColourCase{"MonoRedOnBlue", kMono, 0, 4, 1, "\x1b[0;37m\x1b[40m", 7},
        ColourCase{"MonoBlackOnGrey", kMono, 0, 0, 7, "\x1b[0;30m\x1b[47m", 0},
        ColourCase{"MonoBlackAlone", kMono, 0, 0, -1, "\x1b[0;37m", 7},
        ColourCase{"MonoBright", kMono, 0, 9, -1, "\x1b[1;37m", 15},
        ColourCase{"MonoDarkGreyStays", kMono, 0, 8, -1, "\x1b[1;30m", 8},
        ColourCase{"AboveSixteenSendsNoForeground", kColour, 3, 20, -1, "\x1b[46m", -1},
        ColourCase{"AboveSixteenBlackBackground", kColour, 0, 20, -1, "", -1},
        ColourCase{"ClearScreen", kColour, 0, kClearScreen, 0, "\x1b[40m\x1b[2J", -1},
        ColourCase{"BackgroundAboveSevenIgnored", kColour, 0, -1, 9, "", -1},
        ColourCase{"NothingChanged", kColour, 5, -1, -1, "", -1}),
    testing_support::NameOfCase());

TEST_F(DoorTest, ChangeColorSetsTheLocalColour) {
  ChangeColor(s, 14, 1);
  // The attribute packs background times 16 plus foreground: 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(s.screen.attr(), 0x1E);
  EXPECT_EQ(s.term.CurrentBg, 1);
}

// LocalDisplay affects only the sysop's side, separately from the caller's graphics mode.
// Background 1 turns into 0x70, and background 0 into 0x07 although foreground 3 was asked for.
TEST_F(DoorTest, MonochromeAdapterShowsBlackOnGreyButSendsColour) {
  s.term.LocalDisplay = GraphicsMode::kMono;
  ChangeColor(s, 14, 1);
  EXPECT_EQ(Sent(), "\x1b[1;33m\x1b[44m");
  EXPECT_EQ(s.screen.attr(), 0x70);
  ChangeColor(s, 3, 0);
  EXPECT_EQ(s.screen.attr(), 0x07);
}

TEST_F(DoorTest, ShowTextEmptyAtPositionSendsOnlyTheCursor) {
  s.screen.Locate(1, 1);
  ShowText(s, "", 5, 10, -1, -1);
  EXPECT_EQ(Sent(), "\x1b[5;10H");
  EXPECT_EQ(s.screen.row(), 5);
  EXPECT_EQ(s.screen.col(), 10);
  EXPECT_EQ(Row(5), std::string(80, ' '));
  // gathered, and handed to the line in one piece
  EXPECT_EQ(env.line().send_calls, 1);
}

TEST_F(DoorTest, ShowTextClearScreenClearsTheWindowInBlack) {
  s.screen.SetWindow(1, 23);
  // A red background is left in force so that a clear using the standing colour instead of black
  // would show up in the cell checked below.
  s.screen.SetAttr(0x47);
  s.screen.Locate(3, 3);
  s.screen.Print("x");
  s.screen.Locate(24, 1);
  s.screen.Print("status");
  ShowText(s, "", 1, 1, kClearScreen, 0);
  EXPECT_EQ(Sent(), "\x1b[40m\x1b[2J\x1b[1;1H");
  EXPECT_EQ(s.screen.At(3, 3).ch, ' ');
  EXPECT_EQ(s.screen.At(3, 3).attr / 16, 0);
  EXPECT_EQ(Row(24).substr(0, 6), "status");  // the status rows stay
}

// The order sent matters: colours, then the cursor, then the text, then the line end, so the text
// lands in the right place and colour.
TEST_F(DoorTest, ShowTextWritesBothScreens) {
  ShowText(s, "Hello", 2, 3, 15, 1, LineMode::kNewLine);
  EXPECT_EQ(Sent(), "\x1b[1;37m\x1b[44m\x1b[2;3HHello\r\n");
  EXPECT_EQ(Row(2).substr(2, 5), "Hello");
  EXPECT_EQ(s.screen.At(2, 3).attr, 0x1F);
  EXPECT_EQ(s.screen.row(), 3);  // line mode 1 ends the local line
  EXPECT_EQ(s.screen.col(), 1);
}

TEST_F(DoorTest, ShowTextLineModesLocally) {
  s.screen.Locate(4, 1);
  ShowText(s, "ab", -1, -1, -1, -1, LineMode::kRemoteNewLine);  // text and CR LF to the caller, no local line end
  EXPECT_EQ(Sent(), "ab\r\n");
  EXPECT_EQ(s.screen.row(), 4);
  EXPECT_EQ(s.screen.col(), 3);
  ShowText(s, "cd", -1, -1, -1, -1, LineMode::kRemoteOnly);  // caller only
  EXPECT_EQ(Sent(), "cd\r\n");
  EXPECT_EQ(Row(4).substr(0, 4), "ab  ");
}

TEST_F(DoorTest, LineModeThreeInALocalSessionShowsNothing) {
  Local();
  s.screen.Locate(4, 1);
  ShowText(s, "hidden", 4, 1, -1, -1, LineMode::kRemoteOnly);
  EXPECT_EQ(Row(4), std::string(80, ' '));
  EXPECT_EQ(env.line().send_calls, 0);
}

// The caller gets only the skip, but the local cursor still goes to row 3, column 3 first. Each
// skip then adds 12 columns: 3, 15, 27.
TEST_F(DoorTest, SkipCodeMovesRightOnBothScreens) {
  s.screen.Locate(6, 5);
  s.screen.Print(std::string(20, 'x'));
  s.screen.Locate(6, 5);
  ShowText(s, "\x1bJ12", 3, 3, -1, -1);  // a position is dropped for the skip
  EXPECT_EQ(Sent(), "\x1b[12C");
  EXPECT_EQ(s.screen.row(), 3);
  ShowText(s, "\x1bJ12", -1, -1, -1, -1);
  EXPECT_EQ(Sent(), "\x1b[12C");
  EXPECT_EQ(s.screen.col(), 3 + 24);
}

TEST_F(DoorTest, AnEndlessSkipIsTheLargestOne) {
  // A board name or comment can carry ESC "J" and any number of digits.
  for (const std::string digits : {"255", "256", "2147483648", "99999999999999999999"}) {
    // Each round starts from the same cell, or the expected row would creep down with every skip.
    s.screen.Locate(6, 1);
    ShowText(s, "\x1bJ" + digits, -1, -1, -1, -1);
    EXPECT_EQ(Sent(), "\x1b[255C") << digits;
    // From column 1 of row 6, 255 blanks fill three rows of 80 and 15 columns more, which ends in
    // row 9.
    EXPECT_EQ(s.screen.row(), 9) << digits;  // 255 blanks from column 1
  }
}

TEST_F(DoorTest, LoneBellIsDroppedRemotelyAndSoundsLocally) {
  ShowTextHere(s, "\a", -1, -1);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(s.screen.TakeBells(), 0);
  Local();
  ShowTextHere(s, "\a", -1, -1);
  RefreshLocal(s);
  EXPECT_EQ(env.fake_console().beeps, 1);
}

// last_key holds the result of the latest poll, so a call that finds no key empties it. The '9'
// pressed at the console stays queued through both remote calls and is read once the session is
// local.
TEST_F(DoorTest, AbortCheckPollsTheCallerInARemoteSession) {
  s.term.AbortCheck = true;
  env.line().Type("3");
  env.fake_console().Press('9');
  ShowTextHere(s, "menu", -1, -1);
  EXPECT_EQ(s.term.last_key, '3');
  ShowTextHere(s, "more", -1, -1);
  EXPECT_EQ(s.term.last_key, platform::Key());  // local keys are not polled remotely
  Local();
  ShowTextHere(s, "x", -1, -1);
  EXPECT_EQ(s.term.last_key, '9');
}

TEST_F(DoorTest, ClearLineBlanksToTheEndOnBothScreens) {
  for (int r = 5; r <= 7; ++r) {
    s.screen.Locate(r, 1);
    s.screen.Print(std::string(80, '#'));
  }
  // Both rows given are included, and each gets its own cursor move before the erase code, which
  // works only on the cursor's row.
  ClearLine(s, 5, 41, 6);
  EXPECT_EQ(Sent(), "\x1b[5;41H\x1b[K\x1b[6;41H\x1b[K");
  EXPECT_EQ(Row(5), std::string(40, '#') + std::string(40, ' '));
  EXPECT_EQ(Row(6), std::string(40, '#') + std::string(40, ' '));
  EXPECT_EQ(Row(7), std::string(80, '#'));
}

TEST_F(DoorTest, AttributeReadsACell) {
  // 207 is 12 * 16 + 15; the whole upper half counts as background, so bg can exceed 7.
  s.screen.Set(3, 4, platform::Cell{'A', 207});
  const CellColour cell = Attribute(s, 3, 4);
  EXPECT_EQ(cell.ch, 65);
  EXPECT_EQ(cell.attr, 207);
  EXPECT_EQ(cell.fg, 15);
  EXPECT_EQ(cell.bg, 12);
}

TEST_F(DoorTest, CarrierLossEndsTheSessionAtTheNextWait) {
  s.settings.LogFlag = "LOG";
  s.end.LogInLine = "IN: JOHN SMITH 14:02 12-25-1994 2400 Color";
  ShowText(s, "drawing", 1, 1, 7, 0);
  Sent();
  env.line().carrier_lost = true;
  EXPECT_EQ(ExpectEnd([&] {
              ShowText(s, "more", 2, 1, 7, 0);  // goes on locally
              EXPECT_EQ(Row(2).substr(0, 4), "more");
              GetKey(s);
            }),
            kCarrierDropped);
  EXPECT_TRUE(s.caller.LocalMode);
  EXPECT_NE(env.FileText("RIDGE-C.LOG").find("Carrier Dropped"), std::string::npos);
}

// The flush already switches the session to local mode, yet the next wait must still end it rather
// than settle down for a key from the sysop. The key is due at 100 seconds, so less than 2 seconds
// slept shows that GetKey did not wait for it.
TEST_F(DoorTest, ADropNoticedWhileSendingEndsTheSessionAtTheNextWait) {
  ShowText(s, "drawing", 1, 1, 7, 0);
  env.line().carrier_lost = true;
  FlushOutput(s);  // the line finds the carrier gone
  EXPECT_TRUE(s.caller.LocalMode);
  env.Schedule(100, [&] { env.fake_console().Press('x'); });  // not waited for
  EXPECT_EQ(ExpectEnd([&] { GetKey(s); }), kCarrierDropped);
  EXPECT_LT(env.slept, 2.0);
}

TEST_F(DoorTest, OutputIsGatheredUntilTheNextWait) {
  ShowText(s, "one", 1, 1, 7, 0);
  ShowText(s, "two", 2, 1, 7, 0);
  EXPECT_EQ(env.line().send_calls, 0);
  env.line().Type("k");
  GetKey(s);
  EXPECT_EQ(env.line().send_calls, 0) << "a key already waiting: nothing to wait for";
  // Now no key is waiting when GetKey starts, so it has to send the gathered text before it
  // sleeps; otherwise the caller would face a wait without seeing the screen.
  env.Schedule(1.0, [&] { env.line().Type("k"); });
  GetKey(s);
  EXPECT_EQ(env.line().send_calls, 1);
  const std::string both = "\x1b[0;37m\x1b[40m\x1b[1;1Hone\x1b[0;37m\x1b[40m\x1b[2;1Htwo";
  EXPECT_EQ(env.line().TakeSent().substr(0, both.size()), both);
  // A long screen goes out in pieces of a few kilobytes, not all at the end.
  for (int i = 0; i < 200; ++i) ShowTextHere(s, std::string(50, 'x'));
  // 200 calls of 50 characters make 10,000 with no wait among them, so the amount gathered alone
  // sets off these sends.
  EXPECT_GE(env.line().send_calls, 3);
  EXPECT_LE(env.line().send_calls, 4);
}

TEST_F(DoorTest, AFailureLeavesTheNameOfTheRoutineThatFailed) {
  {
    // Proc puts its name in CurrentProc and restores the former one on a normal return, but not
    // when an exception unwinds it. The last check must run while outer is still alive, since
    // outer's own normal end changes the name again.
    Proc outer(s, "Outer");
    { Proc inner(s, "Inner"); }
    EXPECT_EQ(s.end.CurrentProc, "Outer") << "back to the caller's name on return";
    try {
      Proc inner(s, "Failing");
      throw platform::RunError(platform::kFileNotFound);
    } catch (const platform::RunError&) {
    }
    EXPECT_EQ(s.end.CurrentProc, "Failing");
  }
}

TEST_F(DoorTest, LocalSessionSendsNothing) {
  Local();
  ShowText(s, "local", 1, 1, 14, 0, LineMode::kNewLine);
  // This wipes the text just drawn, so the blank row shows that ClearLine works locally while the
  // line stays unused.
  ClearLine(s, 1, 1, 1);
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(env.line().send_calls, 0);
}

TEST_F(DoorTest, ScrollUsesTheBiosRules) {
  // Rows 1 to 4 hold '1' to '4'. A count of 1 moves them up to '2', '3', '4', blank, the new row
  // taking the given attribute; -1 then moves them down to blank, '2', '3', '4'.
  for (int r = 1; r <= 4; ++r) s.screen.Set(r, 1, platform::Cell{static_cast<uint8_t>('0' + r), 7});
  Scroll(s, 1, 1, 4, 80, 1, 0x17);
  EXPECT_EQ(s.screen.At(1, 1).ch, '2');
  EXPECT_EQ(s.screen.At(4, 1).ch, ' ');
  EXPECT_EQ(s.screen.At(4, 1).attr, 0x17);
  Scroll(s, 1, 1, 4, 80, -1, 7);
  EXPECT_EQ(s.screen.At(2, 1).ch, '2');
  EXPECT_EQ(s.screen.At(1, 1).ch, ' ');
  Scroll(s, 1, 1, 4, 80, 0, 7);  // 0 blanks the whole window
  EXPECT_EQ(s.screen.At(2, 1).ch, ' ');
}

}  // namespace
}  // namespace door
