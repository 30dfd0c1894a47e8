#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// The code points a decoder gives for bytes fed one at a time.
std::vector<char32_t> Decode(const std::string& bytes, Utf8Decoder& d) {
  std::vector<char32_t> out;
  for (unsigned char b : bytes)
    if (d.Feed(b)) out.push_back(d.code_point());
  return out;
}

TEST(Utf8Decoder, CharactersAndMalformedBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<char32_t> decoded;
  } cases[] = {
      {"ASCII", "a\x1b\r", {U'a', 27, 13}},
      {"two bytes", "\xc3\xa9", {U'\u00e9'}},
      {"three bytes", "\xe2\x99\xa5\xe2\x95\x90", {U'\u2665', U'\u2550'}},
      {"four bytes", "\xf0\x9f\x82\xa1", {U'\U0001F0A1'}},
      {"lone continuation", "\xa9x", {U'x'}},
      {"C0 and C1 never begin one", "\xc0\xaf\xc1\xbfx", {U'x'}},
      {"beyond F4", "\xf5\x80\x80\x80x", {U'x'}},
      {"overlong three bytes", "\xe0\x83\xa9x", {U'x'}},
      {"overlong four bytes", "\xf0\x82\x82\xacx", {U'x'}},
      {"surrogate", "\xed\xa0\x80x", {U'x'}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80x", {U'x'}},
      {"broken off by ASCII", "\xe2\x99x", {U'x'}},
      {"broken off by another lead", "\xe2\xc3\xa9", {U'\u00e9'}},
      {"the largest", "\xf4\x8f\xbf\xbf", {U'\U0010FFFF'}},
  };
  for (const Case& c : cases) {
    Utf8Decoder d;
    EXPECT_EQ(Decode(c.bytes, d), c.decoded) << c.name;
    EXPECT_FALSE(d.Pending()) << c.name;
  }
}

TEST(Utf8Decoder, ACharacterSplitAcrossReadsIsOne) {
  Utf8Decoder d;
  EXPECT_TRUE(Decode("\xe2", d).empty());
  EXPECT_TRUE(d.Pending());
  EXPECT_TRUE(Decode("\x99", d).empty());
  EXPECT_EQ(Decode("\xa5", d), std::vector<char32_t>{U'\u2665'});
  EXPECT_FALSE(d.Pending());
  // A reset forgets a character begun: its rest is stray.
  Decode("\xe2\x99", d);
  d.Reset();
  EXPECT_EQ(Decode("\xa5y", d), std::vector<char32_t>{U'y'});
}

// A whole text read a character at a time: a character by the decoder's
// rules, or none, one byte on, where no whole character starts.
TEST(DecodeUtf8, TakesOneCharacterOrOneByteAtATime) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::optional<char32_t>> decoded;
  } cases[] = {
      {"ASCII and a suit", "a\xe2\x99\xa5", {U'a', U'\u2665'}},
      {"four bytes", "\xf0\x9f\x82\xa1", {U'\U0001F0A1'}},
      {"lone continuation", "\xa9x", {std::nullopt, U'x'}},
      {"C0 never begins one", "\xc0\xaf", {std::nullopt, std::nullopt}},
      {"overlong", "\xe0\x83\xa9", {std::nullopt, std::nullopt, std::nullopt}},
      {"surrogate", "\xed\xa0\x80x", {std::nullopt, std::nullopt, std::nullopt, U'x'}},
      {"broken off by ASCII", "\xe2\x99x", {std::nullopt, std::nullopt, U'x'}},
      {"broken off by another lead", "\xe2\xc3\xa9", {std::nullopt, U'\u00e9'}},
      {"cut off by the end", "x\xe2\x99", {U'x', std::nullopt, std::nullopt}},
      {"the largest", "\xf4\x8f\xbf\xbf", {U'\U0010FFFF'}},
  };
  for (const Case& c : cases) {
    std::vector<std::optional<char32_t>> decoded;
    for (size_t at = 0; at < c.text.size();) decoded.push_back(DecodeUtf8(c.text, at));
    EXPECT_EQ(decoded, c.decoded) << c.name;
  }
}

TEST(TypedCp437, OnlyThePcsOwnCharactersAboveAscii) {
  struct Case {
    char32_t typed;
    int pc;  // -1: none
  } cases[] = {
      {U'q', 'q'},         {13, 13},          {127, 127},        {U'\u00e9', 0x82},
      {U'\u2550', 0xCD},   {U'\u00a0', 0xFF}, {U'\u03b1', 0xE0}, {U'\u20ac', -1},
      {U'\u2665', -1},     {U'\u266a', -1},   {U'\u2302', -1},   {U'\U0001F0A1', -1},
  };
  for (const Case& c : cases) {
    std::optional<uint8_t> pc = TypedCp437(c.typed);
    EXPECT_EQ(pc ? *pc : -1, c.pc) << std::hex << static_cast<uint32_t>(c.typed);
  }
}

// Every code point of the first planes finds the lowest PC code that shows
// its glyph (codes 1-31 and 127-255, ASCII as itself), and no other code
// point finds any.
TEST(UnicodeToCp437, FindsTheLowestCodeWithTheGlyphAndNothingElse) {
  for (char32_t cp = 0; cp < 0x30000; ++cp) {
    int want = cp < 0x80 ? static_cast<int>(cp) : -1;
    for (int ch = 1; want < 0 && ch < 256; ++ch)
      if ((ch < 32 || ch >= 127) && Cp437ToUnicode(static_cast<uint8_t>(ch)) == cp) want = ch;
    std::optional<uint8_t> pc = UnicodeToCp437(cp);
    ASSERT_EQ(pc ? *pc : -1, want) << std::hex << static_cast<uint32_t>(cp);
  }
  EXPECT_FALSE(UnicodeToCp437(0x10FFFF).has_value());
}

}  // namespace
}  // namespace platform
