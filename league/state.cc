/*
 * Holds the latest packets by slot and turns them into the state file and back. DecodeState passes
 * each packet it reads through Take, so a state read from disk keeps the same rules of lateness
 * and months as one built from fresh mail. The file is a fixed first line, two numbers, then each
 * packet's length and raw bytes.
 */
#include "league/state.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace league {

namespace {

// Compared byte for byte on reading: after a change here, existing state files are refused as no
// league state.
constexpr char kMagic[] = "RIDGE-C LEAGUE STATE 1\r\n";

// True when `a` is a later packet of its slot than `b`.
bool Later(const Packet& a, const Packet& b) {
  // The serial decides first, the signature only between equal serials. The comparison is strict,
  // so a packet is not later than itself and taking it again changes nothing.
  return std::tie(a.serial, a.signature) > std::tie(b.serial, b.signature);
}

void Prune(State& state) {
  const std::vector<std::string> months = state.Months();
  if (months.size() <= static_cast<size_t>(kMonthsKept)) return;
  // Months are sorted latest first, so with 2024-03, 2024-02 and 2024-01 held this is 2024-02, and
  // only January goes. Comparing them as text works because yyyy-mm sorts by date.
  const std::string& oldest_kept = months[kMonthsKept - 1];
  std::erase_if(state.held, [&](const auto& entry) { return entry.first.month < oldest_kept; });
}

}  // namespace

const Packet* State::Find(Kind kind, const std::string& from, const std::string& month) const {
  auto it = held.find(Slot{kind, from, month});
  return it == held.end() ? nullptr : &it->second.packet;
}

std::vector<std::string> State::Months() const {
  std::set<std::string, std::greater<>> months;
  for (const auto& [slot, h] : held) months.insert(slot.month);
  return {months.begin(), months.end()};
}

bool Take(State& state, const Packet& packet, std::string bytes) {
  const Slot slot{packet.kind, packet.from, packet.month};
  auto it = state.held.find(slot);
  if (it != state.held.end() && !Later(packet, it->second.packet)) return false;
  state.held[slot] = Held{packet, std::move(bytes)};
  // Pruning follows the insert so that a new month can push out the oldest one.
  Prune(state);
  // A packet of a month older than those kept goes again at once: no change.
  return state.held.count(slot) > 0;
}

std::string EncodeState(const State& state) {
  std::string out = kMagic;
  out += "Serial: " + std::to_string(state.serial) + "\r\n";
  out += "Packets: " + std::to_string(state.held.size()) + "\r\n";
  // The bytes are written as they came, not encoded anew, so that the signature can be checked on
  // reading. No separator follows them: the length alone finds the next packet.
  for (const auto& [slot, h] : state.held)
    out += "Length: " + std::to_string(h.bytes.size()) + "\r\n" + h.bytes;
  return out;
}

State DecodeState(std::string_view bytes, const LeagueFile& league, const std::string& name) {
  auto fail = [&](const std::string& why) {
    return LeagueError(name + ": " + why + "; remove it, and the packets sent again rebuild it");
  };
  size_t at = 0;
  // Reads one "Field: number" line at `at` and moves past its line end. An empty value, trailing
  // characters such as "12x", an overflow or a missing line end all throw.
  auto number = [&](const std::string& field) -> uint64_t {
    const std::string prefix = field + ": ";
    if (bytes.compare(at, prefix.size(), prefix) != 0) throw fail("damaged at byte " + std::to_string(at));
    at += prefix.size();
    const size_t end = bytes.find("\r\n", at);
    uint64_t value = 0;
    const char* first = bytes.data() + at;
    const char* last = end == std::string_view::npos ? first : bytes.data() + end;
    const auto [stop, error] = std::from_chars(first, last, value);
    if (end == std::string_view::npos || error != std::errc() || stop != last || first == last)
      throw fail("damaged at byte " + std::to_string(at));
    at = end + 2;
    return value;
  };
  if (bytes.substr(0, std::string_view(kMagic).size()) != kMagic) throw fail("not a league state");
  at = std::string_view(kMagic).size();
  State state;
  state.serial = number("Serial");
  const uint64_t count = number("Packets");
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t length = number("Length");
    // Compared with what is left instead of adding to `at`, so a huge length cannot overflow the
    // sum.
    if (length > bytes.size() - at) throw fail("cut short");
    std::string packet_bytes(bytes.substr(at, static_cast<size_t>(length)));
    // Moved on before the packet is checked, so a refused one is skipped whole and the next is
    // read from its proper place.
    at += static_cast<size_t>(length);
    try {
      Packet p = Read(packet_bytes, league);
      Take(state, p, std::move(packet_bytes));
    } catch (const Refused&) {
      // Its sender is no board of the league any more, or its key changed.
    }
  }
  // Bytes left over after the counted packets also mean damage.
  if (at != bytes.size()) throw fail("damaged at byte " + std::to_string(at));
  return state;
}

State LoadState(platform::Env& env, const LeagueFile& league) {
  // A board's first run finds no file and starts with no packets and serial 0.
  if (!env.Exists(kStateFile)) return {};
  auto file = env.Open(kStateFile, platform::OpenMode::kRead, platform::Sharing::kNoLocks);
  const std::string bytes = file->ReadAll();
  file->Close();
  return DecodeState(bytes, league, kStateFile);
}

void SaveState(platform::Env& env, const State& state) {
  env.ReplaceFile(kStateFile, EncodeState(state));
}

}  // namespace league
