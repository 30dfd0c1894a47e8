#include "records/edits.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/text.h"
#include "platform/run_error.h"
#include "records/bulletins.h"
#include "records/champions.h"
#include "records/names_in_play.h"
#include "records/players.h"
#include "tests/records/records_fixture.h"

namespace records {
namespace {

using formats::Trim;
using testing::OtherNode;
using testing::RunErrorOf;

constexpr char kText[] = "SCORES.ASC";
constexpr char kAnsi[] = "SCORES.ANS";
constexpr char kMarker[] = "RIDGE-C.TMP";

// A multi-node board with its log and bulletins; the sysop's changes made in
// a session of their own beside the calls of the nodes.
class EditsTest : public testing::RecordsTest {
 protected:
  EditsTest() {
    s.settings.MultiNode = true;
    s.settings.LogFlag = "LOG";
    s.settings.TextBulletin = kText;
    s.settings.AnsiBulletin = kAnsi;
  }

  // A player of the month who played `scores` (day, points): one hand each
  // day, the days taken up, the month score their sum.
  static PlayerRecord Played(const std::string& name, std::map<int, int64_t> scores) {
    PlayerRecord p = Someone(name);
    p.LastVisit = "12-25-1994";
    for (const auto& [day, points] : scores) {
      p.DayScore[day] = PointsAmount(points);
      p.MonthScore = AddAmount(p.MonthScore, PointsAmount(points));
      p.HandsPlayed[day] = 1;
      p.DayDone[day] = kDayTakenUp;
      ++p.DaysPlayed;
    }
    return p;
  }

  // The title of `day` in the champions file.
  struct Title {
    int rec;
    std::string name;
    int64_t points;
    bool operator==(const Title&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& o, const Title& t) {
    return o << t.rec << " " << t.name << " " << t.points;
  }
  Title TitleOf(int day) {
    const ChampRecord c = ChampRecord::Decode(File(ChampionsFile(s)));
    return {c.DayChampRec[day], Trim(c.DayChampName[day]), AmountPoints(c.DayChampScore[day])};
  }
  void SetTitle(int day, int rec, const std::string& name, int64_t points) {
    ChampRecord c = ChampRecord::Decode(File(ChampionsFile(s)));
    c.DayChampRec[day] = static_cast<uint16_t>(rec);
    c.DayChampName[day] = formats::Padded(name, kNameSize);
    c.DayChampScore[day] = PointsAmount(points);
    StoreChamps(c);
  }

  // A call of `name` on another node, in play (its name held) until it is
  // let go.
  OtherNode& InPlay(const std::string& name) {
    nodes.push_back(std::make_unique<OtherNode>(env, name, s.settings.MultiNode));
    EXPECT_TRUE(HoldName(nodes.back()->s, nodes.back()->r)) << name;
    return *nodes.back();
  }

  // Every file but the names table (which holding a name writes), with its bytes.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const std::string& name : env.FileNames())
      if (name != NamesFile(s)) files[name] = env.FileText(name);
    return files;
  }

  // The log's lines.
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    const std::string text = File("RIDGE-C.LOG");
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  // The bulletins agree with the files as they are now.
  void ExpectBulletinsAgree() {
    const BulletinTexts want = BulletinText(s, ReadChamps(s), ReadPlayers(s), 25);
    EXPECT_EQ(File(kText), want.plain);
    EXPECT_EQ(File(kAnsi), want.ansi);
  }

  std::vector<std::unique_ptr<OtherNode>> nodes;
};

TEST_F(EditsTest, ARenameIsRefusedWhenTheNewNameIsTakenOrEitherNameIsInPlay) {
  Append(Played("ALICE", {{25, 300}}));
  Append(Played("JOHN SMITH", {{24, 500}}));
  SetTitle(24, 2, "JOHN SMITH", 500);
  struct Case {
    const char* what;
    const char* old_name;
    const char* new_name;
    const char* in_play;  // another node's call, or nullptr
    const char* said;
  } cases[] = {
      {"the new name is another player's", "John Smith", "alice ", nullptr,
       "Not renamed: there is a player ALICE already"},
      {"the old name is in play", "JOHN SMITH", "JOHN SMYTHE", " john smith",
       "Not renamed: JOHN SMITH is in play on a node"},
      {"the new name is in play", "JOHN SMITH", "JOHN SMYTHE", "John Smythe",
       "Not renamed: JOHN SMYTHE is in play on a node"},
      {"no such player", "JOHN SMYTH", "JOHN SMYTHE", nullptr,
       "Not renamed: there is no player JOHN SMYTH this month"},
      {"an empty name", "JOHN SMITH", "   ", nullptr,
       "Not renamed: a player's name cannot be empty"},
      {"a control character", "JOHN SMITH", "JOHN\x1b[2J", nullptr,
       "Not renamed: a name holds no control characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nodes.clear();
    if (c.in_play) InPlay(c.in_play);
    const auto before = Files();
    const EditResult result = RenamePlayer(s, c.old_name, c.new_name);
    EXPECT_EQ(result.outcome, EditOutcome::kRefused);
    EXPECT_EQ(result.text, c.said);
    EXPECT_EQ(Files(), before);  // no record, title, bulletin or log line
  }
}

TEST_F(EditsTest, ARenameMovesTheRecordAndItsTitlesToTheNewName) {
  Append(Played("ALICE", {{25, 300}}));
  Append(Played("JOHN SMITH", {{24, 500}, {25, 100}}));
  SetTitle(24, 2, "JOHN SMITH", 500);
  SetTitle(25, 1, "ALICE", 300);
  const std::string alice = Players().substr(0, kPlayerRecordSize);
  const PlayerRecord john = Stored(2);
  InPlay("ALICE");  // another name in play is no matter

  const EditResult result = RenamePlayer(s, "john smith", "  John Smythe");
  EXPECT_EQ(result.outcome, EditOutcome::kDone);
  EXPECT_EQ(result.text, "Renamed JOHN SMITH to JOHN SMYTHE, record 2 of 2");
  EXPECT_EQ(Players().substr(0, kPlayerRecordSize), alice);
  PlayerRecord want = john;
  want.PlayerName = formats::Padded("JOHN SMYTHE", kNameSize);
  EXPECT_EQ(Stored(2).Encode(), want.Encode());
  EXPECT_EQ(TitleOf(24), (Title{2, "JOHN SMYTHE", 500}));
  EXPECT_EQ(TitleOf(25), (Title{1, "ALICE", 300}));
  ExpectBulletinsAgree();
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{std::string(58, '='), "EVENT: Sysop Edit 12:00 12-25-1994",
                                      "OUT: 12:00 Renamed JOHN SMITH to JOHN SMYTHE, record 2 of 2"}));

  // The next call under the new name finds the record; the old name is new.
  NewSession("John Smythe");
  FindPlayer(s, r);
  EXPECT_EQ(r.PlayerRecNo, 2);
  NewSession("JOHN SMITH");
  FindPlayer(s, r);
  EXPECT_EQ(r.PlayerRecNo, 0);

  // Renamed to the name it has: nothing to do.
  const auto before = Files();
  const EditResult again = RenamePlayer(s, "JOHN SMYTHE", "john smythe");
  EXPECT_EQ(again.outcome, EditOutcome::kUnchanged);
  EXPECT_EQ(again.text, "JOHN SMYTHE has that name already: nothing written");
  EXPECT_EQ(Files(), before);
}

// Three players on the 25th; Bob (record 2) is deleted.
TEST_F(EditsTest, DeletingTheDaysChampionGivesTheTitleToTheNextBestOrNobody) {
  constexpr int64_t kNotPlayed = -1;
  struct Case {
    const char* what;
    int64_t alice, bob, carol;  // the points of day 25, of those who played it
    Title before;               // the day's title with Bob
    Title after;
    const char* titles;  // what the result says of the titles
  } cases[] = {
      // clang-format off
      {"the next best takes it", 100, 300, 200, {2, "BOB", 300}, {2, "CAROL", 200},
       "; day 25 now CAROL with 200"},
      {"the next best is a tie", 200, 300, 200, {2, "BOB", 300}, {0, "Player's Tied", 200},
       "; day 25 now Player's Tied with 200"},
      {"nobody else played it", kNotPlayed, 300, kNotPlayed, {2, "BOB", 300},
       {0, "Nobody Yet", 0}, "; day 25 now Nobody Yet with 0"},
      {"his tie leaves the other alone", 300, 300, 100, {0, "Player's Tied", 300},
       {1, "ALICE", 300}, "; day 25 now ALICE with 300"},
      {"a tie of three stays one", 300, 300, 300, {0, "Player's Tied", 300},
       {0, "Player's Tied", 300}, ""},
      {"a day he lost keeps its champion", 300, 100, kNotPlayed, {1, "ALICE", 300},
       {1, "ALICE", 300}, ""},
      {"a later champion's record moves with him", kNotPlayed, 100, 300, {3, "CAROL", 300},
       {2, "CAROL", 300}, ""},
      // clang-format on
  };
  auto day25 = [](int64_t points) {
    return points == kNotPlayed ? std::map<int, int64_t>{} : std::map<int, int64_t>{{25, points}};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Forget(PlayersFile(s));
    Forget("RIDGE-C.LOG");
    StoreChamps(NewChampRecord(env.Now()));
    Append(Played("ALICE", day25(c.alice)));
    Append(Played("BOB", day25(c.bob)));
    Append(Played("CAROL", day25(c.carol)));
    SetTitle(25, c.before.rec, c.before.name, c.before.points);
    const std::string alice = Stored(1).Encode(), carol = Stored(3).Encode();

    const EditResult result = DeletePlayer(s, "bob");
    EXPECT_EQ(result.outcome, EditOutcome::kDone);
    EXPECT_EQ(result.text, std::string("Deleted BOB, record 2 of 3") + c.titles);
    ASSERT_EQ(PlayerCount(), 2u);
    EXPECT_EQ(Stored(1).Encode(), alice);
    EXPECT_EQ(Stored(2).Encode(), carol);
    EXPECT_EQ(TitleOf(25), c.after);
    // The bonus follows the title: the champion's, nobody's for a tie.
    const ChampRecord now = ReadChamps(s);
    for (int rec : {1, 2})
      EXPECT_EQ(ChampBonus(now, rec), PointsAmount(rec == c.after.rec ? 5000 : 0)) << rec;
    ExpectBulletinsAgree();
    EXPECT_EQ(LogLines().size(), 3u);
    EXPECT_EQ(LogLines().back(), "OUT: 12:00 " + result.text);
  }
}

TEST_F(EditsTest, ADeleteWaitsForTheCallsWhoseRecordsWouldMove) {
  Append(Played("ALICE", {{25, 100}}));
  Append(Played("BOB", {{25, 300}}));
  Append(Played("CAROL", {{25, 200}}));
  SetTitle(25, 2, "BOB", 300);
  {
    OtherNode& bob = InPlay("Bob");
    const auto before = Files();
    EXPECT_EQ(DeletePlayer(s, "BOB").text, "Not deleted: BOB is in play on a node");
    bob.r.name_in_play.reset();
    OtherNode& carol = InPlay("CAROL");
    EXPECT_EQ(DeletePlayer(s, "BOB").text,
              "Not deleted: CAROL is in play on a node, and the records after BOB's would move");
    EXPECT_EQ(Files(), before);
    carol.r.name_in_play.reset();
  }
  // A call whose record comes before, and a new player without one, keep
  // theirs.
  InPlay("ALICE");
  InPlay("NEWCOMER");
  EXPECT_EQ(DeletePlayer(s, "BOB").outcome, EditOutcome::kDone);
  EXPECT_EQ(PlayerCount(), 2u);
  EXPECT_EQ(TitleOf(25), (Title{2, "CAROL", 200}));
}

TEST_F(EditsTest, AResetDayIsTheDayAsANewRecordHoldsIt) {
  Append(Played("ALICE", {{25, 200}}));
  PlayerRecord john = Played("JOHN SMITH", {{20, 700}, {25, 300}});
  john.HandsAllowed[25] = 5;  // two free hands won that day
  john.HandsPlayed[25] = 5;
  john.FreeHands = 3;
  john.HandsWon = 2;
  Append(john);
  SetTitle(20, 2, "JOHN SMITH", 700);
  SetTitle(25, 2, "JOHN SMITH", 300);

  const EditResult result = ResetDay(s, "John Smith", 25, 3);
  EXPECT_EQ(result.outcome, EditOutcome::kDone);
  EXPECT_EQ(
      result.text,
      "Reset day 25 of JOHN SMITH, 300 points off the month score; day 25 now ALICE with 200");
  PlayerRecord want = john;
  want.DayScore[25] = 0;
  want.MonthScore = PointsAmount(700);
  want.HandsAllowed[25] = 3;
  want.HandsPlayed[25] = 0;
  want.DayDone[25] = 0;
  want.DaysPlayed = 1;
  want.FreeHands = 1;
  EXPECT_EQ(Stored(2).Encode(), want.Encode());
  EXPECT_EQ(TitleOf(25), (Title{1, "ALICE", 200}));
  EXPECT_EQ(TitleOf(20), (Title{2, "JOHN SMITH", 700}));
  ExpectBulletinsAgree();

  // He may play it again: his next visit is the day's first.
  NewSession("JOHN SMITH");
  FindPlayer(s, r);
  RecordVisit(s, r);
  EXPECT_TRUE(r.CanPlayToday);
  EXPECT_EQ(Stored(2).DaysPlayed, 2);

  // Nothing left to reset, and a day the month has not.
  const auto before = Files();
  NewSession("JOHN SMITH");
  EXPECT_EQ(ResetDay(s, "JOHN SMITH", 3, 3).text,
            "Nothing to reset on day 3 of JOHN SMITH: nothing written");
  EXPECT_EQ(ResetDay(s, "JOHN SMITH", 32, 3).text, "Day not reset: the month has the days 1 to 31");
  EXPECT_EQ(ResetDay(s, "JOHN SMITH", 0, 3).outcome, EditOutcome::kRefused);
  EXPECT_EQ(Files(), before);
}

// However the calls of a month go, the day titles given again from the
// player file are the titles the play left: players quit their days in any
// order, each with a day's score that only grows, ties and zeros among them.
TEST_F(EditsTest, TheTitlesFromThePlayerFileAreThoseThePlayGives) {
  std::mt19937 random(20261225);
  constexpr int kPlayers = 5, kDays = 3;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    Forget(PlayersFile(s));
    StoreChamps(NewChampRecord(env.Now()));
    for (int i = 0; i < kPlayers; ++i) Append(Someone("PLAYER " + std::to_string(i + 1)));
    // The quits of the month, in a random order: (record, day).
    std::vector<std::pair<int, int>> quits;
    for (int rec = 1; rec <= kPlayers; ++rec)
      for (int day = 1; day <= kDays; ++day)
        for (int n = static_cast<int>(random() % 3); n > 0; --n) quits.emplace_back(rec, day);
    std::shuffle(quits.begin(), quits.end(), random);
    for (const auto& [rec, day] : quits) {
      r.PlayerRecNo = rec;
      r.Player = Stored(rec);
      r.PlayDay = day;
      ++r.Player.HandsPlayed[day];
      const Amount more = PointsAmount(100 * static_cast<int64_t>(random() % 3));
      r.Player.DayScore[day] = AddAmount(r.Player.DayScore[day], more);
      r.Player.MonthScore = AddAmount(r.Player.MonthScore, more);
      SavePlayer(s, r);
      UpdateChamps(s, r);
    }
    const ChampRecord played = ReadChamps(s);
    ChampRecord given = NewChampRecord(env.Now());
    RetitleDays(given, ReadPlayers(s), {1, 2, 3});
    for (int day = 1; day <= kDays; ++day) {
      SCOPED_TRACE(day);
      EXPECT_EQ(given.DayChampRec[day], played.DayChampRec[day]);
      EXPECT_EQ(given.DayChampName[day], played.DayChampName[day]);
      EXPECT_EQ(given.DayChampScore[day], played.DayChampScore[day]);
    }
  }
}

TEST_F(EditsTest, RecomputingTheChampionsWritesOnlyWhatThePlayerFileChanges) {
  Append(Played("ALICE", {{24, 400}, {25, 200}}));
  Append(Played("BOB", {{25, 300}}));
  SetTitle(24, 1, "ALICE", 400);
  SetTitle(25, 2, "BOB", 300);
  ChampRecord c = ReadChamps(s);
  c.AllTimeName = formats::Padded("CAROL", kNameSize);
  c.AllTimeScore = PointsAmount(100000);
  StoreChamps(c);
  auto before = Files();
  EditResult result = RecomputeChamps(s);
  EXPECT_EQ(result.outcome, EditOutcome::kUnchanged);
  EXPECT_EQ(result.text, "The champions agree with the player file: nothing written");
  EXPECT_EQ(Files(), before);

  // Bob's 300 never reached the champions (his call was sent off), and a
  // day's champion was left on day 23 by hand.
  SetTitle(25, 1, "ALICE", 200);
  SetTitle(23, 2, "BOB", 50);
  result = RecomputeChamps(s);
  EXPECT_EQ(result.outcome, EditOutcome::kDone);
  EXPECT_EQ(result.text,
            "Recomputed the champions from the player file; day 23 now Nobody Yet with 0;"
            " day 25 now BOB with 300");
  EXPECT_EQ(TitleOf(23), (Title{0, "Nobody Yet", 0}));
  EXPECT_EQ(TitleOf(24), (Title{1, "ALICE", 400}));
  EXPECT_EQ(TitleOf(25), (Title{2, "BOB", 300}));
  EXPECT_EQ(Trim(ReadChamps(s).AllTimeName), "CAROL");
  ExpectBulletinsAgree();
  EXPECT_EQ(LogLines().back(), "OUT: 12:00 " + result.text);
}

TEST_F(EditsTest, NothingChangesWhileANodeWorksOnTheMonthOrASingleNodesCallIsInPlay) {
  Append(Played("ALICE", {{25, 100}}));
  Append(Played("BOB", {{25, 300}}));
  SetTitle(25, 2, "BOB", 300);
  const auto before = Files();
  // Another node holds the maintenance marker.
  env.FileText(kMarker) = "Temp File For Multi-Node Maintenance.\r\n";
  env.InjectConflicts(kMarker, 1000);
  EXPECT_EQ(DeletePlayer(s, "BOB").text,
            "Not deleted: a node is doing the upkeep or the month change; try again in a moment");
  env.InjectConflicts(kMarker, 0);
  env.Remove(kMarker);
  // A month change is still to be finished.
  ChampRecord c = ReadChamps(s);
  c.change_under_way = true;
  StoreChamps(c);
  const auto changing = Files();
  EXPECT_EQ(RenamePlayer(s, "BOB", "ROBERT").text,
            "Not renamed: a month change is still to be finished (the next call does it)");
  EXPECT_EQ(Files(), changing);
  c.change_under_way = false;
  StoreChamps(c);
  EXPECT_EQ(Files(), before);
  // On a single-node board any call in play keeps the files as they are.
  s.settings.MultiNode = false;
  OtherNode& call = InPlay("ALICE");
  EXPECT_EQ(RenamePlayer(s, "BOB", "ROBERT").text,
            "Not renamed: ALICE is in play, and a single-node board's files take no locks;"
            " try again once the call is over");
  EXPECT_EQ(Files(), before);
  call.r.name_in_play.reset();
  EXPECT_EQ(RenamePlayer(s, "BOB", "ROBERT").outcome, EditOutcome::kDone);
  EXPECT_FALSE(env.Exists(kMarker));  // a single node has no marker
  // And with no game data there is nothing to change.
  Forget(ChampionsFile(s));
  EXPECT_EQ(RecomputeChamps(s).text,
            "Champions not recomputed: there are no game data here yet (no RIDGE-C.CHP)");
}

TEST_F(EditsTest, AChangeWithoutTheLogOnWritesNoLog) {
  s.settings.LogFlag = "NOLOG";
  Append(Played("BOB", {{25, 300}}));
  EXPECT_EQ(RenamePlayer(s, "BOB", "ROBERT").outcome, EditOutcome::kDone);
  EXPECT_FALSE(env.Exists("RIDGE-C.LOG"));
  EXPECT_EQ(Trim(Stored(1).PlayerName), "ROBERT");
}

// While the sysop's change holds the names table, no call takes a name.
TEST_F(EditsTest, TheNamesTableHeldKeepsEveryCallFromTakingAName) {
  InPlay("ALICE");
  {
    const NamesTable table(s);
    EXPECT_EQ(table.in_play(), std::vector<std::string>{"ALICE"});
    EXPECT_TRUE(table.InPlay(" alice"));
    EXPECT_FALSE(table.InPlay("BOB"));
    OtherNode other(env, "BOB", true);
    EXPECT_EQ(RunErrorOf([&] { HoldName(other.s, other.r); }), platform::kPermissionDenied);
  }
  OtherNode other(env, "BOB", true);
  EXPECT_TRUE(HoldName(other.s, other.r));
  EXPECT_EQ(NamesInPlay(s), (std::vector<std::string>{"ALICE", "BOB"}));
}

}  // namespace
}  // namespace records
