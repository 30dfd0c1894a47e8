/*
 * Feeds sealed score packets to a State through Take and compares states by the text EncodeState
 * gives. The fixture seals a packet with its sender's key and opens it again, so Take gets both
 * the packet read and its bytes. From there the tests settle which packets are held or turned
 * away, and what LoadState makes of a saved file.
 */
#include "league/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/fake_env.h"
#include "tests/league/league_fixture.h"

namespace league {
namespace {

using testing::MakePacket;
using testing::Player;
using testing::PlayersBytes;

class StateTest : public ::testing::Test {
 protected:
  testing::TestLeague t{3};

  struct Sent {
    Packet packet;
    std::string bytes;
  };
  Sent Scores(const std::string& from, const std::string& month, uint64_t serial, int64_t points) {
    Packet p = MakePacket("RIDGE", from, "C", Kind::kScores, month, serial,
                          PlayersBytes({Player("ALICE", {{1, points}})}));
    std::string bytes = Seal(p, t.Keys(from));
    return {Open(bytes, t.file), bytes};
  }
  std::string StateOf(const std::vector<Sent>& packets) {
    State s;
    for (const Sent& p : packets) Take(s, p.packet, p.bytes);
    return EncodeState(s);
  }
};

TEST_F(StateTest, TheSamePacketsInAnyOrderAndAnyNumberOfTimesGiveOneState) {
  // M1's packet for 2026-11 has serial 9, above both of its serials for 2026-12, yet Find must
  // give 2 for December: serials compete within one board and month.
  std::vector<Sent> once = {Scores("M1", "2026-12", 1, 10), Scores("M1", "2026-12", 2, 20),
                            Scores("M2", "2026-12", 5, 7),  Scores("M1", "2026-11", 9, 99),
                            Scores("M3", "2026-12", 4, 1),  Scores("M3", "2026-12", 6, 3)};
  const std::string in_order = StateOf(once);
  State s;
  for (const Sent& p : once) Take(s, p.packet, p.bytes);
  EXPECT_EQ(s.Find(Kind::kScores, "M1", "2026-12")->serial, 2u);
  EXPECT_EQ(s.Find(Kind::kScores, "M3", "2026-12")->serial, 6u);
  EXPECT_FALSE(Take(s, once[0].packet, once[0].bytes)) << "an older packet come late";
  EXPECT_FALSE(Take(s, once[1].packet, once[1].bytes)) << "a packet twice";

  std::mt19937 random(22);
  for (int round = 0; round < 20; ++round) {
    std::vector<Sent> mixed = once;
    // Ten packets in all, the six and four repeats of them; no packet is ever left out, or the
    // state could rightly differ.
    for (int extra = 0; extra < 4; ++extra) mixed.push_back(once[random() % once.size()]);
    std::shuffle(mixed.begin(), mixed.end(), random);
    EXPECT_EQ(StateOf(mixed), in_order) << "round " << round;
  }
}

TEST_F(StateTest, OnlyTheLatestTwoMonthsAreKept) {
  State s;
  // 2026-11 comes last and pushes out 2026-10, the oldest, not the first month it meets.
  for (const char* month : {"2026-10", "2026-12", "2026-11"}) {
    const Sent p = Scores("M1", month, 1, 5);
    Take(s, p.packet, p.bytes);
  }
  EXPECT_EQ(s.Months(), (std::vector<std::string>{"2026-12", "2026-11"}));
  // M2 has nothing held, so the month is what refuses this packet, not its serial.
  const Sent late = Scores("M2", "2026-10", 3, 5);
  EXPECT_FALSE(Take(s, late.packet, late.bytes)) << "a packet of a month no longer kept";
  EXPECT_EQ(s.Months().size(), 2u);
}

TEST_F(StateTest, TheStateFileReadsBackAndADamagedOneSaysSo) {
  platform::FakeEnv env;
  State s;
  s.serial = 41;
  for (const Sent& p : {Scores("M1", "2026-12", 1, 10), Scores("M2", "2026-12", 2, 20)})
    Take(s, p.packet, p.bytes);
  SaveState(env, s);
  const State back = LoadState(env, t.file);
  // Checked by itself, since the encoded texts would also agree if both left the serial out.
  EXPECT_EQ(back.serial, 41u);
  EXPECT_EQ(EncodeState(back), EncodeState(s));

  // A board that has left the league: its packets are no longer held.
  testing::TestLeague smaller = t;
  // ids and keys go in step. M3, the first to leave, sent nothing, so two packets stay; when M2
  // leaves, M1's remains.
  smaller.ids.pop_back();
  smaller.keys.pop_back();
  EXPECT_EQ(LoadState(env, smaller.As("C")).held.size(), 2u);
  smaller.ids.pop_back();
  smaller.keys.pop_back();
  EXPECT_EQ(LoadState(env, smaller.As("C")).held.size(), 1u);

  const std::string whole = env.FileText(kStateFile);
  for (const std::string& damaged :
       {whole.substr(0, whole.size() - 9), whole + "x", std::string("RIDGE-C LEAGUE STATE 1\r\nSerial: x\r\n"),
        std::string("nothing")}) {
    env.FileText(kStateFile) = damaged;
    try {
      LoadState(env, t.file);
      ADD_FAILURE() << "read";
    } catch (const LeagueError& e) {
      EXPECT_NE(std::string(e.what()).find("RIDGE-C.LGS: "), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("remove it"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace league
