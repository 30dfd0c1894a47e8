/*
 * Pins the stored bytes of four fixed-size records (a day's hands, a player, the champions, a
 * month's result) and the scaled amounts they carry. For each record a byte image is filled in at
 * literal offsets; Encode must produce that image and Decode must read it back, so an offset wrong
 * in the same way in both directions still fails. Words are little-endian and texts are padded
 * with blanks. Further tests cover bytes that must survive a read and a write, values forced into
 * range, and input that is too short. Changing an expected offset or size here means that files
 * already written no longer read correctly.
 */
#include "records/layouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/run_error.h"
#include "tests/records/records_fixture.h"

namespace records {
namespace {

using testing::BytesAt;
using testing::Put;
using testing::PutText;
using testing::RunErrorOf;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// --- amounts ---

TEST(Amounts, AreWholePointsTimesTenThousand) {
  // Scores are held as integers scaled by 10,000, so sums are exact and equal totals can be
  // compared directly.
  EXPECT_EQ(PointsAmount(7), 70000);
  EXPECT_EQ(PointsAmount(-3), -30000);
  EXPECT_EQ(AmountPoints(70000), 7);
  EXPECT_EQ(AddAmount(PointsAmount(5000), PointsAmount(250)), 52500000);
}

// Overflow has to raise an error, because a wrapped sum would store a huge score as a negative
// one. The tests stand on both sides of the limit: kMax - 1 plus 1 just fits, and one more does
// not.
TEST(Amounts, OverflowIsRunError6) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(AddAmount(kMax - 1, 1), kMax);
  EXPECT_EQ(RunErrorOf([&] { AddAmount(kMax, 1); }), 6);
  EXPECT_EQ(RunErrorOf([&] { AddAmount(1, kMax); }), 6);
  EXPECT_EQ(RunErrorOf([&] { AddAmount(kMin, -1); }), 6);
  // The multiplication by 10,000 is guarded as well as the addition. kMax / 10000 is
  // 922,337,203,685,477; times 10,000 that still fits, while the next whole point goes past kMax.
  // The 0 expected below stands for no error raised.
  EXPECT_EQ(RunErrorOf([&] { PointsAmount(kMax / 10000 + 1); }), 6);
  EXPECT_EQ(RunErrorOf([&] { PointsAmount(kMax / 10000); }), 0);
}

// --- the day's hands ---

TEST(DayHandsLayout, HandVariesFastest) {
  // The table is 11 hands by 53 positions of 16-bit words: 583 words, 1166 bytes. Card p of hand h
  // lies at 2 * (h + 11 * p), so neighbouring words belong to different hands at the same
  // position.
  DayHands d;
  d.hand[1][1] = 0x0102;  // (1, 1) at 2 * (1 + 11)
  d.hand[3][2] = -2;      // (3, 2) at 2 * (3 + 22)
  d.hand[10][52] = 52;    // (10, 52) at 2 * (10 + 572), the last word
  // Starting from zeros also checks that entries left unset, row 0 and column 0 among them, are
  // written as zero words.
  std::string want(1166, '\0');
  Put(want, 24, {0x02, 0x01});
  Put(want, 50, {0xFE, 0xFF});
  Put(want, 1164, {0x34, 0x00});
  EXPECT_EQ(d.Encode(), want);
}

// The offsets tell the two index orders apart. Byte 20 is hand 10 at position 0 and byte 22 is
// hand 0 at position 1: a step of one word passes from the last hand to the next position. With
// the indexes swapped, these values would turn up elsewhere.
TEST(DayHandsLayout, DecodesAHandBuiltRecord) {
  std::string b(1166, '\0');
  Put(b, 26, {0x07, 0x00});    // (2, 1)
  Put(b, 114, {0x2A, 0x00});   // (2, 5)
  Put(b, 22, {0x01, 0x00});    // (0, 1)
  Put(b, 20, {0x09, 0x00});    // (10, 0)
  Put(b, 1164, {0xFF, 0xFF});  // (10, 52)
  const DayHands d = DayHands::Decode(b);
  EXPECT_EQ(d.hand[2][1], 7);
  EXPECT_EQ(d.hand[2][5], 42);
  EXPECT_EQ(d.hand[0][1], 1);
  EXPECT_EQ(d.hand[10][0], 9);
  EXPECT_EQ(d.hand[10][52], -1);
  EXPECT_EQ(d.hand[1][1], 0);
  EXPECT_EQ(d.hand[5][26], 0);
}

// A sound table to damage: position 1 holds card 52 and position 52 holds card 1, in each hand
// from 1 to 10. Row 0 and column 0 stay zero, which Sound also demands.
DayHands InOrder() {
  DayHands d;
  for (int h = 1; h <= 10; ++h)
    for (int p = 1; p <= 52; ++p) d.hand[h][p] = static_cast<int16_t>(53 - p);
  return d;
}

// Sound accepts a table only if hands 1 to 10 each hold the cards 1 to 52 once and the unused row
// and column are zero. Each case below breaks one of these rules with a single changed entry.
TEST(DayHandsLayout, SoundOnlyWhenEveryHandIsAPermutation) {
  EXPECT_TRUE(InOrder().Sound());
  struct Case {
    const char* what;
    int h, p, value;
  } cases[] = {
      {"row 0 used", 0, 7, 3},
      {"column 0 used", 4, 0, 1},
      {"a card twice", 6, 10, 1},  // 1 is already at position 52
      {"no card", 10, 52, 0},
      {"beyond the deck", 1, 1, 53},
      {"negative", 2, 30, -23},
  };
  for (const Case& c : cases) {
    // A fresh table for each case keeps the faults apart. In the negative case, hand 2 holds 23 at
    // position 30, so only the sign is wrong.
    DayHands d = InOrder();
    d.hand[c.h][c.p] = static_cast<int16_t>(c.value);
    EXPECT_FALSE(d.Sound()) << c.what;
  }
}

// --- the player record ---

// Alice's record, byte by byte.
std::string AliceBytes() {
  // The per-day arrays are indexed by day number, so day d of DayScore is at 30 + 8 * d,
  // HandsAllowed at 298 + 2 * d, HandsPlayed at 362 + 2 * d and DayDone at 438 + 2 * d. Slot 0 of
  // each takes up room without belonging to a day. Filling days 1 and 31 fixes both ends of each
  // array.
  std::string b(504, '\0');
  PutText(b, 0, "ALICE SMITH" + Blanks(19));
  Put(b, 38, {0x70, 0x11, 0x01, 0, 0, 0, 0, 0});                // DayScore(1): 7 points
  Put(b, 278, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});  // DayScore(31): -1
  // Eight different bytes make a swapped or dropped byte visible; a small score would leave most
  // of them zero.
  Put(b, 286, {8, 7, 6, 5, 4, 3, 2, 1});                          // MonthScore
  Put(b, 294, {5, 0});                                            // DaysPlayed
  Put(b, 296, {1, 2});                                            // HandsWon 513
  Put(b, 300, {4, 0});                                            // HandsAllowed(1)
  Put(b, 360, {10, 0});                                           // HandsAllowed(31)
  Put(b, 364, {2, 0});                                            // HandsPlayed(1)
  Put(b, 424, {1, 0});                                            // HandsPlayed(31)
  Put(b, 426, {3, 0});                                            // FreeHands
  PutText(b, 428, "12-25-1994");                                  // LastVisit
  Put(b, 440, {0xFF, 0xFF});                                      // DayDone(1)
  Put(b, 500, {0xFF, 0xFF});                                      // DayDone(31)
  Put(b, 502, {2, 0});                                            // ExtraDaysToday
  return b;
}

// The name is set without padding, so the match also shows that Encode fills it up to 30 bytes
// with blanks.
TEST(PlayerRecordLayout, EncodesAtTheOffsets) {
  PlayerRecord p;
  p.PlayerName = "ALICE SMITH";
  p.DayScore[1] = 70000;
  p.DayScore[31] = -1;
  p.MonthScore = 0x0102030405060708;
  p.DaysPlayed = 5;
  p.HandsWon = 513;
  p.HandsAllowed[1] = 4;
  p.HandsAllowed[31] = 10;
  p.HandsPlayed[1] = 2;
  p.HandsPlayed[31] = 1;
  p.FreeHands = 3;
  p.LastVisit = "12-25-1994";
  p.DayDone[1] = -1;
  p.DayDone[31] = -1;
  p.ExtraDaysToday = 2;
  EXPECT_EQ(p.Encode(), AliceBytes());
}

// A text field has exactly its own width, with no length byte or terminator. A longer name must be
// cut at 30 bytes, or it would run into the DayScore slot that starts there.
TEST(PlayerRecordLayout, TextIsBlankPaddedOrCutWithoutTerminator) {
  PlayerRecord p;  // a record never read: spare slots zero, blank texts
  p.PlayerName = "A NAME OF THIRTY-FIVE CHARACTERS...";
  const std::string b = p.Encode();
  ASSERT_EQ(b.size(), 504u);
  EXPECT_EQ(b.substr(0, 30), "A NAME OF THIRTY-FIVE CHARACTE");
  EXPECT_EQ(BytesAt(b, 30, 8), std::vector<int>(8, 0));  // the spare slot is not touched
  EXPECT_EQ(b.substr(428, 10), Blanks(10));
}

// Decode keeps the padding in PlayerName; Key removes it. Code that compares names has to use Key,
// or the blanks will make equal names differ.
TEST(PlayerRecordLayout, DecodesAHandBuiltRecord) {
  const PlayerRecord p = PlayerRecord::Decode(AliceBytes());
  EXPECT_EQ(p.PlayerName, "ALICE SMITH" + Blanks(19));
  EXPECT_EQ(p.Key(), "ALICE SMITH");
  EXPECT_EQ(p.DayScore[1], 70000);
  EXPECT_EQ(p.DayScore[2], 0);
  EXPECT_EQ(p.DayScore[31], -1);
  EXPECT_EQ(p.MonthScore, 0x0102030405060708);
  EXPECT_EQ(p.DaysPlayed, 5);
  EXPECT_EQ(p.HandsWon, 513);
  EXPECT_EQ(p.HandsAllowed[1], 4);
  EXPECT_EQ(p.HandsAllowed[31], 10);
  EXPECT_EQ(p.HandsPlayed[1], 2);
  EXPECT_EQ(p.HandsPlayed[31], 1);
  EXPECT_EQ(p.FreeHands, 3);
  EXPECT_EQ(p.LastVisit, "12-25-1994");
  EXPECT_EQ(p.DayDone[1], -1);
  EXPECT_EQ(p.DayDone[2], 0);
  EXPECT_EQ(p.DayDone[31], -1);
  EXPECT_EQ(p.ExtraDaysToday, 2);
}

// Blanks go from both ends but stay inside the name, so differently typed forms of a name give the
// same key.
TEST(PlayerRecordLayout, KeyIsTrimmedAndInCapitals) {
  PlayerRecord p;
  p.PlayerName = "  john q. smith   ";
  EXPECT_EQ(p.Key(), "JOHN Q. SMITH");
}

// Slot 0 of the day arrays means nothing to the game, but its bytes must survive a read and a
// write. Clearing them would alter parts of the file that the update did not touch.
TEST(PlayerRecordLayout, SpareSlotsGoBackAsRead) {
  std::string b = AliceBytes();
  Put(b, 30, {0xAA, 0xBB, 0xCC, 0xDD, 0x11, 0x22, 0x33, 0x44});  // slot 0 of DayScore
  Put(b, 298, {0x5A, 0xA5});                                    // slot 0 of HandsAllowed
  Put(b, 362, {0x77, 0x01});                                    // slot 0 of HandsPlayed
  Put(b, 438, {0x80, 0x7F});                                    // slot 0 of DayDone
  PlayerRecord p = PlayerRecord::Decode(b);
  EXPECT_EQ(p.Encode(), b);

  // A change of the record leaves them alone too.
  p.MonthScore = 0;
  p.HandsPlayed[1] = 3;
  std::string want = b;
  Put(want, 286, {0, 0, 0, 0, 0, 0, 0, 0});
  Put(want, 364, {3, 0});
  EXPECT_EQ(p.Encode(), want);
}

// Decode forces the hand counts into 0 to 10, reading the word as signed. 0xFFFF is -1 and becomes
// 0, 0x7FFF is 32767 and becomes 10, 0x8000 is -32768 and becomes 0; values already in range pass
// unchanged.
TEST(PlayerRecordLayout, HandCountsAreKeptInBounds) {
  struct Case {
    int low, high;  // the 16-bit word as stored
    int16_t read;
  } cases[] = {{0xFF, 0xFF, 0},  {11, 0, 10},     {0xFF, 0x7F, 10}, {0x00, 0x80, 0},
               {10, 0, 10},      {0, 0, 0},        {7, 0, 7}};
  for (const Case& c : cases) {
    // First, middle and last day, so a clamp that misses an end of the array is caught. Day 17 of
    // HandsAllowed is at 298 + 34 = 332.
    for (int day : {1, 17, 31}) {
      std::string b = AliceBytes();
      Put(b, 298 + 2 * day, {c.low, c.high});
      Put(b, 362 + 2 * day, {c.low, c.high});
      const PlayerRecord p = PlayerRecord::Decode(b);
      EXPECT_EQ(p.HandsAllowed[day], c.read) << c.low << "," << c.high << " day " << day;
      EXPECT_EQ(p.HandsPlayed[day], c.read) << c.low << "," << c.high << " day " << day;
    }
  }
}

// --- the champions record ---

std::string ChampBytes() {
  // Day d has its record number at 100 + 2 * d, its name at 164 + 30 * d and its score at 1124 + 8
  // * d. The last score ends at 1380, where LastMaintDay fills the final two bytes.
  std::string b(1382, '\0');
  PutText(b, 0, "BOB" + Blanks(27));
  Put(b, 30, {0x90, 0xB2, 0x5B, 0x07, 0, 0, 0, 0});  // 12345 points
  PutText(b, 38, "11-30-1994");
  PutText(b, 50, "CAROL" + Blanks(25));
  Put(b, 80, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11});
  PutText(b, 88, "03-15-1993");
  Put(b, 102, {2, 0});        // DayChampRec(1)
  Put(b, 162, {0x07, 0x01});  // DayChampRec(31)
  // Must come before the two names below, which overwrite only the start of their fields and rely
  // on these blanks for the rest. The loop begins at 1 because slot 0 of a new record is zero
  // bytes, not blanks.
  for (int d = 1; d <= 31; ++d) PutText(b, 164 + 30 * d, Blanks(30));
  PutText(b, 194, "BOB");                   // DayChampName(1)
  PutText(b, 1094, "Player's Tied");        // DayChampName(31)
  Put(b, 1132, {0x34, 0x12, 0, 0, 0, 0, 0, 0});  // DayChampScore(1)
  Put(b, 1372, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});  // DayChampScore(31)
  Put(b, 1380, {25, 0});  // LastMaintDay
  return b;
}

// Days 2 to 30 are left unset here: their names must come out as blanks and their numbers as zero.
TEST(ChampRecordLayout, EncodesAtTheOffsets) {
  ChampRecord c;
  c.LastMonthName = "BOB";
  c.LastMonthScore = PointsAmount(12345);
  c.LastMonthDate = "11-30-1994";
  c.AllTimeName = "CAROL";
  c.AllTimeScore = 0x1122334455667788;
  c.AllTimeDate = "03-15-1993";
  c.DayChampRec[1] = 2;
  c.DayChampRec[31] = 0x0107;
  c.DayChampName[1] = "BOB";
  c.DayChampName[31] = "Player's Tied";
  c.DayChampScore[1] = 0x1234;
  c.DayChampScore[31] = -2;
  c.LastMaintDay = 25;
  EXPECT_EQ(c.Encode(), ChampBytes());
}

TEST(ChampRecordLayout, DecodesAHandBuiltRecord) {
  const ChampRecord c = ChampRecord::Decode(ChampBytes());
  EXPECT_EQ(c.LastMonthName, "BOB" + Blanks(27));
  EXPECT_EQ(c.LastMonthScore, 123450000);
  EXPECT_EQ(c.LastMonthDate, "11-30-1994");
  EXPECT_EQ(c.AllTimeName, "CAROL" + Blanks(25));
  EXPECT_EQ(c.AllTimeScore, 0x1122334455667788);
  EXPECT_EQ(c.AllTimeDate, "03-15-1993");
  EXPECT_EQ(c.DayChampRec[1], 2);
  EXPECT_EQ(c.DayChampRec[2], 0);
  EXPECT_EQ(c.DayChampRec[31], 0x0107);
  EXPECT_EQ(c.DayChampName[1], "BOB" + Blanks(27));
  EXPECT_EQ(c.DayChampName[2], Blanks(30));
  EXPECT_EQ(c.DayChampName[31], "Player's Tied" + Blanks(17));
  EXPECT_EQ(c.DayChampScore[1], 0x1234);
  EXPECT_EQ(c.DayChampScore[31], -2);
  EXPECT_EQ(c.LastMaintDay, 25);
}

// A day champion's record number is an unsigned word: every number up to
// 65535 reads back as written, and the bytes written by every earlier run
// (which cut the number to its low 16 bits) read as the number meant.
TEST(ChampRecordLayout, DayChampionsRecordNumbersAreUnsignedWords) {
  // 40000 is 0x9C40, stored as 0x40, 0x9C. Read as a signed word it would be -25536 and would no
  // longer point to the player's record.
  const struct {
    int rec;
    int low, high;
  } cases[] = {{1, 1, 0}, {32767, 0xFF, 0x7F}, {32768, 0x00, 0x80}, {40000, 0x40, 0x9C},
               {65535, 0xFF, 0xFF}};
  for (const auto& k : cases) {
    std::string b = ChampBytes();
    Put(b, 102 + 2 * 6, {k.low, k.high});  // DayChampRec(7)
    ChampRecord c = ChampRecord::Decode(b);
    EXPECT_EQ(c.DayChampRec[7], k.rec) << k.rec;
    EXPECT_EQ(c.Encode(), b) << k.rec;
    // Setting the number on a separately decoded record shows that Encode writes the field itself
    // and does not just hand back the bytes it read.
    ChampRecord made = ChampRecord::Decode(ChampBytes());
    made.DayChampRec[7] = static_cast<uint16_t>(k.rec);
    EXPECT_EQ(BytesAt(made.Encode(), 114, 2), (std::vector<int>{k.low, k.high})) << k.rec;
  }
}

TEST(ChampRecordLayout, SpareSlotsGoBackAsRead) {
  std::string b = ChampBytes();
  Put(b, 48, {0x12, 0x34});  // after LastMonthDate
  Put(b, 100, {0x56, 0x78});  // slot 0 of DayChampRec
  PutText(b, 164, "slot zero of the names........");  // slot 0 of DayChampName
  Put(b, 1124, {1, 2, 3, 4, 5, 6, 7, 8});  // slot 0 of DayChampScore
  ChampRecord c = ChampRecord::Decode(b);
  EXPECT_EQ(c.Encode(), b);

  c.DayChampRec[5] = 3;
  c.DayChampName[5] = "DAVE";
  std::string want = b;
  // Day 5 lies at 100 + 2 * 5 = 110 for the number and 164 + 30 * 5 = 314 for the name. Four
  // letters are enough, since the rest of that name is already blank.
  Put(want, 110, {3, 0});
  PutText(want, 314, "DAVE");
  EXPECT_EQ(c.Encode(), want);
}

// The month of the results file, in the word after LastMonthDate: written
// as a little-endian word, read back as it stands, the rest unchanged.
TEST(ChampRecordLayout, ResultsMonthIsTheWordAtOffset48) {
  // 0x0102 shows the byte order, and -2 shows that the layout does not check the range: a value
  // that is no month also comes back unchanged.
  const struct {
    int16_t month;
    int low, high;
  } cases[] = {{11, 11, 0}, {0, 0, 0}, {12, 12, 0}, {0x0102, 0x02, 0x01}, {-2, 0xFE, 0xFF}};
  for (const auto& c : cases) {
    ChampRecord r = ChampRecord::Decode(ChampBytes());
    r.results_month = c.month;
    std::string want = ChampBytes();
    Put(want, 48, {c.low, c.high});
    EXPECT_EQ(r.Encode(), want) << c.month;
    EXPECT_EQ(ChampRecord::Decode(want).results_month, c.month) << c.month;
  }
  EXPECT_EQ(ChampRecord::Decode(ChampBytes()).results_month, 0);  // a record written before
  EXPECT_EQ(ChampRecord{}.Encode().substr(48, 2), std::string(2, '\0'));
}

// --- a month's result ---

std::string ResultBytes() {
  // The fields fill the record without gaps: 30 for the name, two amounts of 8, 62 for DaysWon and
  // three words make 114. DaysWon has two digits per day, so 62 bytes hold all 31 days; "030517"
  // is days 3, 5 and 17.
  std::string b(114, '\0');
  PutText(b, 0, "DAVE" + Blanks(26));
  Put(b, 30, {0x40, 0x42, 0x0F, 0, 0, 0, 0, 0});  // 100 points
  Put(b, 38, {0x80, 0xD1, 0xF0, 0x08, 0, 0, 0, 0});  // 15000 points
  PutText(b, 46, "030517" + Blanks(56));
  Put(b, 108, {12, 0});
  Put(b, 110, {4, 0});
  Put(b, 112, {0x02, 0x01});
  return b;
}

TEST(ResultRecordLayout, EncodesAtTheOffsets) {
  ResultRecord r;
  r.PlayerName = "DAVE";
  r.MonthScore = PointsAmount(100);
  r.Bonus = PointsAmount(15000);
  r.DaysWon = "030517";
  r.DaysPlayed = 12;
  r.HandsWon = 4;
  r.FreeHands = 0x0102;
  EXPECT_EQ(r.Encode(), ResultBytes());
}

// As with the other records, both texts keep their blanks, so a reader of DaysWon must stop at the
// padding.
TEST(ResultRecordLayout, DecodesAHandBuiltRecord) {
  const ResultRecord r = ResultRecord::Decode(ResultBytes());
  EXPECT_EQ(r.PlayerName, "DAVE" + Blanks(26));
  EXPECT_EQ(r.MonthScore, 1000000);
  EXPECT_EQ(r.Bonus, 150000000);
  EXPECT_EQ(r.DaysWon, "030517" + Blanks(56));
  EXPECT_EQ(r.DaysPlayed, 12);
  EXPECT_EQ(r.HandsWon, 4);
  EXPECT_EQ(r.FreeHands, 0x0102);
}

// --- short records ---

TEST(Layouts, ARecordCutShortIsRunError59) {
  // Decode checks the length before it can read past the end. One byte missing or an empty string
  // raises error 59, while a full record of zeros is accepted. Content is a separate matter: a
  // zero-filled hands table decodes, yet Sound rejects it.
  struct Case {
    const char* what;
    size_t size;
    std::function<void(const std::string&)> decode;
  } cases[] = {
      {"hands", 1166, [](const std::string& b) { DayHands::Decode(b); }},
      {"player", 504, [](const std::string& b) { PlayerRecord::Decode(b); }},
      {"champions", 1382, [](const std::string& b) { ChampRecord::Decode(b); }},
      {"result", 114, [](const std::string& b) { ResultRecord::Decode(b); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunErrorOf([&] { c.decode(std::string(c.size - 1, '\0')); }), 59) << c.what;
    EXPECT_EQ(RunErrorOf([&] { c.decode(std::string()); }), 59) << c.what;
    EXPECT_EQ(RunErrorOf([&] { c.decode(std::string(c.size, '\0')); }), 0) << c.what;
  }
}

}  // namespace
}  // namespace records
