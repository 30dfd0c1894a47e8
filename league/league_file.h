// The league file, RIDGE-C.LGE: the league a board plays in, its
// coordinating board and every board's id and public key, which board this
// is, and the directories its mailer carries packets through. No league
// file, no league: the board plays alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace league {

inline constexpr char kLeagueFile[] = "RIDGE-C.LGE";
inline constexpr size_t kKeySize = 32;  // an Ed25519 public key
using PublicKey = std::array<uint8_t, kKeySize>;

// A league file, a key or a packet that cannot be read: what is wrong, and
// where.
struct LeagueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Board {
  std::string id;  // 1-8 capitals and digits
  PublicKey key{};
};

struct LeagueFile {
  std::string league;       // the league's id, as a board id
  std::string name;         // the league's name as callers see it
  std::string coordinator;  // the coordinating board's id
  std::string self;         // this board's id
  std::string inbound;      // where the mailer leaves packets for this board
  std::string outbound;     // one folder per board, named by its id, for the mailer
  // This board's league bulletins, written with the board's own; none when
  // either is not set.
  std::string ansi_bulletin;
  std::string text_bulletin;
  std::vector<Board> boards;  // in the order of the file: the league's record order

  const Board* Find(std::string_view id) const;
  bool Coordinating() const { return self == coordinator; }
  // The folder of the outbound whose packets go to board `id`.
  std::string OutboxOf(const std::string& id) const { return outbound + "/" + id; }
};

// True when `id` is a board id: 1 to 8 of A-Z and 0-9.
bool IsBoardId(std::string_view id);

// Bytes as hex digits, two to a byte, small letters.
std::string HexText(std::string_view bytes);
// The bytes of an even number of hex digits, or none.
std::optional<std::string> HexBytes(std::string_view text);
// The text of a key: 64 hex digits.
std::string KeyText(const PublicKey& key);
std::optional<PublicKey> ParseKey(std::string_view text);

// The league file's text read; LeagueError naming the file and line of the
// first fault.
LeagueFile ParseLeagueFile(std::string_view text, const std::string& name);

// The league file of the working directory, or none when there is none.
std::optional<LeagueFile> ReadLeagueFile(platform::Env& env,
                                         const std::string& name = kLeagueFile);

}  // namespace league
