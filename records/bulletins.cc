/*
 * Builds the score card once and writes it as two texts, with and without ANSI colour.
 * WriteBulletins reads the champions and players a single time and hands them to BulletinText and
 * to the web standings, so that they agree. BulletinText ranks the players, then sends the lines
 * piece by piece through BulletinWriter, which adds each piece to both texts in step.
 */
#include "records/bulletins.h"

#include <algorithm>

#include "door/output.h"
#include "formats/text.h"
#include "records/champions.h"
#include "records/players.h"
#include "records/web_standings.h"

namespace records {

using formats::Padded;
using formats::RightAligned;

namespace {

using Writer = BulletinWriter;
constexpr const char* kYellow = BulletinWriter::kYellow;
constexpr const char* kWhite = BulletinWriter::kWhite;
constexpr const char* kRed = BulletinWriter::kRed;
constexpr const char* kCyan = BulletinWriter::kCyan;
constexpr const char* kMagenta = BulletinWriter::kMagenta;

// Centres the line on column 40. fixed is the length of the label, "is " and " with " together, so
// it must follow the label: 18 + 3 + 6 = 27. A name of 10 and points of 5 give (15 + 27) / 2 = 21
// and so 19 blanks; a line too long gets none.
void ChampionLine(Writer& w, const char* label, const std::string& stored_name, Amount score,
                  int fixed) {
  const std::string name = formats::Trim(ShownName(stored_name));
  const std::string points = PointsText(score);
  const double half = (static_cast<double>(name.size() + points.size()) + fixed) / 2.0;
  const long blanks = 40 - formats::RoundHalfEven(half);
  w.Put(nullptr, std::string(static_cast<size_t>(std::max(0L, blanks)), ' '));
  w.Put(kYellow, label);
  w.Put(kRed, "is ");
  w.Put(kCyan, name);
  w.Put(kRed, " with ");
  w.Put(kCyan, points);
  w.End();
}

void Rule(Writer& w, const std::string& text) {
  w.Put(kMagenta, text);
  w.End();
}

}  // namespace

void BulletinWriter::Put(const char* colour, const std::string& text) {
  if (colour) texts.ansi += colour;
  texts.ansi += text;
  texts.plain += text;
}

void BulletinWriter::End() {
  texts.ansi += "\r\n";
  texts.plain += "\r\n";
}

BulletinTexts BulletinText(door::Session& s, const ChampRecord& champs,
                           const std::vector<PlayerRecord>& players, int today) {
  Writer w;
  // Each text clears the screen in its own way: an escape sequence in one, a form feed in the
  // other.
  w.texts.ansi += "\x1b[2J";
  w.texts.plain += "\f";
  w.End();
  w.Put(kYellow, std::string(25, ' ') + "* ");
  w.Put(kWhite, s.program.GameTitle + " Score Card");
  w.Put(kYellow, " *");
  w.End();
  Rule(w, std::string(79, '\xDF'));
  ChampionLine(w, "All Time Champion ", champs.AllTimeName, champs.AllTimeScore, 27);
  Rule(w, std::string(5, ' ') + std::string(70, '\xC4'));
  ChampionLine(w, "Last Months Champion ", champs.LastMonthName, champs.LastMonthScore, 30);
  Rule(w, std::string(79, '\xCD'));
  w.Put(kWhite, " Rank       Players            Monthly   Monthly    Total   Hands  Days  Todays");
  w.End();
  w.Put(kWhite, "  ##         Name               Score  +  Bonus  =  Score    Won  Played  Score");
  w.End();
  Rule(w, std::string(79, '\xCD'));

  const std::vector<RankedPlayer> ranked = RankPlayers(champs, players);
  // Keeps the index into DayScore within 1 to 31.
  const int day = std::clamp(today, 1, 31);
  for (size_t rank = 1; rank <= std::min<size_t>(ranked.size(), 10); ++rank) {
    const RankedPlayer& row = ranked[rank - 1];
    const PlayerRecord& p = players[row.index];
    // The widths below line up with the two heading lines above; change one and the other must
    // follow.
    w.Put(kWhite, formats::RankLabel(static_cast<int>(rank), 0, 2));
    w.Put(kYellow, Padded(ShownName(p.PlayerName), 20));
    w.Put(kWhite, RightAligned(PointsText(p.MonthScore), 11));
    w.Put(kWhite, RightAligned(PointsText(row.bonus), 9));
    w.Put(kWhite, RightAligned(PointsText(row.total), 12));
    w.Put(kYellow, RightAligned(std::to_string(p.HandsWon), 4));
    w.Put(kYellow, RightAligned(std::to_string(p.DaysPlayed), 6));
    w.Put(kWhite, RightAligned(PointsText(p.DayScore[day]), 10));
    w.End();
  }
  Rule(w, std::string(79, '\xDF'));
  // Only the ANSI text gets this, to set the colour back; the plain one ends a line earlier.
  w.texts.ansi += "\x1b[0m\r\n";
  return w.texts;
}

std::vector<RankedPlayer> RankPlayers(const ChampRecord& champs,
                                      const std::vector<PlayerRecord>& players) {
  std::vector<Amount> totals(players.size());
  std::vector<Amount> bonuses(players.size());
  for (size_t i = 0; i < players.size(); ++i) {
    // Record numbers start at 1, the vector at 0.
    bonuses[i] = ChampBonus(champs, static_cast<int>(i) + 1);
    totals[i] = AddAmount(players[i].MonthScore, bonuses[i]);
  }
  std::vector<RankedPlayer> ranked;
  // The order goes by total, so 100 plus a bonus of 50 ranks above 120 without one.
  for (size_t i : RankedOrder(totals)) ranked.push_back({i, bonuses[i], totals[i]});
  return ranked;
}

void WriteBulletins(door::Session& s, const Records& r) {
  door::Proc proc(s, "WriteBulletins");
  // One empty path turns off both bulletins, but not the web files. The records are read only when
  // one of the two is wanted, and more_bulletins runs either way.
  const bool bulletins = !s.settings.AnsiBulletin.empty() && !s.settings.TextBulletin.empty();
  const bool web = !s.settings.web_directory.empty();
  if (bulletins || web) {
    const ChampRecord champs = ReadChamps(s);
    const std::vector<PlayerRecord> players = ReadPlayers(s);
    if (bulletins)
      WriteBulletinFiles(s, s.settings.AnsiBulletin, s.settings.TextBulletin,
                         BulletinText(s, champs, players, r.Today));
    if (web) WriteWebStandings(s, r, champs, players);
  }
  if (r.more_bulletins) r.more_bulletins(s, r);
}

void WriteBulletinFiles(door::Session& s, const std::string& ansi_path,
                        const std::string& plain_path, const BulletinTexts& texts) {
  // Pairs of pointers, so the loop does not copy the texts.
  for (const auto& [path, text] :
       {std::pair{&ansi_path, &texts.ansi}, std::pair{&plain_path, &texts.plain}}) {
    // Each writer builds its own copy aside: two sessions ending at once on
    // two nodes never write into one file, and the last to finish wins whole.
    s.env.ReplaceFile(*path, *text);
  }
}

}  // namespace records
