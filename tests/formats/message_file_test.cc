/*
 * Checks the message library from both ends: libraries built by LayOutLibrary, some with an index
 * record then damaged, are read back by entry number, and entry texts are split into pieces. A
 * library is a run of 28-byte index records, numbered from 1, followed by the texts; positions in
 * the records count from 1 too. The damage tests open the file first and overwrite the record
 * afterwards, so they need the open file to see the changed bytes.
 */
#include "formats/message_file.h"

#include <gtest/gtest.h>

#include "platform/fake_env.h"

namespace formats {
namespace {

using namespace std::string_literals;
using platform::FakeEnv;
using platform::File;
using platform::OpenMode;
using platform::Sharing;
using Kind = EntryPiece::Kind;

class MessageFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<File> Library(const std::string& bytes) {
    env.FileText("RIDGE-C.SLB") = bytes;
    return env.Open("RIDGE-C.SLB", OpenMode::kRead, Sharing::kNoLocks);
  }
  std::string& Bytes() { return env.FileText("RIDGE-C.SLB"); }
  // Overwrites position and length of record n, counted from 1, and leaves its label alone; record
  // 3 starts at offset 56. The library must already hold that record.
  void SetRecord(int n, int32_t position, int32_t length) {
    Bytes().replace((n - 1) * kIndexRecordSize, 8,
                    EncodeIndexRecord({position, length, ""}).substr(0, 8));
  }
  FakeEnv env;
};

TEST_F(MessageFileTest, IndexRecordBytes) {
  std::string bytes = EncodeIndexRecord({0x01020304, 300, "Main menu"});
  ASSERT_EQ(bytes.size(), 28u);
  // Both numbers are little-endian: 300 is 0x12C, stored as 2C 01 00 00. The s suffix keeps the
  // zero bytes, where a plain literal would be cut short.
  EXPECT_EQ(bytes.substr(0, 8), "\x04\x03\x02\x01\x2c\x01\x00\x00"s);
  EXPECT_EQ(bytes.substr(8), "Main menu           ");
  IndexRecord back = DecodeIndexRecord(bytes);
  EXPECT_EQ(back.position, 0x01020304);
  EXPECT_EQ(back.length, 300);
  EXPECT_EQ(DecodeIndexRecord(EncodeIndexRecord({-5, -1, ""})).length, -1);
}

TEST_F(MessageFileTest, ReadsEntriesThroughTheIndex) {
  auto file = Library(LayOutLibrary({{1, "one", "first"}, {3, "three", "third text"}}));
  EXPECT_EQ(IndexCount(*file), 3);
  EXPECT_EQ(ReadEntryText(*file, 1), "first");
  EXPECT_EQ(ReadEntryText(*file, 2), "");  // a number without an entry
  EXPECT_EQ(ReadEntryText(*file, 3), "third text");
  EXPECT_EQ(ReadIndexRecord(*file, 3)->label, "three               ");
}

TEST_F(MessageFileTest, EntriesBeyondTheIndexAreRefused) {
  // The first text has 36 characters so that a whole 28-byte record would fit at offset 56, where
  // entry 3's would be. Only the index count of 2 then rules it out.
  auto file = Library(LayOutLibrary({{1, "", "abcdefghijklmnopqrstuvwxyz0123456789"}, {2, "", "x"}}));
  EXPECT_EQ(IndexCount(*file), 2);
  // Entry 3's record would lie in the text area.
  EXPECT_EQ(ReadEntryText(*file, 3), std::nullopt);
  EXPECT_EQ(ReadEntryText(*file, 0), std::nullopt);
  EXPECT_EQ(ReadEntryText(*file, -4), std::nullopt);
  EXPECT_EQ(ReadEntryText(*file, 1000), std::nullopt);
  EXPECT_EQ(ReadEntryText(*Library(""), 1), std::nullopt);  // an empty file
}

TEST_F(MessageFileTest, RecordsPointingOutsideTheFileAreRefused) {
  const std::string good = LayOutLibrary({{1, "", "one"}, {2, "", "two"}, {3, "", "three"}});
  // Three records take 84 bytes and the texts 11, so `end` is 95, the position of the last byte.
  const int32_t end = static_cast<int32_t>(good.size());
  struct Case {
    int32_t position, length;
  } cases[] = {
      {0, 3},             // positions count from 1
      {-10, 3},
      {end, 2},           // one byte too far
      {end + 1, 1},
      {2, -1},
      {1, 40000},         // longer than any entry may be
      {0x7FFFFFF0, 100},  // would overflow a 32-bit sum
  };
  for (const Case& c : cases) {
    auto file = Library(good);
    // Record 1 is left alone because the index size is worked out from it: texts starting at 85
    // mean 84 / 28 = 3 records.
    SetRecord(2, c.position, c.length);
    EXPECT_EQ(ReadEntryText(*file, 2), std::nullopt) << c.position << " " << c.length;
    EXPECT_EQ(ReadEntryText(*file, 3), "three");  // the others are still sound
  }
  auto file = Library(good);
  SetRecord(2, end, 1);  // the very last byte
  EXPECT_EQ(ReadEntryText(*file, 2), "e");
}

TEST_F(MessageFileTest, AnUnsoundFirstRecordLeavesEachRecordToItsOwnCheck) {
  // Entry 1 points outside the file: the index is then taken to be the whole
  // file, and entry 2 is still read.
  auto file = Library(LayOutLibrary({{1, "", "one"}, {2, "", "two"}}));
  // The file has 56 bytes of index and 6 of text, so two whole records still fit when all 62 count
  // as index.
  SetRecord(1, 9999, 3);
  EXPECT_EQ(ReadEntryText(*file, 1), std::nullopt);
  EXPECT_EQ(ReadEntryText(*file, 2), "two");
}

struct Expected {
  Kind kind;
  std::string text;
  int value = 0;
  int value2 = 0;
};

void ExpectPieces(const std::string& text, bool tokens, const std::vector<Expected>& want) {
  std::vector<EntryPiece> got = SplitEntryText(text, tokens);
  // A wrong count must stop the helper here, since the loop indexes `want` by the positions of
  // `got`.
  ASSERT_EQ(got.size(), want.size()) << text;
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].kind, want[k].kind) << text << " piece " << k;
    EXPECT_EQ(got[k].text, want[k].text) << text << " piece " << k;
    EXPECT_EQ(got[k].value, want[k].value) << text << " piece " << k;
    EXPECT_EQ(got[k].value2, want[k].value2) << text << " piece " << k;
  }
}

TEST(SplitEntryTextTest, Codes) {
  // After F the character "0" gives 0, though "1" further down gives its byte code, 49. The
  // parameters of B, J and P here are raw bytes, 0x17 giving 23. Literals are split where a hex
  // escape would swallow a following F, B or e.
  ExpectPieces("ab\x1b" "F0cd\x1b" "B\x04\x1bJ\x0c\x1bP\x17\x01" "ef", true,
               {{Kind::kText, "ab"},
                {Kind::kForeground, "", 0},
                {Kind::kText, "cd"},
                {Kind::kBackground, "", 4},
                {Kind::kSkip, "", 12},
                {Kind::kPosition, "", 23, 1},
                {Kind::kText, "ef"}});
  ExpectPieces("\x1b" "F\x10\x1b" "F\xc8", true,
               {{Kind::kForeground, "", 16}, {Kind::kForeground, "", 200}});
  // An escape before anything else is dropped; the next byte is text again.
  ExpectPieces("\x1bXyz", true, {{Kind::kEscape, ""}, {Kind::kText, "Xyz"}});
  ExpectPieces("\x1b\x1b" "F1", true, {{Kind::kEscape, ""}, {Kind::kForeground, "", '1'}});
  // Lines ends are text.
  ExpectPieces("a\r\nb", false, {{Kind::kText, "a\r\nb"}});
}

TEST(SplitEntryTextTest, CodesRunningPastTheEnd) {
  ExpectPieces("shown\x1b", true, {{Kind::kText, "shown"}, {Kind::kEscape, ""}});
  ExpectPieces("shown\x1b" "F", true, {{Kind::kText, "shown"}, {Kind::kEscape, ""}});
  // P needs two parameter bytes; with only one the code is dropped whole, and the 05 does not turn
  // up as text.
  ExpectPieces("shown\x1bP\x05", true, {{Kind::kText, "shown"}, {Kind::kEscape, ""}});
  ExpectPieces("\x1bJ", false, {{Kind::kEscape, ""}});
}

TEST(SplitEntryTextTest, Tokens) {
  ExpectPieces("Hi @SYSOP@, from @~BBS~ @!", true,
               {{Kind::kText, "Hi "},
                {Kind::kToken, "@SYSOP@"},
                {Kind::kText, ", from "},
                {Kind::kToken, "@~BBS~ @"},
                {Kind::kText, "!"}});
  // The setup program reads "@" as text.
  ExpectPieces("Hi @SYSOP@", false, {{Kind::kText, "Hi @SYSOP@"}});
  // An escape dropped before a token; a parameter byte "@" is no token.
  ExpectPieces("\x1b@FN@\x1bP\x02@", true,
               {{Kind::kEscape, ""}, {Kind::kToken, "@FN@"}, {Kind::kPosition, "", 2, '@'}});
  // An "@" left open ends the walk.
  ExpectPieces("ok @BBS and more", true,
               {{Kind::kText, "ok "}, {Kind::kOpenToken, "@BBS and more"}});
}

TEST(LayOutLibraryTest, EmptyAndGaps) {
  EXPECT_EQ(LayOutLibrary({}), "");
  std::string lib = LayOutLibrary({{2, "b", "xy"}});
  ASSERT_EQ(lib.size(), 58u);
  IndexRecord first = DecodeIndexRecord(lib.substr(0, 28));
  EXPECT_EQ(first.position, 57);  // an empty text sits where the texts begin
  EXPECT_EQ(first.length, 0);
  // Entry 1 was not given but still has a record. Its text takes no bytes, so entry 2 starts at
  // the same position, 57, which is offset 56.
  EXPECT_EQ(DecodeIndexRecord(lib.substr(28, 28)).position, 57);
  EXPECT_EQ(lib.substr(56), "xy");
}

}  // namespace
}  // namespace formats
