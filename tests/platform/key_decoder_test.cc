/*
 * Checks how a KeyDecoder turns terminal input bytes into Key values. Most of the behaviour is
 * held in a table of byte strings and expected keys, each run through Decode, which feeds the
 * bytes in one piece, ends a pending sequence and drains the queue. The separate tests drive the
 * decoder by hand where the table cannot reach: input split over several Feed calls, the state
 * before and after Timeout, and a very long sequence. In both, keys come out of TakeKey in the
 * order their bytes went in.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/case_name.h"

namespace platform {
namespace {

using enum NamedKey;

// A key of each character of `chars`.
std::vector<Key> Chars(std::string_view chars) {
  std::vector<Key> keys;
  for (char c : chars) keys.push_back(Key::Char(c));
  return keys;
}

// Feeds the bytes, settles a trailing sequence as the console does after
// its short wait, and returns every key.
std::vector<Key> Decode(std::string_view bytes) {
  // A new decoder for each call, so an unfinished sequence in one case cannot swallow the first
  // bytes of the next.
  KeyDecoder d;
  d.Feed(bytes);
  // Timeout runs at most once, so two Esc bytes must give both their keys with a single call. What
  // is pending need not become a key: a lone Esc does, but Esc [ 1 2 gives nothing.
  if (d.Pending()) d.Timeout();
  std::vector<Key> keys;
  while (d.HasKey()) keys.push_back(d.TakeKey());
  return keys;
}

// One row of the table. An empty key list means the bytes must be dropped without a trace. The
// bytes come from a plain literal, so a zero byte inside one would cut the row short there.
struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

class KeyDecoderTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTable, Decodes) {
  const KeyCase& c = GetParam();
  // Comparing whole vectors also catches surplus keys, such as the tail of an unknown sequence
  // leaking out as characters.
  EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

// A hex escape in a literal takes every hex digit that follows, so the rows for Alt-C and Alt-1
// split theirs in two: written together, the c or the 1 would become part of the escape. Letters
// such as k or r need no split.
const KeyCase kCases[] = {
    // Function keys, xterm and VT forms.
    {"F1 SS3", "\x1bOP", {Key(kF1)}},
    {"F2 SS3", "\x1bOQ", {Key(kF2)}},
    {"F3 SS3", "\x1bOR", {Key(kF3)}},
    {"F4 SS3", "\x1bOS", {Key(kF4)}},
    {"F1 VT", "\x1b[11~", {Key(kF1)}},
    {"F2 VT", "\x1b[12~", {Key(kF2)}},
    {"F3 VT", "\x1b[13~", {Key(kF3)}},
    {"F4 VT", "\x1b[14~", {Key(kF4)}},
    {"F5", "\x1b[15~", {Key(kF5)}},
    {"F6", "\x1b[17~", {Key(kF6)}},
    {"F7", "\x1b[18~", {Key(kF7)}},
    {"F8", "\x1b[19~", {Key(kF8)}},
    {"F9", "\x1b[20~", {Key(kF9)}},
    {"F10", "\x1b[21~", {Key(kF10)}},
    // The Linux console's F1 to F5.
    {"F1 linux", "\x1b[[A", {Key(kF1)}},
    {"F2 linux", "\x1b[[B", {Key(kF2)}},
    {"F3 linux", "\x1b[[C", {Key(kF3)}},
    {"F4 linux", "\x1b[[D", {Key(kF4)}},
    {"F5 linux", "\x1b[[E", {Key(kF5)}},
    // Modifiers.
    {"Ctrl-F7", "\x1b[18;5~", {Key(kF7, Key::kCtrl)}},
    {"Ctrl-F7 rxvt", "\x1b[18^", {Key(kF7, Key::kCtrl)}},
    {"Ctrl-F1 xterm", "\x1b[1;5P", {Key(kF1, Key::kCtrl)}},
    {"Ctrl-F1 old xterm", "\x1bO5P", {Key(kF1, Key::kCtrl)}},
    {"Shift-F1", "\x1b[1;2P", {Key(kF1, Key::kShift)}},
    {"Alt-F10", "\x1b[21;3~", {Key(kF10, Key::kAlt)}},
    {"Ctrl-Left", "\x1b[1;5D", {Key(kLeft, Key::kCtrl)}},
    // Cursor and editing keys.
    {"up", "\x1b[A", {Key(kUp)}},
    {"down", "\x1b[B", {Key(kDown)}},
    {"right", "\x1b[C", {Key(kRight)}},
    {"left", "\x1b[D", {Key(kLeft)}},
    {"up SS3", "\x1bOA", {Key(kUp)}},
    {"down SS3", "\x1bOB", {Key(kDown)}},
    {"right SS3", "\x1bOC", {Key(kRight)}},
    {"left SS3", "\x1bOD", {Key(kLeft)}},
    {"Home CSI", "\x1b[H", {Key(kHome)}},
    {"End CSI", "\x1b[F", {Key(kEnd)}},
    {"Home SS3", "\x1bOH", {Key(kHome)}},
    {"End SS3", "\x1bOF", {Key(kEnd)}},
    {"Home 1~", "\x1b[1~", {Key(kHome)}},
    {"End 4~", "\x1b[4~", {Key(kEnd)}},
    {"Home 7~", "\x1b[7~", {Key(kHome)}},
    {"End 8~", "\x1b[8~", {Key(kEnd)}},
    {"Ins", "\x1b[2~", {Key(kInsert)}},
    {"Del", "\x1b[3~", {Key(kDelete)}},
    {"PgUp", "\x1b[5~", {Key(kPageUp)}},
    {"PgDn", "\x1b[6~", {Key(kPageDown)}},
    // Alt with a key.
    {"Alt-K", "\x1bk", {Key::Char('K', Key::kAlt)}},
    {"Alt-Shift-K", "\x1bK", {Key::Char('K', Key::kAlt)}},
    {"Alt-C", "\x1b" "c", {Key::Char('C', Key::kAlt)}},
    {"Alt-R", "\x1br", {Key::Char('R', Key::kAlt)}},
    {"Alt-1", "\x1b" "1", {Key::Char('1', Key::kAlt)}},
    // Plain characters and the control keys.
    {"letters", "aZ5 ", Chars("aZ5 ")},
    {"backspace 127", "\x7f", Chars("\x08")},
    {"backspace 8", "\x08", Chars("\x08")},
    {"Enter CR", "\r", Chars("\r")},
    {"Enter LF", "\n", Chars("\r")},
    {"CR LF is one Enter", "\r\n", Chars("\r")},
    {"two Enters", "\r\r", Chars("\r\r")},
    {"LF LF", "\n\n", Chars("\r\r")},
    {"Ctrl-A", "\x01", Chars("\x01")},
    {"tab", "\t", Chars("\t")},
    {"Esc alone", "\x1b", Chars("\x1b")},
    {"Esc Esc", "\x1b\x1b", Chars("\x1b\x1b")},
    {"Esc then arrow", "\x1b\x1b[A", {Key::kEsc, Key(kUp)}},
    {"UTF-8 letter", "\xc3\xa9", Chars("\x82")},
    {"UTF-8 block", "\xe2\x96\x88", Chars("\xdb")},
    {"UTF-8 without a PC form", "\xe2\x82\xac", {}},
    {"UTF-8 picture of a control code", "\xe2\x99\xaa", {}},  // the note, code 13
    {"UTF-8 overlong letter", "\xe0\x83\xa9", {}},
    {"UTF-8 broken off by a letter", "\xc3x\xc3\xa9", Chars("x\x82")},
    // Unknown and broken sequences are dropped whole.
    {"unknown CSI", "\x1b[99~x", Chars("x")},
    {"unknown CSI letter", "\x1b[5;7;9zq", Chars("q")},
    {"private CSI", "\x1b[?1;2cq", Chars("q")},
    {"unknown SS3", "\x1bOzq", Chars("q")},
    {"unknown linux", "\x1b[[Zq", Chars("q")},
    {"Alt with no PC key", "\x1b!q", Chars("q")},
    {"sequence broken by CR", "\x1b[1\r", Chars("\r")},
    {"unfinished CSI", "\x1b[12", {}},
    {"sequences in a row", "\x1bOP\x1b[A\x1b[21~", {Key(kF1), Key(kUp), Key(kF10)}},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTable, ::testing::ValuesIn(kCases),
                         testing_support::NameOfCase());

// The three pieces join to Esc [ 1 8 ; 5 ~, the table's Ctrl-F7, with a break even inside the
// number 18. The decoder must keep its state between Feed calls.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder d;
  d.Feed("\x1b");
  EXPECT_TRUE(d.Pending());
  EXPECT_FALSE(d.HasKey());
  d.Feed("[1");
  d.Feed("8;5~");
  // The final ~ completes the sequence by itself, so no Timeout is needed.
  EXPECT_FALSE(d.Pending());
  EXPECT_EQ(d.TakeKey(), Key(kF7, Key::kCtrl));
  // An empty queue gives the no-key value, which proves the pieces made one key and not several.
  EXPECT_EQ(d.TakeKey(), Key());
}

TEST(KeyDecoder, LoneEscWaitsForTimeout) {
  KeyDecoder d;
  d.Feed("\x1b");
  EXPECT_FALSE(d.HasKey());
  d.Timeout();
  EXPECT_EQ(d.TakeKey(), Key::kEsc);
  EXPECT_FALSE(d.Pending());
}

// If the decoder gave up midway and let the rest through as text, the first key would be a 1 or
// the ~ instead of z.
TEST(KeyDecoder, OverlongSequenceIsDropped) {
  KeyDecoder d;
  d.Feed("\x1b[" + std::string(100, '1') + "~z");
  EXPECT_EQ(d.TakeKey(), 'z');
  EXPECT_EQ(d.TakeKey(), Key());
}

}  // namespace
}  // namespace platform
