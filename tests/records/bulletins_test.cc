/*
 * Checks the score bulletin in its plain and ANSI forms, first as texts made from records in
 * memory, then as files written from the records on the fake disk. Small helpers build padded
 * records and cut a text back into lines, so that expectations can be spelt out column by column.
 * Ten heading lines come first, which puts the first player at index 10 in both forms. A player's
 * place in the list, counted from 1, is the number by which the champion record names a day's
 * winner.
 */
#include "records/bulletins.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/fake_env.h"
#include "formats/text.h"
#include "records/champions.h"
#include "records/records.h"
#include "tests/door/door_fixture.h"

namespace records {
namespace {

// The colour sequences and rules are written out here byte for byte, so a changed colour or width
// in the bulletins fails a test instead of changing the expectation with it.
constexpr char kEsc = '\x1b';
constexpr char kYellow[] = "\x1b[1;33m";
constexpr char kWhite[] = "\x1b[1;37m";
constexpr char kRed[] = "\x1b[1;31m";
constexpr char kCyan[] = "\x1b[1;36m";
constexpr char kMagenta[] = "\x1b[0;35m";

const std::string kUpperHalves(79, '\xDF');
const std::string kDoubleLine(79, '\xCD');
// Five blanks and 70 dashes make 75 columns, so this rule ends short of the 79 columns of the
// other two.
const std::string kThinLine = std::string(5, ' ') + std::string(70, '\xC4');
constexpr char kHeading1[] =
    " Rank       Players            Monthly   Monthly    Total   Hands  Days  Todays";
constexpr char kHeading2[] =
    "  ##         Name               Score  +  Bonus  =  Score    Won  Played  Score";

// Amounts are held in ten-thousandths of a point: 5,000 points are stored as 50,000,000. The
// bulletins show whole points.
Amount Points(int64_t points) { return points * 10000; }

std::string Blanks(size_t n) { return std::string(n, ' '); }

// Cuts or fills to exactly `size`. It serves both for stored names of 30 characters and for the 20
// columns a name gets in the table: "BEN" becomes BEN and 17 blanks there.
std::string Pad(const std::string& text, size_t size) {
  std::string out = text.substr(0, std::min(text.size(), size));
  out.resize(size, ' ');
  return out;
}

// The lines of a bulletin, each of which must end in CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  // A text that ends in CR LF leaves `at` at its size, so no empty line is added after the last
  // one.
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at " << at;
      // Going on would add 2 to npos, which wraps round to 1 and starts the search again near the
      // beginning.
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// `text` without its colour sequences (escape, "[", up to the "m").
std::string WithoutColours(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kEsc) {
      // An escape with no "m" after it is kept as it is. The clear-screen sequence has no "m" of
      // its own, so the callers compare from the second line on.
      const size_t m = text.find('m', i);
      if (m != std::string::npos) {
        // The loop's own step then passes the "m" itself.
        i = m;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Nobody has won anything yet.
ChampRecord NoChampions() {
  // Scores and day winners keep their defaults, so the champion lines end in "with 0" and no
  // player gets a bonus until a test sets DayChampRec.
  ChampRecord c;
  c.LastMonthName = Pad("No Champ", 30);
  c.LastMonthDate = "12-01-1994";
  c.AllTimeName = Pad("Nobody", 30);
  c.AllTimeDate = "12-01-1994";
  for (int d = 1; d <= 31; ++d) c.DayChampName[d] = Pad("Nobody Yet", 30);
  c.LastMaintDay = 25;
  return c;
}

// Hands and days must fit in 16 bits, as they are cast without a check; points may go far beyond
// 32 bits.
PlayerRecord Player(const std::string& name, int64_t month_points, int hands_won = 0,
                    int days_played = 1, int64_t today_points = 0) {
  PlayerRecord p;
  p.PlayerName = Pad(name, 30);
  p.MonthScore = Points(month_points);
  p.HandsWon = static_cast<int16_t>(hands_won);
  p.DaysPlayed = static_cast<int16_t>(days_played);
  // Day 25 is the day the fixture asks for, so this is what the last column shows.
  p.DayScore[25] = Points(today_points);
  p.DayScore[24] = Points(999);  // yesterday: never shown on the 25th
  for (int d = 1; d <= 31; ++d) p.HandsAllowed[d] = 3;
  p.LastVisit = "12-25-1994";
  return p;
}

class BulletinsTest : public door::testing::DoorTest {
 protected:
  BulletinsTest() { env.SetTime(1994, 12, 25, 14, 2, 0); }

  // The day is passed in as 25 and the players in record order: the second in the list is the one
  // meant by a 2 in DayChampRec.
  BulletinTexts Texts(const ChampRecord& c, const std::vector<PlayerRecord>& players) {
    return BulletinText(s, c, players, 25);
  }
  std::vector<std::string> PlainLines(const ChampRecord& c,
                                      const std::vector<PlayerRecord>& players) {
    return Lines(Texts(c, players).plain);
  }
};

// --- the texts ---

TEST_F(BulletinsTest, PlainFileLineByLine) {
  const std::vector<std::string> lines =
      PlainLines(NoChampions(), {Player("ANN", 300), Player("BEN", 100), Player("CAL", 200)});
  // Ten heading lines, three players and the closing rule. The players are given out of order, so
  // the ranks below also show the sorting by total.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "\f");
  EXPECT_EQ(lines[1], Blanks(25) + "* Ridgecard Score Card *");
  EXPECT_EQ(lines[2], kUpperHalves);
  EXPECT_EQ(lines[3], Blanks(23) + "All Time Champion is Nobody with 0");
  EXPECT_EQ(lines[4], kThinLine);
  EXPECT_EQ(lines[5], Blanks(20) + "Last Months Champion is No Champ with 0");
  EXPECT_EQ(lines[6], kDoubleLine);
  EXPECT_EQ(lines[7], kHeading1);
  EXPECT_EQ(lines[8], kHeading2);
  EXPECT_EQ(lines[9], kDoubleLine);
  const char* ranked[][2] = {{"  1.  ", "ANN"}, {"  2.  ", "CAL"}, {"  3.  ", "BEN"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[10 + i].substr(0, 6), ranked[i][0]) << i;
    EXPECT_EQ(lines[10 + i].substr(6, 20), Pad(ranked[i][1], 20)) << i;
  }
  EXPECT_EQ(lines[13], kUpperHalves);
}

// The plain text opens with a form feed where the ANSI text clears the screen. The ANSI text has
// one line more, the colour reset after the closing rule.
TEST_F(BulletinsTest, PlainFileHasNoEscapeAndAnsiFileIsClearedAndReset) {
  ChampRecord c = NoChampions();
  // One day won puts BEN at 100 + 5,000 = 5,100, above ANN's 300, so the comparison of the two
  // forms covers a bonus and a changed order too.
  c.DayChampRec[3] = 2;
  const BulletinTexts t = Texts(c, {Player("ANN", 300, 4, 2, 50), Player("BEN", 100, 1, 1, 0)});
  EXPECT_EQ(t.plain.find(kEsc), std::string::npos);
  EXPECT_EQ(t.plain.substr(0, 3), "\f\r\n");

  const std::vector<std::string> ansi = Lines(t.ansi);
  ASSERT_EQ(ansi.size(), 14u);
  EXPECT_EQ(ansi.front(), "\x1b[2J");
  EXPECT_EQ(ansi.back(), "\x1b[0m");
  EXPECT_EQ(t.ansi.substr(t.ansi.size() - 6), "\x1b[0m\r\n");

  // Between the two, the same text as the plain file, coloured.
  const std::vector<std::string> plain = Lines(t.plain);
  ASSERT_EQ(plain.size(), 13u);
  for (size_t i = 1; i < plain.size(); ++i) EXPECT_EQ(WithoutColours(ansi[i]), plain[i]) << i;
  EXPECT_EQ(ansi[1], std::string(kYellow) + Blanks(25) + "* " + kWhite + "Ridgecard Score Card" +
                         kYellow + " *");
  EXPECT_EQ(ansi[2], kMagenta + kUpperHalves);
  EXPECT_EQ(ansi[3], Blanks(23) + kYellow + "All Time Champion " + kRed + "is " + kCyan +
                         "Nobody" + kRed + " with " + kCyan + "0");
  EXPECT_EQ(ansi[4], kMagenta + kThinLine);
  EXPECT_EQ(ansi[5], Blanks(20) + kYellow + "Last Months Champion " + kRed + "is " + kCyan +
                         "No Champ" + kRed + " with " + kCyan + "0");
  EXPECT_EQ(ansi[6], kMagenta + kDoubleLine);
  EXPECT_EQ(ansi[7], kWhite + std::string(kHeading1));
  EXPECT_EQ(ansi[8], kWhite + std::string(kHeading2));
  EXPECT_EQ(ansi[9], kMagenta + kDoubleLine);
  EXPECT_EQ(ansi[12], kMagenta + kUpperHalves);
}

// The columns of a player line, from 1: rank 1-6, name 7-26, month score
// 27-37, bonus 38-46, total 47-58, hands won 59-62, days played 63-68,
// today's score 69-78.
TEST_F(BulletinsTest, PlayerLineColumns) {
  ChampRecord c = NoChampions();
  c.DayChampRec[11] = 1;  // one day: 5,000
  const BulletinTexts t =
      Texts(c, {Player("ALEXANDRA WORTHINGTON-SMYTHE", 1234567, 12, 3, 45678)});
  const std::string line = Lines(t.plain).at(10);
  EXPECT_EQ(line,
            "  1.  "
            "ALEXANDRA WORTHINGTO"
            "  1,234,567"
            "    5,000"
            "   1,239,567"
            "  12"
            "     3"
            "    45,678");
  // The widths add up: 6 + 20 + 11 + 9 + 12 + 4 + 6 + 10 = 78. The name of 28 characters is cut to
  // its 20 columns, so it can't push the figures to the right.
  EXPECT_EQ(line.size(), 78u);
  // Each column brings its own colour sequence even when the colour stays the same, hence the
  // white repeated before the bonus and the total.
  EXPECT_EQ(Lines(t.ansi).at(10), std::string(kWhite) + "  1.  " + kYellow +
                                      "ALEXANDRA WORTHINGTO" + kWhite + "  1,234,567" + kWhite +
                                      "    5,000" + kWhite + "   1,239,567" + kYellow + "  12" +
                                      kYellow + "     3" + kWhite + "    45,678");
}

TEST_F(BulletinsTest, NoPointsAndValuesWiderThanTheirColumns) {
  // 123,456,789,012 takes 15 characters in a column of 11, so all that follows on that line moves
  // right. The whole line is compared, since fixed offsets would no longer hit the columns.
  const std::vector<std::string> lines =
      PlainLines(NoChampions(), {Player("ANN", 0, 0, 0, 0),
                                 Player("BIG", 123456789012, 12345, 30, 9876543210)});
  // A value longer than its column is written in full, without blanks.
  EXPECT_EQ(lines.at(10), "  1.  " + Pad("BIG", 20) + "123,456,789,012" + "        0" +
                              "123,456,789,012" + "12345" + "    30" + "9,876,543,210");
  EXPECT_EQ(lines.at(11), "  2.  " + Pad("ANN", 20) + Blanks(10) + "0" + Blanks(8) + "0" +
                              Blanks(11) + "0" + "   0" + "     0" + Blanks(9) + "0");
}

TEST_F(BulletinsTest, DayChampionOfFourDaysHasTwentyThousandBonus) {
  ChampRecord c = NoChampions();
  for (int d : {2, 9, 10, 24}) c.DayChampRec[d] = 2;
  c.DayChampRec[12] = 0;  // a tied day: nobody's
  const std::vector<std::string> lines =
      PlainLines(c, {Player("ANN", 30000), Player("BEN", 12345)});
  // BEN's 12,345 and 20,000 put him above ANN's 30,000.
  EXPECT_EQ(lines.at(10).substr(6, 20), Pad("BEN", 20));
  // Offsets count from 0, so 26, 37 and 46 are columns 27, 38 and 47: month score, bonus and
  // total.
  EXPECT_EQ(lines.at(10).substr(26, 11), "     12,345");
  EXPECT_EQ(lines.at(10).substr(37, 9), "   20,000");
  EXPECT_EQ(lines.at(10).substr(46, 12), "      32,345");
  EXPECT_EQ(lines.at(11).substr(6, 20), Pad("ANN", 20));
  EXPECT_EQ(lines.at(11).substr(37, 9), "        0");
  EXPECT_EQ(lines.at(11).substr(46, 12), "      30,000");
}

TEST_F(BulletinsTest, TwelvePlayersListTheTopTenEqualTotalsInRecordOrder) {
  ChampRecord c = NoChampions();
  // Record 8 is P08: 15,000 and one day's 5,000 make 20,000, level with P03, P07 and P12.
  c.DayChampRec[20] = 8;
  const int64_t points[] = {10000, 30000, 20000, 30000, 1000, 40000,
                            20000, 15000, 2000,  25000, 500,  20000};
  std::vector<PlayerRecord> players;
  for (int i = 0; i < 12; ++i)
    players.push_back(Player("P" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1),
                             points[i]));
  const std::vector<std::string> lines = PlainLines(c, players);
  // Ten heading lines, ten players and the closing rule. P05 with 1,000 and P11 with 500 are the
  // two left out.
  ASSERT_EQ(lines.size(), 10u + 10u + 1u);
  // P08 reaches 20,000 with his bonus and comes after P03 and P07.
  const char* order[] = {"P06", "P02", "P04", "P10", "P03", "P07", "P08", "P12", "P01", "P09"};
  const char* ranks[] = {"  1.  ", "  2.  ", "  3.  ", "  4.  ", "  5.  ",
                         "  6.  ", "  7.  ", "  8.  ", "  9.  ", " 10.  "};
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(lines[10 + i].substr(0, 6), ranks[i]) << i;
    EXPECT_EQ(lines[10 + i].substr(6, 20), Pad(order[i], 20)) << i;
  }
  EXPECT_EQ(lines[20], kUpperHalves);
}

// One champion line: the stored name and points go in, the indent and the words are what should
// come out.
struct ChampionLineCase {
  bool all_time;  // line 4; otherwise last month's, line 6
  const char* stored_name;
  int64_t points;
  size_t blanks;
  const char* text;  // after the blanks
};

// The indent is 40 less half the text's length, a half going to the even neighbour. The cases tell
// this from other roundings: 35 / 2 cut to 17 would give 23 blanks, not 22, and 18.5 rounded up to
// 19 would give 21, not 22.
TEST_F(BulletinsTest, ChampionLinesAreCentred) {
  const ChampionLineCase cases[] = {
      // 6 + 1 + 27 = 34: 40 - 17.
      {true, "Nobody", 0, 23, "All Time Champion is Nobody with 0"},
      // 6 + 2 + 27 = 35: 40 - 17.5, which goes to 18, the even neighbour.
      {true, "Nobody", 10, 22, "All Time Champion is Nobody with 10"},
      // 6 + 5 + 27 = 38: 40 - 19.
      {true, "Nobody", 1000, 21, "All Time Champion is Nobody with 1,000"},
      // Trimmed at both ends: 10 + 9 + 27 = 46.
      {true, "  JOHN SMITH", 1234567, 17, "All Time Champion is JOHN SMITH with 1,234,567"},
      // 8 + 1 + 30 = 39: 40 - 19.5, which goes to 20.
      {false, "No Champ", 0, 20, "Last Months Champion is No Champ with 0"},
      // 4 + 3 + 30 = 37: 40 - 18.5, which goes to 18.
      {false, "JOHN", 100, 22, "Last Months Champion is JOHN with 100"},
  };
  for (const ChampionLineCase& c : cases) {
    ChampRecord champs = NoChampions();
    (c.all_time ? champs.AllTimeName : champs.LastMonthName) = Pad(c.stored_name, 30);
    (c.all_time ? champs.AllTimeScore : champs.LastMonthScore) = Points(c.points);
    // The champion lines belong to the heading, so they come out without any player as well.
    const std::vector<std::string> lines = PlainLines(champs, {});
    EXPECT_EQ(lines.at(c.all_time ? 3 : 5), Blanks(c.blanks) + c.text) << c.text;
  }
}

// --- the files ---

class WriteBulletinsTest : public BulletinsTest {
 protected:
  // Puts both record files on the fake disk, the player records end to end with ANN as record 1
  // and BEN as record 2. BEN's four days won bring him to 32,345, past ANN's 30,000, so the file's
  // order differs from the records'.
  WriteBulletinsTest() {
    s.settings.TextBulletin = "bulletins/RIDGE.TXT";
    s.settings.AnsiBulletin = "bulletins/RIDGE.ANS";
    r.Today = 25;
    ChampRecord c = NoChampions();
    c.AllTimeName = Pad("  JOHN SMITH", 30);
    c.AllTimeScore = Points(1234567);
    for (int d : {1, 2, 3, 4}) c.DayChampRec[d] = 2;
    env.FileText("RIDGE-C.CHP") = c.Encode();
    env.FileText("RIDGE-C.DAT") =
        Player("ANN", 30000, 5, 2, 700).Encode() + Player("BEN", 12345, 3, 4, 1500).Encode();
  }

  // A missing file counts as a failure and reads as empty, so FileText is asked only for a file
  // that is there.
  std::string Bytes(const std::string& name) {
    EXPECT_TRUE(env.Exists(name)) << name;
    return env.Exists(name) ? env.FileText(name) : std::string();
  }

  // A bulletin is built under its final name with ".new" and the node number added. This looks for
  // such leftovers of node 1 and of a node without a number.
  void ExpectNoneBuilding() {
    for (const char* node : {"", "1"}) {
      EXPECT_FALSE(env.Exists(std::string("bulletins/RIDGE.TXT.new") + node));
      EXPECT_FALSE(env.Exists(std::string("bulletins/RIDGE.ANS.new") + node));
    }
  }

  // Only Today is filled in; the names and scores the tests expect are those in the two files.
  Records r;
};

// The two bulletins go together: one path left empty stops the other from being written as well,
// and no copy is even begun.
TEST_F(WriteBulletinsTest, NeitherIsWrittenWhenEitherPathIsEmpty) {
  const std::pair<const char*, const char*> paths[] = {
      {"bulletins/RIDGE.TXT", ""}, {"", "bulletins/RIDGE.ANS"}, {"", ""}};
  for (const auto& [text, ansi] : paths) {
    s.settings.TextBulletin = text;
    s.settings.AnsiBulletin = ansi;
    WriteBulletins(s, r);
    EXPECT_FALSE(env.Exists("bulletins/RIDGE.TXT")) << text << "|" << ansi;
    EXPECT_FALSE(env.Exists("bulletins/RIDGE.ANS")) << text << "|" << ansi;
    ExpectNoneBuilding();
  }
}

TEST_F(WriteBulletinsTest, WritesBothFromTheRecordsOnDisk) {
  WriteBulletins(s, r);
  const std::vector<std::string> plain = Lines(Bytes("bulletins/RIDGE.TXT"));
  ASSERT_EQ(plain.size(), 13u);
  EXPECT_EQ(plain[0], "\f");
  EXPECT_EQ(plain[3], Blanks(17) + "All Time Champion is JOHN SMITH with 1,234,567");
  // BEN, champion of four days: 12,345 + 20,000; today's score of the 25th.
  EXPECT_EQ(plain[10], "  1.  " + Pad("BEN", 20) + "     12,345" + "   20,000" +
                           "      32,345" + "   3" + "     4" + "     1,500");
  EXPECT_EQ(plain[11], "  2.  " + Pad("ANN", 20) + "     30,000" + "        0" +
                           "      30,000" + "   5" + "     2" + "       700");
  EXPECT_EQ(plain[12], kUpperHalves);

  const std::string ansi = Bytes("bulletins/RIDGE.ANS");
  // Four bytes of clear-screen sequence and CR LF; the reset at the end is just as long.
  EXPECT_EQ(ansi.substr(0, 6), "\x1b[2J\r\n");
  EXPECT_EQ(ansi.substr(ansi.size() - 6), "\x1b[0m\r\n");
  const std::vector<std::string> ansi_lines = Lines(ansi);
  ASSERT_EQ(ansi_lines.size(), 14u);
  for (size_t i = 1; i < plain.size(); ++i)
    EXPECT_EQ(WithoutColours(ansi_lines[i]), plain[i]) << i;
  ExpectNoneBuilding();
}

TEST_F(WriteBulletinsTest, WrittenFilesReplaceTheOldOnes) {
  // The old files are far longer than the new ones, which stay well under 5,000 bytes, so a tail
  // left by writing over them in place would be found.
  env.FileText("bulletins/RIDGE.TXT") = std::string(5000, '\x01');
  env.FileText("bulletins/RIDGE.ANS") = std::string(5000, '\x02');
  WriteBulletins(s, r);
  const std::string plain = Bytes("bulletins/RIDGE.TXT");
  const std::string ansi = Bytes("bulletins/RIDGE.ANS");
  EXPECT_EQ(plain.find('\x01'), std::string::npos);
  EXPECT_EQ(ansi.find('\x02'), std::string::npos);
  // 13 lines: the header's 10, two players and the closing rule.
  EXPECT_EQ(Lines(plain).size(), 13u);
  // The closing rule's 79 characters and CR LF are the last 81 bytes: nothing follows them.
  EXPECT_EQ(plain.substr(plain.size() - 81), kUpperHalves + "\r\n");
  EXPECT_EQ(ansi.substr(ansi.size() - 6), "\x1b[0m\r\n");
  ExpectNoneBuilding();
}

TEST_F(WriteBulletinsTest, ControlCharactersInNamesAreQuestionMarks) {
  // A name from a drop file could carry an escape sequence or a line end
  // into every reader's screen.
  ChampRecord champs = NewChampRecord(env.Now());
  champs.AllTimeName = formats::Padded("EVIL\x1b[2J\r\nNAME", kNameSize);
  std::vector<PlayerRecord> players(1);
  players[0].PlayerName = formats::Padded("BAD\x1b[5mGUY\a", kNameSize);
  players[0].MonthScore = PointsAmount(10);
  // The texts are made straight from these records; the files set up by the fixture play no part.
  const BulletinTexts texts = BulletinText(s, champs, players, 1);
  EXPECT_EQ(texts.plain.find('\x1b'), std::string::npos);
  EXPECT_EQ(texts.plain.find('\a'), std::string::npos);
  // One question mark stands for each control byte, so CR LF gives two. The printable rest of the
  // sequence, "[2J", stays and is harmless as text without its escape.
  EXPECT_NE(texts.plain.find("EVIL?[2J??NAME"), std::string::npos);
  EXPECT_NE(texts.plain.find("BAD?[5mGUY?"), std::string::npos);
  // The ANSI text has escapes of its own, so only the sequence from the name can be searched for.
  EXPECT_EQ(texts.ansi.find("\x1b[5m"), std::string::npos);
  EXPECT_EQ(Lines(texts.plain).size(), 12u);  // no line end from a name
}

// The node number from the caller's data ends the name of the copy being built, so two nodes
// writing at once don't share one.
TEST_F(WriteBulletinsTest, EachNodeBuildsItsOwnCopy) {
  s.caller.NodeNumber = "7";
  // Another node's copy under way is not touched.
  env.FileText("bulletins/RIDGE.TXT.new1") = "node 1 is writing this";
  WriteBulletins(s, r);
  EXPECT_EQ(Bytes("bulletins/RIDGE.TXT.new1"), "node 1 is writing this");
  // Node 7's own copy is gone once the bulletin is in place. ExpectNoneBuilding would fail here,
  // as node 1's copy is meant to stay.
  EXPECT_FALSE(env.Exists("bulletins/RIDGE.TXT.new7"));
  EXPECT_EQ(Lines(Bytes("bulletins/RIDGE.TXT")).size(), 13u);
}

// A missing players file counts as no players, not as a reason to skip the bulletin. The champion
// record still names record 2 for four days, which adds no line.
TEST_F(WriteBulletinsTest, NoPlayersFileGivesAnEmptyTable) {
  env.Remove("RIDGE-C.DAT");
  WriteBulletins(s, r);
  const std::vector<std::string> plain = Lines(Bytes("bulletins/RIDGE.TXT"));
  // Ten heading lines and the closing rule, which follows directly on the double line under the
  // column titles.
  ASSERT_EQ(plain.size(), 11u);
  EXPECT_EQ(plain[9], kDoubleLine);
  EXPECT_EQ(plain[10], kUpperHalves);
}

}  // namespace
}  // namespace records
