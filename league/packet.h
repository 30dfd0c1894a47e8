// The packets boards send each other through their mailers: a few header
// lines, the body, and the sending board's Ed25519 signature of everything
// before it. Three kinds: the month's decks and the league standings, from
// the coordinator to each member; a member's scores, to the coordinator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "league/keys.h"
#include "league/league_file.h"

namespace league {

enum class Kind { kDecks, kScores, kStandings };

// "decks", "scores", "standings".
const char* KindName(Kind kind);

// The most bytes a packet may hold.
inline constexpr size_t kMaxPacket = size_t{64} << 20;
// A standings entry: the board's id in 8 bytes, blank-padded, and the
// player's result (records::ResultRecord).
inline constexpr size_t kStandingSize = 8 + 114;

struct Packet {
  std::string league;
  std::string from, to;  // board ids
  Kind kind = Kind::kScores;
  std::string month;     // the league month, yyyy-mm
  uint64_t serial = 0;   // the sender's count of packets: a later one is higher
  // Scores: the digest of the decks the scores were played on (DigestText
  // of the hands file); "-" for the other kinds.
  std::string decks = "-";
  // Decks: the month's hands file. Scores: the board's player records file.
  // Standings: kStandingSize bytes a player, ranked.
  std::string body;
  std::string signature;  // set by Seal, checked by Open
};

// Why a packet is refused.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The packet's bytes, signed with `keys` (its signature is set).
std::string Seal(Packet& packet, const KeyPair& keys);

// The packet in `bytes` when it is sound, of this league, and signed by the
// board it names as its sender with that board's key. Refused, saying why,
// otherwise.
Packet Read(std::string_view bytes, const LeagueFile& league);
// Read, and besides addressed to this board by another, of a kind that
// board may send: the test of a packet come in.
Packet Open(std::string_view bytes, const LeagueFile& league);

// The name a packet goes by in an outbound: sender, kind, month and serial,
// ending in ".rcl". Packets are written under "." and that name, which
// mailers leave alone, and renamed to it when whole.
std::string PacketName(const Packet& packet);
// True for the name of a packet that is whole: ".rcl" at its end, no "." at
// its start.
bool IsPacketName(std::string_view name);

// The year and month of a yyyy-mm month; nothing for any other text.
struct YearMonth {
  int year = 0;
  int month = 0;
};
std::optional<YearMonth> ParseMonth(std::string_view month);
// True when `month` is yyyy-mm.
bool IsMonth(std::string_view month);
// The days of a yyyy-mm month.
int DaysOfMonth(std::string_view month);
// A yyyy-mm month as the screens name it ("December 1994"); any other text
// as it stands.
std::string MonthText(std::string_view month);

}  // namespace league
