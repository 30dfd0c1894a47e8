// Helpers of the records tests: bytes placed by hand, and a session on the
// fake Env with the champions record of the current month in place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "records/champions.h"
#include "records/layouts.h"
#include "records/records.h"
#include "tests/door/door_fixture.h"
#include "tests/run_error_of.h"

namespace records::testing {

// Writes the byte values `bytes` into `b` from offset `at` on.
inline void Put(std::string& b, size_t at, std::initializer_list<int> bytes) {
  for (int v : bytes) b[at++] = static_cast<char>(static_cast<unsigned char>(v));
}

// Writes `text` into `b` at `at` as it stands.
inline void PutText(std::string& b, size_t at, std::string_view text) {
  b.replace(at, text.size(), text);
}

// The bytes of `b` from `at` on, as values 0-255.
inline std::vector<int> BytesAt(std::string_view b, size_t at, size_t count) {
  std::vector<int> out;
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<unsigned char>(b[at + i]));
  return out;
}

using testing_support::RunErrorOf;

// A call of `name` on another node of the same board (the same files).
struct OtherNode {
  OtherNode(platform::Env& env, const std::string& name, bool multi_node)
      : s(env, door::testing::TestProgram()) {
    s.caller.UserName = name;
    s.settings.MultiNode = multi_node;
  }
  door::Session s;
  Records r;
};

// A session on the 25th of December 1994, with the month's champions record
// on file and loaded as maintenance leaves it; new records start with 3 hands.
class RecordsTest : public door::testing::DoorTest {
 protected:
  RecordsTest() {
    s.caller.UserName = "JOHN SMITH";
    OnDay(25);
    StoreChamps(NewChampRecord(env.Now()));
  }

  // The clock at noon of `day` in December 1994; today and the day played.
  void OnDay(int day, int month = 12, int year = 1994) {
    env.SetTime(year, month, day, 12, 0, 0);
    r.Today = day;
    r.PlayDay = day;
  }

  // `c` as the champions file, loaded as maintenance would leave it.
  void StoreChamps(const ChampRecord& c) {
    env.FileText(ChampionsFile(s)) = c.Encode();
    r.Champs = c;
    r.data_month = c.LastMonthDate;
  }

  // A new session of `name` on the same day: a fresh Records as maintenance
  // leaves it (the champions loaded from the file).
  void NewSession(const std::string& name) {
    const int today = r.Today;
    r = Records{};
    r.HandsPerDay = 3;
    r.Today = today;
    r.PlayDay = today;
    r.Champs = ChampRecord::Decode(File(ChampionsFile(s)));
    r.data_month = r.Champs.LastMonthDate;
    s.caller.UserName = name;
  }

  // A file's bytes; "" when it does not exist (and it is not created).
  std::string File(const std::string& name) {
    return env.Exists(name) ? env.FileText(name) : std::string();
  }
  // Removes `name` when it is there.
  void Forget(const std::string& name) {
    if (env.Exists(name)) env.Remove(name);
  }
  std::string Players() { return File(PlayersFile(s)); }
  size_t PlayerCount() { return Players().size() / kPlayerRecordSize; }
  // Record `n` (from 1) of the player file.
  PlayerRecord Stored(int n) {
    return PlayerRecord::Decode(
        std::string_view(Players()).substr(static_cast<size_t>(n - 1) * kPlayerRecordSize));
  }

  // A player of the month as another session left him: `name`, 3 hands a
  // day, the days in `done` taken up.
  static PlayerRecord Someone(const std::string& name, std::initializer_list<int> done = {}) {
    PlayerRecord p;
    p.PlayerName = name;
    for (int d = 1; d <= 31; ++d) p.HandsAllowed[d] = 3;
    p.LastVisit = "12-01-1994";
    for (int d : done) p.DayDone[d] = -1;
    p.DaysPlayed = static_cast<int16_t>(done.size());
    return p;
  }
  // Appends `p` to the player file.
  void Append(const PlayerRecord& p) { env.FileText(PlayersFile(s)) += p.Encode(); }

  Records r = [] {
    Records fresh;
    fresh.HandsPerDay = 3;
    return fresh;
  }();
};

}  // namespace records::testing
