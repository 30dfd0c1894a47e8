// What the caller is sent: the difference between the picture the screens'
// bytes give and what his terminal shows, which shows the same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "door/output.h"
#include "platform/ansi_screen.h"
#include "platform/text_screen.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

const std::string kEsc = "\x1b";
const std::string kHome = "\x1b[40m\x1b[2J\x1b[1;1H";

// A screen as the screens' bytes give it, in pieces; each piece is handed
// to the line before the next.
struct Case {
  const char* name;
  std::vector<std::string> pieces;
};

const Case kCases[] = {
    {"text and colours on a cleared screen",
     {kHome + "\x1b[1;33mYellow\x1b[0;34m blue \x1b[44m\x1b[1;37mon blue\r\n\x1b[0;37mgrey"}},
    {"the same text again sends nothing new",
     {kHome + "\x1b[5;10H\x1b[0;32mSame", "\x1b[5;10H\x1b[0;32mSame"}},
    {"a line written to column 80 and on",
     {kHome + "\x1b[3;75H" + std::string(12, 'W') + "next", "\x1b[10;1Hafter"}},
    {"the last row ended, the screen scrolls",
     {kHome + "top\x1b[24;1Hbottom\r\nbelow", "\x1b[1;1Hmore"}},
    {"a line feed away from column 1",
     {kHome + "\x1b[5;5Habc\ndef", "\x1b[6;1Hx"}},
    {"sequences the model does not know",
     {kHome + "one\x1b[?25l\x1b[s\x1b[10;10Htwo\x1b[u three\x1b[=7h", "\x1b[2;2Hfour"}},
    {"tab, form feed and NUL",
     {kHome + "a\tb\x0c" + std::string(1, '\0') + "c", "\x1b[1;1Hd"}},
    {"a sequence split between two hand-overs",
     {kHome + "\x1b[1;3", "1mred\x1b[", "12;40Hthere"}},
    {"a screen cleared in blue",
     {kHome + "text", "\x1b[0;37m\x1b[44m\x1b[2J\x1b[1;1Hon blue\x1b[K"}},
    {"bright and blinking, then a dark colour",
     {kHome + "\x1b[1;31mA\x1b[5mB\x1b[0;31mC\x1b[1;30mD\x1b[47mE\x1b[0;30m\x1b[47mF"}},
    {"backspaces, and a bell",
     {kHome + "\x1b[4;1H\babc\b\bX\a", "\x1b[4;10H\a\a"}},
    {"the line's end erased in a colour",
     {kHome + "\x1b[7;1H\x1b[0;37m\x1b[41mfirst line\x1b[K", "\x1b[7;6H\x1b[K\x1b[40m\x1b[8;1Hx"}},
    {"a cursor position below the screen",
     {kHome + "\x1b[30;5Hlost\x1b[3;3Hfound"}},
    {"the end-of-file byte",
     {kHome + "shown\x1a" + "after"}},
};

// A caller whose terminal is sent the difference.
class CallerDifferenceTest : public testing::DoorTest {
 protected:
  CallerDifferenceTest() { s.caller.whole_screens = false; }
};

class CallerScreenTest : public CallerDifferenceTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CallerScreenTest, TheCallerSeesWhatTheScreensBytesShow) {
  platform::TextScreen want_screen, got_screen;
  platform::AnsiScreen want(want_screen), got(got_screen);
  size_t screens_bytes = 0, sent_bytes = 0;
  for (const std::string& piece : GetParam().pieces) {
    SendToCaller(s, piece);
    const std::string sent = Sent();
    want.Write(piece);
    got.Write(sent);
    screens_bytes += piece.size();
    sent_bytes += sent.size();
    EXPECT_EQ(testing::PictureDifference(want_screen, got_screen), "")
        << "after " << ::testing::PrintToString(piece) << "\nsent "
        << ::testing::PrintToString(sent);
  }
  EXPECT_LE(sent_bytes, screens_bytes + 8);
}

INSTANTIATE_TEST_SUITE_P(Screens, CallerScreenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A picture the terminal shows already costs nothing to send again; a
// changed word, its changed letters.
TEST_F(CallerDifferenceTest, OnlyWhatChangedGoesOut) {
  SendToCaller(s, kHome + "\x1b[0;37m\x1b[5;10H\x1b[1;36mScore: 1200");
  Sent();
  SendToCaller(s, "\x1b[5;10H\x1b[1;36mScore: 1200");
  EXPECT_EQ(Sent(), "");
  SendToCaller(s, "\x1b[5;10H\x1b[1;36mScore: 1300");
  const std::string sent = Sent();
  EXPECT_NE(sent.find('3'), std::string::npos) << sent;
  EXPECT_EQ(sent.find("Score"), std::string::npos) << sent;
  EXPECT_LE(sent.size(), 12u) << sent;
}

// Bells are rung where the screens' bytes ring them, once each.
TEST_F(CallerDifferenceTest, BellsRingOnce) {
  SendToCaller(s, kHome + "a\a\x1b[3;3Hb\a");
  const std::string sent = Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\a'), 2) << sent;
}

}  // namespace
}  // namespace door
