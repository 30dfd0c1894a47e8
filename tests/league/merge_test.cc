#include "league/merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/league/league_fixture.h"

namespace league {
namespace {

using records::PointsAmount;
using testing::Player;

TEST(MergeTest, DayTitlesBonusAndRankAreTheBoardsOwnRulesLeagueWide) {
  const testing::TestLeague t(3);
  const std::string decks = DigestText(testing::Decks(31));
  const std::vector<BoardScores> boards = {
      // Given out of the league file's order: the order is the league's.
      {"M2", decks, {Player("ALICE", {{1, 100}, {2, 50}}), Player("DAVE", {{3, 0}})}},
      {"C", decks, {Player("BOB", {{1, 100}, {2, 40}}), Player("CAROL", {{2, 60}})}},
      {"M1", decks, {Player("ALICE", {{1, 90}, {4, 160}})}},
      // Played on decks of its own: it does not count.
      {"M3", DigestText("its own"), {Player("EVE", {{1, 9000}})}},
  };
  const std::vector<Standing> s = MergeStandings(t.file, decks, boards, 31);
  struct Want {
    const char* board;
    const char* name;
    int64_t month, bonus;
    const char* days_won;
  } want[] = {
      // Day 1: BOB and M2's ALICE tie at 100, nobody's. Day 2: CAROL's. Day
      // 3: a lone 0 ties "Nobody Yet". Day 4: M1's ALICE's.
      {"M1", "ALICE", 250, 5000, "04"},
      {"C", "CAROL", 60, 5000, "02"},
      // One ALICE of each board: two players.
      {"M2", "ALICE", 150, 0, ""},
      {"C", "BOB", 140, 0, ""},
      {"M2", "DAVE", 0, 0, ""},
  };
  ASSERT_EQ(s.size(), std::size(want));
  for (size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s[i].board, want[i].board);
    EXPECT_EQ(s[i].result.PlayerName, want[i].name);
    EXPECT_EQ(s[i].result.MonthScore, PointsAmount(want[i].month));
    EXPECT_EQ(s[i].result.Bonus, PointsAmount(want[i].bonus));
    EXPECT_EQ(s[i].result.DaysWon, want[i].days_won);
  }
  const std::vector<Standing> back = DecodeStandings(EncodeStandings(s));
  ASSERT_EQ(back.size(), s.size());
  EXPECT_EQ(back[0].board, "M1");
  EXPECT_EQ(back[0].Total(), PointsAmount(5250));
}

TEST(MergeTest, EqualTotalsKeepTheLeaguesRecordOrder) {
  const testing::TestLeague t(2);
  const std::string decks = DigestText(testing::Decks(31));
  const std::vector<Standing> s = MergeStandings(
      t.file, decks,
      {{"M2", decks, {Player("ZED", {{5, 70}})}},
       {"M1", decks, {Player("YAN", {{6, 70}}), Player("XAVIER", {{6, 70}})}}},
      31);
  ASSERT_EQ(s.size(), 3u);
  // Day 5 is ZED's alone, day 6 tied: ZED first; YAN and XAVIER in M1's order.
  EXPECT_EQ(s[0].result.PlayerName, "ZED");
  EXPECT_EQ(s[1].result.PlayerName, "YAN");
  EXPECT_EQ(s[2].result.PlayerName, "XAVIER");
}

}  // namespace
}  // namespace league
