// A caller on a UTF-8 terminal: the PC's characters go out in their UTF-8
// forms, the controls and ANSI sequences as they are, and what the caller
// types comes back as PC characters, key by key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "door/screen_files.h"
#include "formats/message_file.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

using platform::Key;
using enum platform::NamedKey;

constexpr Key Char(char c) { return Key::Char(c); }

using testing::DoorTest;

class Utf8CallerTest : public DoorTest {
 protected:
  Utf8CallerTest() {
    s.caller.utf8_mode = true;
    s.clock.phase = SessionPhase::kProgram;
    SetTimes(s, 60);
  }
  // The keys GetKey returns for what the caller types (a "." typed after
  // it ends the list).
  std::vector<Key> Keys(const std::string& typed) {
    env.line().Type(typed + ".");
    std::vector<Key> keys;
    for (Key key = GetKey(s); key != '.'; key = GetKey(s)) keys.push_back(key);
    return keys;
  }
};

TEST_F(Utf8CallerTest, GlyphsGoOutInTheirUtf8FormsAndControlsAsTheyAre) {
  struct Case {
    const char* name;
    std::string text;  // PC bytes
    std::string sent;  // what the line carries
  } cases[] = {
      {"card suits", "\x03\x04\x05\x06", "\u2665\u2666\u2663\u2660"},
      {"double box", "\xc9\xcd\xbb\xba\xc8\xbc", "\u2554\u2550\u2557\u2551\u255a\u255d"},
      {"single box", "\xda\xc4\xbf\xb3\xc0\xd9\xc5", "\u250c\u2500\u2510\u2502\u2514\u2518\u253c"},
      {"blocks", "\xdb\xdc\xdf\xb0", "\u2588\u2584\u2580\u2591"},
      {"pictures below 32", "\x10\x11\x18\x19\x1a", "\u25ba\u25c4\u2191\u2193\u2192"},
      {"letters", "Caf\x82 \x9c\xe1", "Caf\u00e9 \u00a3\u00df"},
      {"no-break space", "a\xff" "b", "a b"},
      {"ASCII", "Hello, world ~", "Hello, world ~"},
      {"line end, backspace, bell", "x\r\n\b \b\a", "x\r\n\b \b\a"},
      {"tab, vertical tab, form feed, NUL", "\t\v\f" + std::string(1, '\0'),
       "\t\v\f" + std::string(1, '\0')},
      {"DEL", "\x7f", "\x7f"},
      {"ANSI sequences", "\x1b[1;33m\x1b[44m\x1b[2J\x1b[12;40H\x1b[K\x03",
       "\x1b[1;33m\x1b[44m\x1b[2J\x1b[12;40H\x1b[K\u2665"},
  };
  for (const Case& c : cases) {
    ShowTextHere(s, c.text);
    EXPECT_EQ(Sent(), c.sent) << c.name;
  }
  // The sysop's screen holds the PC's own bytes.
  ShowText(s, "\x03\xcd", 4, 1, -1, -1);
  EXPECT_EQ(s.screen.At(4, 1).ch, 3);
  EXPECT_EQ(s.screen.At(4, 2).ch, 0xCD);
  EXPECT_EQ(Sent(), "\x1b[4;1H\u2665\u2550");
}

TEST_F(Utf8CallerTest, WithoutTheWordEveryByteGoesOutAsItIs) {
  s.caller.utf8_mode = false;
  std::string all = "A";  // not the skip code, not a lone bell
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  ShowText(s, all, 3, 7, 14, 1, LineMode::kRemoteNewLine);
  EXPECT_EQ(Sent(), "\x1b[1;33m\x1b[44m\x1b[3;7H" + all + "\r\n");
  env.line().Type("\xc3\xa9");
  EXPECT_EQ(GetKey(s), '\xc3');
  EXPECT_EQ(GetKey(s), '\xa9');
}

TEST_F(Utf8CallerTest, AMessageLibraryScreenKeepsItsCodes) {
  // Yellow, row 5 column 10, a box top and a line end, a skip of 3, two suits.
  env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary(
      {{30, "board", "\x1b" "F\x0e" "\x1b" "P\x05\x0a" "\xc9\xcd\xbb\r\n" "\x1b" "J\x03" "\x03\x06"}});
  ShowMessage(s, 30, false);
  EXPECT_EQ(Sent(),
            "\x1b[1;33m\x1b[5;10H\u2554\u2550\u2557\r\n\x1b[3C\u2665\u2660");
  EXPECT_EQ(Row(5).substr(9, 3), "\xc9\xcd\xbb");
}

TEST_F(Utf8CallerTest, AScreenFileIsTranslatedAroundItsEscapeSequences) {
  env.FileText("RIDGE-C.ANS") =
      "\x1b[2J\x1b[1;31m\x03\x04\x1b[0;37m\x05\x06\r\n\x1b[5C\xc9\xcd\xbb\x1a";
  DisplayAnsAsc(s);
  EXPECT_EQ(Sent(), "\x1b[40m\x1b[2J\x1b[1;1H"
                    "\x1b[1;31m\u2665\u2666\x1b[0;37m\u2663\u2660\r\n\x1b[5C\u2554\u2550\u2557");
}

TEST_F(Utf8CallerTest, TheFlushThresholdCountsTheBytesOnTheLine) {
  // 1365 double lines are 4095 bytes on the line and wait for the next
  // flush; one more goes over the threshold and out.
  SendToCaller(s, std::string(1365, '\xcd'));
  EXPECT_EQ(env.line().send_calls, 0);
  SendToCaller(s, "\xcd");
  EXPECT_EQ(env.line().send_calls, 1);
  std::string sent = env.line().TakeSent();
  EXPECT_EQ(sent.size(), 1366u * 3);
  EXPECT_EQ(sent.substr(0, 6), "\u2550\u2550");
}

TEST_F(Utf8CallerTest, TypedCharactersComeAsTheirPcBytes) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<Key> keys;
  } cases[] = {
      {"letters beside ASCII", "a\u00e9b\u00df",
       {Char('a'), Char('\x82'), Char('b'), Char('\xe1')}},
      {"box and block", "\u2550\u2588", {Char('\xcd'), Char('\xdb')}},
      {"four bytes", "\U0001F0A1q", {Char('q')}},  // no PC form: dropped
      {"no PC form", "\u20acq", {Char('q')}},
      {"a picture of a control code", "\u266aq\u2665", {Char('q')}},  // no Enter, no Ctrl-C
      {"lone continuation", "\xa9q", {Char('q')}},
      {"never a first byte", "\xc0\xaf\xff" "q", {Char('q')}},
      {"overlong", "\xe0\x83\xa9q", {Char('q')}},
      {"surrogate", "\xed\xa0\x80q", {Char('q')}},
      {"broken off", "\xc3q\xe2\x95" "\u00e9", {Char('q'), Char('\x82')}},
      {"arrows between", "\u00e9\x1b[D\u00e9\x1b[A",
       {Char('\x82'), Key(kLeft), Char('\x82'), Key(kUp)}},
      {"ESC before a letter", "\x1b\u00e9", {Char('\x1b'), Char('\x82')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Keys(c.typed), c.keys) << c.name;
    EXPECT_TRUE(s.caller.unread.empty()) << c.name;
    EXPECT_FALSE(s.caller.utf8_in.Pending()) << c.name;
  }
}

TEST_F(Utf8CallerTest, ACharacterSplitAcrossReadsIsOneKey) {
  env.line().Type("\xe2");
  env.Schedule(0.5, [&] { env.line().Type("\x95"); });
  env.Schedule(1.5, [&] { env.line().Type("\x90"); });
  EXPECT_EQ(GetKey(s), '\xcd');
  // Within an arrow's wait as well: the left arrow, then the letter.
  env.line().Type("\x1b[D\xc3");
  env.Schedule(0.01, [&] { env.line().Type("\xa9"); });
  EXPECT_EQ(GetKey(s), Key(kLeft));
  EXPECT_EQ(GetKey(s), '\x82');
}

TEST_F(Utf8CallerTest, AFieldTakesTheCharactersAndEchoesThemInUtf8) {
  Field field;
  field.row = 5;
  field.col = 10;
  field.width = 8;
  env.line().Type("Gr\u00fc\u266a\u00dfe\r");  // the note is dropped, not taken as Enter
  EXPECT_EQ(GetInput(s, field), "Gr\x81\xe1" "e");
  EXPECT_EQ(Row(5).substr(9, 5), "Gr\x81\xe1" "e");
  EXPECT_NE(Sent().find("Gr\u00fc\u00df" "e"), std::string::npos);
}

TEST_F(Utf8CallerTest, TheFloodLimitCountsKeysNotBytes) {
  // The same flood typed as one-byte and as two-byte characters, each after
  // a pause: as many keys are answered before the rest is dropped.
  auto answered = [&](char key, const std::string& typed) {
    std::string flood;
    for (int i = 0; i < 4096; ++i) flood += typed;
    env.Schedule(1.0, [&, flood] { env.line().Type(flood); });
    int n = 0;
    do {
      EXPECT_EQ(GetKey(s), key);
    } while (++n < 4096 && env.line().DataWaiting());
    return n;
  };
  const int ascii = answered('4', "4");
  EXPECT_GT(ascii, 64);
  EXPECT_LT(ascii, 4096);
  EXPECT_EQ(answered('\x82', "\u00e9"), ascii);
  EXPECT_FALSE(s.caller.utf8_in.Pending());
  // After the drop the caller's next character comes whole.
  env.Schedule(1.0, [&] { env.line().Type("\u00e9"); });
  EXPECT_EQ(GetKey(s), '\x82');
}

}  // namespace
}  // namespace door
