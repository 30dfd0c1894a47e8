// What strangers' mail brings a board of a league: the input as a packet
// come in (at the member M1 and at the coordinator C of a league whose keys
// are fixed here), as the league file, and as the state file.
#include "league/league_file.h"
#include "league/merge.h"
#include "league/packet.h"
#include "league/state.h"
#include "records/players.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The key pairs of the seeds 01 01 ... and 02 02 ...: the corpus's packets
// are signed with them.
league::KeyPair Seeded(char digit) {
  std::string seed;
  for (int i = 0; i < 32; ++i) seed += std::string("0") + digit;
  return league::ParseSecretKey("RIDGE-C LEAGUE SECRET KEY\r\n" + seed + "\r\n", "seed");
}

league::LeagueFile League(const std::string& self) {
  static const league::KeyPair c = Seeded('1'), m1 = Seeded('2');
  return league::ParseLeagueFile("league RIDGE\ncoordinator C\nthis " + self +
                                     "\ninbound in\noutbound out\nboard C " +
                                     league::KeyText(c.public_key) + "\nboard M1 " +
                                     league::KeyText(m1.public_key) + "\n",
                                 "RIDGE-C.LGE");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = fuzz::Bytes(data, size);
  for (const char* self : {"M1", "C"}) {
    const league::LeagueFile at = League(self);
    try {
      const league::Packet p = league::Open(input, at);
      // Whatever is opened is whole and of its kind.
      FUZZ_CHECK(league::IsMonth(p.month));
      FUZZ_CHECK(p.to == at.self && p.from != at.self);
      if (p.kind == league::Kind::kScores)
        FUZZ_CHECK(records::DecodePlayers(p.body, "scores").size() * records::kPlayerRecordSize ==
                   p.body.size());
      if (p.kind == league::Kind::kStandings)
        FUZZ_CHECK(league::DecodeStandings(p.body).size() * league::kStandingSize ==
                   p.body.size());
      league::State state;
      FUZZ_CHECK(league::Take(state, p, input));
      FUZZ_CHECK(!league::Take(state, p, input));
    } catch (const league::Refused&) {
    }
    try {
      const league::State state = league::DecodeState(input, at, "RIDGE-C.LGS");
      FUZZ_CHECK(state.Months().size() <= static_cast<size_t>(league::kMonthsKept));
      for (const std::string& month : state.Months()) league::StandingsOf(at, state, month);
    } catch (const league::LeagueError&) {
    }
  }
  try {
    const league::LeagueFile f = league::ParseLeagueFile(input, "RIDGE-C.LGE");
    FUZZ_CHECK(f.Find(f.self) && f.Find(f.coordinator));
    for (const league::Board& b : f.boards) FUZZ_CHECK(league::IsBoardId(b.id));
  } catch (const league::LeagueError&) {
  }
  return 0;
}
