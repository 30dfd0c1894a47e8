// The competition's files read whole, and the report screens that page
// through them, on a caller's session. The input's first byte picks the
// reader (its low three bits) and the day (the five above them); with its
// top bit, the next 1382 bytes are the champions record on file. The rest is
// the player records, the hands file and the results file at once (none of
// them is there when nothing is left). The caller answers the reports'
// questions with a few keys; the line drops a minute into the session.
#include <algorithm>

#include "records/champions.h"
#include "records/hands_file.h"
#include "records/monthly_summary.h"
#include "records/players.h"
#include "records/standings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];

  fuzz::CallerSession f;
  door::Session& s = f.s;
  records::Records r;
  r.HandsPerDay = 3;
  r.Today = 1 + (selector >> 3) % 31;
  r.PlayDay = r.Today;
  s.caller.UserName = "JOHN SMITH";
  fuzz::LayOutRecords(f, fuzz::Bytes(data + 1, size - 1), selector & 0x80, f.env.Now(),
                      {records::PlayersFile(s), records::HandsFile(s), records::ResultsFile(s)});
  const int64_t length = f.env.FileLength(records::PlayersFile(s));  // the same for every file
  const size_t file_size = length < 0 ? 0 : static_cast<size_t>(length);
  f.env.line().Type("CC1\rCCCC");

  fuzz::Defined([&] {
    r.Champs = records::ReadChamps(s);
    r.data_month = r.Champs.LastMonthDate;
    switch (selector % 8) {
      case 0: {
        const std::vector<records::PlayerRecord> players = records::ReadPlayers(s);
        FUZZ_CHECK(players.size() * records::kPlayerRecordSize == file_size);
        break;
      }
      case 1:
        records::ReadDayHands(s, r, r.Today);
        FUZZ_CHECK(r.hands.Sound());
        break;
      case 2:
        records::HandsFileSound(s, static_cast<int>(file_size / records::kHandsRecordSize));
        break;
      case 3:
        records::ShowChampions(s, r, false);
        break;
      case 4:
        records::ShowScoreCard(s, r);
        break;
      case 5:
        records::FindPlayer(s, r);
        records::ShowMonthChamps(s, r);
        break;
      case 6:
        records::ResultsMonthName(r);
        records::ShowMonthlySummary(s, r);
        break;
      default:
        records::FindPlayer(s, r);
        FUZZ_CHECK(r.PlayerRecNo >= 0);
        FUZZ_CHECK(static_cast<size_t>(r.PlayerRecNo) * records::kPlayerRecordSize <= file_size);
        break;
    }
  });
  return 0;
}
