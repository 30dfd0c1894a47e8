/*
 * Lays out the league standings as one table in two forms, ANSI and plain, and writes them beside
 * the web standings. One BulletinWriter gathers both texts row by row, each line as pieces from
 * Put closed by End. WriteLeagueBulletins, hooked in as more_bulletins, reads the league file
 * first, then one view that serves both outputs.
 */
#include "league/bulletins.h"

#include <algorithm>

#include "formats/text.h"
#include "league/web_standings.h"

namespace league {

using formats::Padded;
using formats::RightAligned;
using W = records::BulletinWriter;

namespace {

constexpr size_t kListed = 10;  // the players a bulletin lists

// The blanks that centre `width` characters on the 80 columns.
void Indent(W& w, size_t width) {
  // A width of 20 gives 40 - 10 = 30 blanks. The sum is done in int, so a text wider than the
  // screen falls below zero and gets none, where size_t would wrap to a huge count.
  w.Put(nullptr, std::string(static_cast<size_t>(std::max(0, 40 - static_cast<int>(width) / 2)), ' '));
}

// `text` centred, in `colour`.
void Centred(W& w, const char* colour, const std::string& text) {
  Indent(w, text.size());
  w.Put(colour, text);
  w.End();
}

void Rule(W& w, char c) {
  w.Put(W::kMagenta, std::string(79, c));
  w.End();
}

}  // namespace

records::BulletinTexts LeagueBulletinText(const LeagueFile& league, const LeagueView& view) {
  W w;
  // The page starts differ, clear screen against form feed, so each goes straight into its own
  // text.
  w.texts.ansi += "\x1b[2J";
  w.texts.plain += "\f";
  w.End();
  Indent(w, league.name.size() + 4);
  w.Put(W::kYellow, "* ");
  w.Put(W::kWhite, league.name);
  w.Put(W::kYellow, " *");
  w.End();
  Rule(w, '\xDF');
  Centred(w, W::kCyan, "League standings of " + MonthText(view.month));
  if (!view.counted)
    Centred(w, W::kRed, kNotCountedText);
  Rule(w, '\xCD');
  // The widths 6, 9, 20, 11, 9, 12 and 7 make 74 columns, within the rule's 79. The second heading
  // line and the rows repeat them, so change them together.
  w.Put(W::kWhite, Padded(" Rank", 6) + Padded("Board", 9) + Padded("Players", 20) +
                       RightAligned("Monthly", 11) + RightAligned("Monthly", 9) +
                       RightAligned("Total", 12) + RightAligned("Days", 7));
  w.End();
  w.Put(W::kWhite, Padded("  ##", 6) + Padded("", 9) + Padded("Name", 20) +
                       RightAligned("Score +", 11) + RightAligned("Bonus =", 9) +
                       RightAligned("Score", 12) + RightAligned("Played", 7));
  w.End();
  Rule(w, '\xCD');
  if (view.standings.empty())
    Centred(w, W::kYellow, "No league standings have come for this month yet.");
  // Ranks follow the order of view.standings, as nothing is sorted here: of 14 entries the first
  // 10 are shown, as 1 to 10.
  for (size_t i = 0; i < std::min(view.standings.size(), kListed); ++i) {
    const Standing& st = view.standings[i];
    w.Put(W::kWhite, formats::RankLabel(static_cast<int>(i) + 1, 0, 2));
    w.Put(W::kCyan, Padded(st.board, 9));
    w.Put(W::kYellow, Padded(records::ShownName(st.result.PlayerName), 20));
    w.Put(W::kWhite, RightAligned(records::PointsText(st.result.MonthScore), 11));
    w.Put(W::kWhite, RightAligned(records::PointsText(st.result.Bonus), 9));
    w.Put(W::kWhite, RightAligned(records::PointsText(st.Total()), 12));
    w.Put(W::kYellow, RightAligned(std::to_string(st.result.DaysPlayed), 7));
    w.End();
  }
  Rule(w, '\xDF');
  w.texts.ansi += "\x1b[0m\r\n";
  return w.texts;
}

void WriteLeagueBulletins(door::Session& s, const records::Records& r) {
  door::Proc proc(s, "WriteLeagueBulletins");
  try {
    const std::optional<LeagueFile> league = ReadLeagueFile(s.env);
    if (!league) return;
    // One path without the other counts as no bulletins; the web standings do not depend on
    // either.
    const bool bulletins = !league->ansi_bulletin.empty() && !league->text_bulletin.empty();
    const bool web = !s.settings.web_directory.empty();
    if (!bulletins && !web) return;
    const LeagueView view = ReadLeagueView(s, *league, r);
    // With no month to show, files from an earlier run stay as they are.
    if (view.month.empty()) return;
    if (bulletins)
      records::WriteBulletinFiles(s, league->ansi_bulletin, league->text_bulletin,
                                  LeagueBulletinText(*league, view));
    if (web) WriteLeagueWeb(s, *league, view);
  } catch (const LeagueError& e) {
    s.env.WriteError(e.what());
  }
}

}  // namespace league
