// A call that closes the month on a board in a league: the closing month's
// last scores go to the coordinator before the month change removes them,
// as the nightly event sends them, and a league that cannot run stops no
// call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/session.h"
#include "door/session_end.h"
#include "formats/text.h"
#include "game/program.h"
#include "league/keys.h"
#include "league/league_file.h"
#include "league/merge.h"
#include "league/packet.h"
#include "league/process.h"
#include "platform/fake_env.h"
#include "records/layouts.h"
#include "records/records.h"
#include "tests/door/door_fixture.h"
#include "tests/game/demo_board.h"
#include "tests/league/league_fixture.h"
#include "tests/records/month_files.h"

namespace game {
namespace {

using records::testing::DayChampion;
using records::testing::OldMonth;
using records::testing::OrderedDecks;
using records::testing::Player;

class LeagueCallTest : public ::testing::Test {
 protected:
  // The demo board, board `self` of a league, on the 1st of December 1994
  // with November to close: ALICE, BOB and EVE, champion of the 3rd.
  void FirstOfDecember(bool multi_node, const std::string& self = "M1") {
    env = platform::FakeEnv();
    for (const auto& [name, bytes] : testing::DemoBoard()) env.FileText(name) = bytes;
    if (multi_node) {
      std::string& config = env.FileText("RIDGE-C.CFG");
      const size_t line3 = config.find("\r\nN\r\n");
      ASSERT_NE(line3, std::string::npos);
      config[line3 + 2] = 'Y';
    }
    env.SetTime(1994, 12, 1, 8, 30, 0);
    november = Player("ALICE", 40000).Encode() + Player("BOB", 0).Encode() +
               Player("EVE", 35000).Encode();
    env.FileText("RIDGE-C.DAT") = november;
    records::ChampRecord c = OldMonth("11-01-1994", 30);
    DayChampion(c, 3, 3, "EVE", 900);
    env.FileText("RIDGE-C.CHP") = c.Encode();
    env.FileText("RIDGE-C.HND") = OrderedDecks(30);
    env.FileText(league::kLeagueFile) = t.Text(self);
    league::WriteSecretKey(env, t.Keys(self));
    env.MakeDirectory("out");
  }

  // A call that reaches the menu and is left there until it times out.
  int Call() {
    door::Session s(env, RidgecardProgram());
    s.command_line = door::testing::Args("FOSSIL");
    Game game;
    records::Records r;
    // Through the opening and title screens, then left at the menu.
    for (int k = 1; k <= 2; ++k) env.Schedule(20.0 * k, [this] { env.line().Type("x"); });
    return door::RunSession(s, [&] { RunGame(s, game, r); });
  }

  // The packets waiting for the coordinator, as it reads them.
  std::vector<league::Packet> SentToCoordinator() {
    std::vector<league::Packet> packets;
    if (!env.DirectoryExists("out/C")) return packets;
    for (const std::string& name : env.ListDirectory("out/C"))
      if (league::IsPacketName(name))
        packets.push_back(league::Read(env.FileText("out/C/" + name), t.As("C")));
    return packets;
  }

  platform::FakeEnv env;
  league::testing::TestLeague t{1};
  std::string november;  // the closing month's player file
};

TEST_F(LeagueCallTest, TheCallThatClosesTheMonthSendsItsLastScoresFirst) {
  for (bool multi_node : {false, true}) {
    SCOPED_TRACE(multi_node ? "multi-node" : "single node");
    FirstOfDecember(multi_node);
    EXPECT_EQ(Call(), 0);
    EXPECT_TRUE(env.errors.empty()) << env.errors.front();
    // The month has closed: November's results, December's player file.
    EXPECT_EQ(records::ChampRecord::Decode(env.FileText("RIDGE-C.CHP")).LastMonthDate,
              "12-01-1994");
    EXPECT_TRUE(env.Exists("RIDGE-C.RES"));
    EXPECT_TRUE(env.FileText("RIDGE-C.DAT") != november);
    // November's scores went to the coordinator, every record as it closed,
    // on the decks they were played on.
    const std::vector<league::Packet> sent = SentToCoordinator();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, league::Kind::kScores);
    EXPECT_EQ(sent[0].month, "1994-11");
    EXPECT_EQ(sent[0].body, november);
    EXPECT_EQ(sent[0].decks, league::DigestText(OrderedDecks(30)));
    EXPECT_NE(env.FileText(league::kLeagueLog).find("sent 1"), std::string::npos);
  }
  // The coordinator's own players of the closing month count as well: the
  // month's standings it sends hold them.
  FirstOfDecember(false, "C");
  EXPECT_EQ(Call(), 0);
  EXPECT_TRUE(env.errors.empty());
  std::vector<std::string> names;
  for (const std::string& name : env.ListDirectory("out/M1")) {
    const league::Packet p = league::Read(env.FileText("out/M1/" + name), t.As("M1"));
    if (p.kind != league::Kind::kStandings || p.month != "1994-11") continue;
    for (const league::Standing& st : league::DecodeStandings(p.body))
      names.push_back(st.board + " " + formats::Trim(st.result.PlayerName));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"C ALICE", "C EVE", "C BOB"}));
}

TEST_F(LeagueCallTest, NoMailWithoutAMonthToClose) {
  FirstOfDecember(false);
  records::ChampRecord c = OldMonth("12-01-1994", 30);
  env.FileText("RIDGE-C.CHP") = c.Encode();
  env.FileText("RIDGE-C.HND") = OrderedDecks(31);
  EXPECT_EQ(Call(), 0);
  EXPECT_TRUE(SentToCoordinator().empty());
  EXPECT_FALSE(env.Exists(league::kLeagueLog));
}

// A league that cannot run (here: no key) is told to the sysop, and the
// call goes on: the month closes and the caller plays.
TEST_F(LeagueCallTest, ALeagueFaultIsToldAndTheCallGoesOn) {
  FirstOfDecember(false);
  env.Remove(league::kSecretKeyFile);
  EXPECT_EQ(Call(), 0);
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_EQ(env.errors[0],
            "Ridgecard: the league's mail before the month change 12-01-1994: error 255 in "
            "RunMaintenance: RIDGE-C.KEY: no secret key here: make one with \"rc_league "
            "keygen\"");
  const std::string error_file = env.FileText("RIDGE-C.ERR");
  EXPECT_NE(error_file.find("Ridgecard ERROR 255 on 12-01-1994"), std::string::npos) << error_file;
  EXPECT_NE(error_file.find("RIDGE-C.KEY: no secret key here"), std::string::npos) << error_file;
  EXPECT_EQ(records::ChampRecord::Decode(env.FileText("RIDGE-C.CHP")).LastMonthDate,
            "12-01-1994");
  EXPECT_TRUE(SentToCoordinator().empty());
  // The call went its way to the end: its log says how it ended.
  EXPECT_NE(env.FileText("RIDGE-C.LOG").find("No-Input"), std::string::npos)
      << env.FileText("RIDGE-C.LOG");
}

}  // namespace
}  // namespace game
