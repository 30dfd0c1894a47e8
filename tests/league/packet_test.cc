/*
 * Seals packets with one board's keys and opens them through the league file as a given board sees
 * it, to pin down what Open accepts and how it refuses. A packet that opens gives back its fields
 * and its body. One that does not open throws Refused, and a table pairs each bad packet with the
 * board it is opened at and a piece of the refusal's text.
 */
#include "league/packet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/league/league_fixture.h"

namespace league {
namespace {

using testing::Decks;
using testing::MakePacket;
using testing::TestLeague;

constexpr char kMonth[] = "2026-12";

class PacketTest : public ::testing::Test {
 protected:
  // Declared before the two league files, which are initialised from it.
  TestLeague t{2};
  LeagueFile coordinator = t.As("C");
  LeagueFile member = t.As("M1");

  // Signed with the key of the board named as sender, so a refusal comes from what a test changes
  // afterwards.
  std::string Scores(const std::string& from = "M1") {
    Packet p = MakePacket("RIDGE", from, "C", Kind::kScores, kMonth, 7,
                          testing::PlayersBytes({testing::Player("ALICE", {{1, 300}})}));
    return Seal(p, t.Keys(from));
  }
  // December has 31 days, and Open holds the decks' length against the month.
  std::string DecksFor(const std::string& to) {
    Packet p = MakePacket("RIDGE", "C", to, Kind::kDecks, kMonth, 3, Decks(31));
    return Seal(p, t.Keys("C"));
  }
};

TEST_F(PacketTest, ASealedPacketOpensAtTheBoardItIsFor) {
  const Packet scores = Open(Scores(), coordinator);
  EXPECT_EQ(scores.from, "M1");
  EXPECT_EQ(scores.kind, Kind::kScores);
  EXPECT_EQ(scores.month, kMonth);
  EXPECT_EQ(scores.serial, 7u);
  // Scores() names no decks, so this digest of the 31-day decks is what MakePacket put in.
  EXPECT_EQ(scores.decks, DigestText(Decks(31)));
  EXPECT_EQ(scores.body.size(), records::kPlayerRecordSize);

  const Packet decks = Open(DecksFor("M1"), member);
  EXPECT_EQ(decks.kind, Kind::kDecks);
  EXPECT_EQ(decks.body, Decks(31));
  EXPECT_EQ(PacketName(decks), "C-decks-2026-12-3.rcl");
  EXPECT_TRUE(IsPacketName(PacketName(decks)));
  // A leading dot marks a file still arriving, which must not pass for a packet.
  EXPECT_FALSE(IsPacketName("." + PacketName(decks)));
}

TEST_F(PacketTest, AnUnsignedForgedAlteredForeignOrMalformedPacketIsRefused) {
  const KeyPair outsider = NewKeyPair();
  const std::string good = Scores();
  auto altered = [&](size_t at) {
    std::string b = good;
    // Flipping the lowest bit changes the byte but not the length: the serial's '7' (0x37) becomes
    // '6' (0x36), still a number, so just the signature can give the change away.
    b[at] = static_cast<char>(b[at] ^ 1);
    return b;
  };
  auto other_digit = [&](size_t at) {  // another hex digit of the signature
    std::string b = good;
    // The result is still a hex digit, so the signature stays well formed and fails as a
    // signature.
    b[at] = b[at] == '0' ? '1' : '0';
    return b;
  };
  auto sealed = [&](Packet p, const KeyPair& keys) { return Seal(p, keys); };
  const std::string players = testing::PlayersBytes({testing::Player("ALICE", {{1, 300}})});
  // The cases sealed with a league board's own key have a valid signature and must be refused by a
  // later check, such as the addressee or the body. An empty `why` is found in any text, so "cut
  // short" asks for a Refused and leaves its wording open.
  struct Case {
    const char* what;
    std::string bytes;
    const LeagueFile* at;
    std::string why;
  } cases[] = {
      {"unsigned", good.substr(0, good.rfind("Signature: ")), &coordinator, "unsigned"},
      {"no packet", "hello\r\n", &coordinator, "not a league packet"},
      {"cut short", good.substr(0, 60), &coordinator, ""},
      {"a byte of the body altered", altered(good.size() - 200), &coordinator,
       "forged or altered"},
      {"a byte of the header altered", altered(good.find("Serial: ") + 8), &coordinator,
       "forged or altered"},
      {"a digit of the signature altered", other_digit(good.size() - 5), &coordinator,
       "forged or altered"},
      {"signed with a key not of the league",
       sealed(MakePacket("RIDGE", "M1", "C", Kind::kScores, kMonth, 8, players), outsider),
       &coordinator, "forged or altered"},
      {"from a board not in the league",
       sealed(MakePacket("RIDGE", "M9", "C", Kind::kScores, kMonth, 8, players), outsider),
       &coordinator, "no board of league RIDGE"},
      {"replayed from another league",
       sealed(MakePacket("OTHER", "M1", "C", Kind::kScores, kMonth, 8, players), t.Keys("M1")),
       &coordinator, "for another league, OTHER"},
      {"for another board", DecksFor("M2"), &member, "for another board, M2"},
      {"decks from a member",
       sealed(MakePacket("RIDGE", "M2", "M1", Kind::kDecks, kMonth, 8, Decks(31)), t.Keys("M2")),
       &member, "not the coordinator"},
      {"scores not for the coordinator",
       sealed(MakePacket("RIDGE", "M2", "M1", Kind::kScores, kMonth, 8, players), t.Keys("M2")),
       &member, "not the coordinator"},
      {"its own packet come back",
       sealed(MakePacket("RIDGE", "C", "C", Kind::kScores, kMonth, 8, players), t.Keys("C")),
       &coordinator, "sent by this board itself"},
      {"no whole player records",
       sealed(MakePacket("RIDGE", "M1", "C", Kind::kScores, kMonth, 8, players + "x"),
              t.Keys("M1")),
       &coordinator, "no whole player records"},
      {"decks of another month's length",
       sealed(MakePacket("RIDGE", "C", "M1", Kind::kDecks, kMonth, 8, Decks(30)), t.Keys("C")),
       &member, "not the 31 days of 2026-12"},
      {"decks that are no shuffled decks",
       sealed(MakePacket("RIDGE", "C", "M1", Kind::kDecks, kMonth, 8,
                         std::string(31 * records::kHandsRecordSize, '\0')),
              t.Keys("C")),
       &member, "no shuffled decks"},
      {"a month that is none",
       sealed(MakePacket("RIDGE", "M1", "C", Kind::kScores, "2026-13", 8, players), t.Keys("M1")),
       &coordinator, "its month is no yyyy-mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Open(c.bytes, *c.at);
      // Reached when Open returns instead of throwing. An exception that is not a Refused leaves
      // the loop and fails the test too.
      ADD_FAILURE() << "opened";
    } catch (const Refused& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace league
