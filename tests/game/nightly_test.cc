#include "game/nightly.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "door/session.h"
#include "formats/text.h"
#include "game/program.h"
#include "league/keys.h"
#include "league/packet.h"
#include "league/rc_league.h"
#include "platform/fake_env.h"
#include "records/layouts.h"
#include "records/names_in_play.h"
#include "records/records.h"
#include "tests/league/league_fixture.h"
#include "tests/records/month_files.h"

namespace game {
namespace {

using records::ChampRecord;
using records::testing::DayChampion;
using records::testing::OldMonth;
using records::testing::OrderedDecks;
using records::testing::Player;
using records::testing::Points;

constexpr char kChamps[] = "RIDGE-C.CHP";
constexpr char kPlayers[] = "RIDGE-C.DAT";
constexpr char kHands[] = "RIDGE-C.HND";
constexpr char kResults[] = "RIDGE-C.RES";
constexpr char kMarker[] = "RIDGE-C.TMP";
constexpr char kNames[] = "RIDGE-C.LCK";
constexpr char kLog[] = "RIDGE-C.LOG";
constexpr char kText[] = "BULLETIN.TXT";
constexpr char kAnsi[] = "BULLETIN.ANS";
const std::string kRule = std::string(58, '=') + "\r\n";

std::string Trimmed(const std::string& text) { return formats::Trim(text); }

// True when the file holds `days` days of decks, each a shuffle of 1-52.
bool SoundDecks(const std::string& bytes, int days) {
  if (bytes.size() != static_cast<size_t>(days) * records::kHandsRecordSize) return false;
  for (int d = 0; d < days; ++d)
    if (!records::DayHands::Decode(std::string_view(bytes).substr(d * records::kHandsRecordSize))
             .Sound())
      return false;
  return true;
}

class NightlyTest : public ::testing::Test {
 protected:
  NightlyTest() {
    Configure(false);
    At(1994, 12, 25);
  }

  // The board's configuration: one node or several, logging on or off, the
  // web standings' directory (line 15) or none. No message library, title
  // screen or drop file is there: the nightly run needs none.
  void Configure(bool multi_node, const char* log = "LOG", const char* web = nullptr) {
    std::vector<std::string> lines = {
        "Test BBS", "Test Sysop", multi_node ? "Y" : "N", log, "Synchronet", "DOOR.SYS", kText,
        kAnsi, "", "", "", "3", "1", "25"};
    if (web) lines.push_back(web);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    env.FileText("RIDGE-C.CFG") = text;
  }

  // Five past midnight of the day.
  void At(int year, int month, int day) { env.SetTime(year, month, day, 0, 5, 0); }

  int Run() {
    out.str("");
    env.errors.clear();
    return RunNightly(env, out);
  }

  // November 1994 as its last call left it: ALICE, BOB (no points) and
  // EVE, champion of the 3rd and the 5th.
  void November() {
    env.FileText(kPlayers) =
        Player("ALICE", 40000).Encode() + Player("BOB", 0).Encode() + Player("EVE", 35000).Encode();
    ChampRecord c = OldMonth("11-01-1994", 30);
    DayChampion(c, 3, 3, "EVE", 900);
    DayChampion(c, 5, 3, "EVE", 900);
    env.FileText(kChamps) = c.Encode();
    env.FileText(kHands) = OrderedDecks(30);
  }
  // A fresh board of one node or several on the 1st of December, with
  // November to close.
  void FirstOfDecember(bool multi_node) {
    env = platform::FakeEnv();
    Configure(multi_node);
    At(1994, 12, 1);
    November();
  }

  // December running, upkept last on `last_maint_day`; ALICE has played.
  void December(int last_maint_day) {
    env.FileText(kPlayers) = Player("ALICE", 500).Encode();
    env.FileText(kChamps) = OldMonth("12-01-1994", last_maint_day).Encode();
    env.FileText(kHands) = OrderedDecks(31);
  }
  // The 25th's first run: the day to begin.
  void NewDayBoard() { December(24); }
  // The 25th begun, and the month's decks lost.
  void LostHandsBoard() {
    December(25);
    env.Remove(kHands);
  }

  std::string File(const std::string& name) {
    return env.Exists(name) ? env.FileText(name) : std::string();
  }
  ChampRecord Champs() { return ChampRecord::Decode(File(kChamps)); }
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const std::string& name : env.FileNames()) files[name] = env.FileText(name);
    return files;
  }
  std::string LogEntry(const std::string& began, const std::string& outcome) {
    return kRule + "EVENT: Nightly Maintenance " + began + "\r\nOUT: 00:05 " + outcome + "\r\n";
  }
  // Nothing was shown anywhere: no line opened, the sysop's terminal never
  // painted or read.
  void ExpectNothingShown() {
    EXPECT_TRUE(env.line_requests.empty());
    EXPECT_EQ(env.fake_console().paints, 0);
    EXPECT_EQ(env.line().sent, "");
  }

  platform::FakeEnv env;
  std::ostringstream out;
};

TEST_F(NightlyTest, FirstRunInANewDirectorySetsTheTournamentUp) {
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(out.str(),
            "Ridgecard: nightly maintenance 12-25-1994: the tournament set up (RIDGE-C.CHP), "
            "December's decks shuffled (RIDGE-C.HND), the bulletins written\n");
  EXPECT_TRUE(env.errors.empty());
  const ChampRecord c = Champs();
  EXPECT_EQ(Trimmed(c.LastMonthName), "No Champ");
  EXPECT_EQ(c.LastMonthDate, "12-01-1994");
  EXPECT_EQ(Trimmed(c.AllTimeName), "Nobody");
  EXPECT_EQ(c.LastMaintDay, 25);
  for (int d = 1; d <= 31; ++d) EXPECT_EQ(Trimmed(c.DayChampName[d]), "Nobody Yet") << d;
  EXPECT_TRUE(SoundDecks(File(kHands), 31));
  for (const char* name : {kPlayers, kResults, kMarker})
    EXPECT_FALSE(env.Exists(name)) << name;
  EXPECT_EQ(File(kText).substr(0, 3), "\f\r\n");
  EXPECT_NE(File(kText).find("Last Months Champion is No Champ with 0"), std::string::npos);
  EXPECT_EQ(File(kAnsi).substr(0, 4), "\x1b[2J");
  EXPECT_EQ(File(kLog), LogEntry("00:05 12-25-1994", "Tournament Set Up"));
  ExpectNothingShown();
}

TEST_F(NightlyTest, ANewDayIsNotedAndTheBulletinsRewritten) {
  December(24);
  const std::string hands = File(kHands);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(out.str(),
            "Ridgecard: nightly maintenance 12-25-1994: the new day begun, the bulletins written\n");
  EXPECT_EQ(Champs().LastMaintDay, 25);
  EXPECT_EQ(File(kHands), hands);
  EXPECT_EQ(File(kPlayers), Player("ALICE", 500).Encode());
  // The score card's last column is the new day's score.
  const std::string card = File(kText);
  const size_t alice = card.find("  1.  ALICE");
  ASSERT_NE(alice, std::string::npos) << card;
  const std::string line = card.substr(alice, card.find("\r\n", alice) - alice);
  EXPECT_EQ(line.size(), 78u);
  EXPECT_EQ(line.substr(26, 11), "        500");  // the month's score
  EXPECT_EQ(line.substr(68), "         0");      // today's
  EXPECT_EQ(File(kLog), LogEntry("00:05 12-25-1994", "Day Begun"));
  ExpectNothingShown();
}

TEST_F(NightlyTest, TheWebStandingsComeWithTheBulletins) {
  Configure(false, "LOG", "www");
  December(24);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(out.str(),
            "Ridgecard: nightly maintenance 12-25-1994: the new day begun, the bulletins "
            "written, the web standings written (www)\n");
  const std::string page = File("www/index.html");
  EXPECT_NE(page.find("Standings for December 1994"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"name\">ALICE</td>"), std::string::npos);
  EXPECT_NE(File("www/standings.json").find("\"today\": 25}"), std::string::npos);
  EXPECT_NE(page.find("Written 12-25-1994 at 00:05:00"), std::string::npos);
}

TEST_F(NightlyTest, TheLeagueBulletinsComeWithTheBulletins) {
  const league::testing::TestLeague t(1);
  env.FileText(league::kLeagueFile) =
      t.Text("C") + "ansibulletin LEAGUE.ANS\r\ntextbulletin LEAGUE.TXT\r\n";
  league::WriteSecretKey(env, t.Keys("C"));
  env.MakeDirectory("out");
  December(24);
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(File(kText).find("  1.  ALICE"), std::string::npos);
  // No packets from the members yet: the run's own mail has merged the
  // coordinator's players, and the bulletins show them.
  const std::string plain = File("LEAGUE.TXT");
  EXPECT_NE(plain.find("League standings of December 1994"), std::string::npos) << plain;
  EXPECT_NE(plain.find("  1.  C        ALICE                       500        0         500"),
            std::string::npos)
      << plain;
  EXPECT_NE(File("LEAGUE.ANS").find("\x1b[1;36mLeague standings of December 1994"),
            std::string::npos);
}

TEST_F(NightlyTest, TheFirstOfAMonthClosesItWithNoCaller) {
  for (bool multi_node : {false, true}) {
    SCOPED_TRACE(multi_node ? "multi-node" : "single node");
    FirstOfDecember(multi_node);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(out.str(),
              "Ridgecard: nightly maintenance 12-01-1994: November closed (RIDGE-C.RES), "
              "December's decks shuffled (RIDGE-C.HND), the bulletins written\n");
    EXPECT_TRUE(env.errors.empty());
    // ALICE and EVE scored; EVE's two days alone give her 10 000 and the month.
    const std::string results = File(kResults);
    ASSERT_EQ(results.size(), 2 * records::kResultRecordSize);
    const records::ResultRecord alice = records::ResultRecord::Decode(results);
    const records::ResultRecord eve =
        records::ResultRecord::Decode(std::string_view(results).substr(records::kResultRecordSize));
    EXPECT_EQ(Trimmed(alice.PlayerName), "ALICE");
    EXPECT_EQ(alice.Bonus, 0);
    EXPECT_EQ(Trimmed(eve.PlayerName), "EVE");
    EXPECT_EQ(eve.Bonus, Points(10000));
    EXPECT_EQ(Trimmed(eve.DaysWon), "0305");
    const ChampRecord c = Champs();
    EXPECT_EQ(Trimmed(c.LastMonthName), "EVE");
    EXPECT_EQ(c.LastMonthScore, Points(45000));
    EXPECT_EQ(c.LastMonthDate, "12-01-1994");
    EXPECT_EQ(c.LastMaintDay, 1);
    EXPECT_FALSE(c.change_under_way);
    for (int d = 1; d <= 31; ++d) EXPECT_EQ(c.DayChampRec[d], 0) << d;
    EXPECT_FALSE(env.Exists(kPlayers));
    EXPECT_FALSE(env.Exists(kMarker));
    EXPECT_TRUE(SoundDecks(File(kHands), 31));
    EXPECT_NE(File(kHands).substr(0, 1166), OrderedDecks(1));
    EXPECT_NE(File(kText).find("Last Months Champion is EVE with 45,000"), std::string::npos);
    EXPECT_EQ(File(kText).find("ALICE"), std::string::npos);  // the new month has no player
    EXPECT_EQ(File(kLog), LogEntry("00:05 12-01-1994", "Month Closed"));
    ExpectNothingShown();
  }
}

// Whatever the first run of a day did, a second one the same day finds
// nothing to do and changes no byte of any file (the log included).
TEST_F(NightlyTest, ASecondRunTheSameDayChangesNoByte) {
  struct Case {
    const char* label;
    std::function<void()> board;
    int day;
  };
  const Case cases[] = {
      {"first run", [] {}, 25},
      {"new day", [this] { NewDayBoard(); }, 25},
      {"month change", [this] { November(); }, 1},
      {"lost hands", [this] { LostHandsBoard(); }, 25},
  };
  for (const Case& c : cases) {
    for (bool multi_node : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (multi_node ? ", multi-node" : ", single node"));
      env = platform::FakeEnv();
      Configure(multi_node);
      At(1994, 12, c.day);
      c.board();
      ASSERT_EQ(Run(), 0);
      const std::map<std::string, std::string> after_first = Files();
      env.Advance(6 * 3600);  // later the same day
      EXPECT_EQ(Run(), 0);
      EXPECT_EQ(out.str(), "Ridgecard: nightly maintenance 12-" +
                               std::string(c.day < 10 ? "0" : "") + std::to_string(c.day) +
                               "-1994: nothing to do: today's maintenance is done\n");
      EXPECT_TRUE(env.errors.empty());
      EXPECT_EQ(Files(), after_first);
    }
  }
}

TEST_F(NightlyTest, NothingIsLoggedWithLoggingOff) {
  Configure(false, "NOLOG");
  December(24);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Champs().LastMaintDay, 25);
  EXPECT_FALSE(env.Exists(kLog));
}

// --- the locks of the calls ---

class NightlyNodesTest : public NightlyTest {
 protected:
  // A call's session on the same board (the same files).
  struct Call {
    Call(platform::Env& env, const std::string& name, bool multi_node)
        : s(env, RidgecardProgram()) {
      s.caller.UserName = name;
      s.settings.MultiNode = multi_node;
    }
    door::Session s;
    records::Records r;
  };

  // Another node's maintenance holds the marker: every open of it conflicts.
  void MarkerHeldElsewhere() {
    env.FileText(kMarker) = "Temp File For Multi-Node Maintenance.\r\n";
    env.InjectConflicts(kMarker, 1000);
  }
};

TEST_F(NightlyNodesTest, AMarkerHeldFifteenSecondsIsGivenUpWritingNothingButTheLog) {
  Configure(true);
  At(1994, 12, 1);
  November();
  MarkerHeldElsewhere();
  std::map<std::string, std::string> before = Files();
  EXPECT_EQ(Run(), kNightlyBusy);
  EXPECT_EQ(env.slept, 15.0);
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_EQ(env.errors[0],
            "Ridgecard: nightly maintenance 12-01-1994: another node's maintenance held "
            "RIDGE-C.TMP for 15 seconds: nothing done; run this again later");
  EXPECT_EQ(out.str(), "");
  const std::string log = File(kLog);
  EXPECT_EQ(log, kRule + "EVENT: Nightly Maintenance 00:05 12-01-1994\r\n"
                         "OUT: 00:05 Maintenance Wait Abandoned\r\n");
  std::map<std::string, std::string> after = Files();
  after.erase(kLog);
  EXPECT_EQ(after, before);  // the other node's marker and every record as they were
}

TEST_F(NightlyNodesTest, AMarkerLetGoWithinFifteenSecondsLeavesTheOtherNodesWork) {
  Configure(true);
  At(1994, 12, 1);
  November();
  MarkerHeldElsewhere();
  // The other node closes November and lets go during the third second.
  ChampRecord december = OldMonth("12-01-1994", 1);
  december.LastMonthName = "EVE";
  const std::string their_champs = december.Encode();
  const std::string their_hands = OrderedDecks(31);
  env.Schedule(2.5, [&] {
    env.FileText(kChamps) = their_champs;
    env.FileText(kHands) = their_hands;
    env.FileText(kResults) = "";
    env.Remove(kPlayers);
    env.Remove(kMarker);
    env.InjectConflicts(kMarker, 0);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(env.slept, 3.0);
  EXPECT_EQ(out.str(), "Ridgecard: nightly maintenance 12-01-1994: nothing to do: today's "
                       "maintenance is done\n");
  EXPECT_EQ(File(kChamps), their_champs);
  EXPECT_EQ(File(kHands), their_hands);
  EXPECT_FALSE(env.Exists(kMarker));
  EXPECT_FALSE(env.Exists(kLog));
}

// A single-node board's calls take no marker and no lock on the data files:
// the nightly run leaves a call in play alone. A multi-node board's calls
// are kept apart by the marker and the locks, and the run goes on.
TEST_F(NightlyNodesTest, ACallInPlayOnASingleNodeBoardIsLeftAlone) {
  for (bool multi_node : {false, true}) {
    SCOPED_TRACE(multi_node ? "multi-node" : "single node");
    FirstOfDecember(multi_node);
    Call call(env, "ALICE", multi_node);
    ASSERT_TRUE(records::HoldName(call.s, call.r));
    const std::map<std::string, std::string> before = Files();
    if (multi_node) {
      EXPECT_EQ(Run(), 0);
      EXPECT_TRUE(env.Exists(kResults));
      continue;
    }
    EXPECT_EQ(Run(), kNightlyBusy);
    ASSERT_EQ(env.errors.size(), 1u);
    EXPECT_EQ(env.errors[0],
              "Ridgecard: nightly maintenance 12-01-1994: a call is in play and the board runs "
              "one node (line 3 of RIDGE-C.CFG): nothing done; the next call does the "
              "maintenance, or run this again later");
    std::map<std::string, std::string> after = Files();
    EXPECT_EQ(after[kLog], kRule + "EVENT: Nightly Maintenance 00:05 12-01-1994\r\n"
                                   "OUT: 00:05 Call In Play\r\n");
    after.erase(kLog);
    EXPECT_EQ(after, before);
    // Once the call has ended, the next run closes the month.
    call.r.name_in_play.reset();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Trimmed(Champs().LastMonthName), "EVE");
  }
}

TEST_F(NightlyNodesTest, NoCallTakesItsNameOnASingleNodeBoardWhileTheRunWorks) {
  At(1994, 12, 1);
  November();
  bool kept_out = false;
  env.Schedule(0.5, [&] {  // during the shuffle's pause
    auto table = env.Open(kNames, platform::OpenMode::kUpdate, platform::Sharing::kNoLocks);
    kept_out = !table->TryLockRange(0, 32);  // the line a call needs to take its name
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(kept_out);
  // Done, the run holds nothing: a call takes its name at once.
  Call call(env, "ALICE", false);
  EXPECT_TRUE(records::HoldName(call.s, call.r));
  EXPECT_EQ(env.slept, 1.0);  // the shuffle's pause, no retry
}

// --- failures ---

TEST_F(NightlyTest, ADirectoryWithoutAConfigurationIsNoGameDirectory) {
  env.Remove("RIDGE-C.CFG");
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_EQ(env.errors[0],
            "Ridgecard: nightly maintenance 12-25-1994: no RIDGE-C.CFG here: run it in the "
            "game's directory");
  EXPECT_TRUE(env.FileNames().empty());  // nothing made there
}

TEST_F(NightlyTest, AFailureGoesToStandardErrorAndTheErrorFile) {
  December(24);
  env.DenyAccess(kChamps);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(out.str(), "");
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_EQ(env.errors[0], "Ridgecard: nightly maintenance 12-25-1994: error 70 in "
                           "RunMaintenance: RIDGE-C.CHP: Permission denied");
  EXPECT_EQ(File("RIDGE-C.ERR"), "Ridgecard ERROR 70 on 12-25-1994 at 00:05:00\r\n"
                                 "Last Precedure Was: RunMaintenance\r\n"
                                 "RIDGE-C.CHP: Permission denied\r\n");
  EXPECT_FALSE(env.Exists(kLog));
  ExpectNothingShown();
}

TEST_F(NightlyTest, AGameDirectoryThatCannotBeWrittenIsSaidSo) {
  env.read_only_directories.insert("");
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_EQ(env.errors[0], "Ridgecard: nightly maintenance 12-25-1994: error 70 in RunNightly: "
                           "the game's directory cannot be written: .: Permission denied");
  EXPECT_FALSE(env.Exists(kChamps));
}

// A call's session on a single-node board, holding its name in play.
struct NightlyNodesCall {
  NightlyNodesCall(platform::Env& env, const std::string& name) : s(env, RidgecardProgram()) {
    s.caller.UserName = name;
  }
  door::Session s;
  records::Records r;
};

// A board of a league: its league file, its key and its outbound.
class NightlyLeagueTest : public NightlyTest {
 protected:
  void JoinAs(const std::string& self) {
    env.FileText(league::kLeagueFile) = t.Text(self);
    league::WriteSecretKey(env, t.Keys(self));
    env.MakeDirectory("out");
  }
  // The packets waiting in the outbox of board `to`, as `to` reads them.
  std::vector<league::Packet> Sent(const std::string& to) {
    std::vector<league::Packet> packets;
    for (const std::string& name : env.ListDirectory("out/" + to))
      if (league::IsPacketName(name))
        packets.push_back(league::Read(File("out/" + to + "/" + name), t.As(to)));
    return packets;
  }
  const league::Packet* Find(const std::vector<league::Packet>& packets, league::Kind kind,
                             const std::string& month) {
    for (const league::Packet& p : packets)
      if (p.kind == kind && p.month == month) return &p;
    return nullptr;
  }

  // The coordinator's packets for M1 on the first night of December, by
  // name, and its hands file of the month.
  std::map<std::string, std::string> CoordinatorsDecember(std::string& hands) {
    FirstOfDecember(false);
    JoinAs("C");
    EXPECT_EQ(Run(), 0);
    hands = File(kHands);
    std::map<std::string, std::string> packets;
    for (const std::string& name : env.ListDirectory("out/M1"))
      packets[name] = File("out/M1/" + name);
    return packets;
  }
  void Arrive(const std::map<std::string, std::string>& packets) {
    env.MakeDirectory("in");
    for (const auto& [name, bytes] : packets) env.FileText("in/" + name) = bytes;
  }
  std::string LeagueCommand(const std::string& command) {
    std::ostringstream said, err;
    EXPECT_EQ(league::RunLeague(env, {command}, said, err), 0) << err.str();
    return said.str();
  }

  league::testing::TestLeague t{1};
};

// The first night of a month: the closing month's player records go to the
// coordinator before the month change removes them, and the new month's
// decks go from the coordinator to its members.
TEST_F(NightlyLeagueTest, TheMonthsLastScoresAndTheNewDecksGoOutTheNightItCloses) {
  const std::string sent_line =
      "Ridgecard: nightly maintenance 12-01-1994: League RIDGE: took 0 packets (0 already "
      "held), refused 0 (see RIDGE-C.LGL), sent ";
  for (bool multi_node : {false, true}) {
    SCOPED_TRACE(multi_node ? "multi-node" : "single node");
    FirstOfDecember(multi_node);
    const std::string november = File(kPlayers);
    JoinAs("M1");
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(env.errors.empty());
    EXPECT_EQ(out.str(),
              "Ridgecard: nightly maintenance 12-01-1994: November closed (RIDGE-C.RES), "
              "December's decks shuffled (RIDGE-C.HND), the bulletins written\n" +
                  sent_line + "1.\n" + sent_line + "1.\n");
    const std::vector<league::Packet> sent = Sent("C");
    ASSERT_EQ(sent.size(), 2u);
    const league::Packet* last = Find(sent, league::Kind::kScores, "1994-11");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->body, november);
    EXPECT_EQ(last->decks, league::DigestText(OrderedDecks(30)));
    const league::Packet* fresh = Find(sent, league::Kind::kScores, "1994-12");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->body, "");
    EXPECT_FALSE(env.Exists(kPlayers));
  }
  FirstOfDecember(false);
  JoinAs("C");
  EXPECT_EQ(Run(), 0);
  const std::vector<league::Packet> sent = Sent("M1");
  const league::Packet* decks = Find(sent, league::Kind::kDecks, "1994-12");
  ASSERT_NE(decks, nullptr);
  EXPECT_EQ(decks->body, File(kHands));
  EXPECT_NE(Find(sent, league::Kind::kStandings, "1994-12"), nullptr);
}

// A league that cannot run stops no maintenance: the month closes all the
// same, and the fault is said.
TEST_F(NightlyLeagueTest, ALeagueFaultIsSaidAndTheMaintenanceDoneAllTheSame) {
  FirstOfDecember(false);
  JoinAs("M1");
  env.Remove(league::kSecretKeyFile);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(out.str(),
            "Ridgecard: nightly maintenance 12-01-1994: November closed (RIDGE-C.RES), "
            "December's decks shuffled (RIDGE-C.HND), the bulletins written\n");
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_EQ(env.errors[0],
            "Ridgecard: nightly maintenance 12-01-1994: error 255 in RunNightly: RIDGE-C.KEY: no "
            "secret key here: make one with \"rc_league keygen\"");
  EXPECT_NE(File("RIDGE-C.ERR").find("RIDGE-C.KEY: no secret key here"), std::string::npos);
  EXPECT_EQ(Champs().LastMonthDate, "12-01-1994");
  EXPECT_FALSE(env.Exists("out/C"));
}

// A member that has the coordinator's decks of its month before its first
// call plays them: its hands file holds the coordinator's, card by card,
// and its scores go on them.
TEST_F(NightlyLeagueTest, AMemberPlaysTheLeaguesDecksOnceItHasThem) {
  std::string coordinators;
  const std::map<std::string, std::string> packets = CoordinatorsDecember(coordinators);
  for (bool multi_node : {false, true}) {
    SCOPED_TRACE(multi_node ? "multi-node" : "single node");
    FirstOfDecember(multi_node);
    JoinAs("M1");
    Arrive(packets);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(env.errors.empty());
    const std::string hands = File(kHands);
    ASSERT_EQ(hands.size(), 31 * records::kHandsRecordSize);
    for (int day = 0; day < 31; ++day) {
      const auto at = static_cast<size_t>(day) * records::kHandsRecordSize;
      const records::DayHands ours = records::DayHands::Decode(std::string_view(hands).substr(at));
      const records::DayHands league =
          records::DayHands::Decode(std::string_view(coordinators).substr(at));
      for (int hand = 1; hand <= records::kHands; ++hand)
        for (int card = 1; card <= records::kCards; ++card)
          ASSERT_EQ(ours.hand[hand][card], league.hand[hand][card])
              << "day " << day + 1 << " hand " << hand << " card " << card;
    }
    const std::vector<league::Packet> sent = Sent("C");
    const league::Packet* scores = Find(sent, league::Kind::kScores, "1994-12");
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->decks, league::DigestText(coordinators));
    EXPECT_EQ(LeagueCommand("show").find("own decks"), std::string::npos);
  }
}

// A month begun on the member's own decks (a day played), or a call in play,
// keeps them: the deals change under no caller, and the month's scores do
// not count in the league, which the league's state says.
TEST_F(NightlyLeagueTest, AMonthBegunOnTheBoardsOwnDecksIsPlayedOutOnThem) {
  std::string coordinators;
  const std::map<std::string, std::string> packets = CoordinatorsDecember(coordinators);
  const std::string note =
      "This board plays its own decks in December 1994, not the league's: its scores of the "
      "month do not count in the league.\n";
  for (const bool call_in_play : {false, true}) {
    SCOPED_TRACE(call_in_play ? "a call in play" : "a day played");
    env = platform::FakeEnv();
    Configure(false);
    At(1994, 12, 2);
    December(1);
    if (call_in_play) env.Remove(kPlayers);  // the call has played no hand yet
    JoinAs("M1");
    Arrive(packets);
    std::unique_ptr<NightlyNodesCall> call;
    if (call_in_play) {
      call = std::make_unique<NightlyNodesCall>(env, "ALICE");
      ASSERT_TRUE(records::HoldName(call->s, call->r));
      EXPECT_EQ(LeagueCommand("process").substr(0, 13), "League RIDGE:");
    } else {
      EXPECT_EQ(Run(), 0);
    }
    EXPECT_EQ(File(kHands), OrderedDecks(31));
    const std::vector<league::Packet> sent = Sent("C");
    const league::Packet* scores = Find(sent, league::Kind::kScores, "1994-12");
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->decks, league::DigestText(OrderedDecks(31)));
    const std::string show = LeagueCommand("show");
    EXPECT_NE(show.find(note), std::string::npos) << show;
    const std::string standings = LeagueCommand("standings");
    EXPECT_EQ(standings.substr(standings.size() - note.size()), note) << standings;
  }
}

// A member whose month was played on the league's decks and whose hands
// file is lost goes on with the league's decks, not a shuffle of its own.
TEST_F(NightlyLeagueTest, ALostHandsFileOfTheLeaguesMonthIsTheLeaguesDecksAgain) {
  std::string coordinators;
  const std::map<std::string, std::string> packets = CoordinatorsDecember(coordinators);
  FirstOfDecember(false);
  JoinAs("M1");
  Arrive(packets);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(File(kHands), coordinators);
  // ALICE plays the 1st; the next night finds the hands file gone.
  env.FileText(kPlayers) = Player("ALICE", 500).Encode();
  env.Remove(kHands);
  At(1994, 12, 2);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(File(kHands), coordinators);
  const std::vector<league::Packet> sent = Sent("C");
  const league::Packet* scores = Find(sent, league::Kind::kScores, "1994-12");
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(scores->body, File(kPlayers));
  EXPECT_EQ(scores->decks, league::DigestText(coordinators));
}

}  // namespace
}  // namespace game
