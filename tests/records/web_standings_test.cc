/*
 * Checks that one WriteBulletins call turns the stored game records into www/index.html and
 * www/standings.json, and that both agree with the text bulletin. The fixture holds champions and
 * players in memory, and Store encodes them into files of a fake environment, so a test that
 * changes either must call Store before writing. Page and Data then read the output back, and
 * Section and Between cut the HTML into cells that can be compared. The clock, the day number and
 * the month in the records all point to 25 December 1994 and have to stay in step.
 */
#include "records/web_standings.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "formats/text.h"
#include "platform/fake_env.h"
#include "records/bulletins.h"
#include "records/champions.h"
#include "records/records.h"
#include "tests/door/door_fixture.h"
#include "tests/records/web_pages.h"
#include "tests/run_error_of.h"

namespace records {
namespace {

using formats::Padded;
using testing::Between;

Amount Points(int64_t points) { return PointsAmount(points); }

// Builds a player whose today_points go into the slot for day 25, which counts as today because
// the fixture sets Today to 25. If the fixture's day moves, both DayScore indexes here must move
// with it.
PlayerRecord Player(const std::string& name, int64_t month_points, int hands_won = 0,
                    int days_played = 1, int64_t today_points = 0) {
  PlayerRecord p;
  p.PlayerName = Padded(name, kNameSize);
  p.MonthScore = Points(month_points);
  p.HandsWon = static_cast<int16_t>(hands_won);
  p.DaysPlayed = static_cast<int16_t>(days_played);
  p.DayScore[25] = Points(today_points);
  p.DayScore[24] = Points(999);  // yesterday: never today's score on the 25th
  p.LastVisit = "12-25-1994";
  return p;
}

// Builds one line of last month's results. days_won is a run of two-digit day numbers, so "0712"
// stands for the 7th and the 12th and is reported as 2 days won; the width of 62 has room for 31
// such days. The bonus is passed in separately and is not worked out from the days.
ResultRecord Result(const std::string& name, int64_t month_points, int64_t bonus_points,
                    const std::string& days_won, int days_played, int hands_won,
                    int free_hands) {
  ResultRecord r;
  r.PlayerName = Padded(name, kNameSize);
  r.MonthScore = Points(month_points);
  r.Bonus = Points(bonus_points);
  r.DaysWon = Padded(days_won, 62);
  r.DaysPlayed = static_cast<int16_t>(days_played);
  r.HandsWon = static_cast<int16_t>(hands_won);
  r.FreeHands = static_cast<int16_t>(free_hands);
  return r;
}


// The part of the page from `start` to the section's end.
std::string Section(const std::string& page, const std::string& start) {
  // EXPECT is used because the fatal ASSERT macros need a function returning void. A missing
  // section is therefore reported here, and the empty result makes the caller's own checks go on
  // without a bad offset.
  const size_t at = page.find(start);
  EXPECT_NE(at, std::string::npos) << start;
  if (at == std::string::npos) return "";
  // The end is searched for from the section's start, so an earlier section's closing tag is not
  // taken. With no closing tag the count becomes huge and substr stops at the end of the page.
  return page.substr(at, page.find("</section>", at) - at);
}

// A board on the afternoon of 25 December with two players, a champion record and two results for
// November. The constructor stores it all, so a test that changes nothing can write the bulletins
// at once.
class WebStandingsTest : public door::testing::DoorTest {
 protected:
  WebStandingsTest() {
    // The clock must be set before NewChampRecord below takes env.Now(). The same time comes back
    // as "written" in the JSON and in the page's closing line.
    env.SetTime(1994, 12, 25, 14, 2, 0);
    s.settings.BBSName = "The Ridge BBS";
    s.settings.web_directory = "www";
    r.Today = 25;
    r.data_month = "12-01-1994";
    champs = NewChampRecord(env.Now());
    champs.AllTimeName = Padded("JOHN SMITH", kNameSize);
    champs.AllTimeScore = Points(1234567);
    champs.LastMonthName = Padded("ZED", kNameSize);
    champs.LastMonthScore = Points(40000);
    champs.results_month = 11;
    for (int d : {1, 2, 3, 4}) {
      // The record number counts from 1 in the order of the player file, so 2 is BEN. Four days as
      // champion bring him a bonus of 20,000, or 5,000 a day.
      champs.DayChampRec[d] = 2;
      champs.DayChampName[d] = Padded("BEN", kNameSize);
      champs.DayChampScore[d] = Points(1000 + d);
    }
    champs.DayChampRec[25] = 1;
    champs.DayChampName[25] = Padded("ANN", kNameSize);
    // ANN's 700 stays today's champion score even though BEN is given 1,500 for today below. The
    // tests expect 700, so the champion is taken from this record and not worked out again from
    // the players' scores.
    champs.DayChampScore[25] = Points(700);
    // This copies the record as it stands now. Later edits to champs reach the writer through the
    // file that Store rewrites, as the test of names relies on.
    r.Champs = champs;
    players = {Player("ANN", 30000, 5, 2, 700), Player("BEN", 12345, 3, 4, 1500)};
    Store();
    // ZED is stored first with 35,000 + 5,000 = 40,000 and YVES second with 41,000. The reversed
    // order lets the tests see that results are ranked by total and not listed as stored.
    env.FileText("RIDGE-C.RES") = Result("ZED", 35000, 5000, "0712", 9, 4, 1).Encode() +
                                  Result("YVES", 41000, 0, "", 12, 6, 2).Encode();
  }

  // Replaces both files with the current champs and players. A player's place in the vector
  // becomes the record number that DayChampRec refers to, so reordering players hands the day
  // bonuses to others.
  void Store() {
    env.FileText("RIDGE-C.CHP") = champs.Encode();
    std::string bytes;
    for (const PlayerRecord& p : players) bytes += p.Encode();
    env.FileText("RIDGE-C.DAT") = bytes;
  }

  std::string Page() { return env.FileText("www/index.html"); }
  std::string Data() { return env.FileText("www/standings.json"); }

  ChampRecord champs;
  std::vector<PlayerRecord> players;
  Records r;
};

// The web directory and the bulletin names are varied separately, to show that the pages depend on
// the directory alone: they are written even when both bulletins are turned off.
TEST_F(WebStandingsTest, WrittenWithTheBulletinsWhenLineFifteenNamesADirectory) {
  struct Case {
    const char* name;
    const char* directory;
    const char* bulletin;  // the text and ANSI bulletins' path, without extension
    bool web;
  } cases[] = {
      {"NoDirectory", "", "RIDGE", false},
      {"Directory", "www", "RIDGE", true},
      {"DirectoryWithItsSlash", "www/", "RIDGE", true},
      {"WithoutBulletins", "www", "", true},
  };
  for (const Case& c : cases) {
    // Output of the previous case would satisfy the Exists checks below, so it is cleared first.
    // The first case finds nothing to remove, hence the test before Remove.
    for (const char* name : {"www/index.html", "www/standings.json", "RIDGE.TXT", "RIDGE.ANS"})
      if (env.Exists(name)) env.Remove(name);
    s.settings.web_directory = c.directory;
    const std::string bulletin = c.bulletin;
    s.settings.TextBulletin = bulletin.empty() ? "" : bulletin + ".TXT";
    s.settings.AnsiBulletin = bulletin.empty() ? "" : bulletin + ".ANS";
    WriteBulletins(s, r);
    EXPECT_EQ(env.Exists("www/index.html"), c.web) << c.name;
    EXPECT_EQ(env.Exists("www/standings.json"), c.web) << c.name;
    EXPECT_EQ(env.Exists("RIDGE.TXT"), !bulletin.empty()) << c.name;
    // A directory given with its own slash must not get a second one when the file name is joined
    // to it.
    EXPECT_FALSE(env.Exists("www//index.html")) << c.name;
  }
}

TEST_F(WebStandingsTest, ThePageRanksEveryPlayerAsTheTextBulletinDoes) {
  // Twelve players, two tied: the bulletin lists ten, the page all twelve.
  players.clear();
  // With the bonuses the order is B, A, G, I, D, E, J, L, F, C, and then H and K, which the
  // ten-line bulletin leaves out.
  const int64_t scores[] = {500, 900, 100, 700, 700, 300, 1200, 50, 800, 650, 20, 400};
  for (size_t i = 0; i < 12; ++i)
    players.push_back(Player("PLAYER " + std::string(1, static_cast<char>('A' + i)), scores[i]));
  Store();  // BEN's four days now go to the second record, PLAYER B
  s.settings.TextBulletin = "RIDGE.TXT";
  s.settings.AnsiBulletin = "RIDGE.ANS";
  WriteBulletins(s, r);

  const std::string table = Section(Page(), "<section class=\"standings\">");
  const std::vector<std::string> names = Between(table, "<td class=\"name\">");
  const std::vector<std::string> ranks = Between(table, "<td class=\"rank\">");
  const std::vector<std::string> totals = Between(table, "data-label=\"Total Score\">");
  // These stop the test on a wrong count, since the loops below index all three lists up to 11.
  ASSERT_EQ(names.size(), 12u);
  ASSERT_EQ(ranks.size(), 12u);
  ASSERT_EQ(totals.size(), 12u);
  const std::vector<std::string> lines = formats::SplitLines(env.FileText("RIDGE.TXT"));
  for (size_t i = 0; i < 10; ++i) {
    // Ten lines of heading come before the first player. The rank takes the first 6 columns, the
    // name the next 20, and the total 12 columns starting at 46, so a change to the bulletin's
    // layout must be followed here.
    const std::string& line = lines.at(10 + i);
    EXPECT_EQ(ranks[i], formats::Trim(line.substr(0, 6))) << i;
    EXPECT_EQ(names[i], formats::Trim(line.substr(6, 20))) << i;
    EXPECT_EQ(totals[i], formats::Trim(line.substr(46, 12))) << i;
  }
  // Beyond the bulletin's ten, by the same rule.
  const std::vector<RankedPlayer> ranked = RankPlayers(champs, players);
  for (size_t i = 10; i < 12; ++i) {
    EXPECT_EQ(ranks[i], std::to_string(i + 1) + ".");
    // The index in a ranked entry counts from 0 into players, unlike the record numbers, which
    // count from 1.
    EXPECT_EQ(names[i], formats::Trim(players[ranked[i].index].PlayerName));
    EXPECT_EQ(totals[i], PointsText(ranked[i].total));
  }
  EXPECT_EQ(names[0], "PLAYER B");  // 900 + 20,000 of bonus
  EXPECT_EQ(names[1], "PLAYER A");  // 500 + 5,000
  EXPECT_EQ(names[4], "PLAYER D");  // 700, tied with E: the earlier record first
  EXPECT_EQ(names[5], "PLAYER E");
}

TEST_F(WebStandingsTest, NamesAreTextShownThroughCodePage437) {
  // The names carry markup, quotes that could close an attribute, code page 437 letters and
  // control characters. Bytes 9A, 9B and E1 must come out as Ü, ¢ and ß, while escape and bell
  // each become a question mark.
  players = {Player("<script>alert(1)</script>", 300), Player("\"><img src=x onerror=y>", 200),
             Player("J\x9ARGEN \x9B&CO \xE1", 100), Player("BAD\x1b[5m\a", 50)};
  champs.AllTimeName = Padded("<b onmouseover=x>ALL</b>", kNameSize);
  champs.DayChampName[25] = Padded("'QUOTE'", kNameSize);
  Store();
  s.settings.BBSName = "Ridge & <Co>";
  WriteBulletins(s, r);
  const std::string page = Page();
  const std::string data = Data();

  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("&quot;&gt;&lt;img src=x onerror=y&gt;"), std::string::npos);
  EXPECT_NE(page.find("J\u00DCRGEN \u00A2&amp;CO \u00DF"), std::string::npos);
  EXPECT_NE(page.find("BAD?[5m?"), std::string::npos);
  EXPECT_NE(page.find("&lt;b onmouseover=x&gt;ALL&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(page.find("&#39;QUOTE&#39;"), std::string::npos);
  EXPECT_NE(page.find("Ridge &amp; &lt;Co&gt;"), std::string::npos);
  // No markup of the page's own runs a script or fetches a thing.
  for (const char* never : {"<script", "<img", "<link", "<iframe", "\x1b", "\a"})
    EXPECT_EQ(page.find(never), std::string::npos) << never;
  // Looks for event handlers and src inside a real tag. The pattern cannot cross a ">", so the
  // escaped name that still reads "src=x" as plain text does not match.
  EXPECT_FALSE(std::regex_search(
      page, std::regex("<[^>]*\\s(on[a-z]+|src)\\s*=", std::regex::icase)));
  // Links that begin with a scheme, such as "https:", fail here, while relative ones and fragments
  // pass.
  EXPECT_FALSE(std::regex_search(page, std::regex("href=\"[a-z]+:", std::regex::icase)));
  EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);

  EXPECT_NE(data.find("\"name\": \"\\u003cscript\\u003ealert(1)\\u003c/script\\u003e\""),
            std::string::npos);
  EXPECT_NE(data.find("\"name\": \"\\\"\\u003e\\u003cimg src=x onerror=y\\u003e\""),
            std::string::npos);
  EXPECT_NE(data.find("\"name\": \"J\u00DCRGEN \u00A2\\u0026CO \u00DF\""), std::string::npos);
  EXPECT_NE(data.find("\"name\": \"BAD?[5m?\""), std::string::npos);
  EXPECT_NE(data.find("\"board\": \"Ridge \\u0026 \\u003cCo\\u003e\""), std::string::npos);
  EXPECT_EQ(data.find('<'), std::string::npos);
}

// Scores are plain numbers here, without the page's commas, and a day with no champion is still
// listed, with record 0, "Nobody Yet" and a score of 0. The pieces include line breaks and
// indentation, so a change of layout fails as well as a change of value.
TEST_F(WebStandingsTest, TheJsonHoldsTheRecordsFieldByField) {
  WriteBulletins(s, r);
  const std::string data = Data();
  const char* expected[] = {
      "{\n  \"version\": 1,\n  \"game\": \"Ridgecard\",\n  \"board\": \"The Ridge BBS\",\n",
      "\n  \"written\": \"1994-12-25T14:02:00\",\n",
      "\n  \"month\": {\"year\": 1994, \"month\": 12, \"name\": \"December\", \"days\": 31, "
      "\"today\": 25},\n",
      "\n  \"all_time_champion\": {\"name\": \"JOHN SMITH\", \"score\": 1234567},\n",
      "\n  \"last_month_champion\": {\"name\": \"ZED\", \"score\": 40000},\n",
      "\n  \"today_champion\": {\"name\": \"ANN\", \"score\": 700},\n",
      // ANN, champion of one day: 30,000 + 5,000; BEN of four: 12,345 + 20,000.
      "\n    {\"rank\": 1, \"record\": 1, \"name\": \"ANN\", \"month_score\": 30000, "
      "\"bonus\": 5000, \"total\": 35000, \"tables_won\": 5, \"days_played\": 2, "
      "\"today_score\": 700},\n",
      "\n    {\"rank\": 2, \"record\": 2, \"name\": \"BEN\", \"month_score\": 12345, "
      "\"bonus\": 20000, \"total\": 32345, \"tables_won\": 3, \"days_played\": 4, "
      "\"today_score\": 1500}\n  ],\n",
      "\"day_champions\": [\n    {\"day\": 1, \"record\": 2, \"name\": \"BEN\", \"score\": 1001},\n",
      "\n    {\"day\": 5, \"record\": 0, \"name\": \"Nobody Yet\", \"score\": 0},\n",
      "\n    {\"day\": 31, \"record\": 0, \"name\": \"Nobody Yet\", \"score\": 0}\n  ],\n",
      "\n  \"last_month\": {\"name\": \"November\", \"results\": [\n",
      "\n    {\"rank\": 1, \"name\": \"YVES\", \"month_score\": 41000, \"bonus\": 0, "
      "\"total\": 41000, \"days_won\": 0, \"days_played\": 12, \"tables_won\": 6, "
      "\"free_hands\": 2},\n",
      "\n    {\"rank\": 2, \"name\": \"ZED\", \"month_score\": 35000, \"bonus\": 5000, "
      "\"total\": 40000, \"days_won\": 2, \"days_played\": 9, \"tables_won\": 4, "
      "\"free_hands\": 1}\n  ]}\n}\n",
  };
  // Each piece is searched for on its own, so order is checked within a piece but not between
  // pieces.
  for (const char* piece : expected) EXPECT_NE(data.find(piece), std::string::npos) << piece;
}

TEST_F(WebStandingsTest, ThePageShowsTheChampionsTheMonthAndLastMonth) {
  WriteBulletins(s, r);
  const std::string page = Page();
  const std::string champions = Section(page, "<section class=\"champions\">");
  EXPECT_EQ(Between(champions, "<span class=\"label\">"),
            (std::vector<std::string>{"All Time Champion", "Last Months Champion",
                                      "Todays Champion"}));
  // Name and score share the same class, so the list alternates between them for the three
  // champions.
  EXPECT_EQ(Between(champions, "<span class=\"champ\">"),
            (std::vector<std::string>{"JOHN SMITH", "1,234,567", "ZED", "40,000", "ANN", "700"}));
  EXPECT_NE(page.find("Standings for December 1994"), std::string::npos);
  const std::string days = Section(page, "<section class=\"days\">");
  // One row for each day of December, whether or not the day has a champion.
  EXPECT_EQ(Between(days, "<tr><td>").size(), 31u);
  EXPECT_NE(days.find("<tr><td>4th</td><td class=\"champ\">BEN</td><td>1,004</td></tr>"),
            std::string::npos);
  const std::string results = Section(page, "<section class=\"results\">");
  EXPECT_NE(results.find("Monthly Summary for November"), std::string::npos);
  EXPECT_EQ(Between(results, "<td class=\"name\">"), (std::vector<std::string>{"YVES", "ZED"}));
  EXPECT_NE(page.find("Written 12-25-1994 at 14:02:00"), std::string::npos);

  // No results file yet (the first month): the summary is not available.
  env.Remove("RIDGE-C.RES");
  // The second run writes over the first page, and a missing results file must give an empty
  // summary and not an error.
  WriteBulletins(s, r);
  EXPECT_NE(Section(Page(), "<section class=\"results\">").find("Not available."),
            std::string::npos);
  EXPECT_NE(Data().find("\"results\": []}"), std::string::npos);
}

// One replacement of the page is made to fail. The error must reach the caller with the old
// content still whole, and the next call, with the injected failure used up, must write the new
// page.
TEST_F(WebStandingsTest, AFailedWriteLeavesTheOldPageAndItIsThrown) {
  env.FileText("www/index.html") = "the old page";
  env.InjectReplaceFailures("www/index.html", 1);
  EXPECT_NE(testing_support::RunErrorOf([&] { WriteBulletins(s, r); }), 0);
  EXPECT_EQ(Page(), "the old page");
  WriteBulletins(s, r);
  EXPECT_EQ(Page().substr(0, 15), "<!DOCTYPE html>");
}

}  // namespace
}  // namespace records
