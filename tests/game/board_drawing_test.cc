/*
 * Draws the pieces of the card board on a test session and checks them twice: as the exact bytes
 * sent to the caller and as the cells of the local screen. The fixture lays out a hand with a
 * known deck. A test changes the table or the records, calls a drawing function and compares what
 * Sent() gives with a text built from the escape strings below. Sent() also empties what it
 * returns, so each comparison covers only the drawing since the last call. The tests of play first
 * let the game logic change the table and scores, then hand its result to ShowPlay, which draws
 * it.
 */
#include "game/board_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "door/session.h"
#include "formats/message_file.h"
#include "game/card_table.h"
#include "records/layouts.h"
#include "records/records.h"
#include "tests/door/door_fixture.h"

namespace game {
namespace {

using records::PointsAmount;

// What the caller's terminal is sent, written out by hand.
std::string At(int row, int col) {
  // Rows and columns count from 1, row first, as the terminal's cursor command takes them.
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}
// The 0 in the dark colours resets every attribute, the background too, so a background code has
// to follow them. The 1 of the bright colours only adds to what is set, which is why "BONUS" can
// follow "$1000" on magenta without naming magenta again.
const std::string kBlackFg = "\x1b[0;30m";
const std::string kRedFg = "\x1b[0;31m";
const std::string kMagentaFg = "\x1b[0;35m";
const std::string kDarkGreyFg = "\x1b[1;30m";
const std::string kLightRedFg = "\x1b[1;31m";
const std::string kLightGreenFg = "\x1b[1;32m";
const std::string kYellowFg = "\x1b[1;33m";
const std::string kWhiteFg = "\x1b[1;37m";
// A background code leaves the foreground as it was. Blanks sent after one of these therefore keep
// the last text colour in their local attribute, and the tests expect 0x00, 0x07 or 0x0F for them
// accordingly.
const std::string kOnBlack = "\x1b[40m";
const std::string kOnMagenta = "\x1b[45m";
const std::string kOnGrey = "\x1b[47m";
// Byte DC is the lower half block of the PC character set; five of them make the top edge of a
// card, in the line above its face.
const std::string kEdge(5, '\xdc');
const std::string kFive(5, ' ');

// Attributes of the local screen: background * 16 + foreground.
constexpr int kRedOnGrey = 0x74;
constexpr int kBlackOnGrey = 0x70;
// 0x78 is 7 * 16 + 8: bright black, shown as dark grey, on grey.
constexpr int kDarkGreyOnGrey = 0x78;

// Every test starts on day 3 with an unshuffled deck, the hand dealt and the first stock card, the
// jack of clubs, on the pile. Tests that need another position overwrite the table's fields
// directly.
class BoardDrawingTest : public door::testing::DoorTest {
 protected:
  // The deck has to be filled before StartHand and the stock card turned after it. Position p
  // holds card value p, thirteen to a suit from the two up to the ace: 1 is the two of hearts, 18
  // the six of diamonds, 35 the ten of clubs, 52 the ace of spades.
  BoardDrawingTest() {
    env.SetTime(1994, 12, 3, 12, 0, 0);
    // Day 3 is the index that most tests use in the per-day arrays of the player.
    r.Today = r.PlayDay = 3;
    for (int p = 1; p <= 52; ++p) t.Deck[p] = CardOf(p, false);
    StartHand(t);
    TurnStockCard(t);
    // Throws away what was sent so far, so that a test's first comparison holds its own drawing
    // alone.
    Sent();
  }

  // Switching the terminal is not enough: each card carries its own colour, set when it was made,
  // so the deck is recoloured too. Nothing here switches back, so loops over both modes must run
  // the colour case first.
  void Mono() {
    s.term.graphics = door::GraphicsMode::kMono;
    for (int p = 1; p <= 52; ++p) t.Deck[p].Colour = CardOf(p, true).Colour;
  }

  // Replaces the whole message library of the session, so one call has to name every entry a test
  // needs.
  void Library(const std::vector<formats::LibraryEntry>& entries) {
    env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary(entries);
  }

  // Fills `rows` rows of `cols` cells from (row, col) with x in yellow on blue.
  void Fill(int row, int col, int rows, int cols) {
    // Writes to the local screen alone and sends the caller nothing, so the expected text is not
    // affected. Any x left afterwards marks a cell the drawing did not touch.
    for (int y = row; y < row + rows; ++y)
      for (int x = col; x < col + cols; ++x) s.screen.Set(y, x, platform::Cell{'x', 0x1E});
  }

  // The local cells from (row, col) on hold `text`, each in `attr`.
  void ExpectCells(int row, int col, std::string_view text, int attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int x = col + static_cast<int>(i);
      // Cells are compared one at a time so that a failure names its row and column.
      const platform::Cell& cell = s.screen.At(row, x);
      // The cast matters for bytes above 127, such as the edge's DC, which would be negative where
      // char is signed.
      EXPECT_EQ(cell.ch, static_cast<unsigned char>(text[i])) << "at " << row << "," << x;
      EXPECT_EQ(cell.attr, attr) << "at " << row << "," << x;
    }
  }

  // The deck counts from 1. Cards 1 to 35 are the tableau, five rows of seven from the back to the
  // front; 36 to 52 are the stock. StockTop is the last stock card turned, so 52 - StockTop cards
  // are left.
  Table t;
  records::Records r;
};

// --- card faces ------------------------------------------------------------

TEST_F(BoardDrawingTest, KingOfHeartsInColourAndInMonochrome) {
  struct Case {
    bool mono;
    std::string face_fg;
    int face_attr;
  } cases[] = {{false, kRedFg, kRedOnGrey}, {true, kBlackFg, kBlackOnGrey}};
  for (const Case& c : cases) {
    if (c.mono) Mono();
    // The row given is that of the face's first line; the edge goes one line above it, here to row
    // 14. In monochrome only the face turns black, the edge stays dark grey.
    DrawCard(s, t, 12, 15, 37, {.edge = true});  // value 12: the king of hearts
    EXPECT_EQ(Sent(), kDarkGreyFg + kOnGrey + At(14, 37) + kEdge +              //
                          c.face_fg + kOnGrey + At(15, 37) + "K\x03   " +       //
                          c.face_fg + kOnGrey + At(16, 37) + "  \x03  " +       //
                          c.face_fg + kOnGrey + At(17, 37) + "   \x03K")
        << c.mono;
    ExpectCells(14, 37, kEdge, kDarkGreyOnGrey);
    ExpectCells(15, 37, "K\x03   ", c.face_attr);
    ExpectCells(16, 37, "  \x03  ", c.face_attr);
    ExpectCells(17, 37, "   \x03K", c.face_attr);
  }
}

TEST_F(BoardDrawingTest, TenOfClubs) {
  // Row 6 is where the edge would go, so the marks there prove that none is drawn without the
  // option.
  Fill(6, 49, 1, 5);
  DrawCard(s, t, 35, 7, 49);  // value 35: the ten of clubs
  EXPECT_EQ(Sent(), kBlackFg + kOnGrey + At(7, 49) + "T\x05   " +  //
                        kBlackFg + kOnGrey + At(8, 49) + "  \x05  " +  //
                        kBlackFg + kOnGrey + At(9, 49) + "   \x05T");
  ExpectCells(6, 49, "xxxxx", 0x1E);  // no edge
  ExpectCells(7, 49, "T\x05   ", kBlackOnGrey);
  ExpectCells(8, 49, "  \x05  ", kBlackOnGrey);
  ExpectCells(9, 49, "   \x05T", kBlackOnGrey);
}

TEST_F(BoardDrawingTest, AnUncoveredCardKeepsItsTopLineAndBlanksWhatLayInFront) {
  Fill(10, 43, 8, 5);
  // The first line, row 11, was visible all along and is skipped. The card in front had its edge
  // on row 12 and its face on rows 13 to 15, so rows 12 and 13 get this card's other two lines and
  // rows 14 to 16 are blanked.
  DrawCard(s, t, 43, 11, 43, {.uncover = true});  // value 43: the five of spades
  EXPECT_EQ(Sent(), kBlackFg + kOnGrey + At(12, 43) + "  \x06  " +  //
                        kBlackFg + kOnGrey + At(13, 43) + "   \x06" "5" +  //
                        kOnBlack + At(14, 43) + kFive +                 //
                        At(15, 43) + kFive + At(16, 43) + kFive);
  ExpectCells(10, 43, "xxxxx", 0x1E);
  ExpectCells(11, 43, "xxxxx", 0x1E);
  ExpectCells(12, 43, "  \x06  ", kBlackOnGrey);
  // The literal is split because a hex escape takes in every hex digit after it: "\x065" would be
  // one character. The same goes for 3, 4, A and D elsewhere, while T, J, Q and K can follow
  // directly.
  ExpectCells(13, 43, "   \x06" "5", kBlackOnGrey);
  // The blanks keep the black foreground of the card, hence attribute 0x00.
  for (int row = 14; row <= 16; ++row) ExpectCells(row, 43, kFive, 0x00);
  ExpectCells(17, 43, "xxxxx", 0x1E);
}

// --- the tableau -------------------------------------------------------------

// Column 2 holds its four back cards, every other column is empty, the
// stock is used up.
TEST_F(BoardDrawingTest, RedrawWithEmptyColumns) {
  // Leaves cards 2, 9, 16 and 23 unplayed. Column 2 is every seventh card from 2 on, and 30 is its
  // front card.
  for (int k = 1; k <= 35; ++k) t.Deck[k].Played = ColumnOf(k) != 2 || k == 30;
  // With no stock left, the place of the stock at column 51 is blanked instead of getting its
  // picture.
  t.StockTop = 52;
  DealCards(s, t);

  // The marker takes the three lines a card at the back would have, rows 7 to 9, the third of them
  // blank.
  auto marker = [](int col) {
    return kYellowFg + kOnMagenta + At(7, col) + "$1000" + kWhiteFg + At(8, col) + "BONUS" +
           kOnBlack + At(9, col) + kFive;
  };
  auto face = [](int row, const std::string& text) {
    return kRedFg + kOnGrey + At(row, 43) + text;
  };
  auto edge = [](int row) { return kDarkGreyFg + kOnGrey + At(row, 43) + kEdge; };
  // The columns are drawn from left to right, then the stock. The notice is wiped last: "Dealing
  // Cards" and the dots are 13 + 3 characters, so 16 blanks cover it.
  const std::string expected =
      kWhiteFg + kOnBlack + At(20, 10) + "Dealing Cards" + kMagentaFg + "..." +  //
      marker(37) +
      // Column 2: the three of hearts at the back, no edge; the ten of hearts
      // and the four of diamonds with theirs; the jack of diamonds without,
      // its front card being played.
      face(7, "3\x03   ") + face(8, "  \x03  ") + face(9, "   \x03" "3") +                 //
      edge(8) + face(9, "T\x03   ") + face(10, "  \x03  ") + face(11, "   \x03T") +    //
      edge(10) + face(11, "4\x04   ") + face(12, "  \x04  ") + face(13, "   \x04" "4") +  //
      face(13, "J\x04   ") + face(14, "  \x04  ") + face(15, "   \x04J") +             //
      marker(49) + marker(55) + marker(61) + marker(67) + marker(73) +                 //
      At(19, 51) + kFive + At(20, 51) + kFive + At(21, 51) + kFive +                   //
      At(20, 10) + std::string(16, ' ');
  EXPECT_EQ(Sent(), expected);

  // The empty column 3: its marker and nothing else.
  ExpectCells(7, 49, "$1000", 0x5E);
  // 0x5E and 0x5F are yellow (14) and white (15) on magenta (5); the blank line below keeps the
  // white on black, 0x0F.
  ExpectCells(8, 49, "BONUS", 0x5F);
  ExpectCells(9, 49, kFive, 0x0F);
  for (int row = 10; row <= 17; ++row) ExpectCells(row, 49, kFive, 0x07);
  // Column 2: the four of diamonds shows its middle line above the jack.
  ExpectCells(7, 43, "3\x03   ", kRedOnGrey);
  // Each card is drawn whole and the next one over it: the ten's edge replaces the middle line of
  // the three, and the ten's first line its last.
  ExpectCells(8, 43, kEdge, kDarkGreyOnGrey);
  ExpectCells(9, 43, "T\x03   ", kRedOnGrey);
  ExpectCells(10, 43, kEdge, kDarkGreyOnGrey);
  ExpectCells(11, 43, "4\x04   ", kRedOnGrey);
  ExpectCells(12, 43, "  \x04  ", kRedOnGrey);
  ExpectCells(13, 43, "J\x04   ", kRedOnGrey);
  ExpectCells(14, 43, "  \x04  ", kRedOnGrey);
  ExpectCells(15, 43, "   \x04J", kRedOnGrey);
  ExpectCells(20, 10, std::string(16, ' '), 0x0F);
}

TEST_F(BoardDrawingTest, AFreshDealDrawsEveryCardOverTheOneBehindAndTheStock) {
  // Entry 29 puts a picture at row 19, column 51.
  Library({{29, "", "\x1bP\x13\x33#####"}});
  DealCards(s, t);
  for (int c = 1; c <= 7; ++c) {
    const int col = 37 + 6 * (c - 1);
    // Edges on rows 8, 10, 12 and 14 cover all but the top line of the card behind.
    for (int row = 8; row <= 14; row += 2) ExpectCells(row, col, kEdge, kDarkGreyOnGrey);
  }
  // Card k has its first line on row 7 + 2 * ((k - 1) / 7), in column 37 + 6 * ((k - 1) % 7). For
  // 12 that is row 9, column 61.
  ExpectCells(7, 37, "2\x03   ", kRedOnGrey);     // 1: the two of hearts
  ExpectCells(7, 73, "8\x03   ", kRedOnGrey);     // 7: the eight of hearts
  ExpectCells(9, 61, "K\x03   ", kRedOnGrey);     // 12: the king of hearts
  ExpectCells(11, 55, "6\x04   ", kRedOnGrey);    // 18: the six of diamonds
  ExpectCells(15, 37, "4\x05   ", kBlackOnGrey);  // 29: the four of clubs
  ExpectCells(16, 37, "  \x05  ", kBlackOnGrey);
  ExpectCells(17, 37, "   \x05" "4", kBlackOnGrey);
  ExpectCells(15, 73, "T\x05   ", kBlackOnGrey);  // 35: the ten of clubs
  ExpectCells(17, 73, "   \x05T", kBlackOnGrey);
  // Row() gives a string that counts from 0, so screen column 51 is index 50.
  EXPECT_EQ(Row(19).substr(50, 5), "#####");
  EXPECT_EQ(Row(20).substr(9, 16), std::string(16, ' '));
}

// --- counters and fields -----------------------------------------------------

TEST_F(BoardDrawingTest, StockCountFromTenToNineInColourAndInMonochrome) {
  struct Case {
    bool mono;
    std::string bg;
    int attr;
  } cases[] = {{false, kOnMagenta, 0x5F}, {true, kOnBlack, 0x0F}};
  for (const Case& c : cases) {
    if (c.mono) Mono();
    // 52 - 42 leaves 10 cards, the last count of two digits.
    t.StockTop = 42;
    ShowStockCount(s, t);
    EXPECT_EQ(Sent(), kWhiteFg + c.bg + At(21, 45) + "10") << c.mono;
    ExpectCells(21, 45, "10", c.attr);
    // The count is padded to two characters; without the blank, the 0 of the old 10 would stay and
    // the 9 read as 90.
    t.StockTop = 43;
    ShowStockCount(s, t);
    EXPECT_EQ(Sent(), kWhiteFg + c.bg + At(21, 45) + "9 ") << c.mono;
    ExpectCells(21, 45, "9 ", c.attr);
  }
  // The last case left the terminal in monochrome, so the background is still black here.
  t.StockTop = 36;
  ShowStockCount(s, t);
  EXPECT_EQ(Sent(), kWhiteFg + kOnBlack + At(21, 45) + "16");
}

TEST_F(BoardDrawingTest, MoneyFields) {
  struct Case {
    int64_t points;
    const char* field;
  } cases[] = {{0, "         0"},       {999, "       999"},    {1000, "     1,000"},
               {15500, "    15,500"},   {123456, "   123,456"}, {1234500, " 1,234,500"},
               {99999999, "99,999,999"}};
  // The field is ten characters wide and aligned to the right; 99,999,999 just fills it.
  for (const Case& c : cases) EXPECT_EQ(MoneyField(PointsAmount(c.points)), c.field);
}

TEST_F(BoardDrawingTest, ScoresLeaveNoStaleDigitsInColourAndInMonochrome) {
  for (bool mono : {false, true}) {
    if (mono) Mono();
    ShowScores(s, PointsAmount(15500), PointsAmount(1234500));
    EXPECT_EQ(Sent(), kBlackFg + kOnGrey + At(10, 20) + "    15,500" + At(12, 20) + " 1,234,500")
        << mono;
    ExpectCells(10, 20, "    15,500", kBlackOnGrey);
    ExpectCells(12, 20, " 1,234,500", kBlackOnGrey);
    // The shorter amounts come second on purpose: the leading blanks of the field have to cover
    // the digits of 15,500 and 1,234,500.
    ShowScores(s, PointsAmount(900), PointsAmount(15500));
    EXPECT_EQ(Sent(), kBlackFg + kOnGrey + At(10, 20) + "       900" + At(12, 20) + "    15,500")
        << mono;
    ExpectCells(10, 20, "       900", kBlackOnGrey);
    ExpectCells(12, 20, "    15,500", kBlackOnGrey);
  }
}

TEST_F(BoardDrawingTest, ScoresOfTheRecordsAddTheChampionBonusToTheMonth) {
  // The day played differs from Today, which is still 3. The score shown must be the 2,300 of day
  // 5, not the 700 of day 3, and the month is 20,000 + 10,000 of bonus.
  r.PlayDay = 5;
  r.Player.DayScore[5] = PointsAmount(2300);
  r.Player.DayScore[3] = PointsAmount(700);
  r.Player.MonthScore = PointsAmount(20000);
  r.BonusTotal = PointsAmount(10000);
  ShowScores(s, r);
  EXPECT_EQ(Sent(), kBlackFg + kOnGrey + At(10, 20) + "     2,300" + At(12, 20) + "    30,000");
}

TEST_F(BoardDrawingTest, HandCountsLeaveNoStaleDigits) {
  r.Player.HandsPlayed[3] = 10;
  r.Player.HandsAllowed[3] = 10;
  r.Player.HandsPlayed[8] = 1;
  r.Player.HandsAllowed[8] = 3;
  ShowHandCount(s, r);
  EXPECT_EQ(Sent(), kWhiteFg + kOnMagenta + At(23, 61) + "10" + At(23, 66) + "10");
  // Moving to day 8 turns both counts from two digits to one, so each needs its trailing blank.
  r.PlayDay = 8;
  ShowHandCount(s, r);
  EXPECT_EQ(Sent(), kWhiteFg + kOnMagenta + At(23, 61) + "1 " + At(23, 66) + "3 ");
  ExpectCells(23, 61, "1 ", 0x5F);
  ExpectCells(23, 66, "3 ", 0x5F);
}

TEST_F(BoardDrawingTest, NamesShownToTheCaller) {
  // A shown name is 20 characters, padded or cut. Control bytes and 7F become question marks, so
  // an escape sequence in a stored name cannot reach the terminal. The case with a zero byte gives
  // its length, since a plain literal would end there.
  struct Case {
    std::string stored;
    std::string shown;
  } cases[] = {
      {"JOHN SMITH                    ", "JOHN SMITH          "},
      {"JANE", "JANE                "},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
      {"BAD\x1b[2JNAME", "BAD?[2JNAME         "},
      {std::string("A\x7f\x07\0B", 5), "A???B               "},
      {"\x80LO\xefSE", "\x80LO\xefSE              "},  // letters of the code page stay
  };
  for (const Case& c : cases) EXPECT_EQ(ShownName(c.stored), c.shown) << c.stored;
}

TEST_F(BoardDrawingTest, PlayerFields) {
  r.Player.PlayerName = "JOHN\rSMITH                    ";
  // The day comes from PlayDay, although the clock stands at the 3rd, and also picks the day
  // champion's entry.
  r.PlayDay = 22;
  r.Player.DaysPlayed = 4;
  r.Player.FreeHands = 12;
  r.Player.HandsWon = 1;
  r.BonusTotal = PointsAmount(5000);
  r.Champs.DayChampName[22] = "JANE\x1b" "DOE";
  r.Champs.DayChampScore[22] = PointsAmount(12300);
  ShowPlayerName(s, r);
  ShowDateLine(s, r);
  ShowStatistics(s, r);
  ShowDayChampion(s, r);
  EXPECT_EQ(Sent(), kWhiteFg + kOnBlack + At(3, 10) + "JOHN?SMITH          " +  //
                        kWhiteFg + kOnBlack + At(4, 14) + "December 22nd " +     //
                        kWhiteFg + kOnBlack + At(6, 20) + "4" + At(7, 20) + "12" +
                        At(8, 20) + "1" + kWhiteFg + kOnBlack + At(11, 20) + "     5,000" +
                        kWhiteFg + kOnBlack + At(14, 10) + "JANE?DOE            " +  //
                        kWhiteFg + kOnBlack + At(15, 20) + "    12,300");
  ExpectCells(3, 10, "JOHN?SMITH", 0x0F);
  ExpectCells(4, 14, "December 22nd ", 0x0F);
  ExpectCells(14, 10, "JANE?DOE", 0x0F);
}

TEST_F(BoardDrawingTest, TheDateLineIsTheSessionsMonthAfterMidnight) {
  // A session of the 30th of November that has run past midnight.
  r.data_month = "11-01-1994";
  r.PlayDay = 30;
  // The clock is five minutes into December, so a date line that followed it would name the wrong
  // month.
  env.SetTime(1994, 12, 1, 0, 5, 0);
  ShowDateLine(s, r);
  ExpectCells(4, 14, "November 30th ", 0x0F);
}

// --- play ------------------------------------------------------------------------

TEST_F(BoardDrawingTest, SelectionMarker) {
  // The marker is blanked at the table's current cursor position, so this has to come before the
  // selection moves; afterwards the old position is lost. Columns are six apart: 36 becomes 42.
  BlankMarker(s, t);
  MoveSelection(t, kMoveRight);
  DrawMarker(s, t);
  EXPECT_EQ(Sent(), kOnBlack + At(15, 36) + " " + kLightGreenFg + kOnBlack + At(15, 42) + ">");
  ExpectCells(15, 36, " ", 0x07);
  ExpectCells(15, 42, ">", 0x0A);
}

TEST_F(BoardDrawingTest, TurningTheLastStockCard) {
  // A turn with cards left draws the pile's card and the count.
  TurnStockCard(t);  // 37: the queen of clubs
  ShowTurn(s, t);
  EXPECT_EQ(Sent(), kBlackFg + kOnGrey + At(19, 59) + "Q\x05   " +  //
                        kBlackFg + kOnGrey + At(20, 59) + "  \x05  " +  //
                        kBlackFg + kOnGrey + At(21, 59) + "   \x05Q" +  //
                        kWhiteFg + kOnMagenta + At(21, 45) + "15");
  Fill(19, 51, 3, 5);
  // Leaves a single card, so the next turn empties the stock. Only then does ShowTurn blank the
  // place of the stock, between drawing the pile's card and the count.
  t.StockTop = 51;
  ASSERT_TRUE(TurnStockCard(t));  // 52: the ace of spades
  ShowTurn(s, t);
  EXPECT_EQ(Sent(), kBlackFg + kOnGrey + At(19, 59) + "A\x06   " +  //
                        kBlackFg + kOnGrey + At(20, 59) + "  \x06  " +  //
                        kBlackFg + kOnGrey + At(21, 59) + "   \x06" "A" +  //
                        kOnBlack + At(19, 51) + kFive + kOnBlack + At(20, 51) + kFive +
                        kOnBlack + At(21, 51) + kFive +  //
                        kWhiteFg + kOnMagenta + At(21, 45) + "0 ");
  for (int row = 19; row <= 21; ++row) ExpectCells(row, 51, kFive, 0x00);
  ExpectCells(21, 45, "0 ", 0x5F);
}

TEST_F(BoardDrawingTest, PlayingAFrontCard) {
  t.Deck[29] = CardOf(11, false);  // the queen of hearts onto the jack of clubs (36)
  r.Player.DayScore[3] = PointsAmount(1000);
  r.Player.MonthScore = PointsAmount(5000);
  r.BonusTotal = PointsAmount(10000);
  // This changes the table, the scores and the selection; ShowPlay below only draws the outcome,
  // so it has to be called second and with this result.
  PlayResult play = PlaySelectedCard(t, r.Player, r.PlayDay);
  ASSERT_EQ(play.outcome, PlayOutcome::kPlayed);
  ShowPlay(s, t, r, play);
  EXPECT_EQ(Sent(),
            // 22, the ten of diamonds, uncovered
            kRedFg + kOnGrey + At(14, 37) + "  \x04  " + kRedFg + kOnGrey + At(15, 37) +
                "   \x04T" + kOnBlack + At(16, 37) + kFive + At(17, 37) + kFive + At(18, 37) +
                kFive +
                // the queen on the pile
                kRedFg + kOnGrey + At(19, 59) + "Q\x03   " + kRedFg + kOnGrey + At(20, 59) +
                "  \x03  " + kRedFg + kOnGrey + At(21, 59) + "   \x03Q" +
                // 1,000 + 100 today, 5,000 + 100 + 10,000 in the month
                kBlackFg + kOnGrey + At(10, 20) + "     1,100" + At(12, 20) + "    15,100" +
                // the marker moves up the column
                kOnBlack + At(15, 36) + " " + kLightGreenFg + kOnBlack + At(13, 36) + ">");
  ExpectCells(13, 36, ">", 0x0A);
  ExpectCells(15, 36, " ", 0x00);
  ExpectCells(15, 37, "   \x04T", kRedOnGrey);
}

TEST_F(BoardDrawingTest, EmptyingAColumn) {
  // Only card 3, at the back of column 3, is left there.
  for (int k : {10, 17, 24, 31}) t.Deck[k].Played = true;
  t.Deck[3] = CardOf(35, false);  // the ten of clubs onto the jack of clubs
  // The selection and the cursor are set together, as they must agree: card 3 has its face at row
  // 7, column 49, and the marker stands one column to its left.
  t.Selected = 3;
  t.CursorRow = 7;
  t.CursorColumn = 48;
  PlayResult play = PlaySelectedCard(t, r.Player, r.PlayDay);
  ASSERT_EQ(play.outcome, PlayOutcome::kPlayed);
  ShowPlay(s, t, r, play);
  // The card brings 100 and the emptied column 1,000. Since the column has no card left to select,
  // the marker goes to the front card of the next one.
  EXPECT_EQ(Sent(), kYellowFg + kOnMagenta + At(7, 49) + "$1000" +            //
                        kWhiteFg + kOnMagenta + At(8, 49) + "BONUS" +         //
                        kOnBlack + At(9, 49) + kFive +                        //
                        kBlackFg + kOnGrey + At(19, 59) + "T\x05   " +        //
                        kBlackFg + kOnGrey + At(20, 59) + "  \x05  " +        //
                        kBlackFg + kOnGrey + At(21, 59) + "   \x05T" +        //
                        kBlackFg + kOnGrey + At(10, 20) + "     1,100" +      //
                        At(12, 20) + "     1,100" +                           //
                        kOnBlack + At(7, 48) + " " +                          //
                        kLightGreenFg + kOnBlack + At(15, 54) + ">");         // column 4
  ExpectCells(7, 49, "$1000", 0x5E);
  ExpectCells(8, 49, "BONUS", 0x5F);
}

TEST_F(BoardDrawingTest, AnUnplayableCardDrawsNothing) {
  PlayResult play = PlaySelectedCard(t, r.Player, r.PlayDay);  // the four of clubs on a jack
  ASSERT_EQ(play.outcome, PlayOutcome::kNotPlayed);
  ShowPlay(s, t, r, play);
  // Not even the marker is drawn again.
  EXPECT_EQ(Sent(), "");
}

TEST_F(BoardDrawingTest, FreeHandAnnouncement) {
  r.Player.FreeHands = 5;
  r.Player.HandsPlayed[3] = 2;
  r.Player.HandsAllowed[3] = 6;
  const double before = env.Monotonic();
  AnnounceFreeHand(s, r);
  // The announcement is 10 + 10 + 1 characters and is wiped with 21 blanks before the fields are
  // brought up to date. The counts are shown as they stand in the records; announcing adds nothing
  // to them.
  EXPECT_EQ(Sent(), kWhiteFg + kOnBlack + At(18, 47) + "You Win A " +  //
                        kLightRedFg + "Free Hand " + kWhiteFg + "!" +     //
                        kOnBlack + At(18, 47) + std::string(21, ' ') +    //
                        kWhiteFg + At(7, 20) + "5" +                      //
                        kWhiteFg + kOnMagenta + At(23, 61) + "2 " + At(23, 66) + "6 ");
  // The time is that of the test environment. With no key typed, the wait runs its full three
  // seconds.
  EXPECT_NEAR(env.Monotonic() - before, 3.0, 1e-6);
  ExpectCells(18, 47, std::string(21, ' '), 0x0F);
}

TEST_F(BoardDrawingTest, AKeyEndsTheAnnouncementsWait) {
  const double before = env.Monotonic();
  // The key comes one second into the wait of three, which must then end early and leave the key
  // in last_key.
  env.Schedule(1.0, [&] { env.line().Type("x"); });
  AnnounceDailyLimit(s);
  EXPECT_LT(env.Monotonic() - before, 2.0);
  EXPECT_EQ(s.term.last_key, 'x');
  EXPECT_EQ(Sent(), kWhiteFg + kOnBlack + At(18, 37) + "You Have Reached The Daily " +  //
                        kWhiteFg + "10 Hand Limit" +                                    //
                        kOnBlack + At(18, 37) + std::string(41, ' '));
}

TEST_F(BoardDrawingTest, TheThirtyThirdCardAnnouncesBeforeTheMarkerMoves) {
  // 32 cards gone: left are 19, 12 and 5 of column 5.
  for (int k = 1; k <= 35; ++k) t.Deck[k].Played = k != 19 && k != 12 && k != 5;
  t.Deck[19] = CardOf(35, false);  // the ten of clubs onto the jack of clubs
  t.Selected = 19;
  t.CursorRow = 11;
  t.CursorColumn = 60;
  // The player already has the 10 hands a day allows, so the 33rd card brings the notice of the
  // limit instead of a free hand.
  r.Player.HandsAllowed[3] = 10;
  PlayResult play = PlaySelectedCard(t, r.Player, r.PlayDay);
  ASSERT_EQ(play.at_free_hand_card, FreeHandAward::kDailyLimit);
  ShowPlay(s, t, r, play);
  const std::string sent = Sent();
  // Only the order matters here, so the test looks for one piece of each step: the month's score,
  // the notice, and the marker at card 12, the next one back in the column.
  const size_t scores = sent.find(At(12, 20));
  const size_t limit = sent.find("10 Hand Limit");
  const size_t marker = sent.find(At(9, 60) + ">");
  // A piece not found gives npos, the largest size_t, and a missing marker would then pass as
  // coming last. These checks have to stand before the comparisons.
  ASSERT_NE(scores, std::string::npos);
  ASSERT_NE(limit, std::string::npos);
  ASSERT_NE(marker, std::string::npos);
  EXPECT_LT(scores, limit);
  EXPECT_LT(limit, marker);
}

TEST_F(BoardDrawingTest, TheClearedBoard) {
  struct Case {
    bool free_game;
    std::string hand_count;
    std::string free_game_text;
  } cases[] = {
      {true, kWhiteFg + kOnMagenta + At(23, 61) + "2 " + At(23, 66) + "7 ",
       kLightRedFg + At(16, 49) + "F R E E   G A M E"},
      {false, "", ""},
  };
  for (const Case& c : cases) {
    // Puts the current colour back to grey on black, so that the second case does not blank in a
    // colour left by the first. The next line drops what this sent.
    door::ShowText(s, "", 1, 1, 7, 0);
    Sent();
    t.CursorRow = 7;
    t.CursorColumn = 72;
    r.Player.FreeHands = 6;
    r.Player.HandsWon = 3;
    r.Player.HandsPlayed[3] = 2;
    r.Player.HandsAllowed[3] = 7;
    r.Player.DayScore[3] = PointsAmount(15500);
    r.Player.MonthScore = PointsAmount(35500);
    // Covers columns 34 to 80, the 47 cells that the erase to the end of the line must clear on
    // each of the nine rows.
    Fill(10, 34, 9, 47);
    Fill(16, 3, 1, 5);
    ShowBoardCleared(s, t, r, c.free_game);
    std::string cleared;
    for (int row = 10; row <= 18; ++row) cleared += At(row, 34) + "\x1b[K";
    EXPECT_EQ(Sent(), kOnBlack + At(7, 72) + " " + c.hand_count + kOnBlack + cleared +   //
                          kBlackFg + kOnGrey + At(10, 20) + "    15,500" +               //
                          At(12, 20) + "    35,500" +                                    //
                          kWhiteFg + At(7, 20) + "6" + At(8, 20) + "3" + c.free_game_text)
        << c.free_game;
    // Blanked in grey on black, or white after the hand count.
    const int blank = c.free_game ? 0x0F : 0x07;
    for (int row = 10; row <= 18; ++row)
      if (row != 16 || !c.free_game) ExpectCells(row, 34, std::string(47, ' '), blank);
    ExpectCells(16, 3, "xxxxx", 0x1E);
    // 0x7C is light red on grey: the text names no background and keeps the grey of the score
    // fields drawn before it.
    if (c.free_game) ExpectCells(16, 49, "F R E E   G A M E", 0x7C);
  }
}

TEST_F(BoardDrawingTest, PlayingTheLastCard) {
  for (int k = 1; k <= 35; ++k) t.Deck[k].Played = k != 7;
  t.Deck[7] = CardOf(35, false);  // the ten of clubs onto the jack of clubs
  t.Selected = 7;
  t.CursorRow = 7;
  t.CursorColumn = 72;
  // The scores are drawn twice: 10,400 + 100 + 1,000 makes 11,500 for the card and its column,
  // then 5,000 for the cleared board makes 16,500.
  r.Player.DayScore[3] = r.Player.MonthScore = PointsAmount(10400);
  r.Player.HandsPlayed[3] = 1;
  r.Player.HandsAllowed[3] = 3;
  PlayResult play = PlaySelectedCard(t, r.Player, r.PlayDay);
  ASSERT_EQ(play.outcome, PlayOutcome::kBoardCleared);
  ShowPlay(s, t, r, play);
  std::string cleared;
  for (int row = 10; row <= 18; ++row) cleared += At(row, 34) + "\x1b[K";
  EXPECT_EQ(Sent(),
            kYellowFg + kOnMagenta + At(7, 73) + "$1000" + kWhiteFg + kOnMagenta + At(8, 73) +
                "BONUS" + kOnBlack + At(9, 73) + kFive +  //
                kBlackFg + kOnGrey + At(19, 59) + "T\x05   " + kBlackFg + kOnGrey + At(20, 59) +
                "  \x05  " + kBlackFg + kOnGrey + At(21, 59) + "   \x05T" +
                // the card and its column: 1,100 more
                kBlackFg + kOnGrey + At(10, 20) + "    11,500" + At(12, 20) + "    11,500" +
                // the cleared board: 5,000 more and a free game, the marker gone
                kOnBlack + At(7, 72) + " " + kWhiteFg + kOnMagenta + At(23, 61) + "1 " +
                At(23, 66) + "4 " + kOnBlack + cleared +  //
                kBlackFg + kOnGrey + At(10, 20) + "    16,500" + At(12, 20) + "    16,500" +
                kWhiteFg + At(7, 20) + "1" + At(8, 20) + "1" +  //
                kLightRedFg + At(16, 49) + "F R E E   G A M E");
}

TEST_F(BoardDrawingTest, TheClearedBoardShowsItsMessage) {
  // The two bytes after the P are the position: 0B is row 11 and 2E is column 46, which is index
  // 45 in the row's string.
  Library({{48, "", "\x1bP\x0b\x2eTABLE CLEARED"}});
  ShowBoardCleared(s, t, r, false);
  EXPECT_EQ(Row(11).substr(45, 13), "TABLE CLEARED");
}

// --- blanking ------------------------------------------------------------------------

TEST_F(BoardDrawingTest, ClearMessageArea) {
  Fill(17, 1, 7, 40);
  ClearMessageArea(s);
  std::string expected;
  // The area is columns 3 to 30 and is blanked with 28 spaces. An erase to the end of the line
  // would take the table to its right as well.
  for (int row = 18; row <= 22; ++row) expected += kOnBlack + At(row, 3) + std::string(28, ' ');
  EXPECT_EQ(Sent(), expected);
  ExpectCells(17, 1, std::string(40, 'x'), 0x1E);
  ExpectCells(23, 1, std::string(40, 'x'), 0x1E);
  for (int row = 18; row <= 22; ++row) {
    ExpectCells(row, 1, "xx", 0x1E);
    ExpectCells(row, 3, std::string(28, ' '), 0x07);
    ExpectCells(row, 31, std::string(10, 'x'), 0x1E);
  }
}

TEST_F(BoardDrawingTest, ClearTableLeavesTheStockCount) {
  Fill(6, 1, 17, 80);
  ClearTable(s);
  std::string expected = kOnBlack;
  for (int row = 7; row <= 18; ++row) expected += At(row, 34) + "\x1b[K";
  // On the stock's rows only the two card places, columns 51 to 55 and 59 to 63, are blanked one
  // by one, since erasing whole lines from column 34 would wipe the stock count at column 45.
  for (int row = 19; row <= 21; ++row) expected += At(row, 51) + kFive + At(row, 59) + kFive;
  EXPECT_EQ(Sent(), expected);
  ExpectCells(6, 34, "xxxxx", 0x1E);
  for (int row = 7; row <= 18; ++row) {
    ExpectCells(row, 33, "x", 0x1E);
    ExpectCells(row, 34, std::string(47, ' '), 0x07);
  }
  for (int row = 19; row <= 21; ++row) {
    ExpectCells(row, 45, "xxxxxx", 0x1E);  // the stock count among them
    ExpectCells(row, 51, kFive, 0x07);
    ExpectCells(row, 56, "xxx", 0x1E);
    ExpectCells(row, 59, kFive, 0x07);
    ExpectCells(row, 64, "x", 0x1E);
  }
}

}  // namespace
}  // namespace game
