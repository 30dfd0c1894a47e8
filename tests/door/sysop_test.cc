// The sysop's controls: status lines, the time keys, the chat and F10.
#include "door/sysop.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "door/input.h"
#include "door/output.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

using testing::DoorTest;

// Puts a caller, John Smith at 2400 baud, into a session with 30 minutes, so the tests can call
// the sysop functions directly and read the results from the screen, the clock and the sent bytes.
// Time moves only in the fake environment: keys and line events are scheduled beforehand and
// arrive while the code under test waits. The exception set for 36000 seconds turns a chat that
// fails to end into a failed test instead of a hang.
class SysopTest : public DoorTest {
 protected:
  SysopTest() {
    s.settings.LogFlag = "LOG";
    s.clock.phase = SessionPhase::kProgram;
    s.caller.BaudText = "2400";
    s.caller.UserName = "JOHN SMITH";
    s.end.LogInLine = "IN: JOHN SMITH 14:02 12-25-1994 2400 Color";
    int minutes = 30;
    SetTimes(s, minutes);
    env.Schedule(36000, [] { throw std::runtime_error("the chat never ended"); });
  }
  // Row and column count from 1, as in the screen calls, while substr counts from 0; hence the col
  // - 1.
  std::string At(int row, int col, size_t n) { return Row(row).substr(col - 1, n); }
  void PressLater(double seconds, platform::Key key) {
    env.Schedule(seconds, [this, key] { env.fake_console().Press(key); });
  }
};

TEST_F(SysopTest, StatusLinesAsTheTablePlacesThem) {
  s.caller.fossil = FossilState::kAnswered;
  s.caller.NodeNumber = "3";
  // Empties the record of sent bytes, so that the last check of this test sees only what
  // SysopLines sent.
  Sent();
  SysopLines(s);
  EXPECT_EQ(At(24, 1, 22), " Baud: 2400 F / Node 3");
  EXPECT_EQ(At(24, 31, 16), "Ridgecard 4.2\xAB A");  // (79 - 16) div 2
  EXPECT_EQ(At(24, 72, 5), "Time:");
  EXPECT_EQ(At(25, 1, 28), " User: [JOHN SMITH ********]");
  EXPECT_EQ(At(25, 31, 11), "[F1]=TimeUp");
  EXPECT_EQ(At(25, 45, 11), "[F2]=TimeDn");
  EXPECT_EQ(At(25, 59, 9), "[F7]=Chat");
  EXPECT_EQ(At(25, 71, 9), "[F10]=BBS");
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(s.screen.At(24, col).attr, 0x70) << col;
    EXPECT_EQ(s.screen.At(25, col).attr, 0x70) << col;
  }
  // 30 minutes are stored as 1795 seconds, five short of 1800, and 1795 / 60 rounds down to 29.
  EXPECT_EQ(s.clock.MinutesLeft, 29);
  // The window must end at row 23, or scrolling program output would carry the status lines away.
  // The cursor must also be back where it stood before rows 24 and 25 were drawn.
  EXPECT_EQ(s.screen.window_top(), 1);
  EXPECT_EQ(s.screen.window_bottom(), 23);
  EXPECT_EQ(s.screen.row(), 1);
  EXPECT_EQ(s.screen.col(), 1);
  EXPECT_TRUE(s.screen.cursor_visible());
  EXPECT_EQ(Sent(), "") << "the caller never sees the status lines";
}

// The field holds the name, a blank and stars up to 19 characters: SYSOP gives 5 + 1 + 13. A name
// of 19 still gets its blank, so the field grows to 20, while the 25-letter name is cut to 19 and
// gets none.
TEST_F(SysopTest, UserFieldByNameLength) {
  struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"SYSOP", "User: [SYSOP *************]"},
      {std::string(17, 'N'), "User: [" + std::string(17, 'N') + " *]"},
      {std::string(18, 'N'), "User: [" + std::string(18, 'N') + " ]"},
      {std::string(19, 'N'), "User: [" + std::string(19, 'N') + " ]"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "User: [ABCDEFGHIJKLMNOPQRS]"},
      {"", "User: [ ******************]"},
  };
  for (const auto& c : cases) {
    s.caller.UserName = c.name;
    SysopLines(s);
    // The extra blank catches leftovers: the 19-letter case is one character wider than the case
    // after it, so its old bracket would show here if the redraw did not cover it.
    EXPECT_EQ(At(25, 2, c.shown.size() + 1), c.shown + " ") << c.name;
  }
}

TEST_F(SysopTest, BaudFieldWithoutFossilAndAVeryLongSpeed) {
  s.caller.fossil = FossilState::kOff;
  s.caller.NodeNumber = "";
  SysopLines(s);
  EXPECT_EQ(At(24, 1, 12), " Baud: 2400 ");
  s.caller.BaudText = std::string(200, '9');
  SysopLines(s);
  EXPECT_EQ(Row(25).substr(1, 7), "User: [") << "a long speed never wraps into row 25";
}

// From 1795, 69 presses of 60 seconds give 5935; another would give 5995, over the 5940 seconds of
// 99 minutes, so the remaining presses change nothing.
TEST_F(SysopTest, F1StopsBelowNinetyNineMinutes) {
  ASSERT_EQ(s.clock.SecondsLeft, 1795);
  for (int i = 0; i < 200; ++i) IncreaseTime(s);
  EXPECT_EQ(s.clock.SecondsLeft, 5935);
  EXPECT_EQ(s.clock.MinutesLeft, 98);
  EXPECT_EQ(At(24, 77, 4), " 98 ");
}

TEST_F(SysopTest, F1NeverReachesPastMidnight) {
  struct {
    bool multi_node;
    int hour, minute;
    long start_seconds;
    long most;  // the time left may reach this and no more
  } cases[] = {
      {true, 23, 50, 300, 595},   // 86400 - 85800 - 5
      {false, 23, 50, 300, 600},  // 86400 - 85800
      {false, 23, 58, 60, 120},
  };
  for (const auto& c : cases) {
    env.SetTime(1994, 12, 25, c.hour, c.minute, 0);
    s.settings.MultiNode = c.multi_node;
    SetTimes(s, 99);  // the session clock starts at the time set
    // The start, the end and the seconds left are overwritten together, because the end has to
    // stay the start plus the time left for the limit to be computed from a consistent clock.
    s.clock.StartTime = ClockSeconds(s);
    s.clock.EndTime = s.clock.StartTime + c.start_seconds;
    s.clock.SecondsLeft = c.start_seconds;
    for (int i = 0; i < 50; ++i) IncreaseTime(s);
    EXPECT_LE(s.clock.SecondsLeft, c.most) << c.hour << ":" << c.minute;
    // Rules out a key that simply does nothing: presses must go on until less than a minute of
    // room is left. With several nodes 300 climbs to 540, as 600 would pass 595; on a single node
    // it reaches 600 exactly.
    EXPECT_GT(s.clock.SecondsLeft, c.most - 60) << c.hour << ":" << c.minute;
    EXPECT_LE(s.clock.EndTime, 86400) << "ends by midnight";
  }
}

TEST_F(SysopTest, F1AfterMidnightOnASingleNodeCountsToTheNextMidnight) {
  env.SetTime(1994, 12, 25, 23, 50, 0);
  SetTimes(s, 30);  // 1795 seconds, to 00:19:55
  env.Advance(900);  // 00:05
  IncreaseTime(s);
  // 895 seconds are left at 00:05 and the key makes them 955. The end time becomes 87655, which is
  // over 86400: it goes on counting from the day the session began and does not wrap at midnight.
  EXPECT_EQ(s.clock.SecondsLeft, 1795 - 900 + 60);
  EXPECT_EQ(s.clock.EndTime, 85800 + 1795 + 60);
}

TEST_F(SysopTest, F2StopsAtOneMinute) {
  s.clock.EndTime = s.clock.StartTime + 125;
  CheckTime(s, {.force = true});
  // Taken before the clock moves ten seconds; without that gap the old and new key times would be
  // equal and the test could not tell whether F2 had set it.
  const long key_time = s.clock.LastKeyTime;
  env.Advance(10);
  DecreaseTime(s);  // 115 left
  EXPECT_EQ(s.clock.SecondsLeft, 55);
  EXPECT_EQ(s.clock.LastKeyTime, ClockSeconds(s)) << "the inactivity time-out starts again";
  EXPECT_NE(s.clock.LastKeyTime, key_time);
  DecreaseTime(s);
  EXPECT_EQ(s.clock.SecondsLeft, 55) << "60 seconds or less: nothing but the redraw";
  // 55 seconds round down to 0 minutes. The blanks after the digit matter, since they cover the
  // second digit of a longer number shown before.
  EXPECT_EQ(At(24, 77, 4), " 0  ");
}

TEST_F(SysopTest, F10ForcesTheCallerOff) {
  int updates = 0;
  s.update_records = [&] { ++updates; };
  EXPECT_THROW(ForceUserOff(s), platform::ProgramEnd);
  EXPECT_EQ(At(12, 24, 33), "* Sysop Forcing You Back To BBS *");
  // The star is yellow and the text from column 26 on is white, so the message goes out in more
  // than one colour.
  EXPECT_EQ(s.screen.At(12, 24).attr, 0x0E);
  EXPECT_EQ(s.screen.At(12, 26).attr, 0x0F);
  EXPECT_NE(Sent().find("\x1b[12;24H* "), std::string::npos);
  // The log entry is a rule of 58 signs, the login line kept in s.end since the start of the
  // session, and the reason for leaving.
  EXPECT_EQ(env.FileText("RIDGE-C.LOG"),
            std::string(58, '=') + "\r\nIN: JOHN SMITH 14:02 12-25-1994 2400 Color\r\n" +
                "OUT: 14:02 Forced Off By Sysop\r\n");
  EXPECT_TRUE(env.line().closed);
  EXPECT_EQ(updates, 0) << "no records, no bulletins";
  EXPECT_EQ(s.screen.attr(), 0x07);
}

// --- chat ---

TEST_F(SysopTest, TheScreenIsOfferedOnTheNodesSocketWithTheCallsStatus) {
  struct Case {
    const char* node;
    const char* socket;  // "" when nothing is offered
  };
  // The node becomes part of the socket's name, so one with path characters must offer nothing.
  // Three digits are still accepted, four are not.
  const Case cases[] = {{"3", "RIDGE-C.W3"}, {"250", "RIDGE-C.W250"}, {"", ""},
                        {"../x", ""}, {"1234", ""}};
  s.caller.UserName = "JOHN\tSMITH";  // a tab would part the fields
  for (const Case& c : cases) {
    // The fake console keeps the name from the previous case; without clearing it, a refused node
    // would seem to have been offered.
    env.fake_console().watch_name.clear();
    env.fake_console().watch_statuses.clear();
    s.caller.NodeNumber = c.node;
    OfferToWatchers(s);
    EXPECT_EQ(env.fake_console().watch_name, c.socket) << c.node;
    if (*c.socket) {
      EXPECT_EQ(env.fake_console().watch_statuses,
                std::vector<std::string>{std::string(c.node) + "\tJOHN SMITH\t" +
                                         env.Now().TimeHhMm() + "\tmenu"});
    }
  }
}

// The chat reports itself as the place and, on ending, reports the place that was set before it,
// here "board" and not the initial "menu". The place is the last tab-separated field of a status.
TEST_F(SysopTest, TheListTellsAChatAndWhereTheCallerWasBefore) {
  s.caller.NodeNumber = "2";
  OfferToWatchers(s);
  TellWhere(s, "board");
  env.Schedule(1.0, [this] { env.fake_console().Press(platform::Key::kEsc); });
  ChatMode(s);
  std::vector<std::string> wheres;
  for (const std::string& status : env.fake_console().watch_statuses)
    wheres.push_back(status.substr(status.rfind('\t') + 1));
  EXPECT_EQ(wheres, (std::vector<std::string>{"menu", "board", "chat", "board"}));
}

// Paints a screen on which a misplaced or unrestored cell is likely to show, then runs whole chats
// over it. Events are scheduled first and ChatMode is called last, since it returns only when the
// chat is over.
class ChatTest : public SysopTest {
 protected:
  ChatTest() {
    // A picture behind the chat, every cell its own character and colour.
    for (int row = 1; row <= 23; ++row)
      for (int col = 1; col <= 80; ++col)
        s.screen.Set(row, col,
                     platform::Cell{static_cast<uint8_t>('!' + (row * 7 + col) % 90),
                                    static_cast<uint8_t>((row + col) % 128)});
    s.screen.Set(9, 30, platform::Cell{7, 0x1E});   // a bullet: a control code
    s.screen.Set(10, 31, platform::Cell{13, 0x4F});  // a note: another
    // The copy is taken before the chat draws anything, so it serves as the reference for both the
    // untouched cells and the restored area.
    before = s.screen;
    // A cursor position and colour unlike the chat's own, so that a test can see whether ChatMode
    // puts them back.
    s.screen.Locate(20, 5);
    ChangeColor(s, 12, 1);
    Sent();
  }
  // Runs a chat in which `events` happen (at one second each), then Esc;
  // `during` runs just before Esc.
  void Chat(std::vector<std::pair<char, std::string>> events,
            std::function<void()> during = [] {}) {
    double t = 1.0;
    for (auto& [who, keys] : events) {
      for (char c : keys) {
        std::string k(1, c);
        if (who == 'L') {
          PressLater(t, platform::Key::Char(c));
        } else {
          // The key is captured by value because the loop's variables are gone by the time the
          // event runs.
          env.Schedule(t, [this, k] { env.line().Type(k); });
        }
        t += 1.0;
      }
    }
    // The windows are still up at this moment; after Esc the area is restored, so whatever a test
    // wants to see of them must be copied here. For "Hi" and "yo" the keys come at seconds 1 to 4,
    // this at 5 and Esc at 5.5.
    env.Schedule(t, [during] { during(); });
    PressLater(t + 0.5, platform::Key::kEsc);
    ChatMode(s);
  }
  platform::TextScreen before;
};

TEST_F(ChatTest, BothWindowsInTheirColours) {
  std::string sysop_row, caller_row;
  uint8_t sysop_attr = 0, caller_attr = 0;
  std::string sent;
  Chat({{'L', "Hi"}, {'R', "yo"}}, [&] {
    sysop_row = At(7, 20, 2);
    caller_row = At(12, 20, 2);
    sysop_attr = s.screen.At(7, 20).attr;
    caller_attr = s.screen.At(12, 21).attr;
    sent = Sent();
  });
  EXPECT_EQ(sysop_row, "Hi");
  EXPECT_EQ(caller_row, "yo");
  EXPECT_EQ(sysop_attr, 0x0E);
  EXPECT_EQ(caller_attr, 0x0B);
  // A character is sent with its own position and colour, because the two windows share one cursor
  // on the caller's terminal and typing may switch between them at any key.
  EXPECT_NE(sent.find("\x1b[7;20H\x1b[1;33mH"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[7;21H\x1b[1;33mi"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[12;20H\x1b[1;36my"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[12;21H\x1b[1;36mo"), std::string::npos);
  EXPECT_LT(sent.find("\x1b[1;36m\x1b[40m\x1b[12;20H"), sent.find("\x1b[7;20H"))
      << "the caller's cursor starts in the caller's window";
}

TEST_F(ChatTest, RowsWrapAndTheCallersWindowStartsOver) {
  std::string row7, row8, row12, row13, row16;
  // The caller types 169 characters: 168 fill rows 12 to 15 at 42 a row, and the last one forces
  // the window to start over.
  Chat({{'L', std::string(43, 'a')}, {'R', std::string(4 * 42 + 1, 'b')}}, [&] {
    row7 = At(7, 19, 44);
    row8 = At(8, 20, 2);
    row12 = At(12, 19, 45);
    row13 = At(13, 20, 43);
    row16 = At(16, 20, 1);
  });
  // Read after the chat, when the area has been restored, so the live screen gives the background
  // again.
  const std::string background7 = At(7, 19, 1);
  EXPECT_EQ(row7, background7 + std::string(42, 'a') + At(7, 62, 1)) << "42 fill a row";
  EXPECT_EQ(row8, "a" + std::string(1, before.At(8, 21).ch)) << "the 43rd starts the next";
  // A fifth row blanks the window's four rows (columns 20 to 62) and
  // writing starts again at its top.
  EXPECT_EQ(row12, std::string(1, before.At(12, 19).ch) + "b" + std::string(42, ' ') +
                       std::string(1, before.At(12, 63).ch));
  EXPECT_EQ(row13, std::string(43, ' '));
  EXPECT_EQ(row16, std::string(1, before.At(16, 20).ch)) << "never a fifth row";
}

TEST_F(ChatTest, EnterAndBackspace) {
  std::string row7, row8;
  std::string sent;
  Chat({{'L', "\b"}, {'L', "ab\rc"}, {'L', "\b\b"}}, [&] {
    row7 = At(7, 19, 4);
    row8 = At(8, 19, 3);
    sent = Sent();
  });
  // Enter wrote a blank at column 19 of row 8 and "c" went to column 20;
  // the first backspace took "c", the second the blank at column 19.
  EXPECT_EQ(row7.substr(1), "ab" + std::string(1, before.At(7, 22).ch));
  EXPECT_EQ(row8, "  " + std::string(1, before.At(8, 21).ch));
  EXPECT_EQ(sent.find("\x1b[7;20H\b \b"), std::string::npos)
      << "a backspace at the window's start does nothing";
  EXPECT_NE(sent.find("\x1b[8;19H\x1b[1;33m "), std::string::npos);
  // The cursor stands behind "c" at column 21; the sequence steps back, overwrites the character
  // with a blank and steps back again.
  EXPECT_NE(sent.find("\x1b[8;21H\b \b"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[8;20H\b \b"), std::string::npos);
}

TEST_F(ChatTest, BackspaceAtTheStartOfARowGoesToTheEndOfThePreviousOne) {
  std::string sent;
  std::string row7;
  Chat({{'L', std::string(42, 'x') + "y" + "\b\b" + "z"}}, [&] {
    sent = Sent();
    row7 = At(7, 60, 2);
  });
  // After the wrap, "y" sits at (8, 20); two backspaces take it and then
  // column 19 of row 8, ending at (7, 62); the next character wraps again.
  EXPECT_NE(sent.find("\x1b[8;21H\b \b"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[8;20H\b \b"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[8;20H\x1b[1;33mz"), std::string::npos);
  // The 42 x's fill columns 20 to 61. Going back to the end of the row only moves the cursor, so
  // the last two are still there.
  EXPECT_EQ(row7, "xx");
}

TEST_F(ChatTest, CallersBackspaceAndBellErase) {
  std::string row12;
  // The bell character counts as a second erase: backspace takes "c" and the bell takes "b".
  Chat({{'R', "abc\b\a"}}, [&] { row12 = At(12, 20, 3); });
  EXPECT_EQ(row12, "a  ");
}

TEST_F(ChatTest, EscRestoresTheAreaOnBothScreens) {
  Chat({{'L', "hello"}, {'R', "there"}});
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(s.screen.At(row, col), before.At(row, col)) << row << "," << col;
  // The caller got the area back too: 11 rows, each from column 17, with
  // the cells' characters in order between the colour codes.
  const std::string sent = Sent();
  size_t pos = sent.find("\x1b[6;17H");
  ASSERT_NE(pos, std::string::npos);
  for (int row = 6; row <= 16; ++row) {
    const std::string at = "\x1b[" + std::to_string(row) + ";17H";
    // Searching on from the previous row's end also proves that the rows are sent from top to
    // bottom.
    pos = sent.find(at, pos);
    ASSERT_NE(pos, std::string::npos) << row;
    pos += at.size();
    // Control codes go out as blanks, so that the rest stays in place.
    std::string expected;
    for (int col = 17; col <= 64; ++col) {
      const int ch = before.At(row, col).ch;
      expected.push_back(ch == 7 || ch == 13 ? ' ' : static_cast<char>(ch));
    }
    std::string chars;
    while (chars.size() < expected.size() && pos < sent.size()) {
      // Skips a colour code up to its closing "m", so only the characters of the 48 cells are
      // collected.
      if (sent[pos] == '\x1b') {
        pos = sent.find('m', pos) + 1;
        continue;
      }
      chars.push_back(sent[pos++]);
    }
    EXPECT_EQ(chars, expected) << row;
  }
  // Both cursors and the colour go back where the input left them.
  EXPECT_EQ(s.screen.row(), 20);
  EXPECT_EQ(s.screen.col(), 5);
  EXPECT_EQ(s.term.CurrentFg, 12);
  EXPECT_EQ(s.term.CurrentBg, 1);
  // Colour 12 on 1 is light red on blue, which ANSI writes as 1;31 and 44. The cursor position
  // comes after the colour.
  EXPECT_NE(sent.rfind("\x1b[1;31m\x1b[44m\x1b[20;5H"), std::string::npos);
}

TEST_F(ChatTest, RestoringAPlainAreaSendsItsColourOnce) {
  // The area behind the chat in one colour, the way most screens are.
  for (int row = 6; row <= 16; ++row)
    for (int col = 17; col <= 64; ++col) s.screen.Set(row, col, platform::Cell{'.', 0x1E});
  Chat({});
  const std::string sent = Sent();
  // The colour goes first, then the area's first row.
  const size_t from = sent.rfind("\x1b[1;33m\x1b[44m\x1b[6;17H");
  ASSERT_NE(from, std::string::npos);
  const std::string restore = sent.substr(from);
  // One colour, eleven rows of 48 cells each behind its cursor position,
  // and the way back to the interrupted input.
  EXPECT_LT(restore.size(), 11u * (48u + 8u) + 40u) << "about 7 KB when every cell had its colour";
  EXPECT_NE(restore.find("\x1b[7;17H" + std::string(48, '.')), std::string::npos);
  size_t colours = 0;
  for (size_t at = restore.find("\x1b[1;33m"); at != std::string::npos;
       at = restore.find("\x1b[1;33m", at + 1))
    ++colours;
  EXPECT_EQ(colours, 1u);
}

TEST_F(ChatTest, TheFrameIsDrawnAndTakenAwayAgain) {
  // Entry 22: a frame of "#" around the two windows, in light blue.
  std::string frame = "\x1b" "F\x09";
  for (int row = 6; row <= 16; ++row) {
    frame += std::string("\x1b" "P") + static_cast<char>(row) + static_cast<char>(17);
    // Full lines at rows 6, 11 and 16 enclose the sysop's rows 7 to 10 and the caller's rows 12 to
    // 15.
    frame += row == 6 || row == 11 || row == 16 ? std::string(48, '#') : "#" + std::string(46, ' ') + "#";
  }
  env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary({{22, "Chat frame", frame}});
  std::string top, middle;
  uint8_t attr = 0;
  Chat({{'L', "x"}}, [&] {
    top = At(6, 17, 48);
    middle = At(11, 17, 48);
    attr = s.screen.At(6, 17).attr;
  });
  EXPECT_EQ(top, std::string(48, '#'));
  EXPECT_EQ(middle, std::string(48, '#'));
  // The low four bits of the attribute are the foreground colour; the background is left open.
  EXPECT_EQ(attr % 16, 9);
  for (int row = 6; row <= 16; ++row)
    for (int col = 17; col <= 64; ++col)
      ASSERT_EQ(s.screen.At(row, col), before.At(row, col)) << row << "," << col;
}

TEST_F(ChatTest, TimeCountersStayOffDuringTheChat) {
  s.clock.ShowTimeLeft = true;
  // Starts as true so that the test fails if the callback never runs.
  bool during = true;
  Chat({{'L', "x"}}, [&] { during = s.clock.ShowTimeLeft; });
  EXPECT_FALSE(during);
  EXPECT_TRUE(s.clock.ShowTimeLeft);
  // Leaving the chat counts as a key press, so the time spent in it is not taken for inactivity.
  EXPECT_EQ(s.clock.LastKeyTime, ClockSeconds(s));
}

TEST_F(ChatTest, ADroppedLineEndsAnIdleChat) {
  env.Schedule(5.0, [this] { env.line().carrier_lost = true; });
  EXPECT_EQ(ExpectEnd([&] { ChatMode(s); }), kCarrierDropped);
  // The fake clock starts at 14:02, so the difference is the time since the start; the line drops
  // at second 5.
  EXPECT_LT(env.Timer() - (14 * 3600 + 2 * 60), 10.0) << "noticed without a key";
}

TEST_F(ChatTest, TimeRunningOutEndsAnIdleChat) {
  // No key is scheduled, so only the 1795 seconds of the session can end this chat, well before
  // the guard at 36000.
  EXPECT_EQ(ExpectEnd([&] { ChatMode(s); }), kTimeLimit);
  EXPECT_NE(env.FileText("RIDGE-C.LOG").find("Time Limit Exceeded"), std::string::npos);
}

}  // namespace
}  // namespace door
