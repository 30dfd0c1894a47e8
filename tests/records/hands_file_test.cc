#include "records/hands_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/run_error.h"
#include "tests/records/records_fixture.h"

namespace records {
namespace {

using testing::Put;
using testing::RunErrorOf;

// Record `day` (from 1) of a month's bytes.
DayHands Day(const std::string& month, int day) {
  return DayHands::Decode(std::string_view(month).substr(static_cast<size_t>(day - 1) * 1166));
}

// Checks every hand of every record for a permutation of 1-52 with row 0
// and column 0 zero.
void ExpectEveryDaySound(const std::string& month, int days) {
  ASSERT_EQ(month.size(), static_cast<size_t>(days) * 1166);
  std::vector<int> deck(52);
  for (int v = 1; v <= 52; ++v) deck[v - 1] = v;
  for (int day = 1; day <= days; ++day) {
    const DayHands d = Day(month, day);
    for (int p = 0; p <= 52; ++p) ASSERT_EQ(d.hand[0][p], 0) << "day " << day << " p " << p;
    for (int h = 1; h <= 10; ++h) {
      ASSERT_EQ(d.hand[h][0], 0) << "day " << day << " hand " << h;
      std::vector<int> cards(d.hand[h].begin() + 1, d.hand[h].end());
      std::sort(cards.begin(), cards.end());
      ASSERT_EQ(cards, deck) << "day " << day << " hand " << h;
    }
  }
}

// A repeatable stand-in for the generator.
Draw Lcg(uint32_t seed) {
  return [state = seed]() mutable {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
}

Draw Always(double r) {
  return [r] { return r; };
}

// A draw that names position p itself on every call: each swap is with the
// card's own place.
Draw OwnPlace() {
  return [call = 0]() mutable { return (call++ % 52 + 0.5) / 52; };
}

// The card at position p of a deck in order that has been moved `k` places
// on (the last k cards coming round to the front).
int MovedOn(int p, int k) { return ((p - 1 - k) % 52 + 52) % 52 + 1; }

TEST(ShuffledMonth, EveryHandOfEveryDayIsADeck) {
  for (int days : {28, 29, 30, 31}) {
    const std::string month = ShuffledMonth(days, Lcg(static_cast<uint32_t>(days)));
    ExpectEveryDaySound(month, days);
  }
  EXPECT_EQ(ShuffledMonth(28, Lcg(1)).size(), 32648u);
  EXPECT_EQ(ShuffledMonth(31, Lcg(1)).size(), 36146u);
}

TEST(ShuffledMonth, DrawsThatMeanPositionOneTurnTheDeckThreePlacesADay) {
  // Swapping position p with position 1 for p = 1..52 carries the card at
  // 52 to the front and moves every other card one place on; three passes
  // a day move each hand three places on, and the next day goes on from there.
  for (double r : {0.0, 1.0 / 53}) {
    const std::string month = ShuffledMonth(3, Always(r));
    const DayHands day1 = Day(month, 1);
    for (int h = 1; h <= 10; ++h) {
      EXPECT_EQ(day1.hand[h][1], 50) << h;
      EXPECT_EQ(day1.hand[h][2], 51) << h;
      EXPECT_EQ(day1.hand[h][3], 52) << h;
      EXPECT_EQ(day1.hand[h][4], 1) << h;
      EXPECT_EQ(day1.hand[h][52], 49) << h;
    }
    EXPECT_EQ(Day(month, 2).hand[7][1], 47);
    EXPECT_EQ(Day(month, 2).hand[7][7], 1);
    for (int day = 1; day <= 3; ++day)
      for (int h = 1; h <= 10; ++h)
        for (int p = 1; p <= 52; ++p)
          ASSERT_EQ(Day(month, day).hand[h][p], MovedOn(p, 3 * day))
              << "r " << r << " day " << day << " hand " << h << " p " << p;
  }
}

TEST(ShuffledMonth, DrawsThatMeanTheLastPositionDoTheSame) {
  // Swapping p with 52 for p = 1..52 also moves every card one place on.
  const std::string month = ShuffledMonth(2, Always(0.999999));
  for (int p = 1; p <= 52; ++p) {
    ASSERT_EQ(Day(month, 1).hand[4][p], MovedOn(p, 3)) << p;
    ASSERT_EQ(Day(month, 2).hand[4][p], MovedOn(p, 6)) << p;
  }
}

TEST(ShuffledMonth, ADrawOfTheCardsOwnPlaceLeavesTheDecksInOrder) {
  const std::string month = ShuffledMonth(2, OwnPlace());
  for (int day = 1; day <= 2; ++day)
    for (int h = 1; h <= 10; ++h)
      for (int p = 1; p <= 52; ++p) ASSERT_EQ(Day(month, day).hand[h][p], p);
}

TEST(ShuffledMonth, EachHandCarriesOnFromItsOwnHandOfTheDayBefore) {
  // 1560 draws a day, 156 a hand: hand 3 alone is turned (draws of 0), the
  // others are swapped with their own places.
  int call = 0;
  Draw draw = [&call] {
    const int c = call++;
    const int hand = c % 1560 / 156 + 1;
    return hand == 3 ? 0.0 : (c % 52 + 0.5) / 52;
  };
  const std::string month = ShuffledMonth(4, draw);
  EXPECT_EQ(call, 4 * 1560);
  for (int day = 1; day <= 4; ++day)
    for (int h = 1; h <= 10; ++h)
      for (int p = 1; p <= 52; ++p)
        ASSERT_EQ(Day(month, day).hand[h][p], h == 3 ? MovedOn(p, 3 * day) : p)
            << "day " << day << " hand " << h << " p " << p;
}

// --- on the session ---

class HandsFileTest : public testing::RecordsTest {
 protected:
  std::string Hands() { return File(HandsFile(s)); }
  // Record d of a small hand-built file: hand h holds the deck moved d + h
  // places on.
  static DayHands Turned(int d) {
    DayHands x;
    for (int h = 1; h <= 10; ++h)
      for (int p = 1; p <= 52; ++p) x.hand[h][p] = static_cast<int16_t>(MovedOn(p, d + h));
    return x;
  }
  void StoreDays(int days) {
    std::string b;
    for (int d = 1; d <= days; ++d) b += Turned(d).Encode();
    env.FileText(HandsFile(s)) = b;
  }
};

TEST_F(HandsFileTest, ShuffleMonthWritesTheMonthAndShowsItsProgress) {
  env.FileText(HandsFile(s)) = std::string(50000, 'x');  // an old file, replaced whole
  ShuffleMonth(s, 31, Always(0.0));
  EXPECT_EQ(Hands(), ShuffledMonth(31, Always(0.0)));
  EXPECT_EQ(Hands().size(), 36146u);
  EXPECT_FALSE(env.Exists(HandsFile(s) + ".new"));

  const std::string title = "Shuffling Hands For December";  // 28 characters
  EXPECT_EQ(Row(14).substr(25, 28), title);
  EXPECT_EQ(Row(14).substr(20, 5), std::string(5, ' '));
  EXPECT_EQ(s.screen.At(14, 26).attr, 0x0E);  // yellow on black
  EXPECT_EQ(Row(16).substr(29, 21), "Initializing Day : 31");
  EXPECT_EQ(Row(18).substr(34, 11), "Finished...");
  EXPECT_NE(Sent().find(title), std::string::npos);
}

TEST_F(HandsFileTest, ShuffleMonthCentresTheMonthAndPadsTheDay) {
  OnDay(3, 5, 1995);
  ShuffleMonth(s, 5, Lcg(7));
  EXPECT_EQ(Hands().size(), 5u * 1166);
  ExpectEveryDaySound(Hands(), 5);
  EXPECT_EQ(Row(14).substr(28, 23), "Shuffling Hands For May");  // from column 29
  EXPECT_EQ(Row(14)[27], ' ');
  EXPECT_EQ(Row(16).substr(48, 2), " 5");
}

TEST_F(HandsFileTest, AShortMonth) {
  OnDay(10, 2, 1995);
  ShuffleMonth(s, 28, Lcg(3));
  EXPECT_EQ(Hands().size(), 32648u);
  ExpectEveryDaySound(Hands(), 28);
  EXPECT_EQ(Row(14).substr(25, 28), "Shuffling Hands For February");
}

TEST_F(HandsFileTest, ReadDayHandsGivesThatDaysRecord) {
  StoreDays(3);
  for (int day : {2, 1, 3, 2}) {
    s.end.ShareRetries = 4;
    ReadDayHands(s, r, day);
    EXPECT_EQ(r.hands.hand, Turned(day).hand) << day;
    EXPECT_EQ(s.end.ShareRetries, 0);
  }
  // The values themselves, worked out: day 2, hand 1 moved 3 places on.
  ReadDayHands(s, r, 2);
  EXPECT_EQ(r.hands.hand[1][1], 50);
  EXPECT_EQ(r.hands.hand[1][4], 1);
  EXPECT_EQ(r.hands.hand[0][4], 0);
}

TEST_F(HandsFileTest, ReadDayHandsWaitsOutAnotherNodesShuffle) {
  s.settings.MultiNode = true;
  StoreDays(2);
  env.InjectConflicts(HandsFile(s), 3);
  ReadDayHands(s, r, 2);
  EXPECT_EQ(r.hands.hand, Turned(2).hand);
  EXPECT_EQ(s.end.ShareRetries, 0);
  EXPECT_GE(env.slept, 3.0);
}

TEST_F(HandsFileTest, ADamagedDayIsNeverDealt) {
  StoreDays(3);
  r.hands = Turned(1);
  struct Case {
    const char* what;
    size_t at;  // offset within record 2
    int low, high;
  } cases[] = {
      {"a card twice", 2 * (5 + 11 * 9), 1, 0},  // hand 5, position 9
      {"no card", 2 * (10 + 11 * 52), 0, 0},
      {"a card beyond the deck", 2 * (1 + 11 * 1), 53, 0},
      {"row 0 used", 2 * (0 + 11 * 3), 7, 0},
      {"column 0 used", 2 * (2 + 11 * 0), 1, 0},
  };
  for (const Case& c : cases) {
    StoreDays(3);
    Put(env.FileText(HandsFile(s)), 1166 + c.at, {c.low, c.high});
    EXPECT_NE(RunErrorOf([&] { ReadDayHands(s, r, 2); }), 0) << c.what;
    EXPECT_EQ(r.hands.hand, Turned(1).hand) << c.what;  // the working decks unchanged
    ReadDayHands(s, r, 3);  // the other days are still there
    EXPECT_EQ(r.hands.hand, Turned(3).hand) << c.what;
    r.hands = Turned(1);
  }
}

TEST_F(HandsFileTest, ADayBeyondTheFileIsRefused) {
  StoreDays(3);
  EXPECT_NE(RunErrorOf([&] { ReadDayHands(s, r, 4); }), 0);
  EXPECT_NE(RunErrorOf([&] { ReadDayHands(s, r, 0); }), 0);
  env.FileText(HandsFile(s)).resize(3 * 1166 - 1);  // the last record cut short
  EXPECT_EQ(RunErrorOf([&] { ReadDayHands(s, r, 3); }), 59);
}

TEST_F(HandsFileTest, HandsFileSound) {
  EXPECT_FALSE(HandsFileSound(s, 31));  // no file
  ShuffleMonth(s, 31, Lcg(11));
  EXPECT_TRUE(HandsFileSound(s, 31));
  EXPECT_FALSE(HandsFileSound(s, 30));  // a month of another length

  const std::string good = Hands();
  env.FileText(HandsFile(s)) = good + '\0';
  EXPECT_FALSE(HandsFileSound(s, 31));
  env.FileText(HandsFile(s)) = good.substr(0, good.size() - 1);
  EXPECT_FALSE(HandsFileSound(s, 31));
  env.FileText(HandsFile(s)) = "";
  EXPECT_FALSE(HandsFileSound(s, 31));

  for (int day : {1, 17, 31}) {
    env.FileText(HandsFile(s)) = good;
    // Hand 6, position 2 of that day takes the card at position 1.
    const size_t record = static_cast<size_t>(day - 1) * 1166;
    std::string& b = env.FileText(HandsFile(s));
    b[record + 2 * (6 + 11 * 2)] = b[record + 2 * (6 + 11 * 1)];
    b[record + 2 * (6 + 11 * 2) + 1] = b[record + 2 * (6 + 11 * 1) + 1];
    EXPECT_FALSE(HandsFileSound(s, 31)) << day;
  }
}

}  // namespace
}  // namespace records
