/*
 * Drives the rc_league command line through RunLeague and checks its exit code, its two output
 * streams and the files it leaves in a fake environment. The commands share that environment
 * within a test, so a key or state written by one run is there for the next. Exit code 0 means
 * done, 1 an error told on the error stream, and 2 an unknown or absent command.
 */
#include "league/rc_league.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "league/process.h"
#include "league/state.h"
#include "platform/fake_env.h"
#include "records/champions.h"
#include "tests/league/league_fixture.h"

namespace league {
namespace {

class RcLeagueTest : public ::testing::Test {
 protected:
  RcLeagueTest() {
    env.SetTime(2026, 12, 21, 12, 0, 0);
    env.MakeDirectory("out");
  }

  // Both streams are emptied first, so a check sees the text of the last run alone; the files in
  // env stay.
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunLeague(env, args, out, err);
  }

  platform::FakeEnv env;
  std::ostringstream out, err;
};

TEST_F(RcLeagueTest, KeygenMakesTheSecretKeyForItsOwnerAloneAndPrintsThePublicOne) {
  ASSERT_EQ(Run({"keygen"}), 0) << err.str();
  // The key file must be among those written as private, not merely exist.
  ASSERT_TRUE(env.private_files.count(kSecretKeyFile));
  const KeyPair keys = ReadSecretKey(env);
  EXPECT_NE(out.str().find(KeyText(keys.public_key) + "\n"), std::string::npos) << out.str();
  // Nothing of the secret key is printed.
  const std::string seed = env.FileText(kSecretKeyFile).substr(27, 64);
  EXPECT_EQ(out.str().find(seed), std::string::npos);
  // The first 16 digits are looked for as well, since a seed printed in part would escape the
  // search for the whole.
  EXPECT_EQ(out.str().find(seed.substr(0, 16)), std::string::npos);

  const std::string first = env.FileText(kSecretKeyFile);
  // A second keygen must fail, because overwriting the file would lose the secret key whose public
  // half the league may already list.
  EXPECT_EQ(Run({"keygen"}), 1);
  EXPECT_NE(err.str().find("rc_league: RIDGE-C.KEY is there already"), std::string::npos)
      << err.str();
  EXPECT_EQ(env.FileText(kSecretKeyFile), first) << "the key pair kept";
}

TEST_F(RcLeagueTest, ShowListsTheBoardsAndKeysAndTellsAKeyThatIsNotThisBoards) {
  const testing::TestLeague t(2, "M1");
  env.FileText(kLeagueFile) = t.Text("M1");
  ASSERT_EQ(Run({"show"}), 0) << err.str();
  const std::string shown = out.str();
  EXPECT_NE(shown.find("League RIDGE: The Ridge League\nThis board: M1\n"), std::string::npos)
      << shown;
  // The board's name is padded to nine columns before its key; keys[0] is the coordinator's and
  // keys[1] M1's.
  EXPECT_NE(shown.find("  C        " + KeyText(t.keys[0].public_key) + "  coordinator\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("  M1       " + KeyText(t.keys[1].public_key) + "  this board\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("No RIDGE-C.KEY here"), std::string::npos) << shown;

  WriteSecretKey(env, t.Keys("M2"));
  // A key that is not this board's is told in the listing, and show still exits with 0.
  ASSERT_EQ(Run({"show"}), 0);
  EXPECT_NE(out.str().find("RIDGE-C.KEY is not the key the league file gives M1."),
            std::string::npos)
      << out.str();
}

TEST_F(RcLeagueTest, WithoutALeagueFileProcessHasNothingToDoAndTheOthersSaySo) {
  // Playing in no league is no error for process, so it exits with 0 and writes no state, while
  // show and standings exit with 1.
  EXPECT_EQ(Run({"process"}), 0);
  EXPECT_EQ(out.str(), "No RIDGE-C.LGE here: this board plays in no league; nothing to do.\n");
  EXPECT_FALSE(env.Exists(kStateFile));
  for (const char* command : {"show", "standings"}) {
    EXPECT_EQ(Run({command}), 1) << command;
    EXPECT_EQ(err.str(), "rc_league: no RIDGE-C.LGE here: this board plays in no league\n");
  }
  // The board on the second line has no key, and the error counts lines from 1.
  env.FileText(kLeagueFile) = "league RIDGE\nboard X\n";
  EXPECT_EQ(Run({"process"}), 1);
  EXPECT_EQ(err.str(), "rc_league: RIDGE-C.LGE line 2: board X's key is not 64 hex digits\n");
  EXPECT_EQ(Run({"frobnicate"}), 2);
  EXPECT_EQ(Run({}), 2);
}

TEST_F(RcLeagueTest, TheCoordinatorProcessesItsOwnBoardAndShowsTheStandings) {
  // One member beside the coordinator, so the packets sent all go to M1.
  const testing::TestLeague t(1);
  env.FileText(kLeagueFile) = t.Text("C");
  WriteSecretKey(env, t.Keys("C"));
  records::ChampRecord champs = records::NewChampRecord(env.Now());
  env.FileText("RIDGE-C.CHP") = champs.Encode();
  env.FileText("RIDGE-C.HND") = testing::Decks(31);
  env.FileText("RIDGE-C.DAT") = testing::PlayersBytes(
      {testing::Player("JOHN SMITH", {{21, 1200}}), testing::Player("ALICE", {{21, 300}})});
  ASSERT_EQ(Run({"process"}), 0) << err.str();
  // No packet is taken because the coordinator's own scores come from its own files; the two sent
  // are the decks and the standings.
  EXPECT_EQ(out.str(), "League RIDGE: took 0 packets (0 already held), refused 0 (see "
                       "RIDGE-C.LGL), sent 2.\n");
  // The serials count on from the clock's seconds: the decks held, the
  // coordinator's own scores, the packets sent.
  const std::string serial = std::to_string(env.Now().UnixSeconds() + 2);
  // Both packets of one run carry the same serial and differ in their kind.
  EXPECT_EQ(env.ListDirectory("out/M1"),
            (std::vector<std::string>{"C-decks-2026-12-" + serial + ".rcl",
                                      "C-standings-2026-12-" + serial + ".rcl"}));
  ASSERT_EQ(Run({"standings"}), 0) << err.str();
  // Both played the 21st. JOHN SMITH's 1,200 wins the day and its 5,000 bonus, 6,200 in all;
  // ALICE's 300 earns no bonus.
  EXPECT_EQ(out.str(),
            "The Ridge League: the league standings of December 2026\n"
            "Rank  Board     Player                    Month Score    Bonus      Total\n"
            "  1.  C         JOHN SMITH                     1,200    5,000      6,200\n"
            "  2.  C         ALICE                            300        0        300\n");
}

}  // namespace
}  // namespace league
