/*
 * Draws the standings screens for a caller whose keys are typed ahead and compares the result in
 * two ways: the cells left on the local screen, through Row and Colour, and the bytes sent down
 * the line, through Sent. Keys go in before a screen is called because its prompts read them;
 * KeysLeft then shows whether as many were read as expected. Sent hands over the output since its
 * last call, so a bare Sent() before a screen drops what came earlier. Scores and champions are
 * stored before the call, as the screens take them from there.
 */
#include "records/standings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/message_file.h"
#include "records/champions.h"
#include "records/layouts.h"
#include "records/players.h"
#include "records/records.h"
#include "tests/records/records_fixture.h"

namespace records {
namespace {

constexpr char kMoreText[] = "* Any key for more, A ends *";  // 28 characters
constexpr char kNoSuchDayText[] = "There is no such day this month.";
// Colours as sent, against the numbers Colour gives for the same cell: white 15, yellow 14, light
// red 12, light cyan 11, light magenta 13, magenta 5, green 2. The two orders differ, so a number
// cannot be had by adding a fixed amount to the escape code.
constexpr char kWhite[] = "\x1b[1;37m";
constexpr char kYellow[] = "\x1b[1;33m";
constexpr char kLightRed[] = "\x1b[1;31m";
constexpr char kLightCyan[] = "\x1b[1;36m";
constexpr char kLightMagenta[] = "\x1b[1;35m";
constexpr char kMagenta[] = "\x1b[0;35m";
constexpr char kGreen[] = "\x1b[0;32m";

std::string Spaces(size_t n) { return std::string(n, ' '); }

// The cursor-position code of the message library.
std::string At(int row, int col) {
  // Row and column go in as raw bytes and not as digits: row 23, column 26 is the byte 23 followed
  // by the byte 26. On the line it comes out as ESC[23;26H.
  return std::string("\x1bP") + static_cast<char>(row) + static_cast<char>(col);
}

Amount Points(int64_t points) { return points * kAmountScale; }

// How often `part` occurs in `text`.
int Count(const std::string& text, const std::string& part) {
  // The search goes on one character after each hit, so overlapping hits count too.
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class StandingsTest : public testing::RecordsTest {
 protected:
  // The positions given here are repeated in the expectations: "Day:" at column 44 stands before
  // the input field at column 50, and the 28 characters from row 23, column 26 are blanked after a
  // key.
  StandingsTest() {
    // The screens of the library, each a text the tests can find.
    env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary({
        {19, "More", At(23, 26) + kMoreText},
        {26, "Champions", At(1, 29) + "CHAMPIONS FRAME" + At(7, 30) + "STANDINGS"},
        {37, "No such day", At(12, 44) + kNoSuchDayText},
        {38, "Which day", At(13, 44) + "Day:"},
    });
  }

  // A player of the month with `month` points.
  static PlayerRecord Scored(const std::string& name, int64_t month = 0) {
    PlayerRecord p = Someone(name);
    p.MonthScore = Points(month);
    return p;
  }
  // `count` players P01, P02 ..., the first with the most points.
  void AppendPlayers(int count) {
    // Names are padded to three characters and scores fall from 999, so in a new file player
    // number, record number and rank agree. The 3rd carries the same score as the month, which
    // lets one file serve the standings and the score card of that day.
    for (int i = 1; i <= count; ++i) {
      PlayerRecord p = Scored((i < 10 ? "P0" : "P") + std::to_string(i), 1000 - i);
      p.DayScore[3] = Points(1000 - i);
      Append(p);
    }
  }
  // The colour (attribute) of a local cell.
  int Colour(int row, int col) { return s.screen.At(row, col).attr; }
  // `text` written on `row` from `col` on, the rest of the row blank.
  static std::string RowOf(int col, const std::string& text) {
    // Columns count from 1: column 18 gives 17 blanks before the text. A column of 0 would wrap
    // round to a huge length, so cases that show no title must not come here.
    std::string row = Spaces(static_cast<size_t>(col - 1)) + text;
    row.resize(80, ' ');
    return row;
  }
  // The keys the caller has typed that nobody has read yet.
  size_t KeysLeft() { return env.line().input.size(); }
};

// --- the champions and the month's standings ---

TEST_F(StandingsTest, ChampionLinesAreCentredByTheLengthOfTheirTexts) {
  // A line starts at column 40 less half its length, and an exact half goes to the even number: 45
  // gives 22 and column 18, 31 gives 16 and column 24. The 27 and 30 in the sums are the fixed
  // words: "All Time Champion is " has 21 characters and " with " 6, the words for last month 24
  // and 6.
  struct Case {
    std::string all_time_name;
    int64_t all_time_points;
    std::string last_month_name;
    int64_t last_month_points;
    std::string row3, row5;
  };
  const Case cases[] = {
      // 9 + 9 + 27 = 45, half 22.5 to the even 22: column 18. 9 + 9 + 30 = 48: column 16.
      {"ANN SMITH", 1234567, "ANN SMITH", 1234567,
       RowOf(18, "All Time Champion is ANN SMITH with 1,234,567"),
       RowOf(16, "Last Months Champion is ANN SMITH with 1,234,567")},
      // Blanks around the name go. 3 + 1 + 27 = 31, half 15.5 to 16: column 24;
      // 8 + 1 + 30 = 39, half 19.5 to 20: column 20.
      {"  BOB", 0, "No Champ", 0, RowOf(24, "All Time Champion is BOB with 0"),
       RowOf(20, "Last Months Champion is No Champ with 0")},
  };
  for (const Case& c : cases) {
    ChampRecord champs = NewChampRecord(env.Now());
    champs.AllTimeName = c.all_time_name;
    champs.AllTimeScore = Points(c.all_time_points);
    champs.LastMonthName = c.last_month_name;
    champs.LastMonthScore = Points(c.last_month_points);
    StoreChamps(champs);
    // Answers the closing prompt; with no players to list there is no other question.
    env.line().Type("x");
    ShowChampions(s, r, false);
    EXPECT_EQ(Row(3), c.row3) << c.all_time_name;
    EXPECT_EQ(Row(5), c.row5) << c.last_month_name;
    EXPECT_EQ(KeysLeft(), 0u);
  }
}

TEST_F(StandingsTest, ChampionLineColours) {
  ChampRecord champs = NewChampRecord(env.Now());
  champs.AllTimeName = "ANN SMITH";
  champs.AllTimeScore = Points(1234567);
  champs.LastMonthName = "BOB";
  champs.LastMonthScore = Points(12345);
  StoreChamps(champs);
  env.line().Type("x");
  Sent();
  ShowChampions(s, r, false);
  const std::string sent = Sent();
  // Both lines are one unbroken run of bytes, so nothing may be sent between them. The colour code
  // stands before the cursor move of its text, not after it.
  EXPECT_NE(sent.find(std::string(kYellow) + "\x1b[3;18HAll Time Champion " + kLightRed + "is " +
                      kLightCyan + "ANN SMITH" + kLightRed + " with " + kLightCyan + "1,234,567" +
                      kYellow + "\x1b[5;20HLast Months Champion " + kLightRed + "is " +
                      kLightCyan + "BOB" + kLightRed + " with " + kLightCyan + "12,345"),
            std::string::npos);
  // Row 3 from column 18: the label, "is ", the name, " with ", the score.
  EXPECT_EQ(Colour(3, 18), 14);
  EXPECT_EQ(Colour(3, 35), 14);
  EXPECT_EQ(Colour(3, 36), 12);
  EXPECT_EQ(Colour(3, 39), 11);
  EXPECT_EQ(Colour(3, 48), 12);
  EXPECT_EQ(Colour(3, 54), 11);
  EXPECT_EQ(Colour(3, 62), 11);
  // The frame of the library is under them.
  EXPECT_EQ(Row(1).substr(28, 15), "CHAMPIONS FRAME");
  EXPECT_EQ(Row(7).substr(29, 9), "STANDINGS");
}

// The columns of a standings line, from 2: rank 2-7, player 8-27, month
// score 28-38, bonus 39-47, total 48-59, hands won 60-63, days played
// 64-69, today's score 70-79.
TEST_F(StandingsTest, StandingsLineColumnsColoursAndBytes) {
  // The name has 28 characters and is cut to the 20 of its column. Being champion of one day adds
  // 5,000: 1,234,567 becomes a total of 1,239,567, while the month's score is shown as stored.
  PlayerRecord p = Scored("ALEXANDRA WORTHINGTON-SMYTHE", 1234567);
  p.HandsWon = 12;
  p.DaysPlayed = 3;
  p.DayScore[25] = Points(45678);
  Append(p);
  ChampRecord champs = r.Champs;
  // The value is a record number, and 1 is the player just appended. No name is set for the day,
  // so the bonus has to go by the number.
  champs.DayChampRec[11] = 1;
  StoreChamps(champs);
  env.line().Type("x");
  Sent();
  ShowChampions(s, r, false);

  EXPECT_EQ(Row(10),
            " "
            "  1.  "
            "ALEXANDRA WORTHINGTO"
            "  1,234,567"
            "    5,000"
            "   1,239,567"
            "  12"
            "     3"
            "    45,678"
            " ");
  // Pairs of column and colour for the first and last cell of a field or group, so that a colour
  // change one cell off shows up at the edge.
  const int columns[][2] = {{2, 15},  {7, 15},  {8, 14},  {27, 14}, {28, 15}, {38, 15},
                            {39, 15}, {47, 15}, {48, 15}, {59, 15}, {60, 14}, {63, 14},
                            {64, 14}, {69, 14}, {70, 15}, {79, 15}};
  for (const auto& [col, colour] : columns) EXPECT_EQ(Colour(10, col), colour) << col;

  // The line, then at once the closing prompt.
  const std::string sent = Sent();
  // Month, bonus and total follow one white code with none between them. The closing prompt has 29
  // characters from column 25, the same number that is blanked after the key.
  EXPECT_NE(sent.find(std::string(kWhite) + "\x1b[10;2H  1.  " + kYellow +
                      "ALEXANDRA WORTHINGTO" + kWhite + "  1,234,567    5,000   1,239,567" +
                      kYellow + "  12     3" + kWhite + "    45,678" + kLightRed +
                      "\x1b[23;25H* " + kWhite + "Press " + kYellow + "Any Key " + kWhite +
                      "to continue" + kLightRed + " *"),
            std::string::npos);
  // After the key the prompt is blanked.
  EXPECT_NE(sent.find("\x1b[23;25H" + Spaces(29)), std::string::npos);
  EXPECT_EQ(Row(23), Spaces(80));
  EXPECT_EQ(KeysLeft(), 0u);
}

TEST_F(StandingsTest, StandingsRankTotalsWithBonusAndKeepRecordOrderOnTies) {
  Append(Scored("ANN", 300));
  Append(Scored("BEN", 200));    // champion of three days: 15,200 in all
  Append(Scored("CAL", 15200));  // as much as BEN, a later record
  Append(Scored("DON", 0));
  Append(Scored("EVE", 300));  // as much as ANN, a later record
  ChampRecord champs = r.Champs;
  // Three days give BEN 200 + 15,000 = 15,200, level with CAL, and he stays ahead because his
  // record comes first. By month score alone CAL would lead, so the order has to be made after the
  // bonus is added.
  champs.DayChampRec[3] = 2;
  champs.DayChampRec[7] = 2;
  champs.DayChampRec[9] = 2;
  // There are five records, so number 9 matches none of them: its bonus goes to no line, and the
  // number must not be used to reach into the list.
  champs.DayChampRec[12] = 9;  // nobody's record
  StoreChamps(champs);
  env.line().Type("x");
  ShowChampions(s, r, false);

  struct Line {
    const char* rank;
    const char* name;
    const char* month;
    const char* bonus;
    const char* total;
  };
  const Line expected[] = {{"  1.  ", "BEN", "        200", "   15,000", "      15,200"},
                           {"  2.  ", "CAL", "     15,200", "        0", "      15,200"},
                           {"  3.  ", "ANN", "        300", "        0", "         300"},
                           {"  4.  ", "EVE", "        300", "        0", "         300"},
                           {"  5.  ", "DON", "          0", "        0", "           0"}};
  for (int k = 0; k < 5; ++k) {
    const std::string row = Row(10 + k);
    // substr counts from 0, so the rank in column 2 starts at index 1.
    EXPECT_EQ(row.substr(1, 6), expected[k].rank) << k;
    EXPECT_EQ(row.substr(7, 20), expected[k].name + Spaces(20 - 3)) << k;
    EXPECT_EQ(row.substr(27, 11), expected[k].month) << k;
    EXPECT_EQ(row.substr(38, 9), expected[k].bonus) << k;
    EXPECT_EQ(row.substr(47, 12), expected[k].total) << k;
  }
  EXPECT_EQ(Row(15), Spaces(80));
}

TEST_F(StandingsTest, TodaysColumnIsTheCalendarDayEvenOnAMakeUpDay) {
  PlayerRecord p = Scored("ANN", 1332);
  // Both days have a score and the two differ, so 777 shows that the column goes by the 25th and
  // not by r.PlayDay.
  p.DayScore[25] = Points(777);
  p.DayScore[20] = Points(555);
  Append(p);
  r.PlayDay = 20;  // a make-up day is being played on the 25th
  env.line().Type("x");
  ShowChampions(s, r, false);
  EXPECT_EQ(Row(10).substr(69, 10), "       777");
}

TEST_F(StandingsTest, StandingsPagesOfTwelve) {
  struct Case {
    int players;
    int prompts;
    int last_row;  // the row of the last player on the last page
    std::string last_rank;
  };
  const Case cases[] = {{12, 0, 21, " 12.  "}, {13, 1, 10, " 13.  "}, {24, 1, 21, " 24.  "},
                        {25, 2, 10, " 25.  "}};
  // A page has the 12 rows 10 to 21, and the question comes only when a player is left for another
  // page: 12 players need none, 13 need one, 24 still one and 25 two.
  for (const Case& c : cases) {
    Forget(PlayersFile(s));
    AppendPlayers(c.players);
    // One key for each page question and one for the closing prompt.
    env.line().Type(std::string(static_cast<size_t>(c.prompts) + 1, 'x'));
    Sent();
    ShowChampions(s, r, false);
    const std::string sent = Sent();
    EXPECT_EQ(Count(sent, kMoreText), c.prompts) << c.players;
    EXPECT_EQ(Row(c.last_row).substr(1, 6), c.last_rank) << c.players;
    // The last page can be shorter than the one before, whose lines must be gone from the rows
    // below it.
    for (int row = c.last_row + 1; row <= 21; ++row) EXPECT_EQ(Row(row), Spaces(80)) << row;
    EXPECT_EQ(Count(sent, "Press "), 1) << c.players;
    EXPECT_EQ(KeysLeft(), 0u) << c.players;
  }
}

TEST_F(StandingsTest, StandingsPromptIsBlankedAndTheListRowsClearedBeforeTheNextPage) {
  AppendPlayers(13);
  env.line().Type("xx");
  Sent();
  ShowChampions(s, r, false);
  const std::string sent = Sent();
  // The library's prompt, then after the key: 28 blanks where it was, the
  // background back to black, rows 10-21 cleared, the 13th player on row 10.
  std::string next = "\x1b[23;26H" + Spaces(28) + "\x1b[40m";
  // The rows are erased one by one, which keeps the frame above row 10. Many terminals fill an
  // erased line with the current background, so the code for black has to come before the first of
  // them.
  for (int row = 10; row <= 21; ++row) next += "\x1b[" + std::to_string(row) + ";1H\x1b[K";
  next += std::string(kWhite) + "\x1b[10;2H 13.  " + kYellow + "P13";
  EXPECT_NE(sent.find("\x1b[23;26H" + std::string(kMoreText)), std::string::npos);
  EXPECT_NE(sent.find(next), std::string::npos);
  // Finding both texts does not give their order; this settles that the question came before the
  // new page.
  EXPECT_LT(sent.find(kMoreText), sent.find(next));
  EXPECT_EQ(Row(10).substr(1, 9), " 13.  P13");
  EXPECT_EQ(Row(11), Spaces(80));
}

TEST_F(StandingsTest, AStopsTheStandingsAtOncePromptKeysOfOtherSetsAreIgnored) {
  struct Case {
    std::string keys;
    bool stopped;
  };
  // "!" is no key of the question: the next one answers it.
  const Case cases[] = {{"A", true}, {"a", true}, {"!a", true},
                        {"xx", false}, {"\rx", false}, {"1x", false}};
  // A stop ends the screen without the closing prompt, so A alone is enough, while going on needs
  // a second key. Enter and 1 go on just as a letter does.
  for (const Case& c : cases) {
    Forget(PlayersFile(s));
    AppendPlayers(13);
    env.line().Type(c.keys);
    Sent();
    ShowChampions(s, r, false);
    const std::string sent = Sent();
    EXPECT_EQ(KeysLeft(), 0u) << c.keys;
    if (c.stopped) {
      EXPECT_EQ(Count(sent, "P13"), 0) << c.keys;
      EXPECT_EQ(Count(sent, "Press "), 0) << c.keys;
      // After a stop the question and the page of twelve stay on the screen as they were.
      EXPECT_EQ(Row(23).substr(25, 28), kMoreText) << c.keys;
      EXPECT_EQ(Row(21).substr(1, 9), " 12.  P12") << c.keys;
    } else {
      EXPECT_EQ(Count(sent, "P13"), 1) << c.keys;
      EXPECT_EQ(Count(sent, "Press "), 1) << c.keys;
    }
  }
}

TEST_F(StandingsTest, WithoutPlayersOnlyTheFrameAndTheClosingPrompt) {
  // An absent player file and an empty one must look alike, and drawing must not create the file.
  for (bool file_there : {false, true}) {
    Forget(PlayersFile(s));
    if (file_there) env.FileText(PlayersFile(s)) = "";
    env.line().Type("x");
    Sent();
    ShowChampions(s, r, false);
    const std::string sent = Sent();
    for (int row = 10; row <= 21; ++row) EXPECT_EQ(Row(row), Spaces(80)) << row;
    EXPECT_EQ(Count(sent, "Press "), 1);
    EXPECT_EQ(Count(sent, kMoreText), 0);
    EXPECT_EQ(env.Exists(PlayersFile(s)), file_there);
  }
}

TEST_F(StandingsTest, SaveFirstPutsTheCallersLatestScoresInTheStandings) {
  struct Case {
    bool save_first;
    const char* shown;
    int64_t on_file;
  };
  const Case cases[] = {{true, "        900", 900}, {false, "        100", 100}};
  for (const Case& c : cases) {
    Forget(PlayersFile(s));
    Append(Scored("JOHN SMITH", 100));
    Append(Scored("ANN", 50));
    NewSession("JOHN SMITH");
    // The caller is made record 1 by hand, with no lookup or visit, so the 900 points are the one
    // difference between session and file.
    r.PlayerRecNo = 1;
    r.Player = Stored(1);
    r.Player.MonthScore = Points(900);  // played since the record was written
    env.line().Type("x");
    ShowChampions(s, r, c.save_first);
    // He leads with 100 as well as with 900, so his row is the same in both cases and the score
    // tells whether the save came before the file was read.
    EXPECT_EQ(Row(10).substr(7, 10), "JOHN SMITH");
    EXPECT_EQ(Row(10).substr(27, 11), c.shown);
    EXPECT_EQ(Stored(1).MonthScore, Points(c.on_file));
    EXPECT_EQ(Stored(2).MonthScore, Points(50));
  }
}

TEST_F(StandingsTest, SaveFirstOnAMonthClosedElsewhereEndsTheSession) {
  Append(Scored("JOHN SMITH", 100));
  r.PlayerRecNo = 1;
  r.Player = Stored(1);
  r.Player.MonthScore = Points(900);
  // Another node has changed the month meanwhile.
  ChampRecord next = r.Champs;
  // The session still holds December in r.Champs while the file says January, so the save finds
  // the month closed. It comes before the drawing: the frame is not sent and the player file stays
  // as it was.
  next.LastMonthDate = "01-01-1995";
  env.FileText(ChampionsFile(s)) = next.Encode();
  const std::string before = Players();
  EXPECT_EQ(ExpectEnd([&] { ShowChampions(s, r, true); }), kMonthClosed);
  EXPECT_EQ(Players(), before);
  EXPECT_EQ(Count(Sent(), "CHAMPIONS FRAME"), 0);
}

TEST_F(StandingsTest, TheScreenIsDrawnWholeWhateverTheAbortTestWasLeftAt) {
  Append(Scored("ANN", 10));
  // With the test left on and 2 among its keys, the key typed ahead could be taken as an
  // interruption of the drawing. ShowChampions has to switch the test off before it draws.
  s.term.AbortCheck = true;
  s.term.ValidKeys = "12345";
  env.line().Type("2");  // typed ahead: it answers the closing prompt
  ShowChampions(s, r, false);
  EXPECT_FALSE(s.term.AbortCheck);
  EXPECT_EQ(Row(7).substr(29, 9), "STANDINGS");
  EXPECT_EQ(Row(10).substr(7, 3), "ANN");
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(Row(23), Spaces(80));  // the key came and the prompt went
}

// --- the score card ---

TEST_F(StandingsTest, ScoreCardAsksWithTodayFilledIn) {
  // The 5th is filled in as 05, two digits from column 50, and the first Enter takes it as it
  // stands.
  OnDay(5);
  Append(Scored("ANN"));
  env.line().Type("\r\r");  // Enter takes the day given, the 5th; a key ends the list
  Sent();
  EXPECT_TRUE(ShowScoreCard(s, r));
  const std::string sent = Sent();
  EXPECT_NE(sent.find("\x1b[13;44HDay:"), std::string::npos);
  EXPECT_NE(sent.find(std::string(kWhite) + "\x1b[40m\x1b[13;50H05"), std::string::npos);
  EXPECT_NE(sent.find("December 5th"), std::string::npos);
  EXPECT_EQ(KeysLeft(), 0u);
}

TEST_F(StandingsTest, ScoreCardFieldTakesTwoDigitsEchoedWithTheirPlace) {
  env.line().Type("x7\r\r");  // "x" is no digit; "7" replaces the 25 given
  Sent();
  EXPECT_TRUE(ShowScoreCard(s, r));
  const std::string sent = Sent();
  EXPECT_NE(sent.find("\x1b[13;50H7"), std::string::npos);
  // The refused key is not echoed. Looking through the whole output works because none of the
  // texts sent here has an x.
  EXPECT_EQ(Count(sent, "x"), 0);
  EXPECT_EQ(Row(1), RowOf(27, "* December 7th Score Card *"));
  EXPECT_EQ(KeysLeft(), 0u);
}

TEST_F(StandingsTest, ScoreCardRefusesADayOutsideTheMonth) {
  struct Case {
    int month, year;
    std::string keys;
    bool shown;
    int title_col;
    std::string title;
  };
  const Case cases[] = {
      {12, 1994, "32\r", false, 0, ""},
      {12, 1994, "0\r", false, 0, ""},
      {12, 1994, "00\r", false, 0, ""},
      {12, 1994, "\b\b\r", false, 0, ""},  // nothing left in the field
      {11, 1994, "31\r", false, 0, ""},
      {2, 1995, "29\r", false, 0, ""},
      {12, 1994, "31\r\r", true, 26, "* December 31st Score Card *"},
      {12, 1994, "1\r\r", true, 27, "* December 1st Score Card *"},
      {11, 1994, "30\r\r", true, 26, "* November 30th Score Card *"},
      {2, 1996, "29\r\r", true, 26, "* February 29th Score Card *"},
  };
  // The limit is the length of the session's month: 31 is refused in November, 29 in February 1995
  // but not in the leap year 1996. A refused day waits for no further key, so those cases end with
  // one Enter and the cases that show the card with two.
  for (const Case& c : cases) {
    OnDay(1, c.month, c.year);
    StoreChamps(NewChampRecord(env.Now()));
    // Clears the screen and puts a mark on row 1. A refusal writes its message over the screen
    // that is there, so the mark has to stay and no clear code may be sent.
    door::ShowText(s, "", 1, 1, door::kClearScreen, 0);
    door::ShowText(s, "THE MENU", 1, 1, 7, 0);
    env.line().Type(c.keys);
    Sent();
    EXPECT_EQ(ShowScoreCard(s, r), c.shown) << c.keys << " " << c.month;
    const std::string sent = Sent();
    EXPECT_EQ(KeysLeft(), 0u) << c.keys;
    if (c.shown) {
      // A title of 28 characters starts at column 40 - 14 = 26, one of 27 at 40 - 13 = 27.
      EXPECT_EQ(Row(1), RowOf(c.title_col, c.title)) << c.keys;
      EXPECT_EQ(Count(sent, kNoSuchDayText), 0);
    } else {
      EXPECT_EQ(Row(1), RowOf(1, "THE MENU")) << c.keys;
      EXPECT_EQ(Row(12).substr(43, 32), kNoSuchDayText) << c.keys;
      EXPECT_EQ(Count(sent, "Score Card *"), 0) << c.keys;
      EXPECT_EQ(Count(sent, "\x1b[2J"), 0) << c.keys;
    }
  }
}

TEST_F(StandingsTest, ScoreCardKeepsTheSessionsMonthPastMidnight) {
  // A session of the 30th of November still running on the 1st of December.
  OnDay(30, 11);
  StoreChamps(NewChampRecord(env.Now()));
  // The clock passes into December, but r.Today stays 30 and the champions record stays
  // November's. So 31 is refused, and Enter alone takes the 30th of November.
  env.SetTime(1994, 12, 1, 0, 5, 0);
  env.line().Type("31\r");
  EXPECT_FALSE(ShowScoreCard(s, r));
  env.line().Type("\r\r");
  EXPECT_TRUE(ShowScoreCard(s, r));
  EXPECT_EQ(Row(1), RowOf(26, "* November 30th Score Card *"));
}

TEST_F(StandingsTest, ScoreCardTitleAndFrame) {
  env.line().Type("3\r\r");
  Sent();
  EXPECT_TRUE(ShowScoreCard(s, r));
  // "* December 3rd Score Card *" is 27 long: column 40 - 13.
  EXPECT_EQ(Row(1), RowOf(27, "* December 3rd Score Card *"));
  EXPECT_EQ(Row(2), RowOf(16, std::string(48, '\xDF')));
  EXPECT_EQ(Row(3), RowOf(18, "Rank         Player                   Score"));
  EXPECT_EQ(Row(4), RowOf(16, std::string(48, '\xCD')));
  EXPECT_EQ(Row(21), RowOf(16, std::string(48, '\xDF')));
  // Row, column and colour. In the title, columns 27 and 28 are the first star and its blank, 29
  // to 40 the date, 41 to 52 the words and 53 the last star.
  const int cells[][3] = {{1, 27, 14}, {1, 29, 14}, {1, 40, 14}, {1, 41, 15}, {1, 52, 15},
                          {1, 53, 14}, {2, 16, 5},  {2, 63, 5},  {3, 18, 15}, {4, 16, 5},
                          {21, 16, 5}, {21, 63, 5}};
  for (const auto& [row, col, colour] : cells) EXPECT_EQ(Colour(row, col), colour) << row << "," << col;
  const std::string sent = Sent();
  // The bytes have to match exactly: yellow is sent again before the date though it is already
  // set, and the bars on rows 4 and 21 share one magenta code.
  EXPECT_NE(sent.find(std::string(kYellow) + "\x1b[1;27H* " + kYellow + "December 3rd" + kWhite +
                      " Score Card " + kYellow + "*" + kMagenta + "\x1b[2;16H" +
                      std::string(48, '\xDF') + kWhite + "\x1b[3;18HRank         Player" +
                      Spaces(19) + "Score" + kMagenta + "\x1b[4;16H" + std::string(48, '\xCD') +
                      "\x1b[21;16H" + std::string(48, '\xDF')),
            std::string::npos);
}

TEST_F(StandingsTest, ScoreCardRanksTheDayNotPlayedLastAndTiesInRecordOrder) {
  // P3 leads, then P1 and P4 level at 100 in record order, then P2 with 0 and P5 with -5. A score
  // of 0 or less reads as not played.
  const int64_t day3[] = {100, 0, 1234567, 100, -5};
  for (int i = 0; i < 5; ++i) {
    // The month's scores fall from P1 to P5 and today's rise, so a card sorted by either of them
    // would come out in another order.
    PlayerRecord p = Scored("P" + std::to_string(i + 1), 9000 - i);
    p.DayScore[3] = Points(day3[i]);
    p.DayScore[25] = Points(50000 + i);  // today: never this card's
    Append(p);
  }
  env.line().Type("3\r\r");
  Sent();
  EXPECT_TRUE(ShowScoreCard(s, r));
  EXPECT_EQ(Row(6), RowOf(18, "  1.   P3" + Spaces(22) + "     1,234,567"));
  EXPECT_EQ(Row(7), RowOf(18, "  2.   P1" + Spaces(22) + "           100"));
  EXPECT_EQ(Row(8), RowOf(18, "  3.   P4" + Spaces(22) + "           100"));
  EXPECT_EQ(Row(9), RowOf(18, "  4.   P2" + Spaces(22) + "    Not Played"));
  EXPECT_EQ(Row(10), RowOf(18, "  5.   P5" + Spaces(22) + "    Not Played"));
  EXPECT_EQ(Row(11), Spaces(80));
  // Rank 18-24, player 25-48, score 49-62.
  const int cells[][2] = {{18, 15}, {24, 15}, {25, 11}, {48, 11}, {49, 15}, {62, 15}};
  for (const auto& [col, colour] : cells) EXPECT_EQ(Colour(6, col), colour) << col;
  const std::string sent = Sent();
  EXPECT_NE(sent.find(std::string(kWhite) + "\x1b[6;18H  1.   " + kLightCyan + "P3" + Spaces(22) +
                      kWhite + "     1,234,567" + kWhite + "\x1b[7;18H  2.   "),
            std::string::npos);
  // The closing prompt, and after its key the blanks.
  EXPECT_NE(sent.find(std::string(kWhite) + "\x1b[22;26HPress any key to continue..."),
            std::string::npos);
  // The closing prompt has 28 characters, so 28 blanks from the same column remove it whole.
  EXPECT_NE(sent.find("\x1b[22;26H" + Spaces(28)), std::string::npos);
  EXPECT_EQ(Row(22), Spaces(80));
}

TEST_F(StandingsTest, ScoreCardPagesOfFourteen) {
  struct Case {
    int players;
    int prompts;
    int last_row;
    std::string last_rank;
  };
  const Case cases[] = {{14, 0, 19, " 14.   "}, {15, 1, 6, " 15.   "}, {28, 1, 19, " 28.   "},
                        {29, 2, 6, " 29.   "}};
  // A page has the 14 rows 6 to 19: 14 players need no question, 15 need one, 28 still one and 29
  // two. The keys are 3 and Enter for the day, a c for each question and one more for the closing
  // prompt.
  for (const Case& c : cases) {
    Forget(PlayersFile(s));
    AppendPlayers(c.players);
    env.line().Type("3\r" + std::string(static_cast<size_t>(c.prompts) + 1, 'c'));
    Sent();
    EXPECT_TRUE(ShowScoreCard(s, r));
    const std::string sent = Sent();
    // The bytes hold empty brackets because the letters C and A are written into them afterwards,
    // at columns 31 and 44.
    EXPECT_EQ(Count(sent, "[ ]ontinue   [ ]bort"), c.prompts) << c.players;
    EXPECT_EQ(Row(c.last_row).substr(17, 7), c.last_rank) << c.players;
    for (int row = c.last_row + 1; row <= 19; ++row) EXPECT_EQ(Row(row), Spaces(80)) << row;
    EXPECT_EQ(Count(sent, "Press any key to continue..."), 1) << c.players;
    EXPECT_EQ(KeysLeft(), 0u) << c.players;
  }
}

TEST_F(StandingsTest, ScoreCardPagePrompt) {
  AppendPlayers(15);
  // A ends the list after its first page: the 15th player and the closing prompt are not sent, so
  // no key is needed after it.
  env.line().Type("3\rA");
  Sent();
  EXPECT_TRUE(ShowScoreCard(s, r));  // stopped, and still the menu is drawn again
  EXPECT_EQ(Row(22), RowOf(28, "* [C]ontinue   [A]bort *"));
  const int cells[][2] = {{28, 13}, {29, 13}, {30, 5}, {31, 15}, {32, 5},
                          {43, 5},  {44, 15}, {45, 5}, {50, 13}, {51, 13}};
  for (const auto& [col, colour] : cells) EXPECT_EQ(Colour(22, col), colour) << col;
  const std::string sent = Sent();
  EXPECT_NE(sent.find(std::string(kLightMagenta) + "\x1b[22;28H* " + kMagenta +
                      "[ ]ontinue   [ ]bort" + kLightMagenta + " *" + kWhite + "\x1b[22;31HC" +
                      "\x1b[22;44HA"),
            std::string::npos);
  EXPECT_EQ(Count(sent, "P15"), 0);
  EXPECT_EQ(Count(sent, "Press any key"), 0);
  EXPECT_EQ(Row(19).substr(17, 10), " 14.   P14");
}

TEST_F(StandingsTest, ScoreCardNextPageBlanksThePromptAndClearsTheListRows) {
  AppendPlayers(15);
  env.line().Type("3\rcx");
  Sent();
  EXPECT_TRUE(ShowScoreCard(s, r));
  // The 28 blanks from column 26 reach to column 53 and so cover this question, which stands in
  // columns 28 to 51.
  std::string next = "\x1b[22;26H" + Spaces(28) + "\x1b[40m";
  for (int row = 6; row <= 19; ++row) next += "\x1b[" + std::to_string(row) + ";1H\x1b[K";
  next += std::string(kWhite) + "\x1b[6;18H 15.   " + kLightCyan + "P15";
  EXPECT_NE(Sent().find(next), std::string::npos);
  EXPECT_EQ(Row(6).substr(17, 10), " 15.   P15");
  EXPECT_EQ(Row(7), Spaces(80));
  EXPECT_EQ(KeysLeft(), 0u);
}

TEST_F(StandingsTest, ScoreCardWithoutPlayers) {
  env.line().Type("3\rx");
  EXPECT_TRUE(ShowScoreCard(s, r));
  // Without players the card goes straight to its closing prompt, so one key after the day is
  // enough; the bar on row 21 belongs to the frame and is drawn all the same.
  for (int row = 5; row <= 20; ++row) EXPECT_EQ(Row(row), Spaces(80)) << row;
  EXPECT_EQ(Row(21), RowOf(16, std::string(48, '\xDF')));
  EXPECT_EQ(KeysLeft(), 0u);
}

// --- the day champions of the month ---

TEST_F(StandingsTest, MonthChampsGridHasARowForEveryTwoDays) {
  // Day d stands on row 5 + (d - 1) / 2, cut to a whole number, odd days from column 2 and even
  // days from column 42: the 31st is on row 20 at the left, the 28th on row 18 at the right.
  struct Case {
    int month, year;
    int title_col;
    std::string title;
    int last_day_row, last_day_col;
    std::string last_day;
  };
  // The title is placed by "- Daily Champs For " + name + " -".
  const Case cases[] = {
      {12, 1994, 26, "- Monthly Champs For December -", 20, 2, "31st"},
      {11, 1994, 26, "- Monthly Champs For November -", 19, 42, "30th"},
      {2, 1995, 26, "- Monthly Champs For February -", 18, 42, "28th"},
      {2, 1996, 26, "- Monthly Champs For February -", 19, 2, "29th"},
      {5, 1995, 28, "- Monthly Champs For May -", 20, 2, "31st"},
  };
  // The title shown is two characters longer than the text it is placed by. For December that text
  // has 19 + 8 + 2 = 29 characters, which gives 40 - 14 = 26; for May it has 24, which gives 28.
  for (const Case& c : cases) {
    OnDay(1, c.month, c.year);
    StoreChamps(NewChampRecord(env.Now()));
    env.line().Type("x");
    ShowMonthChamps(s, r);
    EXPECT_EQ(Row(1), RowOf(c.title_col, c.title)) << c.month;
    EXPECT_EQ(Row(c.last_day_row).substr(static_cast<size_t>(c.last_day_col - 1), 4), c.last_day)
        << c.month;
    // A month with an odd number of days leaves the right half of its last row empty.
    if (c.last_day_col == 2) {
      EXPECT_EQ(Row(c.last_day_row).substr(39), Spaces(41)) << c.month;
    }
    for (int row = c.last_day_row + 1; row <= 20; ++row) EXPECT_EQ(Row(row), Spaces(80)) << row;
    EXPECT_EQ(KeysLeft(), 0u);
  }
}

TEST_F(StandingsTest, MonthChampsTitleFrameAndLegend) {
  env.line().Type("x");
  Sent();
  ShowMonthChamps(s, r);
  EXPECT_EQ(Row(2), RowOf(2, std::string(78, '\xDF')));
  EXPECT_EQ(Row(3), RowOf(3, "Day    Player                  Score    Day    Player" + Spaces(18) +
                                 "Score"));
  EXPECT_EQ(Row(4), RowOf(2, std::string(78, '\xCD')));
  EXPECT_EQ(Row(21), RowOf(2, std::string(78, '\xDF')));
  EXPECT_EQ(Row(22), RowOf(22, "* Denotes days you have not played."));
  // The legend takes row 22, so the prompt is one row lower than on the score card, and here it
  // stays on the screen after its key.
  EXPECT_EQ(Row(23), RowOf(26, "Press any key to continue..."));
  const int cells[][3] = {{1, 26, 15}, {1, 46, 15}, {1, 47, 12}, {1, 54, 12}, {1, 55, 15},
                          {1, 56, 15}, {2, 2, 13},  {2, 79, 13}, {3, 3, 14},  {4, 2, 13},
                          {21, 2, 13}, {22, 22, 2}, {22, 24, 12}, {23, 26, 15}};
  for (const auto& [row, col, colour] : cells) EXPECT_EQ(Colour(row, col), colour) << row << "," << col;
  const std::string sent = Sent();
  EXPECT_NE(sent.find(std::string(kWhite) + "\x1b[1;26H- Monthly Champs For " + kLightRed +
                      "December" + kWhite + " -" + kLightMagenta + "\x1b[2;2H" +
                      std::string(78, '\xDF')),
            std::string::npos);
  EXPECT_NE(sent.find(std::string(kGreen) + "\x1b[22;22H* " + kLightRed +
                      "Denotes days you have not played." + kWhite +
                      "\x1b[23;26HPress any key to continue..."),
            std::string::npos);
}

TEST_F(StandingsTest, MonthChampsCellsMarkTheDaysTheCallerHasNotPlayed) {
  ChampRecord champs = r.Champs;
  champs.DayChampName[1] = "ANN";
  champs.DayChampScore[1] = Points(1234);
  champs.DayChampName[10] = "ALEXANDRA WORTHINGTON-SMYTHE";
  champs.DayChampScore[10] = Points(98765);
  StoreChamps(champs);
  // The marks come from the caller's record in the session; this test has no player file. A day
  // taken up is -1 and loses its star.
  r.Player.DayDone[1] = -1;
  r.Player.DayDone[10] = -1;  // day 2 and the others not taken up
  env.line().Type("x");
  Sent();
  ShowMonthChamps(s, r);
  // Day 4, mark 3, champion 20 and score 10 make a half of 37 cells, columns 2 to 38, and three
  // blanks lead to the right half at 42. A day without a champion shows Nobody Yet with 0.
  EXPECT_EQ(Row(5), " " + std::string(" 1st") + "   " + "ANN" + Spaces(17) + "     1,234" + "   " +
                        " 2nd" + " * " + "Nobody Yet" + Spaces(10) + "         0" + "  ");
  // Index 41 is column 42: the 10th stands beside the 9th, with its champion cut to 20 characters.
  EXPECT_EQ(Row(9).substr(41, 37), "10th   ALEXANDRA WORTHINGTO    98,765");
  EXPECT_EQ(Row(9).substr(1, 7), " 9th * ");
  // Day 2-38: day, mark, champion, score; the right half from 42.
  const int cells[][2] = {{2, 15}, {5, 15},  {6, 2},  {8, 2},  {9, 11},  {28, 11}, {29, 12},
                          {38, 12}, {42, 15}, {46, 2}, {49, 11}, {69, 12}, {78, 12}};
  for (const auto& [col, colour] : cells) EXPECT_EQ(Colour(5, col), colour) << col;
  EXPECT_NE(Sent().find(std::string(kWhite) + "\x1b[5;2H 1st" + kGreen + "   " + kLightCyan +
                        "ANN" + Spaces(17) + kLightRed + "     1,234" + kWhite + "\x1b[5;42H 2nd" +
                        kGreen + " * "),
            std::string::npos);
}

TEST_F(StandingsTest, MonthChampsWaitsForOneKeyOfItsSet) {
  env.line().Type("!xy");  // "!" is ignored, "x" ends the screen
  ShowMonthChamps(s, r);
  // The screen takes one valid key and must not empty the input, so a key typed ahead is left for
  // whatever asks next.
  EXPECT_EQ(KeysLeft(), 1u);
  EXPECT_EQ(env.line().input.front(), 'y');
  EXPECT_EQ(Row(23), RowOf(26, "Press any key to continue..."));
}

// --- names as the screens show them ---

TEST_F(StandingsTest, ControlBytesInNamesAreShownAsQuestionMarks) {
  // Seven bytes, three of them control bytes. Sent as it is, the escape byte would start a command
  // on the caller's terminal. One question mark replaces one byte, so the length stays 7 and
  // centring and columns still fit.
  const std::string evil = "EV\x1bIL\x07\x7f";
  ChampRecord champs = r.Champs;
  champs.AllTimeName = evil;
  champs.DayChampName[1] = evil;
  StoreChamps(champs);
  PlayerRecord p = Scored(evil, 10);
  p.DayScore[3] = Points(10);
  Append(p);

  env.line().Type("x");
  Sent();
  ShowChampions(s, r, false);
  // 7 + 1 + 27 = 35, half 17.5 to 18: column 22.
  EXPECT_EQ(Row(3), RowOf(22, "All Time Champion is EV?IL?? with 0"));
  EXPECT_EQ(Row(10).substr(7, 8), "EV?IL?? ");
  std::string sent = Sent();
  EXPECT_EQ(Count(sent, "EV\x1b"), 0);
  // Once in the all-time champion line and once in the standings.
  EXPECT_EQ(Count(sent, "EV?IL??"), 2);

  env.line().Type("3\r\r");
  EXPECT_TRUE(ShowScoreCard(s, r));
  EXPECT_EQ(Row(6).substr(24, 8), "EV?IL?? ");
  env.line().Type("x");
  ShowMonthChamps(s, r);
  EXPECT_EQ(Row(5).substr(8, 8), "EV?IL?? ");
  sent = Sent();
  EXPECT_EQ(Count(sent, "EV\x1b"), 0);
  // Once on the score card and once among the day champions, as Sent was emptied before these two
  // screens.
  EXPECT_EQ(Count(sent, "EV?IL??"), 2);
}

}  // namespace
}  // namespace records
