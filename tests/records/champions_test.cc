#include "records/champions.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/text.h"
#include "records/players.h"
#include "tests/records/records_fixture.h"

namespace records {
namespace {

using testing::BytesAt;

std::string Name30(const std::string& name) { return name + std::string(30 - name.size(), ' '); }

class ChampionsTest : public testing::RecordsTest {
 protected:
  ChampionsTest() {
    Append(Someone("ALICE", {25}));
    Append(Someone("JOHN SMITH", {25}));
  }

  // The champions file with day `day` held by `rec` as `name` with `points`,
  // and an all-time score out of reach.
  void DayHeld(int day, int rec, const std::string& name, int64_t points) {
    ChampRecord c = NewChampRecord(env.Now());
    c.DayChampRec[day] = static_cast<int16_t>(rec);
    c.DayChampName[day] = name;
    c.DayChampScore[day] = PointsAmount(points);
    c.AllTimeName = "CAROL";
    c.AllTimeScore = PointsAmount(1000000);
    StoreChamps(c);
  }

  // Record `rec` quits on day r.PlayDay with `day_points` that day and
  // `month_points` in the month.
  void Quit(int rec, int64_t day_points, int64_t month_points) {
    r.PlayerRecNo = rec;
    r.Player = Stored(rec);
    r.Player.DayScore[r.PlayDay] = PointsAmount(day_points);
    r.Player.MonthScore = PointsAmount(month_points);
    UpdateChamps(s, r);
  }

  std::string Champs() { return File(ChampionsFile(s)); }
};

TEST_F(ChampionsTest, TheDaysTitle) {
  struct Case {
    const char* what;
    int rec;  // the title before
    const char* name;
    int64_t best;
    int64_t score;  // John's (record 2) day score
    int want_rec;   // the title after
    const char* want_name;
    int64_t want_best;
  } cases[] = {
      {"a higher score takes it", 1, "ALICE", 100, 150, 2, "JOHN SMITH", 150},
      {"an equal score of another player ties", 1, "ALICE", 100, 100, 0, "Player's Tied", 100},
      {"a lower score changes nothing", 1, "ALICE", 100, 99, 1, "ALICE", 100},
      {"the day's first 0 ties with nobody", 0, "Nobody Yet", 0, 0, 0, "Player's Tied", 0},
      {"the day's first points take it", 0, "Nobody Yet", 0, 10, 2, "JOHN SMITH", 10},
      {"the champion keeps it on his own score", 2, "JOHN SMITH", 100, 100, 2, "JOHN SMITH", 100},
      {"the champion betters his score", 2, "JOHN SMITH", 100, 130, 2, "JOHN SMITH", 130},
      {"a tie goes to a higher score", 0, "Player's Tied", 100, 120, 2, "JOHN SMITH", 120},
      {"a tie stays on the same score", 0, "Player's Tied", 100, 100, 0, "Player's Tied", 100},
      {"a tie stays on a lower score", 0, "Player's Tied", 100, 40, 0, "Player's Tied", 100},
  };
  for (const Case& c : cases) {
    DayHeld(25, c.rec, c.name, c.best);
    const std::string before = Champs();
    s.end.ShareRetries = 2;
    Quit(2, c.score, c.score);
    const std::string after = Champs();
    ASSERT_EQ(after.size(), 1382u) << c.what;
    EXPECT_EQ(BytesAt(after, 150, 2), (std::vector<int>{c.want_rec, 0})) << c.what;
    EXPECT_EQ(after.substr(914, 30), Name30(c.want_name)) << c.what;
    const ChampRecord now = ChampRecord::Decode(after);
    EXPECT_EQ(now.DayChampScore[25], PointsAmount(c.want_best)) << c.what;
    // Nothing else moves.
    std::string rest = after;
    rest.replace(150, 2, before.substr(150, 2));
    rest.replace(914, 30, before.substr(914, 30));
    rest.replace(1324, 8, before.substr(1324, 8));
    EXPECT_EQ(rest, before) << c.what;
    EXPECT_EQ(r.Champs.Encode(), after) << c.what;  // the session sees it
    EXPECT_EQ(s.end.ShareRetries, 0) << c.what;
  }
}

TEST_F(ChampionsTest, AnotherPlayersEqualScoreTiesAndNobodyGetsTheBonus) {
  DayHeld(25, 0, "Nobody Yet", 0);
  Quit(1, 80, 80);  // Alice first
  EXPECT_EQ(ChampBonus(r.Champs, 1), PointsAmount(5000));
  Quit(2, 80, 80);  // then John with the same
  EXPECT_EQ(r.Champs.DayChampRec[25], 0);
  EXPECT_EQ(r.Champs.DayChampName[25], Name30("Player's Tied"));
  EXPECT_EQ(ChampBonus(r.Champs, 1), 0);
  EXPECT_EQ(ChampBonus(r.Champs, 2), 0);
  Quit(1, 80, 80);  // Alice again, no better: still tied
  EXPECT_EQ(r.Champs.DayChampRec[25], 0);
  Quit(1, 85, 85);
  EXPECT_EQ(r.Champs.DayChampRec[25], 1);
  EXPECT_EQ(r.Champs.DayChampName[25], Name30("ALICE"));
}

TEST_F(ChampionsTest, AMakeUpDayCompetesForThatDay) {
  DayHeld(25, 1, "ALICE", 100);
  r.PlayDay = 20;
  Quit(2, 70, 70);
  EXPECT_EQ(r.Champs.DayChampRec[20], 2);
  EXPECT_EQ(r.Champs.DayChampName[20], Name30("JOHN SMITH"));
  EXPECT_EQ(r.Champs.DayChampScore[20], PointsAmount(70));
  EXPECT_EQ(r.Champs.DayChampRec[25], 1);
  EXPECT_EQ(r.Champs.DayChampScore[25], PointsAmount(100));
  EXPECT_EQ(ChampRecord::Decode(Champs()).DayChampRec[20], 2);
}

TEST_F(ChampionsTest, TheRecordIsReadAgainBeforeItChanges) {
  DayHeld(25, 0, "Nobody Yet", 0);
  // Meanwhile Alice took the day on another node.
  ChampRecord there = r.Champs;
  there.DayChampRec[25] = 1;
  there.DayChampName[25] = "ALICE";
  there.DayChampScore[25] = PointsAmount(200);
  env.FileText(ChampionsFile(s)) = there.Encode();
  Quit(2, 150, 150);
  EXPECT_EQ(r.Champs.DayChampRec[25], 1);
  EXPECT_EQ(ChampRecord::Decode(Champs()).DayChampRec[25], 1);
  EXPECT_EQ(ChampRecord::Decode(Champs()).DayChampScore[25], PointsAmount(200));
}

TEST_F(ChampionsTest, TheAllTimeTitle) {
  struct Case {
    const char* what;
    int64_t month;  // John's month score, without bonus
    bool takes;
  } cases[] = {{"higher", 5001, true}, {"equal", 5000, false}, {"lower", 4999, false}};
  for (const Case& c : cases) {
    ChampRecord start = NewChampRecord(env.Now());
    start.AllTimeName = "CAROL";
    start.AllTimeScore = PointsAmount(5000);
    start.AllTimeDate = "06-30-1993";
    // John held three days alone: his bonus would carry him past Carol.
    for (int d : {2, 3, 4}) start.DayChampRec[d] = 2;
    for (int d : {2, 3, 4}) start.DayChampScore[d] = PointsAmount(900);
    start.DayChampRec[25] = 1;  // today is Alice's, out of John's reach
    start.DayChampScore[25] = PointsAmount(100);
    StoreChamps(start);
    Quit(2, 0, c.month);
    const std::string b = Champs();
    if (c.takes) {
      EXPECT_EQ(b.substr(50, 30), Name30("JOHN SMITH")) << c.what;
      EXPECT_EQ(ChampRecord::Decode(b).AllTimeScore, PointsAmount(c.month)) << c.what;
      EXPECT_EQ(b.substr(88, 10), "12-25-1994") << c.what;
    } else {
      EXPECT_EQ(b.substr(50, 30), Name30("CAROL")) << c.what;
      EXPECT_EQ(ChampRecord::Decode(b).AllTimeScore, PointsAmount(5000)) << c.what;
      EXPECT_EQ(b.substr(88, 10), "06-30-1993") << c.what;
    }
  }
}

TEST_F(ChampionsTest, ACallerWithNoRecordTakesNoTitle) {
  DayHeld(25, 0, "Nobody Yet", 0);
  const std::string before = Champs();
  r.PlayerRecNo = 0;
  r.Player = Someone("NEWCOMER");
  r.Player.DayScore[25] = PointsAmount(10);
  UpdateChamps(s, r);
  EXPECT_EQ(Champs(), before);
}

// Records beyond 32767 hold their titles: the record number goes into the
// champions record whole, and the champion quitting again with the same
// score is still the champion (not tied with somebody of a cut number).
TEST_F(ChampionsTest, ARecordNumberAboveThirtyTwoThousandKeepsItsTitle) {
  for (int rec : {32767, 32768, 40000, 65535}) {
    SCOPED_TRACE(rec);
    DayHeld(25, 1, "ALICE", 100);
    r.PlayerRecNo = rec;
    r.Player = Someone("JOHN SMITH", {25});
    r.Player.DayScore[25] = PointsAmount(150);
    r.Player.MonthScore = PointsAmount(150);
    UpdateChamps(s, r);
    const ChampRecord once = ChampRecord::Decode(Champs());
    EXPECT_EQ(once.DayChampRec[25], rec);
    EXPECT_EQ(formats::Trim(once.DayChampName[25]), "JOHN SMITH");
    UpdateChamps(s, r);  // the closing sequence's second look
    const ChampRecord twice = ChampRecord::Decode(Champs());
    EXPECT_EQ(twice.DayChampRec[25], rec);
    EXPECT_EQ(formats::Trim(twice.DayChampName[25]), "JOHN SMITH");
    EXPECT_EQ(ChampBonus(twice, rec), PointsAmount(kDayChampBonusPoints));
  }
}

// A record beyond the numbers the champions record can hold (a file written
// before they were counted) competes for no title: it would land on another.
TEST_F(ChampionsTest, ARecordBeyondTheLastNumberTakesNoTitle) {
  DayHeld(25, 1, "ALICE", 100);
  const std::string before = Champs();
  r.PlayerRecNo = kMaxPlayerRecords + 2;
  r.Player = Someone("JOHN SMITH", {25});
  r.Player.DayScore[25] = PointsAmount(150);
  UpdateChamps(s, r);
  EXPECT_EQ(Champs(), before);
}

TEST(ChampBonus, FiveThousandADayHeldAlone) {
  ChampRecord c;
  for (int d : {3, 5, 17}) c.DayChampRec[d] = 2;
  c.DayChampRec[4] = 1;
  c.DayChampRec[31] = 1;
  struct Case {
    int rec;
    Amount bonus;
  } cases[] = {{2, 150000000}, {1, 100000000}, {3, 0}, {0, 0}, {-1, 0}};
  for (const Case& k : cases) EXPECT_EQ(ChampBonus(c, k.rec), k.bonus) << k.rec;

  ChampRecord all;
  for (int d = 1; d <= 31; ++d) all.DayChampRec[d] = 7;
  all.DayChampRec[0] = 7;  // the spare slot is no day
  EXPECT_EQ(ChampBonus(all, 7), 31 * 50000000LL);
}

TEST(NewChampRecord, NobodyHoldsAnything) {
  platform::LocalTime now{1995, 3, 7, 9, 30, 0, 0.0};
  const std::string b = NewChampRecord(now).Encode();
  ASSERT_EQ(b.size(), 1382u);
  EXPECT_EQ(b.substr(0, 30), Name30("No Champ"));
  EXPECT_EQ(BytesAt(b, 30, 8), std::vector<int>(8, 0));
  EXPECT_EQ(b.substr(38, 10), "03-01-1995");
  EXPECT_EQ(b.substr(50, 30), Name30("Nobody"));
  EXPECT_EQ(BytesAt(b, 80, 8), std::vector<int>(8, 0));
  EXPECT_EQ(b.substr(88, 10), "03-07-1995");
  EXPECT_EQ(BytesAt(b, 98, 66), std::vector<int>(66, 0));  // reserved, records of the days
  EXPECT_EQ(BytesAt(b, 164, 30), std::vector<int>(30, 0));  // slot 0 of the names
  for (int d = 1; d <= 31; ++d)
    EXPECT_EQ(b.substr(164 + 30 * d, 30), Name30("Nobody Yet")) << d;
  EXPECT_EQ(BytesAt(b, 1124, 256), std::vector<int>(256, 0));
  EXPECT_EQ(BytesAt(b, 1380, 2), (std::vector<int>{7, 0}));
}

TEST_F(ChampionsTest, WriteChampsPutsTheRecordInPlace) {
  ChampRecord c = NewChampRecord(env.Now());
  c.DayChampRec[9] = 2;
  c.DayChampName[9] = "JOHN SMITH";
  s.end.ShareRetries = 5;
  WriteChamps(s, c);
  EXPECT_EQ(Champs(), c.Encode());
  EXPECT_EQ(s.end.ShareRetries, 0);
}

}  // namespace
}  // namespace records
