/*
 * Builds the league standings from the boards' player records, and packs them into entries of a
 * fixed size. StandingsOf picks the decks and scores out of the state, and MergeStandings lines up
 * the players, gives out the day titles and ranks them. Until the ranking, one index stands for
 * the same player in `entries`, `standings` and `totals`.
 */
#include "league/merge.h"

#include "formats/text.h"
#include "records/champions.h"
#include "records/players.h"
#include "records/records.h"

namespace league {

namespace {

// What an entry has left beside the result record, so the two parts add up to kStandingSize.
constexpr size_t kBoardField = kStandingSize - records::kResultRecordSize;

}  // namespace

records::Amount Standing::Total() const {
  return records::AddAmount(result.MonthScore, result.Bonus);
}

std::vector<Standing> MergeStandings(const LeagueFile& league, const std::string& decks,
                                     const std::vector<BoardScores>& boards, int days) {
  // Every counted player, in the league's record order.
  struct Entry {
    // Both pointers borrow from the `boards` argument, which must stay unchanged during the merge.
    const std::string* board;
    const records::PlayerRecord* player;
  };
  std::vector<Entry> entries;
  // The outer loop sets the order, whatever order `boards` came in, and scores of a board outside
  // the league file drop out.
  for (const Board& b : league.boards)
    for (const BoardScores& scores : boards)
      if (scores.board == b.id && scores.decks == decks)
        for (const records::PlayerRecord& p : scores.players) entries.push_back({&scores.board, &p});

  std::vector<Standing> standings(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const records::PlayerRecord& p = *entries[i].player;
    records::ResultRecord& r = standings[i].result;
    standings[i].board = *entries[i].board;
    r.PlayerName = p.PlayerName;
    r.MonthScore = p.MonthScore;
    r.DaysPlayed = p.DaysPlayed;
    r.HandsWon = p.HandsWon;
    r.FreeHands = p.FreeHands;
  }
  // The day titles, as the players' quits of the day would have left them.
  for (int d = 1; d <= days; ++d) {
    records::DayTitle title;
    // A holder is the index plus one, since 0 means that nobody has the title. Players without a
    // hand that day are passed over.
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].player->HandsPlayed[d] > 0)
        title = records::NextDayTitle(title, static_cast<int>(i) + 1,
                                      entries[i].player->DayScore[d]);
    if (title.holder == 0) continue;
    records::ResultRecord& r = standings[static_cast<size_t>(title.holder - 1)].result;
    // Two digits a day, run together: titles on days 3 and 12 give "0312".
    r.DaysWon += (d < 10 ? "0" : "") + std::to_string(d);
    r.Bonus = records::AddAmount(r.Bonus, records::PointsAmount(records::kDayChampBonusPoints));
  }
  std::vector<records::Amount> totals(standings.size());
  // The totals must wait for the last day's bonus, or the ranking would miss it.
  for (size_t i = 0; i < standings.size(); ++i) totals[i] = standings[i].Total();
  std::vector<Standing> ranked;
  ranked.reserve(standings.size());
  for (size_t i : records::RankedOrder(totals)) ranked.push_back(std::move(standings[i]));
  return ranked;
}

std::vector<Standing> StandingsOf(const LeagueFile& league, const State& state,
                                  const std::string& month) {
  const Packet* decks = state.Find(Kind::kDecks, league.coordinator, month);
  // Without the coordinator's decks there is nothing to match scores against, so the standings are
  // empty.
  if (!decks) return {};
  std::vector<BoardScores> boards;
  for (const Board& b : league.boards) {
    const Packet* scores = state.Find(Kind::kScores, b.id, month);
    if (!scores) continue;
    boards.push_back(BoardScores{b.id, scores->decks,
                                 records::DecodePlayers(scores->body, PacketName(*scores))});
  }
  // A decks packet has "-" for a digest, so it is worked out from the body, to be compared with
  // the one in the scores.
  return MergeStandings(league, DigestText(decks->body), boards, DaysOfMonth(month));
}

std::string EncodeStandings(const std::vector<Standing>& standings) {
  std::string body;
  body.reserve(standings.size() * kStandingSize);
  for (const Standing& s : standings)
    body += formats::Padded(s.board, kBoardField) + s.result.Encode();
  return body;
}

std::vector<Standing> DecodeStandings(std::string_view body) {
  std::vector<Standing> standings;
  // A piece too short for an entry is left out: 250 bytes give two entries of 122, and the last 6
  // are ignored.
  for (size_t at = 0; at + kStandingSize <= body.size(); at += kStandingSize) {
    Standing s;
    s.board = formats::Trim(body.substr(at, kBoardField));
    s.result = records::ResultRecord::Decode(body.substr(at + kBoardField, records::kResultRecordSize));
    standings.push_back(std::move(s));
  }
  return standings;
}

}  // namespace league
