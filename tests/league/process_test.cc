/*
 * Runs Process for the member M1 on a fake environment and checks what it leaves behind in the
 * inbound, the state file, the log and the outbound. Packets are put in "in/" by hand, signed with
 * a key the test chooses. The tests hold Process to an order: the state is written first and the
 * inbound cleared after, so a crash in between costs no packet and counts none twice.
 */
#include "league/process.h"

#include <gtest/gtest.h>

#include <string>

#include "league/merge.h"
#include "platform/fake_env.h"
#include "platform/run_error.h"
#include "tests/league/league_fixture.h"

namespace league {
namespace {

using testing::Decks;
using testing::MakePacket;
using testing::Player;
using testing::PlayersBytes;

constexpr char kMonth[] = "2026-12";

class ProcessTest : public ::testing::Test {
 protected:
  // The log's lines are stamped with this time, which a test compares.
  ProcessTest() {
    env.SetTime(2026, 12, 21, 12, 0, 0);
    env.MakeDirectory("out");
  }

  testing::TestLeague t{2};
  LeagueFile member = t.As("M1");
  platform::FakeEnv env;

  // The key is a parameter so that a test can sign C's standings with a key that is not C's.
  std::string Standings(uint64_t serial, const KeyPair& keys) {
    Standing s;
    s.board = "M2";
    s.result.PlayerName = "ALICE";
    s.result.MonthScore = records::PointsAmount(500);
    Packet p = MakePacket("RIDGE", "C", "M1", Kind::kStandings, kMonth, serial,
                          EncodeStandings({s}));
    return Seal(p, keys);
  }
  // A packet arrived in the member's inbound.
  void Arrive(const std::string& name, const std::string& bytes) {
    env.FileText("in/" + name) = bytes;
  }
  std::string LogText() { return env.Exists(kLeagueLog) ? env.FileText(kLeagueLog) : ""; }
};

TEST_F(ProcessTest, ARefusedPacketIsMovedAsideLoggedAndChangesNothing) {
  // One good packet is taken first, so there is a state file to compare with after the refusals.
  Arrive("C-standings-2026-12-1.rcl", Standings(1, t.Keys("C")));
  EXPECT_EQ(Process(env, member, t.Keys("M1"), {}).taken, 1);
  const std::string state = env.FileText(kStateFile);

  Arrive("C-standings-2026-12-2.rcl", Standings(2, NewKeyPair()));  // not the coordinator's key
  std::string altered = Standings(3, t.Keys("C"));
  // ALICE becomes BLICE: the length is kept and the signature no longer fits the body.
  altered[altered.find("ALICE")] = 'B';
  Arrive("C-standings-2026-12-3.rcl", altered);
  const ProcessResult r = Process(env, member, t.Keys("M1"), {});
  EXPECT_EQ(r.refused, 2);
  EXPECT_EQ(r.taken, 0);
  EXPECT_EQ(env.FileText(kStateFile), state);
  for (const char* name : {"C-standings-2026-12-2.rcl", "C-standings-2026-12-3.rcl"}) {
    EXPECT_FALSE(env.Exists(std::string("in/") + name));
    EXPECT_TRUE(env.Exists(std::string("in/refused/") + name));
    // A strange key and an altered body give the same words, since both show up as a signature
    // that does not verify.
    EXPECT_NE(LogText().find(std::string("refused ") + name +
                             ": its signature is not C's: forged or altered (moved to in/refused)"),
              std::string::npos)
        << LogText();
  }
  // rfind from position 0 can match only at the very start, so this asks that the log begins with
  // the time stamp.
  EXPECT_EQ(LogText().rfind("12-21-2026 12:00:00 ", 0), 0u) << LogText();
}

TEST_F(ProcessTest, ACrashBeforeTheStateIsWrittenLeavesThePacketToBeTakenAgain) {
  const std::string bytes = Standings(1, t.Keys("C"));
  Arrive("C-standings-2026-12-1.rcl", bytes);
  // Makes one replacement of the state file fail, which stands for the crash; the next run can
  // write again.
  env.InjectReplaceFailures(kStateFile, 1);
  EXPECT_THROW(Process(env, member, t.Keys("M1"), {}), platform::RunError);
  EXPECT_FALSE(env.Exists(kStateFile));
  EXPECT_TRUE(env.Exists("in/C-standings-2026-12-1.rcl"));

  EXPECT_EQ(Process(env, member, t.Keys("M1"), {}).taken, 1);
  EXPECT_FALSE(env.Exists("in/C-standings-2026-12-1.rcl"));
  const std::string state = env.FileText(kStateFile);
  // A crash after the state was written, before the inbound was cleared:
  // the packet is taken again, and nothing changes.
  Arrive("C-standings-2026-12-1.rcl", bytes);
  // The same packet counts as stale, neither taken nor refused, and the state keeps its exact
  // bytes.
  const ProcessResult again = Process(env, member, t.Keys("M1"), {});
  EXPECT_EQ(again.taken, 0);
  EXPECT_EQ(again.stale, 1);
  EXPECT_EQ(env.FileText(kStateFile), state);
}

TEST_F(ProcessTest, AMemberSendsItsScoresWholeUnderTheirFinalNameOnly) {
  // Neither this name nor the dotted one below is a packet's, so Process must leave both files
  // where they are.
  env.FileText("in/00010002.PKT") = "the mailer's own";
  env.FileText("in/.C-decks-2026-12-9.rcl") = "half come";
  const BoardData own{kMonth, PlayersBytes({Player("ALICE", {{21, 300}})}), Decks(31)};
  EXPECT_EQ(Process(env, member, t.Keys("M1"), own).sent, 1);
  // Moves the clock on between the two runs.
  env.Advance(1);
  EXPECT_EQ(Process(env, member, t.Keys("M1"), own).sent, 1);
  const std::vector<std::string> out = env.ListDirectory("out/C");
  ASSERT_EQ(out.size(), 1u) << "the later packet replaces the one still waiting";
  EXPECT_TRUE(IsPacketName(out[0])) << out[0];
  // Opening it as C shows that the packet is signed by M1 and addressed to the coordinator.
  const Packet p = Open(env.FileText("out/C/" + out[0]), t.As("C"));
  EXPECT_EQ(p.body, own.players);
  // The packet carries the digest of the hands file, by which the decks played can be compared
  // without sending them.
  EXPECT_EQ(p.decks, DigestText(own.hands));
  EXPECT_EQ(out[0], PacketName(p));
  EXPECT_EQ(env.FileText("in/00010002.PKT"), "the mailer's own");
  EXPECT_TRUE(env.Exists("in/.C-decks-2026-12-9.rcl"));
}

TEST_F(ProcessTest, TheSecretKeyMustBeThisBoardsOwn) {
  try {
    // M2 is a board of the same league, yet its key does not match the one listed for M1, and
    // Process throws before it returns a result.
    Process(env, member, t.Keys("M2"), {});
    ADD_FAILURE() << "ran";
  } catch (const LeagueError& e) {
    EXPECT_STREQ(e.what(), "RIDGE-C.KEY: not the key the league file gives M1");
  }
}

}  // namespace
}  // namespace league
