/*
 * Runs a caller's session against the player file of the fake Env and checks both the session
 * state in r and the bytes on file. A session goes FindPlayer, RecordVisit, play, SavePlayer: the
 * lookup fills r.Player and r.PlayerRecNo without writing, the visit takes up the day and appends
 * a newcomer, the save stores the record again. A record number is the position in the file from
 * 1, and 0 means no record yet. The writing calls also look at the champions file, and once
 * another node has closed its month they throw MonthClosed and leave the players alone.
 */
#include "records/players.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/run_error.h"
#include "records/champions.h"
#include "tests/records/records_fixture.h"

namespace records {
namespace {

using testing::RunErrorOf;

class PlayersTest : public testing::RecordsTest {
 protected:
  // The caller's session up to play: the lookup and the visit.
  void Visit() {
    // The order matters: RecordVisit goes by the PlayerRecNo and Player that the lookup leaves in
    // r.
    FindPlayer(s, r);
    RecordVisit(s, r);
  }
};

TEST_F(PlayersTest, ANameFindsItsRecordInAnyCaseAndWithBlanks) {
  struct Case {
    const char* first;
    const char* second;
  } cases[] = {{"john smith", "JOHN SMITH "}, {"JOHN SMITH", "  john Smith"}};
  // ALICE takes record 1, so finding 2 shows that the name was matched and not just the first
  // record taken. The file is removed for each pair because the record of the pair before would
  // still match.
  for (const Case& c : cases) {
    Forget(PlayersFile(s));
    Append(Someone("ALICE"));
    NewSession(c.first);
    Visit();
    EXPECT_EQ(r.PlayerRecNo, 2) << c.first;
    NewSession(c.second);
    FindPlayer(s, r);
    EXPECT_EQ(r.PlayerRecNo, 2) << c.second;
    EXPECT_EQ(r.Player.DaysPlayed, 1) << c.second;
    RecordVisit(s, r);
    EXPECT_EQ(PlayerCount(), 2u) << c.second;
  }
}

TEST_F(PlayersTest, ACallerWhoNeverPlaysGetsNoRecord) {
  // No file yet: looking up and saving create none.
  FindPlayer(s, r);
  EXPECT_EQ(r.PlayerRecNo, 0);
  SavePlayer(s, r);
  EXPECT_FALSE(env.Exists(PlayersFile(s)));

  // Others in the file: it stays as it was.
  Append(Someone("ALICE", {3}));
  Append(Someone("BOB", {4}));
  const std::string before = Players();
  NewSession("CAROL");
  FindPlayer(s, r);
  EXPECT_EQ(r.PlayerRecNo, 0);
  r.Player.HandsPlayed[25] = 1;  // nothing the game does makes a record
  SavePlayer(s, r);
  EXPECT_EQ(Players(), before);
  // Finding an existing player writes nothing either.
  NewSession("BOB");
  FindPlayer(s, r);
  EXPECT_EQ(r.PlayerRecNo, 2);
  EXPECT_EQ(Players(), before);
}

// r is not renewed between the rounds, so from the second on it still holds record 1 and a day
// taken up. FindPlayer has to clear both, or the zeros expected below would not hold.
TEST_F(PlayersTest, ANewRecordStartsWithTheSettingForEveryDay) {
  for (int hands : {1, 3, 5}) {
    Forget(PlayersFile(s));
    OnDay(10, 2, 1995);  // a month of 28 days
    StoreChamps(NewChampRecord(env.Now()));
    r.HandsPerDay = hands;
    FindPlayer(s, r);
    const PlayerRecord& p = r.Player;
    EXPECT_EQ(p.Key(), "JOHN SMITH");
    EXPECT_EQ(p.LastVisit, "          ");
    for (int d = 1; d <= 31; ++d) {
      EXPECT_EQ(p.HandsAllowed[d], hands) << d;
      EXPECT_EQ(p.HandsPlayed[d], 0) << d;
      EXPECT_EQ(p.DayDone[d], 0) << d;
      EXPECT_EQ(p.DayScore[d], 0) << d;
    }
    EXPECT_EQ(p.MonthScore, 0);
    EXPECT_EQ(p.ExtraDaysToday, 0);

    RecordVisit(s, r);
    ASSERT_EQ(r.PlayerRecNo, 1);
    const std::string b = Players();
    ASSERT_EQ(b.size(), 504u);
    EXPECT_EQ(b.substr(0, 30), "JOHN SMITH" + std::string(20, ' '));
    for (int d = 1; d <= 31; ++d) {
      // Numbers are 16-bit with the low byte first: the hands allowed on day 1 are bytes 300 and
      // 301, on day 31 bytes 360 and 361.
      EXPECT_EQ(b[298 + 2 * d], static_cast<char>(hands)) << d;
      EXPECT_EQ(b[299 + 2 * d], '\0') << d;
    }
    EXPECT_EQ(b.substr(428, 10), "02-10-1995");
    EXPECT_EQ(b.substr(294, 2), std::string("\x01\x00", 2));  // DaysPlayed
    // DayDone of day d starts at byte 438 + 2d, so day 10 is at 458. A day taken up is stored as
    // -1, which is FF FF in 16 bits.
    EXPECT_EQ(b.substr(458, 2), "\xFF\xFF");                   // DayDone(10)
    EXPECT_EQ(b.substr(456, 2), std::string(2, '\0'));        // DayDone(9)
    EXPECT_TRUE(r.CanPlayToday);
  }
}

TEST_F(PlayersTest, TheSecondSessionOfTheDayIsNoNewDay) {
  Visit();
  ASSERT_EQ(r.PlayerRecNo, 1);
  EXPECT_EQ(r.Player.DaysPlayed, 1);
  EXPECT_EQ(r.Player.LastVisit, "12-25-1994");
  EXPECT_TRUE(r.CanPlayToday);
  // The game: a hand of today, and a make-up day started.
  r.Player.HandsPlayed[25] = 1;
  // The count of make-up days belongs to the date in LastVisit. The next session has the same
  // date, so this 1 has to survive its visit.
  r.Player.ExtraDaysToday = 1;
  SavePlayer(s, r);
  const std::string saved = Players();

  NewSession("JOHN SMITH");
  Visit();
  EXPECT_EQ(r.PlayerRecNo, 1);
  EXPECT_EQ(r.Player.DaysPlayed, 1);
  EXPECT_EQ(r.Player.ExtraDaysToday, 1);
  EXPECT_TRUE(r.CanPlayToday);
  EXPECT_EQ(Players(), saved);  // nothing written by the visit
}

TEST_F(PlayersTest, CanPlayTodayWhileHandsAreLeft) {
  struct Case {
    int played, allowed;
    bool can;
  } cases[] = {{0, 3, true},  {2, 3, true},  {3, 3, false},
               {3, 4, true},  {4, 4, false}, {10, 10, false}};
  // The visit compares the hands played today with the hands allowed today: 2 of 3 leaves one, 3
  // of 3 none, and a fourth hand allowed opens the day again at 3 of 4.
  for (const Case& c : cases) {
    Forget(PlayersFile(s));
    PlayerRecord p = Someone("JOHN SMITH", {25});
    p.LastVisit = "12-25-1994";
    p.HandsPlayed[25] = static_cast<int16_t>(c.played);
    p.HandsAllowed[25] = static_cast<int16_t>(c.allowed);
    Append(p);
    NewSession("JOHN SMITH");
    Visit();
    EXPECT_EQ(r.CanPlayToday, c.can) << c.played << " of " << c.allowed;
    EXPECT_EQ(r.Player.DaysPlayed, 1);
  }
}

// Two marks decide what a visit does: DayDone says whether the day still counts as a new one,
// LastVisit whether the make-up count starts again. Here the 27th is done already but the last
// visit was on the 25th, so DaysPlayed stays 2 while ExtraDaysToday goes back to 0.
TEST_F(PlayersTest, ADayTakenUpAheadIsNoNewVisitWhenItComes) {
  for (int played : {3, 1}) {  // its hands used up, or some left
    Forget(PlayersFile(s));
    OnDay(25);
    NewSession("JOHN SMITH");
    Visit();
    // On the calendar he takes up the 27th and starts its hands.
    r.Player.DayDone[27] = -1;
    r.Player.DaysPlayed = 2;
    r.Player.ExtraDaysToday = 1;
    r.Player.HandsPlayed[27] = static_cast<int16_t>(played);
    SavePlayer(s, r);

    OnDay(27);
    NewSession("JOHN SMITH");
    Visit();
    EXPECT_EQ(r.Player.DaysPlayed, 2) << played;
    EXPECT_EQ(r.CanPlayToday, played < 3) << played;
    EXPECT_EQ(r.Player.ExtraDaysToday, 0) << played;
    EXPECT_EQ(r.Player.LastVisit, "12-27-1994") << played;
    // Written with the next save.
    SavePlayer(s, r);
    EXPECT_EQ(Stored(1).ExtraDaysToday, 0) << played;
    EXPECT_EQ(Stored(1).LastVisit, "12-27-1994") << played;
    EXPECT_EQ(Stored(1).DaysPlayed, 2) << played;
  }
}

// DaysPlayed goes from 1 to 2 because the 25th is not done yet. Stored reads the file with no
// SavePlayer in between, so the visit itself has to write a newly taken up day.
TEST_F(PlayersTest, TheFirstVisitOfANewDayStartsTheMakeUpDaysAgain) {
  PlayerRecord p = Someone("JOHN SMITH", {24});
  p.LastVisit = "12-24-1994";
  p.ExtraDaysToday = 2;
  Append(p);
  NewSession("JOHN SMITH");
  Visit();
  EXPECT_EQ(r.Player.DaysPlayed, 2);
  EXPECT_EQ(r.Player.ExtraDaysToday, 0);
  EXPECT_EQ(Stored(1).ExtraDaysToday, 0);
  EXPECT_EQ(Stored(1).DayDone[25], -1);
  EXPECT_EQ(Stored(1).LastVisit, "12-25-1994");
}

TEST_F(PlayersTest, AFourthPlayerGetsRecordFour) {
  Append(Someone("ALICE", {1}));
  Append(Someone("BOB", {2}));
  Append(Someone("CAROL", {3}));
  const std::string three = Players();
  NewSession("DAVE");
  Visit();
  EXPECT_EQ(r.PlayerRecNo, 4);
  ASSERT_EQ(Players().size(), 4u * 504);
  EXPECT_EQ(Players().substr(0, 3 * 504), three);
  EXPECT_EQ(Stored(4).Key(), "DAVE");
  EXPECT_EQ(Stored(4).DayDone[25], -1);
}

TEST_F(PlayersTest, SavePlayerWritesOnlyItsOwnRecord) {
  Append(Someone("ALICE", {1}));
  Append(Someone("JOHN SMITH", {2}));
  Append(Someone("CAROL", {3}));
  const std::string before = Players();
  NewSession("JOHN SMITH");
  Visit();
  r.Player.HandsPlayed[25] = 2;
  r.Player.DayScore[25] = PointsAmount(120);
  r.Player.MonthScore = PointsAmount(320);
  s.end.ShareRetries = 3;
  SavePlayer(s, r);
  EXPECT_EQ(s.end.ShareRetries, 0);
  // Record 2 covers bytes 504 to 1007; the neighbours on both sides have to come through byte for
  // byte.
  EXPECT_EQ(Players().substr(0, 504), before.substr(0, 504));
  EXPECT_EQ(Players().substr(504, 504), r.Player.Encode());
  EXPECT_EQ(Players().substr(1008), before.substr(1008));
  EXPECT_EQ(Stored(2).MonthScore, 3200000);
}

TEST_F(PlayersTest, ANameOfMoreThanThirtyCharactersFindsItsRecord) {
  // The file keeps 30 characters of a name. The first name is cut inside a word, to FITZWIL. The
  // second has its blank as the 30th character, so its key loses that blank when trimmed, and the
  // lookup must cut and trim the caller's name the same way.
  for (std::string name : {"BARTHOLOMEW MONTGOMERY FITZWILLIAM III",
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZABC DEFG"}) {  // cut at a blank
    Forget(PlayersFile(s));
    Append(Someone("ALICE"));
    NewSession(name);
    Visit();
    EXPECT_EQ(r.PlayerRecNo, 2) << name;
    EXPECT_EQ(Players().substr(504, 30), name.substr(0, 30)) << name;
    NewSession(name);
    FindPlayer(s, r);
    EXPECT_EQ(r.PlayerRecNo, 2) << name;
    RecordVisit(s, r);
    EXPECT_EQ(PlayerCount(), 2u) << name;
  }
}

TEST_F(PlayersTest, ANameAppendedByAnotherNodeMeanwhileIsPlayedOn) {
  for (int played : {2, 3}) {
    Forget(PlayersFile(s));
    Append(Someone("ALICE", {1}));
    NewSession("JOHN SMITH");
    FindPlayer(s, r);
    ASSERT_EQ(r.PlayerRecNo, 0);
    // Another node: the same caller's first visit of today.
    PlayerRecord other = Someone("JOHN SMITH", {25});
    other.LastVisit = "12-25-1994";
    other.HandsPlayed[25] = static_cast<int16_t>(played);
    other.MonthScore = PointsAmount(40);
    Append(other);
    const std::string both = Players();

    // RecordVisit has to search the file again before appending. It finds the name in record 2 and
    // loads that record over the fresh one; since the 25th is already done and visited, it writes
    // nothing.
    RecordVisit(s, r);
    EXPECT_EQ(r.PlayerRecNo, 2) << played;
    EXPECT_EQ(Players(), both) << played;
    EXPECT_EQ(r.Player.HandsPlayed[25], played);
    EXPECT_EQ(r.Player.MonthScore, 400000);
    EXPECT_EQ(r.Player.DaysPlayed, 1);
    EXPECT_EQ(r.CanPlayToday, played < 3);
  }
}

TEST_F(PlayersTest, ANewPlayerAfterAnotherNodesNewPlayerTakesTheNextRecord) {
  Append(Someone("ALICE", {1}));
  // One record is on file at the lookup. The new number must come from the file as it is at the
  // visit: BOB has made it two records long, so JOHN SMITH gets 3 and does not overwrite 2.
  FindPlayer(s, r);
  Append(Someone("BOB", {25}));  // another node's new player
  RecordVisit(s, r);
  EXPECT_EQ(r.PlayerRecNo, 3);
  EXPECT_EQ(Stored(2).Key(), "BOB");
  EXPECT_EQ(Stored(3).Key(), "JOHN SMITH");
}

// The champions record names a day's champion by a 16-bit record number:
// a month holds 65535 players, and the next new one is turned away before
// anything is written.
TEST_F(PlayersTest, AFullPlayerFileTurnsANewPlayerAway) {
  const std::string someone = Someone("SOMEONE", {1}).Encode();
  std::string& file = env.FileText(PlayersFile(s));
  // Fills 65534 records by writing the text directly. The reference stays bound to the file's own
  // text, so the append further down reaches the same file.
  for (int n = 1; n < kMaxPlayerRecords; ++n) file += someone;
  // Room for one more: he gets the last number there is.
  NewSession("LAST ONE");
  Visit();
  EXPECT_EQ(r.PlayerRecNo, kMaxPlayerRecords);
  ASSERT_EQ(PlayerCount(), static_cast<size_t>(kMaxPlayerRecords));
  EXPECT_EQ(Stored(kMaxPlayerRecords).Key(), "LAST ONE");

  // Full: the next new player gets no record, and nothing is written.
  const std::string full = Players();
  NewSession("JOHN SMITH");
  FindPlayer(s, r);
  EXPECT_EQ(r.PlayerRecNo, 0);
  // The limit is checked in RecordVisit and not in FindPlayer, which just reports no record. The
  // throw comes before the player is changed, so DaysPlayed is still 0.
  EXPECT_THROW(RecordVisit(s, r), PlayerFileFull);
  EXPECT_EQ(r.PlayerRecNo, 0);
  EXPECT_EQ(r.Player.DaysPlayed, 0);
  EXPECT_TRUE(Players() == full);

  // Those who have a record play on.
  NewSession("LAST ONE");
  // The 25th was taken up by the first visit. Moving to the 26th gives this one something to
  // write, which shows that a full file still takes changes to existing records.
  r.PlayDay = r.Today = 26;
  Visit();
  EXPECT_EQ(r.PlayerRecNo, kMaxPlayerRecords);
  EXPECT_EQ(Stored(kMaxPlayerRecords).DayDone[26], -1);

  // A record beyond the last number, in a file of an earlier run, cannot
  // be ranked: its player is turned away as well.
  file += Someone("JOHN SMITH", {1}).Encode();
  const std::string beyond = Players();
  NewSession("JOHN SMITH");
  FindPlayer(s, r);
  // The lookup finds record 65536 like any other, but that number no longer fits 16 bits, so the
  // visit has to refuse it before writing.
  EXPECT_EQ(r.PlayerRecNo, kMaxPlayerRecords + 1);
  EXPECT_THROW(RecordVisit(s, r), PlayerFileFull);
  EXPECT_TRUE(Players() == beyond);
}

TEST_F(PlayersTest, MissedAndAheadDays) {
  struct Case {
    int month, day, year;
    std::initializer_list<int> done;  // before the visit
    bool new_player;
    int missed, ahead;
  } cases[] = {
      {12, 10, 1994, {1, 3, 12, 31}, false, 7, 19},
      {2, 10, 1995, {1, 3, 12, 31}, false, 7, 17},  // 28 days: the 31st is no day ahead
      {12, 31, 1994, {}, false, 30, 0},
      {12, 1, 1994, {}, true, 0, 30},
      {4, 15, 1995, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}, false, 14, 0},
  };
  // On 12-10 nine days have passed, two of them done (1 and 3), which leaves 7 missed; 21 days
  // follow, two of them done (12 and 31), which leaves 19 ahead. In April the 16th to the 30th are
  // done, so a 31st counted by mistake would show up as 1 ahead.
  for (const Case& c : cases) {
    Forget(PlayersFile(s));
    OnDay(c.day, c.month, c.year);
    StoreChamps(NewChampRecord(env.Now()));
    if (!c.new_player) Append(Someone("JOHN SMITH", c.done));
    NewSession("JOHN SMITH");
    Visit();
    EXPECT_EQ(r.MissedDays, c.missed) << c.month << "-" << c.day;
    EXPECT_EQ(r.AheadDays, c.ahead) << c.month << "-" << c.day;
  }
}

TEST_F(PlayersTest, BonusTotalIsFiveThousandADayHeldAlone) {
  Append(Someone("JOHN SMITH", {1}));
  Append(Someone("ALICE", {1}));
  ChampRecord c = NewChampRecord(env.Now());
  // Three days at 5000 points are 15 000. The tied day has a name but record number 0, so the
  // bonus must be counted after a newcomer has got a number: with 0 he would match the tie.
  for (int d : {2, 5, 9}) c.DayChampRec[d] = 1;
  c.DayChampRec[3] = 2;
  c.DayChampName[4] = "Player's Tied";  // a tie: record 0
  StoreChamps(c);

  NewSession("JOHN SMITH");
  Visit();
  EXPECT_EQ(r.BonusTotal, 150000000);  // 15 000 points
  NewSession("ALICE");
  Visit();
  EXPECT_EQ(r.BonusTotal, 50000000);
  NewSession("NEWCOMER");
  Visit();
  EXPECT_EQ(r.PlayerRecNo, 3);
  EXPECT_EQ(r.BonusTotal, 0);
}

TEST_F(PlayersTest, APlayerFileOfBrokenLengthIsRunError59) {
  Append(Someone("ALICE", {1}));
  Append(Someone("BOB", {2}));
  env.FileText(PlayersFile(s)) += std::string(10, ' ');
  const std::string before = Players();
  EXPECT_EQ(RunErrorOf([&] { FindPlayer(s, r); }), 59);
  EXPECT_EQ(RunErrorOf([&] { ReadPlayers(s); }), 59);
  // FindPlayer has failed, so a newcomer's state is set by hand to bring RecordVisit to the point
  // of appending. A record added after the 10 odd bytes would not start where its number says.
  r.Player = Someone("JOHN SMITH");
  r.PlayerRecNo = 0;
  EXPECT_EQ(RunErrorOf([&] { RecordVisit(s, r); }), 59);
  EXPECT_EQ(Players(), before);
}

TEST_F(PlayersTest, ReadPlayersGivesEveryRecord) {
  EXPECT_TRUE(ReadPlayers(s).empty());  // no file
  EXPECT_FALSE(env.Exists(PlayersFile(s)));
  Append(Someone("ALICE", {1}));
  Append(Someone("BOB", {2, 3}));
  const auto players = ReadPlayers(s);
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].Key(), "ALICE");
  EXPECT_EQ(players[1].Key(), "BOB");
  EXPECT_EQ(players[1].DaysPlayed, 2);
}

// The session began on the last evening of December; the first session of
// January on another node has closed the month since.
class ClosedMonthTest : public PlayersTest {
 protected:
  // The base class has set up the 25th, so clock and champions move to the 31st. JOHN SMITH is
  // record 2 with points on the 31st but that day not taken up, which lets a visit be recognised
  // by DayDone[31].
  ClosedMonthTest() {
    OnDay(31);
    StoreChamps(NewChampRecord(env.Now()));  // the month of 12-01-1994
    Append(Someone("ALICE", {2}));
    PlayerRecord john = Someone("JOHN SMITH", {30});
    john.LastVisit = "12-30-1994";
    john.DayScore[31] = PointsAmount(900);
    john.MonthScore = PointsAmount(900);
    Append(john);
  }

  // What another node can have left behind: a new month with the players kept or removed, a change
  // marked as under way while the date is still December's, or no champions file. Comparing dates
  // alone would miss the change under way.
  enum class Closed { kNewMonth, kNewMonthNoPlayers, kBeingFinished, kNoChampions };

  // Changes the files and leaves r as it was, as a close on another node would. It starts from
  // r.Champs, so the session must have loaded the current record first.
  void CloseElsewhere(Closed how) {
    ChampRecord c = r.Champs;
    switch (how) {
      case Closed::kNewMonth:
        c.LastMonthDate = "01-01-1995";
        break;
      case Closed::kNewMonthNoPlayers:
        c.LastMonthDate = "01-01-1995";
        Forget(PlayersFile(s));
        break;
      case Closed::kBeingFinished:
        c.change_under_way = true;
        break;
      case Closed::kNoChampions:
        break;
    }
    if (how == Closed::kNoChampions)
      env.Remove(ChampionsFile(s));
    else
      env.FileText(ChampionsFile(s)) = c.Encode();
  }

  // An exception of another type is not caught here, so false means that body returned normally.
  template <typename Body>
  bool ThrowsMonthClosed(Body body) {
    try {
      body();
    } catch (const MonthClosed&) {
      return true;
    }
    return false;
  }

  // No player record has come into being or changed.
  void ExpectPlayersAsBefore(Closed how, const std::string& before) {
    if (how == Closed::kNewMonthNoPlayers)
      EXPECT_EQ(Players().size(), 0u);
    else
      EXPECT_EQ(Players(), before);
  }

  static constexpr Closed kAll[] = {Closed::kNewMonth, Closed::kNewMonthNoPlayers,
                                    Closed::kBeingFinished, Closed::kNoChampions};
};

TEST_F(ClosedMonthTest, TheVisitWritesNothing) {
  for (Closed how : kAll) {
    // One caller with a record and one without, so that both the update and the append in
    // RecordVisit meet the closed month.
    for (const char* name : {"JOHN SMITH", "NEWCOMER"}) {
      NewSession(name);
      FindPlayer(s, r);
      const int recno = r.PlayerRecNo;
      const std::string before = Players();
      const std::string champs = File(ChampionsFile(s));
      CloseElsewhere(how);
      const std::string after_close = File(ChampionsFile(s));
      EXPECT_TRUE(ThrowsMonthClosed([&] { RecordVisit(s, r); })) << name;
      ExpectPlayersAsBefore(how, before);
      EXPECT_EQ(File(ChampionsFile(s)), after_close);
      EXPECT_EQ(r.PlayerRecNo, recno) << name;
      EXPECT_NE(r.Player.DayDone[31], -1) << name;
      // Back as it was for the next case.
      env.FileText(ChampionsFile(s)) = champs;
      env.FileText(PlayersFile(s)) = before;
    }
  }
}

TEST_F(ClosedMonthTest, SavesAndTitlesWriteNothing) {
  for (Closed how : kAll) {
    NewSession("JOHN SMITH");
    Visit();
    ASSERT_EQ(r.PlayerRecNo, 2);
    // Taken after the visit, which in the first round writes the 31st as done; the comparison is
    // about the calls that follow.
    const std::string before = Players();
    const std::string champs = File(ChampionsFile(s));
    r.Player.HandsPlayed[31] = 1;
    r.Player.DayScore[31] = AddAmount(r.Player.DayScore[31], PointsAmount(100));
    r.Player.MonthScore = AddAmount(r.Player.MonthScore, PointsAmount(100));
    CloseElsewhere(how);
    const std::string after_close = File(ChampionsFile(s));
    EXPECT_TRUE(ThrowsMonthClosed([&] { SavePlayer(s, r); }));
    ExpectPlayersAsBefore(how, before);
    EXPECT_TRUE(ThrowsMonthClosed([&] { UpdateChamps(s, r); }));
    EXPECT_EQ(File(ChampionsFile(s)), after_close);
    ExpectPlayersAsBefore(how, before);
    env.FileText(ChampionsFile(s)) = champs;
    env.FileText(PlayersFile(s)) = before;
  }
}

}  // namespace
}  // namespace records
