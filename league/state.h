// What a board holds of its league: for every sender, kind and month the
// latest packet (the highest serial; of two with one serial, the greater
// signature), and the last serial it sent. Taking the latest is all that
// applying a packet does, so the same packet twice, packets in any order or
// late give one state. The state file, RIDGE-C.LGS, is written whole.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "league/league_file.h"
#include "league/packet.h"
#include "platform/env.h"

namespace league {

inline constexpr char kStateFile[] = "RIDGE-C.LGS";
// The months a state keeps: the latest and the one before it, whose late
// packets still count.
inline constexpr int kMonthsKept = 2;

struct Slot {
  Kind kind;
  std::string from;
  std::string month;
  auto operator<=>(const Slot&) const = default;
};

struct Held {
  Packet packet;
  std::string bytes;  // as it was signed and sent
};

struct State {
  std::map<Slot, Held> held;
  uint64_t serial = 0;  // the last serial this board gave a packet

  const Packet* Find(Kind kind, const std::string& from, const std::string& month) const;
  // The months held, latest first.
  std::vector<std::string> Months() const;
};

// Takes a sound packet when it is later than the one held for its slot;
// drops the months beyond kMonthsKept. True when the state changed.
bool Take(State& state, const Packet& packet, std::string bytes);

// The state file's bytes, and the state read back: every packet checked
// again against the league file (one whose sender has left is dropped); a
// damaged file is LeagueError.
std::string EncodeState(const State& state);
State DecodeState(std::string_view bytes, const LeagueFile& league, const std::string& name);

// The state of the working directory (empty when there is no file yet), and
// its writing, whole.
State LoadState(platform::Env& env, const LeagueFile& league);
void SaveState(platform::Env& env, const State& state);

}  // namespace league
