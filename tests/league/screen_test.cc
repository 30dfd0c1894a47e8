/*
 * Checks the places where a board shows its league's standings: the door screen, the text and ANSI
 * bulletins, and the web page with its JSON. The tests store a state file for a board, have the
 * view drawn or written, and compare it with standings merged apart from that file. The outcome
 * also hangs on the board's hands file, which must match the league's decks for its scores to
 * count, and on the month in the records. The bulletins and web files are written by
 * records::WriteBulletins once WithLeagueBulletins has been called on the same records.
 */
#include "league/screen.h"

#include "league/bulletins.h"
#include "records/bulletins.h"
#include "records/champions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/session_end.h"
#include "formats/message_file.h"
#include "league/merge.h"
#include "league/state.h"
#include "records/records.h"
#include "tests/door/door_fixture.h"
#include "tests/league/league_fixture.h"
#include "tests/records/web_pages.h"
#include "tests/run_error_of.h"

namespace league {
namespace {

using testing::Decks;
using testing::MakePacket;
using testing::Player;
using testing::PlayersBytes;
using records::testing::Between;

constexpr char kMonth[] = "2026-12";

// A board of the league of C, M1 and M2 in December 2026, its caller at the
// league standings screen, with a library whose entries say their numbers.
class LeagueScreenTest : public door::testing::DoorTest {
 protected:
  LeagueScreenTest() {
    env.SetTime(2026, 12, 21, 12, 0, 0);
    // The byte after ESC P is the row the text lands on: 0x05 for the frame, 0x04 for the notice
    // and 0x0c, row 12, for the missing standings. The tests look for the texts on those rows.
    env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary({
        {19, "", "MORE?"},
        {111, "", "\x1b" "P\x05\x05LEAGUE FRAME"},
        {112, "", "\x1b" "P\x04\x10NOT COUNTED THIS MONTH"},
        {113, "", "\x1b" "P\x0c\x12NO STANDINGS YET"},
    });
    // The month the views show, taken from the records and not from the clock.
    r.data_month = "12-01-2026";
  }

  // What `board` holds: the coordinator's decks of the month, every board's
  // scores (to the coordinator) and the coordinator's standings of them.
  void Hold(const std::string& board, bool decks, bool standings) {
    // Starts empty, so each call replaces all that an earlier one saved for the board.
    State state;
    // The packet is signed with its sender's key and handed straight to Take; Open and its checks
    // are not part of these tests.
    const auto take = [&](Packet p) {
      const std::string bytes = Seal(p, t.Keys(p.from));
      Take(state, p, bytes);
    };
    if (decks) take(MakePacket("RIDGE", "C", board, Kind::kDecks, kMonth, 1, Decks(31)));
    // Scores go to the coordinator alone. A member holds no more than the decks and the finished
    // standings.
    if (board == "C") {
      for (const auto& [from, players] : scores)
        take(MakePacket("RIDGE", from, "C", Kind::kScores, kMonth, 2, PlayersBytes(players)));
    }
    if (standings)
      take(MakePacket("RIDGE", "C", board, Kind::kStandings, kMonth, 3,
                      EncodeStandings(Merged())));
    SaveState(env, state);
  }
  // The standings of `scores`, merged as the coordinator merges them.
  std::vector<Standing> Merged() const {
    // A state of its own, never saved, so the result does not depend on what Hold stored for the
    // board shown.
    State state;
    const LeagueFile c = t.As("C");
    Packet d = MakePacket("RIDGE", "C", "C", Kind::kDecks, kMonth, 1, Decks(31));
    Take(state, d, Seal(d, t.Keys("C")));
    for (const auto& [from, players] : scores) {
      Packet p = MakePacket("RIDGE", from, "C", Kind::kScores, kMonth, 2, PlayersBytes(players));
      Take(state, p, Seal(p, t.Keys(from)));
    }
    return StandingsOf(c, state, kMonth);
  }

  // The screen shown, a key typed for its closing question.
  void Show(const std::string& board) {
    // The key must be waiting before the session starts, because RunSession returns only when the
    // session is over.
    env.line().Type("x");
    door::RunSession(s, [&] { ShowLeagueStandings(s, t.As(board), r); });
  }
  std::string Screen() {
    std::string text;
    // Screen rows count from 1.
    for (int row = 1; row <= 23; ++row) text += Row(row) + "\n";
    return text;
  }

  testing::TestLeague t{2};
  records::Records r;
  // Points by day of the month. BOB's 500 wins the 1st and CAROL's 900 the 2nd, each with a 5,000
  // bonus, so the order is BOB 6,000, CAROL 5,900, ALICE of C 400 and ALICE of M1 200. Tests add
  // players to M2 through scores[2], so the order of the boards matters.
  std::vector<std::pair<std::string, std::vector<records::PlayerRecord>>> scores = {
      {"C", {Player("ALICE", {{1, 300}, {2, 100}})}},
      {"M1", {Player("ALICE", {{1, 200}}), Player("CAROL", {{2, 900}})}},
      {"M2", {Player("BOB", {{1, 500}, {2, 500}})}},
  };
};

TEST_F(LeagueScreenTest, EveryBoardShowsTheLeaguesStandingsRankedByBoardAndName) {
  const std::vector<Standing> merged = Merged();
  // Four and not three: ALICE of C and ALICE of M1 stay apart.
  ASSERT_EQ(merged.size(), 4u);
  for (const std::string board : {"C", "M1"}) {
    SCOPED_TRACE(board);
    // The same decks as the league's, so the board's scores count and the notice stays off the
    // screen.
    env.FileText(records::HandsFile(s)) = Decks(31);
    Hold(board, true, true);
    Show(board);
    const std::string screen = Screen();
    EXPECT_NE(Row(5).find("LEAGUE FRAME"), std::string::npos) << screen;
    EXPECT_NE(Row(3).find("The Ridge League, December 2026"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("NOT COUNTED"), std::string::npos) << screen;
    for (size_t i = 0; i < merged.size(); ++i) {
      const Standing& st = merged[i];
      // The standings start on row 10, one row to a player.
      const std::string row = Row(10 + static_cast<int>(i));
      EXPECT_EQ(row.substr(1, 6), formats::RankLabel(static_cast<int>(i) + 1, 0, 2)) << row;
      EXPECT_EQ(row.substr(7, 29), formats::Padded(st.board, 9) +
                                       formats::Padded(formats::Trim(st.result.PlayerName), 20))
          << row;
      // The columns follow on from 1: rank 6 wide, board 9, name 20, score 11 and bonus 9, which
      // puts the total at 56.
      EXPECT_EQ(formats::Trim(row.substr(56, 12)), records::PointsText(st.Total())) << row;
    }
    // The two ALICEs are two players, and the day titles are league-wide.
    EXPECT_EQ(Row(10).substr(7, 12), "M2       BOB");
    // The bonus column, holding the bonus for BOB's win on the 1st.
    EXPECT_EQ(formats::Trim(Row(10).substr(47, 9)), "5,000");
    // Four players fill rows 10 to 13, so the next row must be blank.
    EXPECT_EQ(Row(14).substr(1, 20), std::string(20, ' '));
  }
}

// A board counts when it holds the league's decks for the month and its own hands file is the
// same. The cases break one of the two conditions at a time, with the standings held throughout.
TEST_F(LeagueScreenTest, AMemberWithoutTheLeaguesDecksSaysItsScoresAreNotCounted) {
  const struct {
    const char* what;
    bool decks;       // the league's decks of the month received
    int hands_days;   // the days of the board's own hands file (0: none)
    bool counted;
  } cases[] = {
      {"the league's decks, played", true, 31, true},
      {"the league's decks come, its own played", true, 30, false},
      {"no decks come yet", false, 31, false},
      {"no hands file", true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The environment lasts through the loop, so the file of the case before must be removed for
    // the case without one.
    if (c.hands_days > 0) env.FileText(records::HandsFile(s)) = Decks(c.hands_days);
    else env.Remove(records::HandsFile(s));
    Hold("M1", c.decks, true);
    Show("M1");
    // Compares two truths: the notice must be there when the board is not counted and absent when
    // it is.
    EXPECT_EQ(Row(4).find("NOT COUNTED THIS MONTH") != std::string::npos, !c.counted) << Screen();
    EXPECT_EQ(ReadLeagueView(s, t.As("M1"), r).counted, c.counted);
    // The standings are shown all the same.
    EXPECT_NE(Row(10).find("BOB"), std::string::npos) << Screen();
  }
}

TEST_F(LeagueScreenTest, NoStandingsForTheMonthYetIsSaid) {
  env.FileText(records::HandsFile(s)) = Decks(31);
  for (const std::string board : {"C", "M1"}) {
    SCOPED_TRACE(board);
    // With no scores the coordinator has nothing to rank either, even though it holds the month's
    // decks.
    scores.clear();
    Hold(board, board == "C", false);
    Show(board);
    EXPECT_NE(Row(12).find("NO STANDINGS YET"), std::string::npos) << Screen();
    // The first row's rank column must stay blank too, not just carry the message further down.
    EXPECT_EQ(Row(10).substr(1, 6), std::string(6, ' ')) << Screen();
  }
  // Standings of another month are not this month's.
  r.data_month = "01-01-2027";
  // The standings held are those of December while the records are in January, so they must not be
  // shown under January's heading.
  scores = {{"M2", {Player("BOB", {{1, 500}})}}};
  Hold("M1", true, true);
  Show("M1");
  EXPECT_NE(Row(12).find("NO STANDINGS YET"), std::string::npos) << Screen();
  EXPECT_NE(Row(3).find("January 2027"), std::string::npos) << Screen();

  // A damaged state file: no standings, the sysop told, the call goes on.
  env.FileText(kStateFile) = "RIDGE-C league state\r\nnonsense\r\n";
  // The call must end normally although the state cannot be read.
  Show("M1");
  EXPECT_NE(Row(12).find("NO STANDINGS YET"), std::string::npos) << Screen();
  // Exactly one, which also shows that the screens before it reported no error.
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_NE(env.errors[0].find(kStateFile), std::string::npos) << env.errors[0];
}

// --- the league bulletins -----------------------------------------------------------

// The plain bulletin's lines.
std::vector<std::string> Lines(const std::string& text) {
  // Blank lines are kept as empty strings, so the indexes match the bulletin's lines. Text after
  // the last CR LF would be dropped: "a\r\n\r\nb" gives "a" and "".
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST_F(LeagueScreenTest, TheLeagueBulletinsComeWithTheBoardsAndListTheTopTen) {
  // P0 to P11 join M2 with 10 to 21 points on the 3rd, a day no one else played. That makes 4 + 12
  // = 16 players, more than the ten a bulletin lists.
  for (int i = 0; i < 12; ++i)
    scores[2].second.push_back(Player("P" + std::to_string(i), {{3, 10 + i}}));
  const std::vector<Standing> merged = Merged();
  ASSERT_EQ(merged.size(), 16u);
  env.FileText(records::HandsFile(s)) = Decks(31);
  env.FileText(records::ChampionsFile(s)) = records::NewChampRecord(env.Now()).Encode();
  // The board's own bulletins are named in its settings, the league's two in the league file.
  s.settings.AnsiBulletin = "RIDGE.ANS";
  s.settings.TextBulletin = "RIDGE.TXT";
  env.FileText(kLeagueFile) = t.Text("M1") + "ansibulletin LEAGUE.ANS\r\ntextbulletin LEAGUE.TXT\r\n";
  Hold("M1", true, true);
  // Must come before WriteBulletins, which writes the league's files through what this sets up in
  // r.
  WithLeagueBulletins(r);
  records::WriteBulletins(s, r);

  ASSERT_TRUE(env.Exists("RIDGE.TXT"));  // the board's own, as ever
  const std::string plain = env.FileText("LEAGUE.TXT");
  const std::string ansi = env.FileText("LEAGUE.ANS");
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  // The plain text starts with a form feed, as the ANSI one starts with the sequence that clears
  // the screen.
  EXPECT_EQ(plain[0], '\f');
  EXPECT_EQ(ansi.substr(0, 4), "\x1b[2J");
  // The colours are reset at the end, so they do not run on into whatever the caller sees next.
  EXPECT_EQ(ansi.substr(ansi.size() - 6), "\x1b[0m\r\n");
  const std::vector<std::string> lines = Lines(plain);
  ASSERT_GE(lines.size(), 19u) << plain;
  EXPECT_NE(lines[1].find("* The Ridge League *"), std::string::npos) << plain;
  EXPECT_NE(lines[3].find("League standings of December 2026"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("not counted"), std::string::npos) << plain;
  // Ten players, the league's first ten, then the closing rule.
  size_t first = 0;
  while (first < lines.size() && lines[first].substr(0, 6) != formats::RankLabel(1, 0, 2)) ++first;
  // Ten players and one rule after the first ranked line: an eleventh player or a trailing line
  // would fail here.
  ASSERT_EQ(lines.size(), first + 11) << plain;
  for (size_t i = 0; i < 10; ++i) {
    const Standing& st = merged[i];
    const std::string& line = lines[first + i];
    // The whole line is rebuilt, so a change to a column's width or order fails as surely as a
    // wrong figure.
    EXPECT_EQ(line, formats::RankLabel(static_cast<int>(i) + 1, 0, 2) +
                        formats::Padded(st.board, 9) +
                        formats::Padded(formats::Trim(st.result.PlayerName), 20) +
                        formats::RightAligned(records::PointsText(st.result.MonthScore), 11) +
                        formats::RightAligned(records::PointsText(st.result.Bonus), 9) +
                        formats::RightAligned(records::PointsText(st.Total()), 12) +
                        formats::RightAligned(std::to_string(st.result.DaysPlayed), 7));
  }
  EXPECT_EQ(lines.back(), std::string(79, '\xDF'));

  // Its own decks played: said in both.
  env.FileText(records::HandsFile(s)) = Decks(30);
  // Written again without another WithLeagueBulletins: the setup stays in r, and the hands file is
  // compared anew at each writing.
  records::WriteBulletins(s, r);
  for (const char* name : {"LEAGUE.TXT", "LEAGUE.ANS"})
    EXPECT_NE(env.FileText(name).find("This board plays its own decks: not counted this month"),
              std::string::npos) << name;
}

// The league's bulletins need a readable league file that gives both paths; one path alone writes
// neither file. The board's own bulletins need not be on.
TEST_F(LeagueScreenTest, NoLeagueBulletinsWithoutTheirPathsOrALeague) {
  env.FileText(records::HandsFile(s)) = Decks(31);
  Hold("M1", true, true);
  // Called once, ahead of the cases. The league file is changed after it, so it must be read at
  // each writing.
  WithLeagueBulletins(r);
  const struct {
    const char* what;
    std::string league_file;
    bool written;
  } cases[] = {
      {"no league file", "", false},
      {"no paths", t.Text("M1"), false},
      {"the text bulletin's path alone", t.Text("M1") + "textbulletin LEAGUE.TXT\r\n", false},
      {"both paths, the board's own bulletins off", t.Text("M1") +
           "textbulletin LEAGUE.TXT\r\nansibulletin LEAGUE.ANS\r\n", true},
      {"a damaged league file", "league RIDGE\r\ntextbulletin LEAGUE.TXT\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before left, or an old bulletin would pass for one just written.
    for (const char* name : {kLeagueFile, "LEAGUE.TXT", "LEAGUE.ANS"})
      if (env.Exists(name)) env.Remove(name);
    env.errors.clear();
    if (!c.league_file.empty()) env.FileText(kLeagueFile) = c.league_file;
    records::WriteBulletins(s, r);
    EXPECT_EQ(env.Exists("LEAGUE.TXT"), c.written);
    EXPECT_EQ(env.Exists("LEAGUE.ANS"), c.written);
    // A damaged league file is reported once and does not throw, while an absent one is no error
    // at all.
    EXPECT_EQ(env.errors.size(), std::string(c.what) == "a damaged league file" ? 1u : 0u);
  }
}


// --- the league's web standings ------------------------------------------------------


// A member with a web directory: its league's standings go beside its own.
class LeagueWebTest : public LeagueScreenTest {
 protected:
  // Starts as a member whose league, hands and web directory are all in order; a test then changes
  // what it is about.
  LeagueWebTest() {
    env.FileText(records::HandsFile(s)) = Decks(31);
    env.FileText(records::ChampionsFile(s)) = records::NewChampRecord(env.Now()).Encode();
    env.FileText(kLeagueFile) = t.Text("M1");
    s.settings.BBSName = "The Ridge BBS";
    s.settings.web_directory = "www";
    WithLeagueBulletins(r);
  }
  std::string Page() { return env.Exists("www/league.html") ? env.FileText("www/league.html") : ""; }
  std::string Data() { return env.Exists("www/league.json") ? env.FileText("www/league.json") : ""; }
};

// The league's web files need a web directory and a readable league file, and do not depend on the
// league bulletins being set.
TEST_F(LeagueWebTest, WrittenBesideTheBoardsWebFilesWhenTheBoardIsInALeague) {
  Hold("M1", true, true);
  const struct {
    const char* what;
    std::string league_file;
    const char* web_directory;
    bool written;
  } cases[] = {
      {"in a league, no league bulletins", t.Text("M1"), "www", true},
      {"the directory with its slash", t.Text("M1"), "www/", true},
      {"with the league bulletins", t.Text("M1") +
           "textbulletin LEAGUE.TXT\r\nansibulletin LEAGUE.ANS\r\n", "www", true},
      {"no web directory", t.Text("M1"), "", false},
      {"no league file", "", "www", false},
      {"a damaged league file", "league RIDGE\r\n", "www", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {kLeagueFile, "www/league.html", "www/league.json", "www/index.html"})
      if (env.Exists(name)) env.Remove(name);
    env.errors.clear();
    if (!c.league_file.empty()) env.FileText(kLeagueFile) = c.league_file;
    s.settings.web_directory = c.web_directory;
    records::WriteBulletins(s, r);
    EXPECT_EQ(env.Exists("www/league.html"), c.written);
    EXPECT_EQ(env.Exists("www/league.json"), c.written);
    // The board's own page hangs on the web directory alone, so a damaged or absent league file
    // must not stop it.
    EXPECT_EQ(env.Exists("www/index.html"), *c.web_directory != '\0');  // the board's own, as ever
    // The directory given as "www/" must not gain a second slash, which would name a different
    // file here.
    EXPECT_FALSE(env.Exists("www//league.html"));
    EXPECT_EQ(env.errors.size(), std::string(c.what) == "a damaged league file" ? 1u : 0u);
  }
}

TEST_F(LeagueWebTest, ThePageRanksEveryLeaguePlayerAsTheBulletinDoes) {
  // Sixteen players again, so the page has to go on where the bulletin stops at ten.
  for (int i = 0; i < 12; ++i)
    scores[2].second.push_back(Player("P" + std::to_string(i), {{3, 10 + i}}));
  const std::vector<Standing> merged = Merged();
  ASSERT_EQ(merged.size(), 16u);
  Hold("M1", true, true);
  env.FileText(kLeagueFile) = t.Text("M1") + "ansibulletin LEAGUE.ANS\r\ntextbulletin LEAGUE.TXT\r\n";
  records::WriteBulletins(s, r);

  const std::string page = Page();
  EXPECT_EQ(page.substr(0, 15), "<!DOCTYPE html>");
  EXPECT_NE(page.find("<title>Ridgecard League Standings - The Ridge League</title>"),
            std::string::npos);
  EXPECT_NE(page.find("League Standings for December 2026"), std::string::npos);
  EXPECT_EQ(page.find("not counted"), std::string::npos);
  const std::vector<std::string> ranks = Between(page, "<td class=\"rank\">");
  const std::vector<std::string> names = Between(page, "<td class=\"name\">");
  const std::vector<std::string> boards = Between(page, "data-label=\"Board\">");
  const std::vector<std::string> totals = Between(page, "data-label=\"Total Score\">");
  const std::vector<std::string> won = Between(page, "data-label=\"Days Champ\">");
  // The sizes are asserted before the loop, which indexes all these lists by the same i.
  ASSERT_EQ(names.size(), merged.size());
  ASSERT_EQ(ranks.size(), merged.size());
  ASSERT_EQ(boards.size(), merged.size());
  ASSERT_EQ(totals.size(), merged.size());
  ASSERT_EQ(won.size(), merged.size());
  // The bulletin's ten first, then the rest by the same rule.
  const std::vector<std::string> lines = Lines(env.FileText("LEAGUE.TXT"));
  size_t first = 0;
  while (first < lines.size() && lines[first].substr(0, 6) != formats::RankLabel(1, 0, 2)) ++first;
  // Makes sure that ten lines follow the first rank before they are read below.
  ASSERT_LE(first + 10, lines.size());
  for (size_t i = 0; i < merged.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ranks[i], std::to_string(i + 1) + ".");
    EXPECT_EQ(names[i], formats::Trim(merged[i].result.PlayerName));
    EXPECT_EQ(boards[i], merged[i].board);
    EXPECT_EQ(totals[i], records::PointsText(merged[i].Total()));
    // Only the first ten have a bulletin line. It starts at column 0, so board, name and total
    // stand at 6, 15 and 55, one less than on the screen.
    if (i < 10) {
      EXPECT_EQ(boards[i], formats::Trim(lines[first + i].substr(6, 9)));
      EXPECT_EQ(names[i], formats::Trim(lines[first + i].substr(15, 20)));
      EXPECT_EQ(totals[i], formats::Trim(lines[first + i].substr(55, 12)));
    }
  }
  // The day titles are league-wide: BOB's the 1st, M1's CAROL the 2nd.
  EXPECT_EQ(names[0], "BOB");
  // BOB's 500 beats the 300 and 200 of the two ALICEs on the 1st, players of other boards.
  EXPECT_EQ(won[0], "1");
  EXPECT_EQ(names[1], "CAROL");
  EXPECT_EQ(won[1], "1");
  EXPECT_NE(page.find("Written 12-21-2026 at 12:00:00 &middot; the same in <a "
                      "href=\"league.json\">league.json</a>"),
            std::string::npos);
}

TEST_F(LeagueWebTest, TheJsonHoldsTheStandingsFieldByField) {
  Hold("M1", true, true);
  records::WriteBulletins(s, r);
  const std::string data = Data();
  // The pieces carry their line breaks and commas, so they fix the order of the fields and the
  // layout. The last one runs to the closing brace, where the final entry has no comma after it.
  const char* expected[] = {
      "{\n  \"version\": 1,\n  \"game\": \"Ridgecard\",\n  \"board\": \"The Ridge BBS\",\n"
      "  \"written\": \"2026-12-21T12:00:00\",\n",
      "\n  \"league\": {\"id\": \"RIDGE\", \"name\": \"The Ridge League\", \"coordinator\": "
      "\"C\", \"this\": \"M1\"},\n",
      "\n  \"month\": {\"year\": 2026, \"month\": 12, \"name\": \"December\", \"days\": 31},\n"
      "  \"counted\": true,\n  \"standings\": [\n",
      // BOB: 1,000 and the 1st's title; M1's CAROL 900 and the 2nd's; C's ALICE 400; M1's
      // ALICE 200.
      "\n    {\"rank\": 1, \"board\": \"M2\", \"name\": \"BOB\", \"month_score\": 1000, "
      "\"bonus\": 5000, \"total\": 6000, \"days_won\": 1, \"days_played\": 2, "
      "\"tables_won\": 0},\n",
      "\n    {\"rank\": 2, \"board\": \"M1\", \"name\": \"CAROL\", \"month_score\": 900, "
      "\"bonus\": 5000, \"total\": 5900, \"days_won\": 1, \"days_played\": 1, "
      "\"tables_won\": 0},\n",
      "\n    {\"rank\": 3, \"board\": \"C\", \"name\": \"ALICE\", \"month_score\": 400, ",
      "\n    {\"rank\": 4, \"board\": \"M1\", \"name\": \"ALICE\", \"month_score\": 200, "
      "\"bonus\": 0, \"total\": 200, \"days_won\": 0, \"days_played\": 1, \"tables_won\": 0}\n"
      "  ]\n}\n",
  };
  for (const char* piece : expected) EXPECT_NE(data.find(piece), std::string::npos) << piece;

  // None come for the month yet, and the board plays its own decks.
  env.FileText(records::HandsFile(s)) = Decks(30);
  // Hold then saves a state with the decks and no standings, which makes the list empty while the
  // file is still written.
  scores.clear();
  Hold("M1", true, false);
  records::WriteBulletins(s, r);
  // Without standings the list is an empty array on one line, so the file remains valid JSON.
  EXPECT_NE(Data().find("  \"counted\": false,\n  \"standings\": []\n}\n"), std::string::npos)
      << Data();
  EXPECT_NE(Page().find("<p class=\"red\">This board plays its own decks: not counted this "
                        "month</p>"),
            std::string::npos);
  EXPECT_NE(Page().find("No league standings have come for this month yet."), std::string::npos);
}

TEST_F(LeagueWebTest, NamesAreTextOnThePageAndInTheJson) {
  // The second name holds a byte above ASCII and an escape character. 0x9A is U+00DC in the DOS
  // character set and must come out as that letter, and the escape becomes a question mark. The
  // hex escape ends before the R, which is no hex digit.
  scores = {{"M1", {Player("<script>alert(1)</script>", {{1, 300}}),
                    Player("J\x9ARGEN &CO\x1b[5m", {{1, 200}})}}};
  Hold("M1", true, true);
  std::string league_file = t.Text("M1");
  // 21 is the length of "name The Ridge League", so the line's end is left in place.
  league_file.replace(league_file.find("name The Ridge League"), 21, "name Ridge & <Friends>");
  env.FileText(kLeagueFile) = league_file;
  // Quotes test the JSON's strings, which would end early if they were not escaped.
  s.settings.BBSName = "North \"<b>\"";
  records::WriteBulletins(s, r);
  const std::string page = Page();
  const std::string data = Data();
  EXPECT_NE(page.find("<td class=\"name\">&lt;script&gt;alert(1)&lt;/script&gt;</td>"),
            std::string::npos) << page;
  EXPECT_NE(page.find("<td class=\"name\">J\u00DCRGEN &amp;CO?[5m</td>"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"board\">Ridge &amp; &lt;Friends&gt;</div>"),
            std::string::npos);
  // The page has no script of its own, so one found here could only have come from a name.
  for (const char* never : {"<script", "<b>", "\x1b"})
    EXPECT_EQ(page.find(never), std::string::npos) << never;
  EXPECT_NE(data.find("\"name\": \"\\u003cscript\\u003ealert(1)\\u003c/script\\u003e\""),
            std::string::npos) << data;
  EXPECT_NE(data.find("\"name\": \"J\u00DCRGEN \\u0026CO?[5m\""), std::string::npos);
  EXPECT_NE(data.find("\"name\": \"Ridge \\u0026 \\u003cFriends\\u003e\""), std::string::npos);
  EXPECT_NE(data.find("\"board\": \"North \\\"\\u003cb\\u003e\\\"\""), std::string::npos);
  // Holds for the whole file, whichever field a bracket might have come through.
  EXPECT_EQ(data.find('<'), std::string::npos);
}

TEST_F(LeagueWebTest, AFailedWriteLeavesTheOldPageAndItIsThrown) {
  Hold("M1", true, true);
  env.FileText("www/league.html") = "the old page";
  // One replacement of the page fails. The old text must survive it whole, neither emptied nor
  // half overwritten.
  env.InjectReplaceFailures("www/league.html", 1);
  // RunErrorOf gives a number other than 0 when a run error is thrown. A failed write reaches the
  // caller this way, unlike a damaged league file, which is just reported.
  EXPECT_NE(testing_support::RunErrorOf([&] { records::WriteBulletins(s, r); }), 0);
  EXPECT_EQ(Page(), "the old page");
  // The one failure is used up, so the same call now replaces the page.
  records::WriteBulletins(s, r);
  EXPECT_EQ(Page().substr(0, 15), "<!DOCTYPE html>");
}

}  // namespace
}  // namespace league
