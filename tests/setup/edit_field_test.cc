/*
 * Runs EditField on the fake console and checks the text, cursor position, cursor shape and exit
 * key that a run of key presses leaves behind. A table drives the bulk of it: a row's keys are
 * queued first, then one call to EditField consumes them until a key ends the editing, and the
 * last painted state is compared with the row. Separate tests cover how the cursor's shape and
 * visibility are handed back, which colours stay on the screen, which terminal bytes decode to the
 * editing keys, and what happens when the keys run out.
 */
#include "setup/edit_field.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fake_env.h"
#include "platform/key_decoder.h"
#include "platform/run_error.h"
#include "tests/case_name.h"
#include "tests/setup/script_env.h"

namespace setup {
namespace {

using platform::CursorShape;
using platform::Key;
using platform::NamedKey;

constexpr Key kBs = Key::kBackspace, kEnter = Key::kEnter, kEsc = Key::kEsc, kTab = Key::kTab;
constexpr Key kLeft = NamedKey::kLeft, kRight = NamedKey::kRight, kHome = NamedKey::kHome,
              kEnd = NamedKey::kEnd, kIns = NamedKey::kInsert, kDel = NamedKey::kDelete,
              kUp = NamedKey::kUp, kF1 = NamedKey::kF1, kPgDn = NamedKey::kPageDown;
constexpr Key kAltC = Key::Char('C', Key::kAlt), kAltR = Key::Char('R', Key::kAlt);

constexpr int kRow = 5, kCol = 28;
// A field of three at row 2, column 10.
const Field kAbc{.text = "abc", .row = 2, .col = 10, .normal_attr = 0x0F, .edit_attr = 0x1F};

struct Case {
  const char* name;
  std::string text;  // the field on entry, as wide as the field
  bool capitals;
  bool numeric;
  std::vector<Stroke> keys;
  // Compared in full, trailing blanks included, so it is as long as text.
  std::string result;
  int cursor;  // position in the field (0-based) when the exit key came
  CursorShape mode;  // the cursor's shape when the exit key came
  // A printable exit key is reported as typed, before capitals apply: OneWideField stores "Y" but
  // exits with "y".
  Stroke exit_key;
};

// GoogleTest builds a new fixture for each table row, so no keys or screen contents carry over
// from one row to the next.
class EditFieldTest : public ::testing::TestWithParam<Case> {
 protected:
  EditFieldTest() { env.fake_console().has_terminal = false; }  // out of keys: the end
  // The field is given no width of its own; the length of text sets it, which is why the rows pad
  // short contents with blanks.
  EditResult Edit(const std::string& text, bool capitals, bool numeric) {
    return EditField(env, screen,
                     {.text = text,
                      .row = kRow,
                      .col = kCol,
                      .capitals = capitals,
                      .numeric = numeric,
                      .normal_attr = 0x0F,
                      .edit_attr = 0x1F});
  }
  platform::FakeEnv env;
  platform::TextScreen screen;
};

TEST_P(EditFieldTest, KeysGiveTextCursorModeAndExitKey) {
  const Case& c = GetParam();
  for (const Stroke& k : c.keys) env.fake_console().Press(k.key);
  EditResult r = Edit(c.text, c.capitals, c.numeric);
  EXPECT_EQ(r.text, c.result);
  EXPECT_EQ(r.exit_key, c.exit_key.key);
  // The painted values are what the user last saw while the exit key was awaited. The screen
  // object cannot be asked for them here, as its cursor shape has been put back by now.
  EXPECT_EQ(env.fake_console().painted_row, kRow);
  // The position counts from 0, so position 2 of this field is painted at column 28 + 2 = 30.
  EXPECT_EQ(env.fake_console().painted_col, kCol + c.cursor);
  EXPECT_EQ(env.fake_console().painted_shape, c.mode);
  // The last key of a row must be the one that ends the editing; an exit on an earlier key would
  // leave some queued.
  EXPECT_TRUE(env.fake_console().keys.empty());
  // The field is left in its normal colour with the text shown.
  for (size_t k = 0; k < c.result.size(); ++k) {
    EXPECT_EQ(screen.At(kRow, kCol + static_cast<int>(k)).ch,
              static_cast<uint8_t>(c.result[k]));
    EXPECT_EQ(screen.At(kRow, kCol + static_cast<int>(k)).attr, 0x0F);
  }
  EXPECT_EQ(screen.cursor_shape(), CursorShape::kDefault);  // restored
}

// The underline is the shape seen while overwriting, the block the one seen in insert mode.
const CursorShape kU = CursorShape::kUnderline, kB = CursorShape::kBlock;

// InsertMode types "x" at position 1 of "abcdef": the rest moves right and the "f" drops off,
// giving "axbcde". BackspaceDeletes removes the "b" before position 2, pulls the rest left and
// fills up with a blank. A character accepted at the last position is stored and also ends the
// editing. Numeric fields ignore other letters: in NumericSet "a" and "x" leave no mark, "+" goes
// to position 0, and "E" at position 1 ends it. AltRRestores brings the entry text back but leaves
// the cursor at 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditFieldTest,
    ::testing::Values(
        Case{"EnterAtOnce", "abc   ", false, false, {kEnter}, "abc   ", 0, kU, kEnter},
        Case{"Overwrite", "abcdef", false, false, {"x", "y", kEnter}, "xycdef", 2, kU, kEnter},
        Case{"Capitals", "      ", true, false, {"a", "b", "1", kTab}, "AB1   ", 3, kU, kTab},
        Case{"NoCapitals", "      ", false, false, {"a", "B", kEsc}, "aB    ", 2, kU, kEsc},
        Case{"InsertMode", "abcdef", false, false, {kRight, kIns, "x", kEnter}, "axbcde", 2, kB,
             kEnter},
        Case{"InsTwiceOverwrites", "abcdef", false, false, {kIns, kIns, "x", kEnter}, "xbcdef",
             1, kU, kEnter},
        Case{"LastPositionEnds", "abc", false, false, {kEnd, "z"}, "abz", 2, kU, "z"},
        Case{"OneWideField", " ", true, false, {"y"}, "Y", 0, kU, "y"},
        Case{"InsertLastPositionEnds", "abc", false, false, {kIns, kRight, kRight, "z"}, "abz", 2,
             kB, "z"},
        Case{"NumericSet", "  ", false, true, {"a", "x", "+", "E"}, "+E", 1, kU, "E"},
        Case{"NumericDigits", "   ", false, true, {"Z", "1", ".", "e"}, "1.e", 2, kU, "e"},
        Case{"NumericMinus", "   ", false, true, {"-", "5", kEnter}, "-5 ", 2, kU, kEnter},
        Case{"BackspaceDeletes", "abcdef", false, false, {kRight, kRight, kBs, kEnter}, "acdef ",
             1, kU, kEnter},
        Case{"BackspaceOnFirstEnds", "abc", false, false, {kBs}, "abc", 0, kU, kBs},
        Case{"DelPullsLeft", "abcdef", false, false, {kRight, kDel, kDel, kEnter}, "adef  ", 1,
             kU, kEnter},
        Case{"LeftOnFirstEnds", "abc", false, false, {kLeft}, "abc", 0, kU, kLeft},
        Case{"LeftMoves", "abc", false, false, {kRight, kRight, kLeft, "x", kEnter}, "axc", 2, kU,
             kEnter},
        Case{"RightOnLastEnds", "abc", false, false, {kRight, kRight, kRight}, "abc", 2, kU,
             kRight},
        Case{"HomeToFirst", "abc", false, false, {kRight, kRight, kHome, kUp}, "abc", 0, kU, kUp},
        Case{"EndAfterLastChar", "ab    ", false, false, {kEnd, "c", kEnter}, "abc   ", 3, kU,
             kEnter},
        Case{"EndOnFullField", "abc", false, false, {kEnd, kF1}, "abc", 2, kU, kF1},
        Case{"EndOnBlankField", "   ", false, false, {kRight, kEnd, kF1}, "   ", 0, kU, kF1},
        Case{"AltCBlanks", "abcdef", false, false, {kRight, kRight, kAltC, kEnter}, "      ", 0,
             kU, kEnter},
        Case{"AltRRestores", "abcdef", false, false,
             {"x", "y", kDel, kAltR, kEnter}, "abcdef", 2, kU, kEnter},
        Case{"AltRAfterAltC", "abc", false, false, {kAltC, kAltR, kEnter}, "abc", 0, kU, kEnter},
        Case{"OtherControlEnds", "abc", false, false, {"\x01"}, "abc", 0, kU, "\x01"},
        Case{"OtherExtendedEnds", "abc", false, false, {kPgDn}, "abc", 0, kU, kPgDn}),
    testing_support::NameOfCase());

TEST(EditFieldModeTest, BlockCursorOnEntryStartsInInsertModeAndIsRestored) {
  platform::FakeEnv env;
  platform::TextScreen screen;
  screen.SetCursorShape(CursorShape::kBlock);
  env.fake_console().Press('x');
  env.fake_console().Press(kEnter);
  EditResult r = EditField(env, screen, kAbc);
  // The "x" goes in before the "a" and pushes the "c" out of the three columns; overwriting would
  // have given "xbc".
  EXPECT_EQ(r.text, "xab");
  EXPECT_EQ(env.fake_console().painted_shape, CursorShape::kBlock);
  EXPECT_EQ(screen.cursor_shape(), CursorShape::kBlock);
}

TEST(EditFieldModeTest, AHiddenCursorIsShownWhileEditingAndHiddenAgain) {
  platform::FakeEnv env;
  platform::TextScreen screen;
  screen.SetCursorVisible(false);
  env.fake_console().Press(kEnter);
  EditField(env, screen, kAbc);
  // Visibility is read from the painted state, since the screen's own flag is already hidden again
  // when EditField returns.
  EXPECT_TRUE(env.fake_console().painted_visible);
  EXPECT_FALSE(screen.cursor_visible());
}

TEST(EditFieldModeTest, UnderlineOnEntryIsRestoredAfterInsertMode) {
  platform::FakeEnv env;
  platform::TextScreen screen;
  screen.SetCursorShape(CursorShape::kUnderline);
  env.fake_console().Press(kIns);
  env.fake_console().Press(kEnter);
  EditField(env, screen, kAbc);
  // Ins must have switched to the block before Enter came, otherwise the restored underline below
  // would prove nothing.
  EXPECT_EQ(env.fake_console().painted_shape, CursorShape::kBlock);
  EXPECT_EQ(screen.cursor_shape(), CursorShape::kUnderline);
}

TEST(EditFieldModeTest, LeftInItsNormalColourAndNothingBeyondTouched) {
  platform::FakeEnv env;
  platform::TextScreen screen;
  env.fake_console().Press('q');
  env.fake_console().Press(kEnter);
  EditField(env, screen,
            {.text = "ab", .row = 3, .col = 40, .normal_attr = 0x4F, .edit_attr = 0x1F});
  EXPECT_EQ(screen.At(3, 40).attr, 0x4F);
  EXPECT_EQ(screen.At(3, 41).attr, 0x4F);
  // 0x07 is the attribute of an untouched cell. The two-column field ends at column 41, so column
  // 42 must still have it.
  EXPECT_EQ(screen.At(3, 42).attr, 0x07);  // nothing beyond the field
}

// The terminal's bytes for Alt+C and Alt+R, from xterm (ESC prefix) and the
// Linux console, are the keys EditField acts on.
TEST(EditFieldKeysTest, AltKeysFromTheTerminal) {
  // The literals are split because a hex escape takes in every hex digit that follows: "\x1bc"
  // would be read as one number, not as ESC and "c". Both letter cases after ESC give the same Alt
  // key.
  struct { const char* bytes; Key key; } cases[] = {
      {"\x1b" "c", kAltC}, {"\x1b" "C", kAltC}, {"\x1b" "r", kAltR},
      {"\x1b[2~", kIns}, {"\x1b[3~", kDel}, {"\x1b[H", kHome}, {"\x1b[F", kEnd},
      {"\x1b[1~", kHome}, {"\x1b[4~", kEnd}, {"\x1b[D", kLeft}, {"\x7f", kBs},
  };
  for (const auto& c : cases) {
    platform::KeyDecoder decoder;
    decoder.Feed(c.bytes);
    // ESC can begin a longer sequence, so the decoder is told that the wait for more bytes is over
    // before the key is taken.
    decoder.Timeout();
    // Skips the first byte, an unprintable ESC in the longer sequences, to keep the failure
    // message readable.
    EXPECT_EQ(decoder.TakeKey(), c.key) << c.bytes + 1;
  }
}

TEST(EditFieldKeysTest, NoMoreKeysEndsTheProgram) {
  platform::FakeEnv env;
  platform::TextScreen screen;
  env.fake_console().has_terminal = false;
  // One character does not fill the three columns, so EditField asks for another key and finds
  // neither a key nor a terminal.
  env.fake_console().Press('a');
  EXPECT_THROW(EditField(env, screen, kAbc),
               platform::ProgramEnd);
}

}  // namespace
}  // namespace setup
