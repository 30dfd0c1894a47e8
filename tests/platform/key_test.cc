#include "platform/key.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "tests/case_name.h"

namespace platform {
namespace {

using enum NamedKey;

// A key without a character: its PC scan code and its name.
struct NamedCase {
  const char* name;  // also the case's
  Key key;
  int scan;
};

class KeyTable : public ::testing::TestWithParam<NamedCase> {};

TEST_P(KeyTable, ScanCodeAndName) {
  const NamedCase& c = GetParam();
  EXPECT_EQ(c.key.ScanCode(), c.scan);
  EXPECT_EQ(Key::FromScanCode(c.scan), c.key);
  EXPECT_EQ(c.key.Name(), c.name);
  EXPECT_FALSE(c.key.IsChar());
}

const NamedCase kNamedCases[] = {
    // The sysop's keys.
    {"F1", Key(kF1), ';'},
    {"F2", Key(kF2), '<'},
    {"F7", Key(kF7), 'A'},
    {"F10", Key(kF10), 'D'},
    {"Ctrl-F7", Key(kF7, Key::kCtrl), 'd'},
    {"Alt-K", Key::Char('K', Key::kAlt), '%'},
    // The cursor keys under the names GetInput gives them.
    {"ARROW_RT", Key(kRight), 'M'},
    {"ARROW_LF", Key(kLeft), 'K'},
    {"ARROW_UP", Key(kUp), 'H'},
    {"ARROW_DN", Key(kDown), 'P'},
    {"HOME", Key(kHome), 'G'},
    {"END", Key(kEnd), 'O'},
    {"PAGE_UP", Key(kPageUp), 'I'},
    {"PAGE_DN", Key(kPageDown), 'Q'},
    {"INSERT", Key(kInsert), 'R'},
    {"DELETE", Key(kDelete), 'S'},
    // The setup program's editing keys.
    {"Alt-C", Key::Char('C', Key::kAlt), 46},
    {"Alt-R", Key::Char('R', Key::kAlt), 19},
    // The function keys and the modifiers.
    {"F3", Key(kF3), 0x3D},
    {"F4", Key(kF4), 0x3E},
    {"F5", Key(kF5), 0x3F},
    {"F6", Key(kF6), 0x40},
    {"F8", Key(kF8), 0x42},
    {"F9", Key(kF9), 0x43},
    {"F11", Key(kF11), 0x85},
    {"F12", Key(kF12), 0x86},
    {"Shift-F1", Key(kF1, Key::kShift), 'T'},
    {"Ctrl-F1", Key(kF1, Key::kCtrl), '^'},
    {"Alt-F1", Key(kF1, Key::kAlt), 'h'},
    {"Alt-F10", Key(kF10, Key::kAlt), 'q'},
    {"Shift-F12", Key(kF12, Key::kShift), 0x88},
    {"Ctrl-ARROW_LF", Key(kLeft, Key::kCtrl), 's'},
    {"Alt-DELETE", Key(kDelete, Key::kAlt), 0xA3},
    {"Alt-Q", Key::Char('Q', Key::kAlt), 0x10},
    {"Alt-M", Key::Char('M', Key::kAlt), 0x32},
    {"Alt-1", Key::Char('1', Key::kAlt), 0x78},
    {"Alt-0", Key::Char('0', Key::kAlt), 0x81},
    {"Alt-Backspace", Key::Char('\b', Key::kAlt), 0x0E},
    {"Alt-Tab", Key::Char('\t', Key::kAlt), 0xA5},
    {"Alt-Enter", Key::Char('\r', Key::kAlt), 0x1C},
    {"Shift-Tab", Key::Char('\t', Key::kShift), 0x0F},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(kNamedCases),
                         testing_support::NameOfCase());

// Keys whose names no test name can hold.
TEST(Key, AltWithPunctuationAndCtrlAt) {
  const struct {
    Key key;
    int scan;
    const char* name;
  } cases[] = {
      {Key::Char('=', Key::kAlt), 0x83, "Alt-="},
      {Key::Char(']', Key::kAlt), 0x1B, "Alt-]"},
      {Key::Char('@', Key::kCtrl), 0x03, "Ctrl-@"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.key.ScanCode(), c.scan) << c.name;
    EXPECT_EQ(Key::FromScanCode(c.scan), c.key) << c.name;
    EXPECT_EQ(c.key.Name(), c.name);
  }
}

// Each scan code is one key's, and names it alone.
TEST(Key, EveryScanCodeNamesOneKey) {
  std::set<std::string> names;
  int keys = 0;
  for (int scan = 0; scan <= 255; ++scan) {
    const Key key = Key::FromScanCode(scan);
    if (!key) continue;
    ++keys;
    EXPECT_EQ(key.ScanCode(), scan) << key;
    EXPECT_TRUE(names.insert(key.Name()).second) << key;
  }
  // 12 function keys in four forms, 10 cursor and editing keys in three,
  // Alt with 36 letters and digits and 7 more, Shift-Tab and Ctrl-@.
  EXPECT_EQ(keys, 48 + 30 + 43 + 2);
  EXPECT_FALSE(Key::FromScanCode(0));
  EXPECT_FALSE(Key::FromScanCode(0x45));  // Num Lock
}

TEST(Key, TheModifiersThePcTellsApart) {
  // Ctrl before Alt before Shift; the cursor keys have no Shift form.
  EXPECT_EQ(Key(kF7, Key::kCtrl | Key::kShift), Key(kF7, Key::kCtrl));
  EXPECT_EQ(Key(kF7, Key::kAlt | Key::kShift), Key(kF7, Key::kAlt));
  EXPECT_EQ(Key(kUp, Key::kShift), Key(kUp));
  EXPECT_EQ(Key(kHome, Key::kCtrl | Key::kAlt), Key(kHome, Key::kCtrl));
  // Alt-a is Alt-A, Alt with the delete character is Alt-Backspace.
  EXPECT_EQ(Key::Char('a', Key::kAlt), Key::Char('A', Key::kAlt));
  EXPECT_EQ(Key::Char('\x7f', Key::kAlt), Key::Char('\b', Key::kAlt));
  // Alt with a character the PC has no key for has no scan code.
  EXPECT_EQ(Key::Char('!', Key::kAlt).ScanCode(), 0);
}

TEST(Key, Characters) {
  const Key a = Key::Char('a');
  EXPECT_TRUE(a);
  EXPECT_TRUE(a.IsChar());
  EXPECT_EQ(a.character(), 'a');
  EXPECT_EQ(a.ScanCode(), 0);
  EXPECT_EQ(a, 'a');
  EXPECT_NE(a, 'A');
  EXPECT_EQ(a.Upper(), 'A');
  EXPECT_EQ(Key::Char('\x82').Upper(), '\x82');  // letters a to z only
  EXPECT_EQ(Key::Char('\x82').character(), '\x82');
  EXPECT_EQ(Key(kLeft).Upper(), Key(kLeft));
  EXPECT_NE(Key::Char('K', Key::kAlt), 'K');
  EXPECT_FALSE(Key::Char('K', Key::kAlt).IsChar());
  // Ctrl-@, a key without a character, is not the character 0.
  EXPECT_NE(Key::Char('@', Key::kCtrl), Key::Char('\0'));
  EXPECT_EQ(Key::kEnter, '\r');
  EXPECT_EQ(Key::kEsc, '\x1b');
  EXPECT_EQ(Key::kBackspace, '\b');
  EXPECT_EQ(Key::kTab, '\t');
  EXPECT_EQ(Key::Char('a').Name(), "a");
  EXPECT_EQ(Key::kEnter.Name(), "Enter");
  EXPECT_EQ(Key::Char('\x03').Name(), "^C");
  EXPECT_EQ(Key::Char('\x82').Name(), "0x82");
}

TEST(Key, NoKey) {
  const Key none;
  EXPECT_FALSE(none);
  EXPECT_FALSE(none.IsChar());
  EXPECT_EQ(none.ScanCode(), 0);
  EXPECT_EQ(none.Name(), "");
  EXPECT_NE(none, Key::Char('\0'));
  EXPECT_NE(none, '\0');
  std::ostringstream out;
  out << none << " " << Key(kF7, Key::kCtrl);
  EXPECT_EQ(out.str(), "no key Ctrl-F7");
}

}  // namespace
}  // namespace platform
