#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/case_name.h"

namespace platform {
namespace {

std::string Ext(char scan) { return std::string(1, '\0') + scan; }

// Feeds the bytes, settles a trailing sequence as the console does after
// its short wait, and returns every key.
std::vector<std::string> Decode(std::string_view bytes) {
  KeyDecoder d;
  d.Feed(bytes);
  if (d.Pending()) d.Timeout();
  std::vector<std::string> keys;
  while (d.HasKey()) keys.push_back(d.TakeKey());
  return keys;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;
};

class KeyDecoderTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTable, Decodes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

const KeyCase kCases[] = {
    // Function keys, xterm and VT forms.
    {"F1 SS3", "\x1bOP", {Ext(';')}},
    {"F2 SS3", "\x1bOQ", {Ext('<')}},
    {"F3 SS3", "\x1bOR", {Ext('=')}},
    {"F4 SS3", "\x1bOS", {Ext('>')}},
    {"F1 VT", "\x1b[11~", {Ext(';')}},
    {"F2 VT", "\x1b[12~", {Ext('<')}},
    {"F3 VT", "\x1b[13~", {Ext('=')}},
    {"F4 VT", "\x1b[14~", {Ext('>')}},
    {"F5", "\x1b[15~", {Ext('?')}},
    {"F6", "\x1b[17~", {Ext('@')}},
    {"F7", "\x1b[18~", {Ext('A')}},
    {"F8", "\x1b[19~", {Ext('B')}},
    {"F9", "\x1b[20~", {Ext('C')}},
    {"F10", "\x1b[21~", {Ext('D')}},
    // The Linux console's F1 to F5.
    {"F1 linux", "\x1b[[A", {Ext(';')}},
    {"F2 linux", "\x1b[[B", {Ext('<')}},
    {"F3 linux", "\x1b[[C", {Ext('=')}},
    {"F4 linux", "\x1b[[D", {Ext('>')}},
    {"F5 linux", "\x1b[[E", {Ext('?')}},
    // Modifiers.
    {"Ctrl-F7", "\x1b[18;5~", {Ext('d')}},
    {"Ctrl-F7 rxvt", "\x1b[18^", {Ext('d')}},
    {"Ctrl-F1 xterm", "\x1b[1;5P", {Ext('^')}},
    {"Ctrl-F1 old xterm", "\x1bO5P", {Ext('^')}},
    {"Shift-F1", "\x1b[1;2P", {Ext('T')}},
    {"Alt-F10", "\x1b[21;3~", {Ext('q')}},
    {"Ctrl-Left", "\x1b[1;5D", {Ext('s')}},
    // Cursor and editing keys.
    {"up", "\x1b[A", {Ext('H')}},
    {"down", "\x1b[B", {Ext('P')}},
    {"right", "\x1b[C", {Ext('M')}},
    {"left", "\x1b[D", {Ext('K')}},
    {"up SS3", "\x1bOA", {Ext('H')}},
    {"down SS3", "\x1bOB", {Ext('P')}},
    {"right SS3", "\x1bOC", {Ext('M')}},
    {"left SS3", "\x1bOD", {Ext('K')}},
    {"Home CSI", "\x1b[H", {Ext('G')}},
    {"End CSI", "\x1b[F", {Ext('O')}},
    {"Home SS3", "\x1bOH", {Ext('G')}},
    {"End SS3", "\x1bOF", {Ext('O')}},
    {"Home 1~", "\x1b[1~", {Ext('G')}},
    {"End 4~", "\x1b[4~", {Ext('O')}},
    {"Home 7~", "\x1b[7~", {Ext('G')}},
    {"End 8~", "\x1b[8~", {Ext('O')}},
    {"Ins", "\x1b[2~", {Ext('R')}},
    {"Del", "\x1b[3~", {Ext('S')}},
    {"PgUp", "\x1b[5~", {Ext('I')}},
    {"PgDn", "\x1b[6~", {Ext('Q')}},
    // Alt with a key.
    {"Alt-K", "\x1bk", {Ext('%')}},
    {"Alt-Shift-K", "\x1bK", {Ext('%')}},
    {"Alt-C", "\x1b" "c", {Ext('.')}},
    {"Alt-R", "\x1br", {Ext('\x13')}},
    {"Alt-1", "\x1b" "1", {Ext('\x78')}},
    // Plain characters and the control keys.
    {"letters", "aZ5 ", {"a", "Z", "5", " "}},
    {"backspace 127", "\x7f", {"\x08"}},
    {"backspace 8", "\x08", {"\x08"}},
    {"Enter CR", "\r", {"\r"}},
    {"Enter LF", "\n", {"\r"}},
    {"CR LF is one Enter", "\r\n", {"\r"}},
    {"two Enters", "\r\r", {"\r", "\r"}},
    {"LF LF", "\n\n", {"\r", "\r"}},
    {"Ctrl-A", "\x01", {"\x01"}},
    {"tab", "\t", {"\t"}},
    {"Esc alone", "\x1b", {"\x1b"}},
    {"Esc Esc", "\x1b\x1b", {"\x1b", "\x1b"}},
    {"Esc then arrow", "\x1b\x1b[A", {"\x1b", Ext('H')}},
    {"UTF-8 letter", "\xc3\xa9", {"\x82"}},
    {"UTF-8 block", "\xe2\x96\x88", {"\xdb"}},
    {"UTF-8 without a PC form", "\xe2\x82\xac", {}},
    {"UTF-8 picture of a control code", "\xe2\x99\xaa", {}},  // the note, code 13
    {"UTF-8 overlong letter", "\xe0\x83\xa9", {}},
    {"UTF-8 broken off by a letter", "\xc3x\xc3\xa9", {"x", "\x82"}},
    // Unknown and broken sequences are dropped whole.
    {"unknown CSI", "\x1b[99~x", {"x"}},
    {"unknown CSI letter", "\x1b[5;7;9zq", {"q"}},
    {"private CSI", "\x1b[?1;2cq", {"q"}},
    {"unknown SS3", "\x1bOzq", {"q"}},
    {"unknown linux", "\x1b[[Zq", {"q"}},
    {"Alt with no PC key", "\x1b!q", {"q"}},
    {"sequence broken by CR", "\x1b[1\r", {"\r"}},
    {"unfinished CSI", "\x1b[12", {}},
    {"sequences in a row", "\x1bOP\x1b[A\x1b[21~", {Ext(';'), Ext('H'), Ext('D')}},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTable, ::testing::ValuesIn(kCases),
                         testing_support::NameOfCase());

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder d;
  d.Feed("\x1b");
  EXPECT_TRUE(d.Pending());
  EXPECT_FALSE(d.HasKey());
  d.Feed("[1");
  d.Feed("8;5~");
  EXPECT_FALSE(d.Pending());
  EXPECT_EQ(d.TakeKey(), Ext('d'));
  EXPECT_EQ(d.TakeKey(), "");
}

TEST(KeyDecoder, LoneEscWaitsForTimeout) {
  KeyDecoder d;
  d.Feed("\x1b");
  EXPECT_FALSE(d.HasKey());
  d.Timeout();
  EXPECT_EQ(d.TakeKey(), "\x1b");
  EXPECT_FALSE(d.Pending());
}

TEST(KeyDecoder, OverlongSequenceIsDropped) {
  KeyDecoder d;
  d.Feed("\x1b[" + std::string(100, '1') + "~z");
  EXPECT_EQ(d.TakeKey(), "z");
  EXPECT_EQ(d.TakeKey(), "");
}

}  // namespace
}  // namespace platform
