#include "records/maintenance.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/fake_env.h"
#include "platform/run_error.h"
#include "records/players.h"
#include "records/records.h"
#include "tests/case_name.h"
#include "tests/door/door_fixture.h"
#include "tests/records/month_files.h"

namespace records {
namespace {

using testing::DayChampion;
using testing::OldMonth;
using testing::OrderedDecks;
using testing::Player;
using testing::Points;

constexpr char kChampsName[] = "RIDGE-C.CHP";
constexpr char kPlayersName[] = "RIDGE-C.DAT";
constexpr char kHandsName[] = "RIDGE-C.HND";
constexpr char kResultsName[] = "RIDGE-C.RES";
constexpr char kMarkerName[] = "RIDGE-C.TMP";
constexpr char kMarkerText[] = "Temp File For Multi-Node Maintenance.\r\n";

// --- reading the files byte by byte, at the offsets of the formats ---

int64_t I64At(const std::string& b, size_t at) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t{static_cast<unsigned char>(b.at(at + i))} << (8 * i);
  return static_cast<int64_t>(u);
}

int I16At(const std::string& b, size_t at) {
  return static_cast<int16_t>(static_cast<unsigned char>(b.at(at)) |
                              (static_cast<unsigned char>(b.at(at + 1)) << 8));
}

std::string TextAt(const std::string& b, size_t at, size_t size) { return b.substr(at, size); }

std::string Pad(const std::string& text, size_t size) {
  std::string out = text;
  out.resize(size, ' ');
  return out;
}

// The champions record's fields.
std::string LastMonthName(const std::string& c) { return TextAt(c, 0, 30); }
int64_t LastMonthScore(const std::string& c) { return I64At(c, 30); }
std::string LastMonthDate(const std::string& c) { return TextAt(c, 38, 10); }
std::string AllTimeName(const std::string& c) { return TextAt(c, 50, 30); }
int64_t AllTimeScore(const std::string& c) { return I64At(c, 80); }
std::string AllTimeDate(const std::string& c) { return TextAt(c, 88, 10); }
int Reserved(const std::string& c) { return I16At(c, 98); }
int DayChampRec(const std::string& c, int d) { return I16At(c, 100 + 2 * d); }
std::string DayChampName(const std::string& c, int d) { return TextAt(c, 164 + 30 * d, 30); }
int64_t DayChampScore(const std::string& c, int d) { return I64At(c, 1124 + 8 * d); }
int LastMaintDay(const std::string& c) { return I16At(c, 1380); }

// No day of the month has a champion yet.
void ExpectNoDayChampions(const std::string& champs) {
  for (int d = 1; d <= 31; ++d) {
    EXPECT_EQ(DayChampRec(champs, d), 0) << d;
    EXPECT_EQ(DayChampName(champs, d), Pad("Nobody Yet", 30)) << d;
    EXPECT_EQ(DayChampScore(champs, d), 0) << d;
  }
}

// One line of the results file, as a test expects it.
struct ExpectedResult {
  const char* name;
  int64_t score, bonus;
  const char* days_won;
  int days_played, hands_won, free_hands;
};

// The results file holds the expected records, in their order.
void ExpectResults(const std::string& results, const std::vector<ExpectedResult>& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string rec = results.substr(i * 114, 114);
    const ExpectedResult& e = expected[i];
    EXPECT_EQ(TextAt(rec, 0, 30), Pad(e.name, 30)) << i;
    EXPECT_EQ(I64At(rec, 30), Points(e.score)) << i;
    EXPECT_EQ(I64At(rec, 38), Points(e.bonus)) << i;
    EXPECT_EQ(TextAt(rec, 46, 62), Pad(e.days_won, 62)) << i;
    EXPECT_EQ(I16At(rec, 108), e.days_played) << i;
    EXPECT_EQ(I16At(rec, 110), e.hands_won) << i;
    EXPECT_EQ(I16At(rec, 112), e.free_hands) << i;
  }
}

// Card `pos` of hand `hand` of day `day` in a hands file.
int Card(const std::string& hands, int day, int hand, int pos) {
  return I16At(hands, static_cast<size_t>(day - 1) * 1166 + 2 * (hand + 11 * pos));
}

// --- building the files by hand ---

std::string PlayersFile(const std::vector<PlayerRecord>& players) {
  std::string bytes;
  for (const PlayerRecord& p : players) bytes += p.Encode();
  return bytes;
}

class MaintenanceTest : public door::testing::DoorTest {
 protected:
  MaintenanceTest() {
    r.maintenance_message = 34;
    s.settings.MultiNode = false;
    Today(1994, 12, 25);
  }

  void Today(int year, int month, int day) { env.SetTime(year, month, day, 14, 2, 0); }

  // Every draw 0: each pass of the shuffle moves every hand's cards one
  // place on (the last to the front), so day 1's hands start 50, 51, 52, 1
  // and day 2's start 47.
  void Run() { RunMaintenance(s, r, [] { return 0.0; }); }

  void Put(const std::string& name, const std::string& bytes) { env.FileText(name) = bytes; }
  // The bytes of a file that must be there.
  std::string Bytes(const std::string& name) {
    EXPECT_TRUE(env.Exists(name)) << name;
    return env.Exists(name) ? env.FileText(name) : std::string();
  }

  // The decks shuffled afresh for a month of `days` days.
  void ExpectFreshDecks(int days) {
    const std::string hands = Bytes(kHandsName);
    ASSERT_EQ(hands.size(), static_cast<size_t>(days) * 1166);
    for (int h = 1; h <= 10; ++h) {
      EXPECT_EQ(Card(hands, 1, h, 1), 50) << h;
      EXPECT_EQ(Card(hands, 1, h, 4), 1) << h;
      EXPECT_EQ(Card(hands, 2, h, 1), 47) << h;
    }
  }

  void ExpectNothingBuildingOrHeld() {
    for (const char* name : {kChampsName, kPlayersName, kHandsName, kResultsName})
      EXPECT_FALSE(env.Exists(std::string(name) + ".new")) << name;
    EXPECT_FALSE(env.Exists(kMarkerName));
  }

  // The players of November 1994 and their record, closed on `day`: ALICE,
  // BOB (no points), EVE champion of days 3, 5 and 17, FRANK of day 9.
  void November(int last_maint_day) {
    Put(kPlayersName, PlayersFile({Player("ALICE", 40000, 10, 7, 2), Player("BOB", 0, 1, 0, 0),
                                   Player("EVE", 35000, 12, 9, 1), Player("FRANK", 20000, 4, 2, 0)}));
    ChampRecord c = OldMonth("11-01-1994", last_maint_day);
    DayChampion(c, 3, 3, "EVE", 900);
    DayChampion(c, 5, 3, "EVE", 800);
    DayChampion(c, 17, 3, "EVE", 700);
    DayChampion(c, 9, 4, "FRANK", 600);
    c.DayChampRec[12] = 0;
    c.DayChampName[12] = "Player's Tied";
    c.DayChampScore[12] = Points(500);
    Put(kChampsName, c.Encode());
    Put(kHandsName, OrderedDecks(30));
  }

  Records r;
};

// --- first use ---

struct FirstRunCase {
  int year, month, day;
  int days;  // of the month
  const char* first_of_month;
  const char* today;
};

class FirstRunTest : public MaintenanceTest, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRunTest, CreatesTheChampionsAndTheMonthsDecks) {
  const FirstRunCase& c = GetParam();
  Today(c.year, c.month, c.day);
  Run();

  const std::string champs = Bytes(kChampsName);
  ASSERT_EQ(champs.size(), 1382u);
  EXPECT_EQ(LastMonthName(champs), Pad("No Champ", 30));
  EXPECT_EQ(LastMonthScore(champs), 0);
  EXPECT_EQ(LastMonthDate(champs), c.first_of_month);
  EXPECT_EQ(AllTimeName(champs), Pad("Nobody", 30));
  EXPECT_EQ(AllTimeScore(champs), 0);
  EXPECT_EQ(AllTimeDate(champs), c.today);
  EXPECT_EQ(Reserved(champs), 0);
  ExpectNoDayChampions(champs);
  EXPECT_EQ(LastMaintDay(champs), c.day);

  ExpectFreshDecks(c.days);
  EXPECT_FALSE(env.Exists(kPlayersName));
  EXPECT_FALSE(env.Exists(kResultsName));
  ExpectNothingBuildingOrHeld();

  EXPECT_EQ(r.Today, c.day);
  EXPECT_EQ(r.PlayDay, c.day);
  EXPECT_EQ(r.Champs.LastMonthDate, c.first_of_month);
  EXPECT_EQ(r.data_month, c.first_of_month);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, FirstRunTest,
    ::testing::Values(FirstRunCase{1994, 12, 25, 31, "12-01-1994", "12-25-1994"},
                      FirstRunCase{1996, 2, 9, 29, "02-01-1996", "02-09-1996"},
                      FirstRunCase{1995, 4, 30, 30, "04-01-1995", "04-30-1995"}),
    [](const auto& info) { return testing_support::CaseName(info.param.today); });

TEST_F(MaintenanceTest, FirstRunClearsThePlayersOfAnEarlierGame) {
  Put(kPlayersName, PlayersFile({Player("ALICE", 40000)}));
  Put(kHandsName, OrderedDecks(31));
  Run();
  EXPECT_FALSE(env.Exists(kPlayersName));
  ExpectFreshDecks(31);
  EXPECT_EQ(LastMonthName(Bytes(kChampsName)), Pad("No Champ", 30));
}

// A champions file that is there but short is damage, not a new game: the
// players of the month are never deleted for it.
TEST_F(MaintenanceTest, ChampionsFileShorterThanItsRecordIsAnError) {
  const std::string players = PlayersFile({Player("ALICE", 40000), Player("BOB", 100)});
  const std::string hands = OrderedDecks(31);
  const std::string whole = OldMonth("12-01-1994", 24).Encode();
  for (size_t length : {size_t{0}, size_t{100}, size_t{1381}}) {
    Put(kPlayersName, players);
    Put(kHandsName, hands);
    Put(kChampsName, whole.substr(0, length));
    try {
      Run();
      ADD_FAILURE() << "no error for " << length << " bytes";
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.code(), platform::kBadRecordLength) << length;
    }
    EXPECT_EQ(Bytes(kPlayersName), players) << length;
    EXPECT_EQ(Bytes(kHandsName), hands) << length;
    EXPECT_EQ(Bytes(kChampsName), whole.substr(0, length)) << length;
  }
}

// --- the hands file of the month ---

struct LostHandsCase {
  const char* what;
  bool present;
  std::string bytes;
};

std::string DamagedDecks() {
  std::string hands = OrderedDecks(31);
  // Day 17, hand 4: card 52 where card 51 was; 52 is there twice.
  hands[16 * 1166 + 2 * (4 + 11 * 51)] = 52;
  return hands;
}

class LostHandsTest : public MaintenanceTest, public ::testing::WithParamInterface<LostHandsCase> {};

TEST_P(LostHandsTest, AreReshuffledAndTheRecordsKept) {
  const std::string champs = OldMonth("12-01-1994", 25).Encode();
  const std::string players = PlayersFile({Player("ALICE", 40000), Player("BOB", 100)});
  Put(kChampsName, champs);
  Put(kPlayersName, players);
  if (GetParam().present) Put(kHandsName, GetParam().bytes);
  Run();
  ExpectFreshDecks(31);
  EXPECT_EQ(Bytes(kChampsName), champs);
  EXPECT_EQ(Bytes(kPlayersName), players);
  EXPECT_FALSE(env.Exists(kResultsName));
  ExpectNothingBuildingOrHeld();
  EXPECT_EQ(r.Today, 25);
  EXPECT_EQ(r.data_month, "12-01-1994");
}

INSTANTIATE_TEST_SUITE_P(
    Files, LostHandsTest,
    ::testing::Values(LostHandsCase{"missing", false, ""}, LostHandsCase{"empty", true, ""},
                      LostHandsCase{"thirty_days", true, OrderedDecks(30)},
                      LostHandsCase{"thirty_two_days", true, OrderedDecks(32)},
                      LostHandsCase{"a_byte_too_many", true, OrderedDecks(31) + "x"},
                      LostHandsCase{"a_damaged_deck", true, DamagedDecks()}),
    testing_support::NameOfCase());

TEST_F(MaintenanceTest, SoundHandsAreKept) {
  Put(kChampsName, OldMonth("12-01-1994", 25).Encode());
  const std::string hands = OrderedDecks(31);
  Put(kHandsName, hands);
  Run();
  EXPECT_EQ(Bytes(kHandsName), hands);
}

// --- the first session of a day ---

TEST_F(MaintenanceTest, DailyStepSetsLastMaintDayOnce) {
  ChampRecord c = OldMonth("12-01-1994", 24);
  DayChampion(c, 24, 2, "BOB", 1200);
  const std::string before = c.Encode();
  const std::string players = PlayersFile({Player("ALICE", 40000), Player("BOB", 100)});
  const std::string hands = OrderedDecks(31);
  Put(kChampsName, before);
  Put(kPlayersName, players);
  Put(kHandsName, hands);
  Run();

  std::string after = Bytes(kChampsName);
  EXPECT_EQ(LastMaintDay(after), 25);
  EXPECT_EQ(r.Champs.LastMaintDay, 25);
  after[1380] = before[1380];
  after[1381] = before[1381];
  EXPECT_EQ(after, before);  // nothing else of the record changes
  EXPECT_EQ(Bytes(kPlayersName), players);
  EXPECT_EQ(Bytes(kHandsName), hands);
  EXPECT_FALSE(env.Exists(kResultsName));
  ExpectNothingBuildingOrHeld();

  // A later session of the day has nothing to do: it does not even wait
  // for a marker that another node holds.
  const std::string once = Bytes(kChampsName);
  s.settings.MultiNode = true;
  Put(kMarkerName, kMarkerText);
  env.InjectConflicts(kMarkerName, 1000);
  Run();
  EXPECT_EQ(env.slept, 0.0);
  EXPECT_EQ(Bytes(kChampsName), once);
  EXPECT_EQ(Bytes(kMarkerName), kMarkerText);
  EXPECT_EQ(r.Champs.LastMaintDay, 25);
}

// --- the month change ---

TEST_F(MaintenanceTest, MonthChangeWritesTheResultsAndStartsANewMonth) {
  November(30);
  Today(1994, 12, 1);
  Run();

  // One result per player with points, in record order (BOB has none).
  const std::string results = Bytes(kResultsName);
  ASSERT_EQ(results.size(), 3u * 114);
  ExpectResults(results, {{"ALICE", 40000, 0, "", 10, 7, 2},
                          {"EVE", 35000, 15000, "030517", 12, 9, 1},
                          {"FRANK", 20000, 5000, "09", 4, 2, 0}});

  // EVE's 35,000 and 15,000 of bonus beat ALICE's 40,000.
  const std::string champs = Bytes(kChampsName);
  EXPECT_EQ(LastMonthName(champs), Pad("EVE", 30));
  EXPECT_EQ(LastMonthScore(champs), Points(50000));
  EXPECT_EQ(LastMonthDate(champs), "12-01-1994");
  EXPECT_EQ(AllTimeName(champs), Pad("DAVE", 30));
  EXPECT_EQ(AllTimeScore(champs), Points(100000));
  EXPECT_EQ(AllTimeDate(champs), "06-01-1994");
  ExpectNoDayChampions(champs);
  EXPECT_EQ(LastMaintDay(champs), 1);
  EXPECT_EQ(Reserved(champs), 0);  // the change is finished

  EXPECT_FALSE(env.Exists(kPlayersName));
  ExpectFreshDecks(31);
  ExpectNothingBuildingOrHeld();
  EXPECT_EQ(r.data_month, "12-01-1994");
  EXPECT_EQ(r.Champs.LastMonthScore, Points(50000));
  EXPECT_EQ(r.Today, 1);
}

struct ChampionCase {
  const char* what;
  bool players_file;
  std::vector<std::pair<const char*, int64_t>> players;  // in record order
  std::vector<std::pair<int, int>> day_wins;              // day, record number
  const char* last_month;
  int64_t last_score;
  const char* all_time;
  int64_t all_time_score;
  const char* all_time_date;
};

class MonthChampionTest : public MaintenanceTest,
                          public ::testing::WithParamInterface<ChampionCase> {};

// DAVE holds the all-time title with 100,000 from June.
TEST_P(MonthChampionTest, NamesLastMonthsAndTheAllTimeChampion) {
  const ChampionCase& c = GetParam();
  ChampRecord champs = OldMonth("11-01-1994", 30);
  std::vector<PlayerRecord> players;
  for (const auto& [name, points] : c.players) players.push_back(Player(name, points));
  for (const auto& [day, record_no] : c.day_wins)
    DayChampion(champs, day, record_no, c.players[static_cast<size_t>(record_no - 1)].first, 10);
  Put(kChampsName, champs.Encode());
  if (c.players_file) Put(kPlayersName, PlayersFile(players));
  Put(kHandsName, OrderedDecks(30));
  Today(1994, 12, 1);
  Run();

  const std::string after = Bytes(kChampsName);
  EXPECT_EQ(LastMonthName(after), Pad(c.last_month, 30));
  EXPECT_EQ(LastMonthScore(after), Points(c.last_score));
  EXPECT_EQ(LastMonthDate(after), "12-01-1994");
  EXPECT_EQ(AllTimeName(after), Pad(c.all_time, 30));
  EXPECT_EQ(AllTimeScore(after), Points(c.all_time_score));
  EXPECT_EQ(AllTimeDate(after), c.all_time_date);
  EXPECT_FALSE(env.Exists(kPlayersName));
  ExpectFreshDecks(31);
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthChampionTest,
    ::testing::Values(
        ChampionCase{"no_players_file", false, {}, {}, "No Champ", 0, "DAVE", 100000, "06-01-1994"},
        ChampionCase{"empty_players_file", true, {}, {}, "No Champ", 0, "DAVE", 100000,
                     "06-01-1994"},
        ChampionCase{"bonus_decides", true, {{"ALICE", 40000}, {"BOB", 36000}}, {{7, 2}},
                     "BOB", 41000, "DAVE", 100000, "06-01-1994"},
        ChampionCase{"equal_totals_lower_record", true, {{"ALICE", 30000}, {"BOB", 35000}},
                     {{7, 1}}, "ALICE", 35000, "DAVE", 100000, "06-01-1994"},
        ChampionCase{"equal_totals_other_way", true, {{"BOB", 35000}, {"ALICE", 30000}},
                     {{7, 2}}, "BOB", 35000, "DAVE", 100000, "06-01-1994"},
        ChampionCase{"equal_to_all_time_keeps_it", true, {{"CAROL", 10}, {"ALICE", 95000}},
                     {{4, 2}}, "ALICE", 100000, "DAVE", 100000, "06-01-1994"},
        ChampionCase{"higher_than_all_time_takes_it", true, {{"CAROL", 10}, {"ALICE", 95001}},
                     {{4, 2}}, "ALICE", 100001, "ALICE", 100001, "12-01-1994"}),
    testing_support::NameOfCase());

// A board left idle closes the old month on its next session, whatever the
// day number and even when the month number has come round again.
struct IdleCase {
  const char* what;
  const char* data_month;
  int last_maint_day;
  int year, month, day;
  int days;           // of the new month
  const char* today;  // the date of the month change
};

class IdleBoardTest : public MaintenanceTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleBoardTest, ClosesTheOldMonth) {
  const IdleCase& c = GetParam();
  Put(kChampsName, OldMonth(c.data_month, c.last_maint_day).Encode());
  Put(kPlayersName, PlayersFile({Player("ALICE", 40000, 3, 1, 0), Player("BOB", 20000)}));
  Put(kHandsName, OrderedDecks(31));
  Today(c.year, c.month, c.day);
  Run();

  const std::string champs = Bytes(kChampsName);
  EXPECT_EQ(LastMonthName(champs), Pad("ALICE", 30));
  EXPECT_EQ(LastMonthScore(champs), Points(40000));
  EXPECT_EQ(LastMonthDate(champs), c.today);
  EXPECT_EQ(LastMaintDay(champs), c.day);
  EXPECT_EQ(Bytes(kResultsName).size(), 2u * 114);
  EXPECT_FALSE(env.Exists(kPlayersName));
  ExpectFreshDecks(c.days);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, IdleBoardTest,
    ::testing::Values(
        IdleCase{"a_month_later_same_day", "11-01-1994", 25, 1994, 12, 25, 31, "12-25-1994"},
        IdleCase{"a_year_later_same_day", "12-01-1993", 25, 1994, 12, 25, 31, "12-25-1994"},
        IdleCase{"a_year_later_on_the_first", "12-01-1993", 1, 1994, 12, 1, 31, "12-01-1994"},
        IdleCase{"over_new_year", "12-01-1994", 1, 1995, 1, 1, 31, "01-01-1995"},
        IdleCase{"into_february", "12-01-1995", 30, 1996, 2, 28, 29, "02-28-1996"}),
    testing_support::NameOfCase());

// --- a month change cut short after its commit ---

// What a node leaves that dies once the new month's record is in place: the
// record with the change flag, November's players and decks still there,
// the results written. ALICE won November with 20,000 and the bonus of day
// 6, and that made her the all-time champion.
struct Interrupted {
  std::string champs, results, players;
};

Interrupted CutShortOnTheFirst() {
  Interrupted i;
  ChampRecord c = OldMonth("12-01-1994", 1);
  c.LastMonthName = "ALICE";
  c.LastMonthScore = Points(25000);
  c.LastMonthDate = "12-01-1994";
  c.AllTimeName = "ALICE";
  c.AllTimeScore = Points(25000);
  c.AllTimeDate = "12-01-1994";
  c.change_under_way = true;
  i.champs = c.Encode();
  ResultRecord alice;
  alice.PlayerName = "ALICE";
  alice.MonthScore = Points(20000);
  alice.Bonus = Points(5000);
  alice.DaysWon = "06";
  ResultRecord bob;
  bob.PlayerName = "BOB";
  bob.MonthScore = Points(15000);
  i.results = alice.Encode() + bob.Encode();
  i.players = PlayersFile({Player("ALICE", 20000), Player("BOB", 15000)});
  return i;
}

TEST_F(MaintenanceTest, InterruptedMonthChangeIsFinishedWithoutCountingTwice) {
  const Interrupted cut = CutShortOnTheFirst();
  ASSERT_EQ(Reserved(cut.champs), 1);
  Put(kChampsName, cut.champs);
  Put(kResultsName, cut.results);
  Put(kPlayersName, cut.players);
  Put(kHandsName, OrderedDecks(30));
  Today(1994, 12, 1);
  Run();

  const std::string champs = Bytes(kChampsName);
  EXPECT_EQ(Reserved(champs), 0);
  // Counted again from the new record, which names no day champions, ALICE
  // would lose her bonus in the results and in last month's score.
  EXPECT_EQ(LastMonthName(champs), Pad("ALICE", 30));
  EXPECT_EQ(LastMonthScore(champs), Points(25000));
  EXPECT_EQ(LastMonthDate(champs), "12-01-1994");
  EXPECT_EQ(AllTimeName(champs), Pad("ALICE", 30));
  EXPECT_EQ(AllTimeScore(champs), Points(25000));
  EXPECT_EQ(AllTimeDate(champs), "12-01-1994");
  EXPECT_EQ(Bytes(kResultsName), cut.results);
  EXPECT_FALSE(env.Exists(kPlayersName));
  ExpectFreshDecks(31);
  ExpectNothingBuildingOrHeld();
  EXPECT_FALSE(r.Champs.change_under_way);
  EXPECT_EQ(r.data_month, "12-01-1994");

  // The next session finds a finished month.
  const std::string hands = Bytes(kHandsName);
  Run();
  EXPECT_EQ(Bytes(kChampsName), champs);
  EXPECT_EQ(Bytes(kHandsName), hands);
}


// The same state found on a later day, or only in the next month.
struct LaterCase {
  const char* what;
  int year, month, day;
  const char* last_month;
  int64_t last_score;
  const char* last_month_date;
  int days;  // of the month found in
};

class InterruptedLaterTest : public MaintenanceTest,
                             public ::testing::WithParamInterface<LaterCase> {};

TEST_P(InterruptedLaterTest, IsFinishedAndTheCalendarBroughtUpToDate) {
  const LaterCase& c = GetParam();
  const Interrupted cut = CutShortOnTheFirst();
  Put(kChampsName, cut.champs);
  Put(kResultsName, cut.results);
  Put(kPlayersName, cut.players);
  Put(kHandsName, OrderedDecks(30));
  Today(c.year, c.month, c.day);
  Run();

  const std::string champs = Bytes(kChampsName);
  EXPECT_EQ(Reserved(champs), 0);
  EXPECT_EQ(LastMonthName(champs), Pad(c.last_month, 30));
  EXPECT_EQ(LastMonthScore(champs), Points(c.last_score));
  EXPECT_EQ(LastMonthDate(champs), c.last_month_date);
  EXPECT_EQ(LastMaintDay(champs), c.day);
  EXPECT_EQ(AllTimeName(champs), Pad("ALICE", 30));
  EXPECT_EQ(AllTimeScore(champs), Points(25000));
  EXPECT_EQ(r.data_month, c.last_month_date);
  EXPECT_EQ(r.Champs.LastMaintDay, c.day);
  EXPECT_FALSE(env.Exists(kPlayersName));
  ExpectFreshDecks(c.days);
  ExpectNothingBuildingOrHeld();
}

INSTANTIATE_TEST_SUITE_P(
    Days, InterruptedLaterTest,
    ::testing::Values(
        // December goes on; the day's step is done as well.
        LaterCase{"later_that_month", 1994, 12, 3, "ALICE", 25000, "12-01-1994", 31},
        // December, which lost its players to the crash, is closed in turn.
        LaterCase{"in_the_next_month", 1995, 1, 2, "No Champ", 0, "01-02-1995", 31}),
    testing_support::NameOfCase());

// --- several nodes ---

class MultiNodeTest : public MaintenanceTest {
 protected:
  MultiNodeTest() {
    s.settings.MultiNode = true;
    s.settings.TextBulletin = "BULLETIN.TXT";
    s.settings.AnsiBulletin = "BULLETIN.ANS";
    s.caller.UserName = "ALICE";
  }

  // The start of a game's session: maintenance, the caller's record, and
  // from then on the closing sequence writes the records.
  void StartOfSession() {
    Run();
    FindPlayer(s, r);
    s.update_records = [this] { CloseSessionRecords(s, r); };
    door::EndSession(door::kNormalExit);
  }

  // Another node holds the marker: every open of it conflicts.
  void MarkerHeldElsewhere() {
    Put(kMarkerName, kMarkerText);
    env.InjectConflicts(kMarkerName, 1000);
  }
};

TEST_F(MultiNodeTest, MarkerHeldFifteenSecondsEndsTheSessionWritingNothing) {
  November(30);
  Today(1994, 12, 1);
  const std::string champs = Bytes(kChampsName);
  const std::string players = Bytes(kPlayersName);
  const std::string hands = Bytes(kHandsName);
  MarkerHeldElsewhere();

  EXPECT_EQ(ExpectEnd([&] { StartOfSession(); }), kMaintenanceWait);
  EXPECT_EQ(status, 0);  // an orderly end
  EXPECT_EQ(env.slept, 15.0);
  EXPECT_EQ(Bytes(kChampsName), champs);
  EXPECT_EQ(Bytes(kPlayersName), players);
  EXPECT_EQ(Bytes(kHandsName), hands);
  EXPECT_FALSE(env.Exists(kResultsName));
  EXPECT_FALSE(env.Exists("BULLETIN.TXT"));
  EXPECT_FALSE(env.Exists("BULLETIN.ANS"));
  EXPECT_EQ(Bytes(kMarkerName), kMarkerText);  // the other node's, left alone
  for (const char* name : {kChampsName, kPlayersName, kHandsName, kResultsName})
    EXPECT_FALSE(env.Exists(std::string(name) + ".new")) << name;
}

TEST_F(MultiNodeTest, MarkerThatGoesAwayLetsTheSessionGoOnWithTheOtherNodesWork) {
  November(30);
  Today(1994, 12, 1);
  MarkerHeldElsewhere();
  // The other node closes November and lets go during the third second.
  ChampRecord december = OldMonth("12-01-1994", 1);
  december.LastMonthName = "EVE";
  december.LastMonthScore = Points(50000);
  const std::string their_champs = december.Encode();
  const std::string their_hands = OrderedDecks(31);
  ResultRecord eve;
  eve.PlayerName = "EVE";
  eve.MonthScore = Points(35000);
  const std::string their_results = eve.Encode();
  env.Schedule(2.5, [&] {
    Put(kChampsName, their_champs);
    Put(kHandsName, their_hands);
    Put(kResultsName, their_results);
    env.Remove(kPlayersName);
    env.Remove(kMarkerName);
    env.InjectConflicts(kMarkerName, 0);
  });

  EXPECT_EQ(ExpectEnd([&] { StartOfSession(); }), door::kNormalExit);
  EXPECT_EQ(env.slept, 3.0);
  EXPECT_EQ(r.Champs.LastMonthName, Pad("EVE", 30));
  EXPECT_EQ(r.data_month, "12-01-1994");
  EXPECT_EQ(r.Today, 1);
  // Nothing done twice: the other node's files stand as it left them.
  EXPECT_EQ(Bytes(kChampsName), their_champs);
  EXPECT_EQ(Bytes(kHandsName), their_hands);
  EXPECT_EQ(Bytes(kResultsName), their_results);
  EXPECT_FALSE(env.Exists(kMarkerName));
  // The session went on to its end, which wrote the bulletins.
  EXPECT_TRUE(env.Exists("BULLETIN.TXT"));
}

TEST_F(MultiNodeTest, MarkerIsHeldWhileTheMonthChangesAndRemovedAfter) {
  November(30);
  Today(1994, 12, 1);
  std::string seen = "no marker";
  env.Schedule(0.5, [&] {  // during the shuffle's pause
    if (env.Exists(kMarkerName)) seen = env.FileText(kMarkerName);
  });
  Run();
  EXPECT_EQ(seen, kMarkerText);
  EXPECT_FALSE(env.Exists(kMarkerName));
  EXPECT_EQ(LastMonthName(Bytes(kChampsName)), Pad("EVE", 30));
  EXPECT_EQ(Bytes(kResultsName).size(), 3u * 114);
  EXPECT_FALSE(env.Exists(kPlayersName));
}

// The work a program does before a month change (the league's mail) finds
// the closing month's files all there, under the marker, and runs once: at
// a month change and at no other maintenance.
TEST_F(MultiNodeTest, TheWorkBeforeAMonthChangeSeesTheClosingMonthUnderTheMarker) {
  struct Seen {
    std::string players, data_month;
    bool marker = false;
  };
  std::vector<Seen> seen;
  r.before_month_change = [&](door::Session&) {
    seen.push_back({Bytes(kPlayersName), LastMonthDate(Bytes(kChampsName)),
                    env.Exists(kMarkerName)});
  };
  for (bool multi_node : {true, false}) {
    SCOPED_TRACE(multi_node ? "multi-node" : "single node");
    s.settings.MultiNode = multi_node;
    seen.clear();
    November(30);
    const std::string november = Bytes(kPlayersName);
    Today(1994, 12, 1);
    Run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].players == november);
    EXPECT_EQ(seen[0].data_month, "11-01-1994");
    EXPECT_EQ(seen[0].marker, multi_node);
    EXPECT_FALSE(env.Exists(kPlayersName));  // and then the month closed
    Today(1994, 12, 2);  // a new day, a lost hands file: no month change
    Run();
    env.Remove(kHandsName);
    Run();
    EXPECT_EQ(seen.size(), 1u);
  }
}

// A marker nobody holds was left by a node that died: it is taken over.
TEST_F(MultiNodeTest, MarkerLeftByADeadNodeIsTakenOver) {
  ChampRecord c = OldMonth("12-01-1994", 24);
  Put(kChampsName, c.Encode());
  Put(kHandsName, OrderedDecks(31));
  Put(kMarkerName, kMarkerText);
  Run();
  EXPECT_EQ(env.slept, 0.0);
  EXPECT_EQ(LastMaintDay(Bytes(kChampsName)), 25);
  EXPECT_FALSE(env.Exists(kMarkerName));
}

// A marker left by a node that died after its work was done goes with the
// next session, which has nothing to do; another node's held marker stays.
TEST_F(MultiNodeTest, MarkerLeftAfterTheWorkIsTidiedAway) {
  ChampRecord c = OldMonth("12-01-1994", 25);
  Put(kChampsName, c.Encode());
  Put(kHandsName, OrderedDecks(31));
  const std::string champs = Bytes(kChampsName);
  Put(kMarkerName, kMarkerText);
  Run();
  EXPECT_EQ(env.slept, 0.0);
  EXPECT_FALSE(env.Exists(kMarkerName));
  EXPECT_EQ(Bytes(kChampsName), champs);

  MarkerHeldElsewhere();
  Run();
  EXPECT_EQ(env.slept, 0.0) << "nothing to do: no wait for it";
  EXPECT_EQ(Bytes(kMarkerName), kMarkerText);
}

// --- closing a month, on records in memory ---

ChampRecord NovemberChamps(const std::vector<std::pair<int, int>>& day_wins) {
  ChampRecord c = OldMonth("11-01-1994", 30);
  for (const auto& [day, record_no] : day_wins) DayChampion(c, day, record_no, "SOMEONE", 10);
  return c;
}

const platform::LocalTime kFirstOfDecember{1994, 12, 1, 9, 30, 0, 0.0};

TEST(CloseMonth, BonusesAndDaysWonInTheResults) {
  const std::vector<PlayerRecord> players = {
      Player("ANN", 1000, 5, 3, 1), Player("BEN", 0, 1, 0, 0), Player("CAL", 500, 9, 4, 2),
      Player("DEB", 700, 2, 1, 0)};
  // ANN's days given out of order, BEN's day without points, a tie on 12.
  ChampRecord c = NovemberChamps({{17, 1}, {3, 1}, {5, 1}, {9, 2}, {31, 3}, {1, 3}, {10, 3}});
  c.DayChampName[12] = "Player's Tied";
  c.DayChampScore[12] = Points(20);
  const MonthEnd end = CloseMonth(players, c, kFirstOfDecember);

  ASSERT_EQ(end.results.size(), 3u * 114);
  ExpectResults(end.results, {{"ANN", 1000, 15000, "030517", 5, 3, 1},
                              {"CAL", 500, 15000, "011031", 9, 4, 2},
                              {"DEB", 700, 0, "", 2, 1, 0}});

  // ANN 16,000, CAL 15,500, BEN 5,000, DEB 700.
  const std::string champs = end.champs.Encode();
  EXPECT_EQ(LastMonthName(champs), Pad("ANN", 30));
  EXPECT_EQ(LastMonthScore(champs), Points(16000));
  EXPECT_EQ(LastMonthDate(champs), "12-01-1994");
  EXPECT_EQ(AllTimeName(champs), Pad("DAVE", 30));
  EXPECT_EQ(AllTimeScore(champs), Points(100000));
  EXPECT_EQ(AllTimeDate(champs), "06-01-1994");
  ExpectNoDayChampions(champs);
  EXPECT_EQ(LastMaintDay(champs), 1);
  EXPECT_EQ(Reserved(champs), 0);
}

TEST(CloseMonth, ADayChampionAboveThirtyTwoThousandGetsHisBonus) {
  std::vector<PlayerRecord> players(40000, Player("SOMEONE", 0, 0));
  players.back() = Player("ZOE", 300);
  const MonthEnd end = CloseMonth(players, NovemberChamps({{4, 40000}, {9, 40000}}),
                                  kFirstOfDecember);
  ASSERT_EQ(end.results.size(), 114u);
  ExpectResults(end.results, {{"ZOE", 300, 10000, "0409", 1, 0, 0}});
  const std::string champs = end.champs.Encode();
  EXPECT_EQ(LastMonthName(champs), Pad("ZOE", 30));
  EXPECT_EQ(LastMonthScore(champs), Points(10300));
}

struct WinnerCase {
  const char* what;
  std::vector<std::pair<const char*, int64_t>> players;  // in record order
  std::vector<std::pair<int, int>> day_wins;              // day, record number
  const char* winner;
  int64_t total;
  const char* all_time;  // DAVE held it with 100,000
  int64_t all_time_score;
  const char* all_time_date;
};

class CloseMonthWinner : public ::testing::TestWithParam<WinnerCase> {};

TEST_P(CloseMonthWinner, IsTheHighestTotalAndTheEarlierOfEqualOnes) {
  const WinnerCase& c = GetParam();
  std::vector<PlayerRecord> players;
  for (const auto& [name, points] : c.players) players.push_back(Player(name, points));
  const ChampRecord before = NovemberChamps(c.day_wins);
  const std::string champs = CloseMonth(players, before, kFirstOfDecember).champs.Encode();
  EXPECT_EQ(LastMonthName(champs), Pad(c.winner, 30));
  EXPECT_EQ(LastMonthScore(champs), Points(c.total));
  EXPECT_EQ(AllTimeName(champs), Pad(c.all_time, 30));
  EXPECT_EQ(AllTimeScore(champs), Points(c.all_time_score));
  EXPECT_EQ(AllTimeDate(champs), c.all_time_date);
}

INSTANTIATE_TEST_SUITE_P(
    Months, CloseMonthWinner,
    ::testing::Values(
        WinnerCase{"nobody_played", {}, {}, "No Champ", 0, "DAVE", 100000, "06-01-1994"},
        WinnerCase{"highest", {{"A", 300}, {"B", 900}, {"C", 600}}, {}, "B", 900, "DAVE", 100000,
                   "06-01-1994"},
        WinnerCase{"equal_first_record", {{"A", 700}, {"B", 700}}, {}, "A", 700, "DAVE", 100000,
                   "06-01-1994"},
        WinnerCase{"equal_later_records", {{"A", 3000}, {"B", 7000}, {"C", 7000}, {"D", 2000}},
                   {{8, 4}}, "B", 7000, "DAVE", 100000, "06-01-1994"},
        WinnerCase{"bonus_makes_equal", {{"A", 7000}, {"B", 2000}}, {{8, 2}}, "A", 7000, "DAVE",
                   100000, "06-01-1994"},
        WinnerCase{"bonus_overtakes", {{"A", 7000}, {"B", 2000}}, {{8, 2}, {9, 2}}, "B", 12000,
                   "DAVE", 100000, "06-01-1994"},
        WinnerCase{"nobody_scored", {{"A", 0}, {"B", 0}}, {}, "A", 0, "DAVE", 100000,
                   "06-01-1994"},
        WinnerCase{"equals_all_time", {{"A", 95000}}, {{2, 1}}, "A", 100000, "DAVE", 100000,
                   "06-01-1994"},
        WinnerCase{"beats_all_time", {{"A", 100001}}, {}, "A", 100001, "A", 100001,
                   "12-01-1994"}),
    testing_support::NameOfCase());

// The month whose results the month change writes is the month of the old
// record's date, whatever month the change happens in.
struct ResultsMonthCase {
  const char* what;
  const char* data_month;  // the old record's LastMonthDate
  platform::LocalTime now;
  int results_month;
};

class CloseMonthResultsMonth : public ::testing::TestWithParam<ResultsMonthCase> {};

TEST_P(CloseMonthResultsMonth, IsTheMonthOfTheOldDate) {
  const ResultsMonthCase& c = GetParam();
  ChampRecord before = OldMonth(c.data_month, 30);
  before.results_month = 7;  // the month before's results
  const std::string champs =
      CloseMonth({Player("ANN", 1000)}, before, c.now).champs.Encode();
  EXPECT_EQ(I16At(champs, 48), c.results_month);
  EXPECT_EQ(LastMonthDate(champs), c.now.DateText());
}

INSTANTIATE_TEST_SUITE_P(
    Months, CloseMonthResultsMonth,
    ::testing::Values(
        ResultsMonthCase{"the_month_before", "11-01-1994", {1994, 12, 1, 9, 30, 0, 0.0}, 11},
        ResultsMonthCase{"a_month_without_calls", "10-03-1994", {1994, 12, 5, 9, 30, 0, 0.0},
                         10},
        ResultsMonthCase{"over_new_year", "12-15-1994", {1995, 1, 2, 9, 30, 0, 0.0}, 12},
        ResultsMonthCase{"a_year_idle", "12-01-1993", {1994, 12, 25, 9, 30, 0, 0.0}, 12},
        ResultsMonthCase{"september", "09-30-1994", {1994, 10, 1, 0, 0, 5, 0.0}, 9},
        ResultsMonthCase{"no_date", "", {1994, 12, 1, 9, 30, 0, 0.0}, 0},
        ResultsMonthCase{"no_month", "13-01-1994", {1994, 12, 1, 9, 30, 0, 0.0}, 0}),
    testing_support::NameOfCase());

// On disk: the month change of the 5th of December after a November without
// a call names October's results, and the daily step after it keeps that.
TEST_F(MaintenanceTest, MonthChangeKeepsTheMonthOfItsResults) {
  Put(kChampsName, OldMonth("10-03-1994", 28).Encode());
  Put(kPlayersName, PlayersFile({Player("ALICE", 40000)}));
  Put(kHandsName, OrderedDecks(31));
  Today(1994, 12, 5);
  Run();
  EXPECT_EQ(I16At(Bytes(kChampsName), 48), 10);
  EXPECT_EQ(r.Champs.results_month, 10);

  Today(1994, 12, 6);
  Run();
  EXPECT_EQ(LastMaintDay(Bytes(kChampsName)), 6);
  EXPECT_EQ(I16At(Bytes(kChampsName), 48), 10);
  EXPECT_EQ(r.Champs.results_month, 10);
}

}  // namespace
}  // namespace records
