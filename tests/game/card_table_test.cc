/*
 * Checks the rules of a hand of cards: how a deck is loaded, what may be played, how the selection
 * moves, what scores and free hands a play brings, and how the stock and the choice of day work.
 * Positions 1-35 of the deck are the tableau, five rows of seven with the front row at 29-35, and
 * 36-52 are the stock. A hand needs LoadHand for the cards, StartHand for the positions and flags,
 * then TurnStockCard for the first card on the pile. Table holds the state of the board, while
 * scores and hand counts live in the player's record, so the tests of a play look at both.
 */
#include "game/card_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/run_error.h"
#include "records/layouts.h"

namespace game {
namespace {

using records::PointsAmount;

// The index used in the per-day arrays. It has a day on both sides, so that tests can look at days
// 11 and 13 for a change that strayed.
constexpr int kDay = 12;

// Day decks whose hand n holds the values `first`, `first` + 1, ... round
// from 52 to 1: hand 1 is the cards in order, every hand a different deal.
records::DayHands Decks() {
  records::DayHands h;
  // Each hand starts 5 values further on. Hand 2 has (0 + 5) % 52 + 1 = 6 at position 1 and comes
  // round at position 48 with (47 + 5) % 52 + 1 = 1. Adding 1 after the remainder keeps 0 out,
  // which LoadHand refuses.
  for (int n = 1; n <= records::kHands; ++n)
    for (int p = 1; p <= records::kCards; ++p)
      h.hand[n][p] = static_cast<int16_t>((p - 1 + (n - 1) * 5) % 52 + 1);
  return h;
}

// A hand as it stands after the deal: the first stock card on the pile.
Table Dealt() {
  // The order matters: LoadHand replaces only the cards, StartHand sets the stock back to 35, and
  // the turn then moves both StockTop and DiscardCard to 36. The selection is on 29.
  Table t;
  LoadHand(t, Decks(), 1, false);
  StartHand(t);
  TurnStockCard(t);
  return t;
}

// Suit and colour stay as dealt, so a card changed here may not exist in a real deck. That does no
// harm where only the rank decides what can be played.
void SetRank(Table& t, int position, int rank) { t.Deck[position].Rank = rank; }

// Every day gets 3 hands and only kDay the number asked for, so that a free hand booked on the
// wrong day would show.
records::PlayerRecord Player(int hands_allowed) {
  records::PlayerRecord p;
  for (int d = 1; d <= 31; ++d) p.HandsAllowed[d] = 3;
  p.HandsAllowed[kDay] = static_cast<int16_t>(hands_allowed);
  p.HandsPlayed[kDay] = 1;
  return p;
}

// --- the cards of a hand -------------------------------------------------

TEST(CardTableTest, CardValues) {
  // Values run through the suits in blocks of 13: hearts, diamonds, clubs, spades. In a block the
  // ranks go from 2 to 13 and the ace, rank 1, comes last: 38 is 26 + 12, the king of clubs, and
  // 39 their ace. The cases sit on the edges of the blocks.
  struct Case {
    int value, suit, rank, colour;
  } cases[] = {
      {1, kHearts, 2, kRed},      {9, kHearts, 10, kRed},     {10, kHearts, 11, kRed},
      {11, kHearts, 12, kRed},    {12, kHearts, 13, kRed},    {13, kHearts, 1, kRed},
      {14, kDiamonds, 2, kRed},   {26, kDiamonds, 1, kRed},   {27, kClubs, 2, kBlack},
      {38, kClubs, 13, kBlack},   {39, kClubs, 1, kBlack},    {40, kSpades, 2, kBlack},
      {51, kSpades, 13, kBlack},  {52, kSpades, 1, kBlack},
  };
  for (const Case& c : cases) {
    Card card = CardOf(c.value, false);
    EXPECT_EQ(card.Suit, c.suit) << c.value;
    EXPECT_EQ(card.Rank, c.rank) << c.value;
    EXPECT_EQ(card.Colour, c.colour) << c.value;
    EXPECT_FALSE(card.Played) << c.value;
    // On a monochrome terminal every face is black.
    EXPECT_EQ(CardOf(c.value, true).Colour, kBlack) << c.value;
    EXPECT_EQ(CardOf(c.value, true).Rank, c.rank) << c.value;
  }
}

TEST(CardTableTest, LoadHandDealsTheHandOfTheDayAndNothingElse) {
  // Hand 2 is hand 1 backwards, so taking the wrong hand cannot go unseen. Position 5 holds 53 - 5
  // = 48, the ninth spade, which is the ten.
  records::DayHands h{};
  for (int p = 1; p <= 52; ++p) {
    h.hand[1][p] = static_cast<int16_t>(p);
    h.hand[2][p] = static_cast<int16_t>(53 - p);
  }
  Table t;
  // Values that a fresh start would not give, so that a LoadHand that reset any of them would be
  // caught by the comparison with `before`.
  t.StockTop = 44;
  t.DiscardCard = 44;
  t.Selected = 17;
  t.LastMove = kMoveLeft;
  t.Deck[5].Played = true;
  Table before = t;
  LoadHand(t, h, 2, false);

  EXPECT_EQ(t.Deck[1], (Card{kSpades, 1, kBlack, false}));     // 52: ace of spades
  EXPECT_EQ(t.Deck[5], (Card{kSpades, 10, kBlack, false}));    // 48, played no longer
  EXPECT_EQ(t.Deck[26], (Card{kClubs, 2, kBlack, false}));     // 27
  EXPECT_EQ(t.Deck[27], (Card{kDiamonds, 1, kRed, false}));    // 26
  EXPECT_EQ(t.Deck[40], (Card{kHearts, 1, kRed, false}));      // 13
  EXPECT_EQ(t.Deck[52], (Card{kHearts, 2, kRed, false}));      // 1
  // With the new deck copied in, the comparison below is about the other fields alone.
  before.Deck = t.Deck;
  EXPECT_EQ(t, before);  // positions and flags are left to the start of the hand

  LoadHand(t, h, 2, true);
  EXPECT_EQ(t.Deck[40], (Card{kHearts, 1, kBlack, false}));
}

TEST(CardTableTest, LoadHandTakesTheHandTheCallerIsOn) {
  records::Records a, b;
  a.hands = b.hands = Decks();
  a.PlayDay = b.PlayDay = kDay;
  a.Player.HandsPlayed[kDay] = 2;
  b.Player.HandsPlayed[kDay] = 2;
  // A count on a day other than PlayDay must have no say in which hand is loaded.
  b.Player.HandsPlayed[kDay + 1] = 7;
  Table ta, tb, t3;
  LoadHand(ta, a, false);
  LoadHand(tb, b, false);
  EXPECT_EQ(ta.Deck, tb.Deck);
  // Hand 2 of Decks() starts with value 6: the seven of hearts.
  EXPECT_EQ(ta.Deck[1], (Card{kHearts, 7, kRed, false}));

  // Hand 3 starts at (0 + 10) % 52 + 1 = 11, so the hand number follows HandsPlayed for the day
  // directly, with nothing added.
  a.Player.HandsPlayed[kDay] = 3;
  LoadHand(t3, a, false);
  EXPECT_EQ(t3.Deck[1], (Card{kHearts, 12, kRed, false}));  // value 11: the queen
}

TEST(CardTableTest, LoadHandRefusesWhatIsNoHand) {
  // Gives the code of the run error that `body` raises, or 0 if it ends without one.
  auto code = [](const std::function<void()>& body) {
    try {
      body();
    } catch (const platform::RunError& e) {
      return e.code();
    }
    return 0;
  };
  Table t;
  EXPECT_EQ(code([&] { LoadHand(t, Decks(), 0, false); }), 255);
  EXPECT_EQ(code([&] { LoadHand(t, Decks(), 11, false); }), 255);
  records::DayHands broken = Decks();
  // One bad value in the middle of hand 4 spoils that hand only: hand 3 of the same decks still
  // loads, as the last check shows.
  broken.hand[4][30] = 0;
  EXPECT_EQ(code([&] { LoadHand(t, broken, 4, false); }), 255);
  EXPECT_EQ(code([&] { LoadHand(t, broken, 3, false); }), 0);
}

TEST(CardTableTest, StartOfAHand) {
  Table t = Dealt();
  // Everything StartHand must set is first given another value, LastMove included, which it must
  // leave alone.
  t.Deck[29].Played = true;
  t.Selected = 3;
  t.JustPlayed = true;
  t.BoardCleared = true;
  t.LastMove = kMoveLeft;
  t.CursorRow = 7;
  t.CursorColumn = 48;
  StartHand(t);
  // 35 is the last tableau position, so no stock card has been turned yet and 52 - 35 = 17 are
  // left.
  EXPECT_EQ(t.StockTop, 35);
  EXPECT_EQ(t.DiscardCard, 35);
  EXPECT_EQ(t.Selected, 29);
  EXPECT_FALSE(t.JustPlayed);
  EXPECT_FALSE(t.BoardCleared);
  // Row 15, column 36 is the marker's place for position 29. The marker and the selection have to
  // be set together.
  EXPECT_EQ(t.CursorRow, 15);
  EXPECT_EQ(t.CursorColumn, 36);
  EXPECT_EQ(t.LastMove, kMoveLeft);
  EXPECT_EQ(StockLeft(t), 17);
}

TEST(CardTableTest, HandsLeftOfADay) {
  // Allowed less played, but never below zero: 5 allowed and 6 played gives 0, not -1.
  struct Case {
    int allowed, played, left;
  } cases[] = {{5, 3, 2}, {5, 4, 1}, {5, 5, 0}, {5, 6, 0}, {10, 0, 10}, {1, 10, 0}};
  for (const Case& c : cases) {
    records::PlayerRecord p;
    p.HandsAllowed[kDay] = static_cast<int16_t>(c.allowed);
    p.HandsPlayed[kDay] = static_cast<int16_t>(c.played);
    EXPECT_EQ(HandsLeft(p, kDay), c.left) << c.allowed << " " << c.played;
    EXPECT_EQ(HandLeft(p, kDay), c.left > 0) << c.allowed << " " << c.played;
  }
}

// --- the play --------------------------------------------------------------

TEST(CardTableTest, WhatGoesOnTheDiscardCard) {
  // Ranks must be one apart, and a king on the pile stops everything. The rule is therefore not
  // the same both ways: a king goes on a queen, but a queen does not go on a king.
  struct Case {
    int discard, selected;
    bool playable;
  } cases[] = {
      {13, 12, false}, {13, 1, false},  {13, 13, false},  // nothing goes on a king
      {1, 2, true},    {1, 13, false},  {1, 1, false},    // no wrap from ace to king
      {2, 1, true},    {2, 3, true},    {12, 11, true},   // ace and two meet
      {12, 13, true},  {11, 12, true},  {11, 10, true},   // a queen takes jack and king
      {5, 5, false},   {5, 7, false},   {5, 3, false},    {5, 4, true},
      {5, 6, true},    {10, 9, true},   {9, 10, true},
  };
  for (const Case& c : cases) {
    Table t = Dealt();
    SetRank(t, t.DiscardCard, c.discard);
    SetRank(t, t.Selected, c.selected);
    EXPECT_EQ(IsPlayable(t), c.playable) << c.selected << " on " << c.discard;
  }
}

TEST(CardTableTest, AnUnplayableCardChangesNothing) {
  Table t = Dealt();
  // The ranks are one apart, so it is only the king on the pile that refuses the queen.
  SetRank(t, 36, 13);
  SetRank(t, 29, 12);
  records::PlayerRecord p = Player(3);
  p.DayScore[kDay] = PointsAmount(400);
  p.MonthScore = PointsAmount(900);
  const Table before = t;
  PlayResult r = PlaySelectedCard(t, p, kDay);
  EXPECT_EQ(r.outcome, PlayOutcome::kNotPlayed);
  EXPECT_EQ(t, before);
  EXPECT_EQ(p.DayScore[kDay], PointsAmount(400));
  EXPECT_EQ(p.MonthScore, PointsAmount(900));
  EXPECT_EQ(p.HandsAllowed[kDay], 3);
}

TEST(CardTableTest, PlayingAFrontCardUncoversTheCardBehind) {
  Table t = Dealt();
  // An 8 on a 9 can be played. As dealt, hand 1 has a jack at 36 and a four at 29, which would not
  // go.
  SetRank(t, 36, 9);
  SetRank(t, 29, 8);
  records::PlayerRecord p = Player(3);
  p.DayScore[kDay] = PointsAmount(2000);
  p.DayScore[kDay - 1] = PointsAmount(300);
  p.MonthScore = PointsAmount(7000);

  PlayResult r = PlaySelectedCard(t, p, kDay);
  EXPECT_EQ(r.outcome, PlayOutcome::kPlayed);
  EXPECT_EQ(r.position, 29);
  EXPECT_FALSE(r.column_emptied);
  // The card behind is one row back, seven positions lower: 29 - 7 = 22.
  EXPECT_EQ(r.uncovered, 22);
  // Where the marker stood before the play. By the time the result is read, the table's own marker
  // has already moved to the card uncovered.
  EXPECT_EQ(r.from_row, 15);
  EXPECT_EQ(r.from_column, 36);
  EXPECT_EQ(r.day_score, PointsAmount(2100));
  EXPECT_EQ(r.month_score, PointsAmount(7100));
  EXPECT_EQ(r.at_free_hand_card, FreeHandAward::kNone);
  EXPECT_EQ(t.DiscardCard, 29);
  EXPECT_TRUE(t.Deck[29].Played);
  // The selection stays in the column, on the card uncovered.
  EXPECT_EQ(t.Selected, 22);
  EXPECT_EQ(t.CursorRow, 13);
  EXPECT_EQ(t.CursorColumn, 36);
  EXPECT_FALSE(t.JustPlayed);
  EXPECT_EQ(t.LastMove, kMoveRight);
  EXPECT_EQ(p.DayScore[kDay], PointsAmount(2100));
  EXPECT_EQ(p.DayScore[kDay - 1], PointsAmount(300));
  EXPECT_EQ(p.MonthScore, PointsAmount(7100));
  EXPECT_FALSE(t.BoardCleared);
}

// Plays the back card of a column whose other cards are gone.
TEST(CardTableTest, EmptyingAColumnScoresItsBonusAndTheSelectionMovesOn) {
  // `also_played` empties or thins other columns. With columns 4 and 5 gone, a move right from
  // column 3 must reach 34 in column 6; with only 32 gone it must take 25 behind it.
  struct Case {
    int column;
    int last_move;
    std::vector<int> also_played;
    int selected_after;
    int last_move_after;
  } cases[] = {
      {3, 0, {}, 32, kMoveRight},            // not moved yet: to the right
      {3, kMoveRight, {}, 32, kMoveRight},
      {3, kMoveLeft, {}, 30, kMoveLeft},
      {7, 0, {}, 29, kMoveRight},            // round from 7 to 1
      {1, kMoveLeft, {}, 35, kMoveLeft},     // round from 1 to 7
      {3, kMoveRight, {4, 11, 18, 25, 32, 5, 12, 19, 26, 33}, 34, kMoveRight},
      {3, kMoveRight, {32}, 25, kMoveRight},  // the frontmost card left in column 4
      {2, kMoveLeft, {1, 8, 15, 22, 29, 35, 28}, 21, kMoveLeft},
  };
  for (const Case& c : cases) {
    Table t = Dealt();
    const int back = c.column;
    // Plays all the cards in front of the back one: for column 3 these are 10, 17, 24 and 31.
    for (int k = back + 7; k <= 35; k += 7) t.Deck[k].Played = true;
    for (int k : c.also_played) t.Deck[k].Played = true;
    t.Selected = back;
    // The selection is moved by hand, so the marker must be too: the back row is row 7, and column
    // 3 is at 36 + 6 * 2 = 48.
    t.CursorRow = 7;
    t.CursorColumn = 36 + 6 * (c.column - 1);
    t.LastMove = c.last_move;
    SetRank(t, 36, 4);
    SetRank(t, back, 5);
    records::PlayerRecord p = Player(3);
    p.DayScore[kDay] = PointsAmount(500);
    p.MonthScore = PointsAmount(800);

    PlayResult r = PlaySelectedCard(t, p, kDay);
    EXPECT_EQ(r.outcome, PlayOutcome::kPlayed) << c.column;
    EXPECT_TRUE(r.column_emptied) << c.column;
    // Position 0 is no card: nothing lies behind the back row.
    EXPECT_EQ(r.uncovered, 0) << c.column;
    EXPECT_EQ(r.from_row, 7) << c.column;
    EXPECT_EQ(r.from_column, 36 + 6 * (c.column - 1)) << c.column;
    EXPECT_EQ(p.DayScore[kDay], PointsAmount(1600)) << c.column;  // 1000 + 100
    EXPECT_EQ(p.MonthScore, PointsAmount(1900)) << c.column;
    EXPECT_EQ(t.DiscardCard, back) << c.column;
    EXPECT_EQ(AvailableIn(t, c.column), 0) << c.column;
    EXPECT_EQ(t.Selected, c.selected_after) << c.column << " " << c.last_move;
    EXPECT_EQ(t.LastMove, c.last_move_after) << c.column << " " << c.last_move;
    // Worked from the position expected: 32 is in the fifth row, 7 + 2 * 4 = 15, and the fourth
    // column, 36 + 6 * 3 = 54.
    EXPECT_EQ(t.CursorRow, 7 + 2 * ((c.selected_after - 1) / 7)) << c.column;
    EXPECT_EQ(t.CursorColumn, 36 + 6 * ((c.selected_after - 1) % 7)) << c.column;
  }
}

// A deck that plays out whole when the play key is pressed 35 times: the
// selection goes column by column, front to back, from column 1 on, and the
// ranks alternate 5, 6, 5, ... on a 6 from the stock.
Table PlaysOut() {
  Table t = Dealt();
  for (int k = 1; k <= 35; ++k) {
    const int column = (k - 1) % 7 + 1;
    const int row = (k - 1) / 7 + 1;
    // The play at which card k goes. Position 29 is column 1, row 5, so turn 1; position 1 is turn
    // 5; position 30 opens column 2 at turn 6; position 7 is turn 35. Odd turns get a 5 and even
    // ones a 6, so each card is one away from the last.
    const int turn = (column - 1) * 5 + (5 - row) + 1;  // 1-35
    SetRank(t, k, turn % 2 == 1 ? 5 : 6);
  }
  SetRank(t, 36, 6);
  return t;
}

TEST(CardTableTest, ClearingTheTableau) {
  // The 33rd card gives one free hand and the cleared board another, but a day never goes beyond
  // 10. From 8, card 33 makes 9 and clearing makes 10, a free game. From 9, card 33 already makes
  // 10, so clearing adds none.
  struct Case {
    int allowed_before;
    int allowed_after;
    int free_hands;
    FreeHandAward at_33;
    bool free_game;
  } cases[] = {
      {4, 6, 2, FreeHandAward::kFreeHand, true},
      {5, 7, 2, FreeHandAward::kFreeHand, true},
      {8, 10, 2, FreeHandAward::kFreeHand, true},   // 9 at the 35th card: the free game
      {9, 10, 1, FreeHandAward::kFreeHand, false},  // 10 at the 35th card
      {10, 10, 0, FreeHandAward::kDailyLimit, false},
  };
  for (const Case& c : cases) {
    Table t = PlaysOut();
    records::PlayerRecord p = Player(c.allowed_before);
    p.HandsWon = 2;
    p.FreeHands = 4;
    p.MonthScore = PointsAmount(20000);

    std::vector<int> order;
    std::vector<FreeHandAward> awards;
    PlayResult last;
    for (int i = 1; i <= 35; ++i) {
      last = PlaySelectedCard(t, p, kDay);
      order.push_back(last.position);
      awards.push_back(last.at_free_hand_card);
      ASSERT_EQ(last.outcome, i < 35 ? PlayOutcome::kPlayed : PlayOutcome::kBoardCleared)
          << c.allowed_before << " play " << i;
      EXPECT_FALSE(last.free_game && i < 35);
      // The plays on both sides of the award are checked: after 32 nothing has changed, after 33
      // the hand is there, unless the day was at 10 already.
      if (i == 32) {
        EXPECT_EQ(p.HandsAllowed[kDay], c.allowed_before) << c.allowed_before;
      }
      if (i == 33) {
        EXPECT_EQ(p.HandsAllowed[kDay], std::min(c.allowed_before + 1, 10)) << c.allowed_before;
        EXPECT_EQ(p.FreeHands, c.allowed_before < 10 ? 5 : 4) << c.allowed_before;
      }
    }
    std::vector<int> expected_order;
    // Front to back in each column: column 1 gives 29, 22, 15, 8, 1, then column 2 starts at 30.
    for (int column = 1; column <= 7; ++column)
      for (int k = column + 28; k >= 1; k -= 7) expected_order.push_back(k);
    EXPECT_EQ(order, expected_order);
    for (int i = 0; i < 35; ++i)
      EXPECT_EQ(awards[i], i == 32 ? c.at_33 : FreeHandAward::kNone) << "play " << i + 1;

    // 35 x 100 + 7 x 1000 + 5000
    EXPECT_EQ(p.DayScore[kDay], PointsAmount(15500)) << c.allowed_before;
    EXPECT_EQ(p.MonthScore, PointsAmount(35500)) << c.allowed_before;
    // What the scores were once the last card itself had scored.
    EXPECT_EQ(last.day_score, PointsAmount(10500));
    // The 5000 for the cleared board is in the record by now but not in the result: 35500 - 5000 =
    // 30500.
    EXPECT_EQ(last.month_score, PointsAmount(30500));
    EXPECT_EQ(last.position, 7);
    EXPECT_TRUE(last.column_emptied);
    EXPECT_EQ(p.HandsWon, 3);
    EXPECT_EQ(p.HandsAllowed[kDay], c.allowed_after) << c.allowed_before;
    EXPECT_EQ(p.FreeHands, 4 + c.free_hands) << c.allowed_before;
    EXPECT_EQ(last.free_game, c.free_game) << c.allowed_before;
    EXPECT_TRUE(t.BoardCleared);
    EXPECT_EQ(PlayedCount(t), 35);
    EXPECT_EQ(t.DiscardCard, 7);
    // The selection stays where the last card was.
    EXPECT_EQ(t.Selected, 7);
    EXPECT_EQ(t.CursorRow, 7);
    EXPECT_EQ(t.CursorColumn, 72);
    // The free hands belong to the day played. Clearing the board does not count the hand as
    // played either: HandsPlayed stays at 1.
    EXPECT_EQ(p.HandsAllowed[kDay + 1], 3);
    EXPECT_EQ(p.HandsPlayed[kDay], 1);
  }
}

TEST(CardTableTest, AScoreBeyondAnyAmountIsAnOverflow) {
  Table t = Dealt();
  SetRank(t, 36, 9);
  SetRank(t, 29, 8);
  records::PlayerRecord p = Player(3);
  // Only 50 points of room are left, and a card scores 100. The month's score overflows while the
  // day's would still have fitted.
  p.MonthScore = std::numeric_limits<records::Amount>::max() - PointsAmount(50);
  p.DayScore[kDay] = PointsAmount(300);
  const Table before = t;
  int code = 0;
  try {
    PlaySelectedCard(t, p, kDay);
  } catch (const platform::RunError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, 6);
  // The day's score and the month's move together or not at all.
  EXPECT_EQ(p.DayScore[kDay], PointsAmount(300));
  // The card must still be selected and unplayed, with the old pile card in place, so that a
  // failed score leaves no half-made play.
  EXPECT_EQ(t, before);
}

TEST(CardTableTest, AddPointsMovesBothScores) {
  records::PlayerRecord p;
  p.DayScore[3] = PointsAmount(10);
  p.DayScore[4] = PointsAmount(20);
  p.MonthScore = PointsAmount(30);
  AddPoints(p, 3, 1000);
  EXPECT_EQ(p.DayScore[3], PointsAmount(1010));
  EXPECT_EQ(p.DayScore[4], PointsAmount(20));
  EXPECT_EQ(p.MonthScore, PointsAmount(1030));
}

// --- the selection ---------------------------------------------------------

TEST(CardTableTest, SelectionSearch) {
  // With `just_played` set, the search begins in the selected column itself; otherwise it begins
  // in the next column in the direction of `last_move`. It takes the frontmost card left and goes
  // round the edges. In the last case it comes all the way round to the card it started from.
  struct Case {
    const char* what;
    std::vector<int> played;
    int selected;
    int last_move;
    bool just_played;
    int selected_after;
  } cases[] = {
      {"right from column 1", {}, 29, kMoveRight, false, 30},
      {"left from column 2", {}, 30, kMoveLeft, false, 29},
      {"right from column 7 wraps", {}, 35, kMoveRight, false, 29},
      {"left from column 1 wraps", {}, 29, kMoveLeft, false, 35},
      {"no move yet goes right", {}, 31, 0, false, 32},
      {"the next column's front card played", {32}, 31, kMoveRight, false, 25},
      {"the next column's frontmost card", {32, 25}, 31, kMoveRight, false, 18},
      {"empty columns passed over", {4, 11, 18, 25, 32, 5, 12, 19, 26, 33}, 31, kMoveRight,
       false, 34},
      {"empty columns passed over to the left and round",
       {1, 8, 15, 22, 29, 7, 14, 21, 28, 35}, 30, kMoveLeft, false, 34},
      {"after a play: the same column", {30, 23}, 23, kMoveRight, true, 16},
      {"after a play, the column empty: on to the right",
       {2, 9, 16, 23, 30}, 2, kMoveRight, true, 31},
      {"after a play, the column empty: on to the left", {2, 9, 16, 23, 30}, 2, kMoveLeft,
       true, 29},
      {"after a play in column 7, empty: round to column 1",
       {7, 14, 21, 28, 35, 29}, 7, kMoveRight, true, 22},
      {"only the column's own cards left",
       {1, 8, 15, 22, 29, 2, 9, 16, 23, 30, 4, 11, 18, 25, 32, 5, 12, 19, 26, 33,
        6, 13, 20, 27, 34, 7, 14, 21, 28, 35, 31},
       24, kMoveRight, false, 24},
  };
  for (const Case& c : cases) {
    Table t = Dealt();
    for (int k : c.played) t.Deck[k].Played = true;
    t.Selected = c.selected;
    t.LastMove = c.last_move;
    t.JustPlayed = c.just_played;
    SelectInColumn(t);
    EXPECT_EQ(t.Selected, c.selected_after) << c.what;
    // The flag serves for one search. Left set, it would hold the next move in the same column.
    EXPECT_FALSE(t.JustPlayed) << c.what;
    // A direction of 0 is searched as right but stays 0 here. PlaySelectedCard differs: when it
    // empties a column with no move made yet, it leaves LastMove at kMoveRight.
    EXPECT_EQ(t.LastMove, c.last_move) << c.what;
    EXPECT_EQ(t.CursorRow, 7 + 2 * ((c.selected_after - 1) / 7)) << c.what;
    EXPECT_EQ(t.CursorColumn, 36 + 6 * ((c.selected_after - 1) % 7)) << c.what;
  }
}

TEST(CardTableTest, MarkerPlaces) {
  struct Case {
    int position, row, column;
  } cases[] = {{1, 7, 36},   {7, 7, 72},   {8, 9, 36},   {17, 11, 48},
               {24, 13, 48}, {25, 13, 54}, {29, 15, 36}, {33, 15, 60}, {35, 15, 72}};
  for (const Case& c : cases) {
    EXPECT_EQ(MarkerRow(c.position), c.row) << c.position;
    EXPECT_EQ(MarkerColumn(c.position), c.column) << c.position;
  }
}

TEST(CardTableTest, MoveKeysSetTheDirection) {
  Table t = Dealt();
  // From 29 in column 1, left goes round to 35. The first move right then only returns to 29, and
  // the second reaches 30.
  MoveSelection(t, kMoveLeft);
  EXPECT_EQ(t.Selected, 35);
  EXPECT_EQ(t.LastMove, kMoveLeft);
  MoveSelection(t, kMoveRight);
  MoveSelection(t, kMoveRight);
  EXPECT_EQ(t.Selected, 30);
  EXPECT_EQ(t.LastMove, kMoveRight);
  EXPECT_EQ(t.CursorRow, 15);
  EXPECT_EQ(t.CursorColumn, 42);
}

TEST(CardTableTest, AfterAClearedBoardTheFirstMoveGoesToTheNeighbourColumn) {
  Table t = PlaysOut();
  records::PlayerRecord p = Player(3);
  // The loop would also end on a card that cannot be played, hence the check of BoardCleared after
  // it.
  while (PlaySelectedCard(t, p, kDay).outcome == PlayOutcome::kPlayed) {
  }
  ASSERT_TRUE(t.BoardCleared);
  LoadHand(t, Decks(), 2, false);
  StartHand(t);
  TurnStockCard(t);
  // StartHand has put the selection back on 29 and cleared JustPlayed. With that flag still set,
  // the search would begin in column 1 and stay on 29.
  MoveSelection(t, kMoveRight);
  EXPECT_EQ(t.Selected, 30);
  EXPECT_EQ(t.CursorColumn, 42);
}

// --- the stock -------------------------------------------------------------

TEST(CardTableTest, TheStockRunsOut) {
  Table t;
  LoadHand(t, Decks(), 1, false);
  StartHand(t);
  EXPECT_EQ(StockLeft(t), 17);
  ASSERT_TRUE(TurnStockCard(t));
  EXPECT_EQ(t.StockTop, 36);
  EXPECT_EQ(t.DiscardCard, 36);
  EXPECT_EQ(StockLeft(t), 16);

  // A played tableau card on the pile is covered by the next turn all the same.
  t.Deck[29].Played = true;
  // The next card comes from StockTop, not from the card on the pile, so the first turn below must
  // give 37 and not 30.
  t.DiscardCard = 29;
  for (int turn = 1; turn <= 16; ++turn) {
    ASSERT_TRUE(TurnStockCard(t)) << turn;
    EXPECT_EQ(t.DiscardCard, 36 + turn);
    EXPECT_EQ(StockLeft(t), 16 - turn);
  }
  EXPECT_EQ(t.StockTop, 52);
  // With all 52 turned, another try returns false and changes nothing, however often it is made.
  const Table empty = t;
  EXPECT_FALSE(TurnStockCard(t));
  EXPECT_FALSE(TurnStockCard(t));
  EXPECT_EQ(t, empty);
}

// --- other days ------------------------------------------------------------

TEST(CardTableTest, TakingUpAnotherDay) {
  // A day counts in DaysPlayed when it is taken up with no hand played on it yet. With 2 hands
  // played it has been counted before, and the 5 stays.
  struct Case {
    int hands_played;
    int days_played_after;
  } cases[] = {{0, 6}, {2, 5}};
  for (const Case& c : cases) {
    records::Records r;
    r.Today = 20;
    r.PlayDay = 20;
    // Days 8, 12 and 15 are missed; every other day up to today is taken.
    for (int d = 1; d <= 20; ++d) r.Player.DayDone[d] = d == 8 || d == 12 || d == 15 ? 0 : -1;
    // Set by hand to agree with the three days left at 0 above.
    r.MissedDays = 3;
    r.Player.DaysPlayed = 5;
    r.Player.ExtraDaysToday = 1;
    r.Player.HandsPlayed[8] = static_cast<int16_t>(c.hands_played);
    // The last argument goes in as 0 and the result comes back as 1, one more for the day just
    // taken.
    const int this_call = TakeUpDay(r, 8, 0);
    // -1 marks a day as taken and 0 as still open. Only the day asked for changes, so day 12 stays
    // open.
    EXPECT_EQ(r.Player.DayDone[8], -1);
    EXPECT_EQ(r.Player.DayDone[12], 0);
    EXPECT_EQ(r.Player.ExtraDaysToday, 2);
    EXPECT_EQ(this_call, 1);
    EXPECT_EQ(r.MissedDays, 2);
    EXPECT_EQ(r.Player.DaysPlayed, c.days_played_after) << c.hands_played;
    // Play moves to day 8 while Today stays 20: the two are kept apart.
    EXPECT_EQ(r.PlayDay, 8);
    EXPECT_EQ(r.Today, 20);
  }
  // A day ahead leaves the missed days as they were.
  records::Records r;
  r.Today = 20;
  for (int d = 1; d <= 20; ++d) r.Player.DayDone[d] = d == 8 ? 0 : -1;
  r.MissedDays = 1;
  // Day 25 is later than Today, so it was never among the missed days, and day 8 is still the one
  // that is missing.
  TakeUpDay(r, 25, 0);
  EXPECT_EQ(r.MissedDays, 1);
}

}  // namespace
}  // namespace game
