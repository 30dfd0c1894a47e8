/*
 * Carries out the rules of one hand on a Table and a PlayerRecord. LoadHand fills the deck and
 * StartHand resets the stock and the selection; a hand needs both, in either order. From then on
 * TurnStockCard and PlaySelectedCard set the discard card, and PlaySelectedCard goes on to
 * SelectInColumn, which MoveSelection uses too, to find the next available card. Cards never move
 * inside Deck: StockTop, DiscardCard and Selected are positions in it, and the Played flags tell
 * which tableau cards are gone. A day, hand or card value out of range throws RunError.
 */
#include "game/card_table.h"

#include <algorithm>

#include <string>

#include "platform/check.h"
#include "platform/run_error.h"

namespace game {

namespace {

// A day of the record's tables, 1-31.
size_t DayIndex(int day) {
  if (day < 1 || day > 31)
    throw platform::RunError(platform::kProgramOwn, "no day " + std::to_string(day) + " to play");
  return static_cast<size_t>(day);
}

// One column on in `direction`, round from 7 to 1 and from 1 to 7.
int NextColumn(int column, int direction) {
  if (direction == kMoveLeft) return column == 1 ? kColumns : column - 1;
  return column == kColumns ? 1 : column + 1;
}

// Raises the day's allowance by a free hand unless it is at the limit.
bool AwardFreeHand(records::PlayerRecord& p, size_t day) {
  if (p.HandsAllowed[day] >= kDailyHandLimit) return false;
  ++p.HandsAllowed[day];
  ++p.FreeHands;
  return true;
}

}  // namespace

// Positions run row by row from the back: 29 gives column 28 % 7 + 1 = 1 and row 28 / 7 + 1 = 5,
// so its marker stands at row 7 + 2 * 4 = 15, column 36.
int ColumnOf(int position) { return (position - 1) % kColumns + 1; }
int RowOf(int position) { return (position - 1) / kColumns + 1; }
int MarkerRow(int position) { return 7 + 2 * (RowOf(position) - 1); }
int MarkerColumn(int position) { return 36 + 6 * (ColumnOf(position) - 1); }

Card CardOf(int value, bool mono) {
  Card c;
  c.Suit = kHearts + (value - 1) / 13;
  // The ace comes last in its suit: 25 gives suit 3 + 24 / 13 = 4 and rank 12 + 1 = 13, while 26
  // has the same suit and wraps round to rank 1.
  c.Rank = value % 13 + 1;
  c.Colour = (c.Suit == kHearts || c.Suit == kDiamonds) && !mono ? kRed : kBlack;
  return c;
}

void LoadHand(Table& t, const records::DayHands& hands, int hand, bool mono) {
  if (hand < 1 || hand > records::kHands)
    throw platform::RunError(platform::kProgramOwn, "no hand " + std::to_string(hand) + " to deal");
  // Filled apart from the table, so that a bad value halfway through throws with the old deck
  // still whole.
  std::array<Card, kDeckCards + 1> deck{};
  for (int p = 1; p <= kDeckCards; ++p) {
    const int v = hands.hand[static_cast<size_t>(hand)][static_cast<size_t>(p)];
    if (v < 1 || v > kDeckCards)
      throw platform::RunError(platform::kProgramOwn,
                               "hand " + std::to_string(hand) + " holds no card " +
                                   std::to_string(v));
    deck[static_cast<size_t>(p)] = CardOf(v, mono);
  }
  t.Deck = deck;
}

void LoadHand(Table& t, const records::Records& r, bool mono) {
  // HandsPlayed must already count the hand to be dealt; at 0 the call throws.
  LoadHand(t, r.hands, r.Player.HandsPlayed[DayIndex(r.PlayDay)], mono);
}

void StartHand(Table& t) {
  t.StockTop = kTableauCards;
  t.DiscardCard = kTableauCards;
  t.Selected = 29;
  // The card that clears the board leaves this set, as no search follows it. Left so, the first
  // move of the next hand would stay in its own column.
  t.JustPlayed = false;
  t.BoardCleared = false;
  t.CursorRow = MarkerRow(t.Selected);
  t.CursorColumn = MarkerColumn(t.Selected);
}

int HandsLeft(const records::PlayerRecord& p, int day) {
  const size_t d = DayIndex(day);
  return p.HandsPlayed[d] >= p.HandsAllowed[d] ? 0 : p.HandsAllowed[d] - p.HandsPlayed[d];
}

bool HandLeft(const records::PlayerRecord& p, int day) { return HandsLeft(p, day) > 0; }

int StockLeft(const Table& t) { return kDeckCards - t.StockTop; }

int PlayedCount(const Table& t) {
  int n = 0;
  for (int k = 1; k <= kTableauCards; ++k) n += t.Deck[static_cast<size_t>(k)].Played ? 1 : 0;
  return n;
}

int AvailableIn(const Table& t, int column) {
  // From the front row to the back: column 3 looks at 31, 24, 17, 10 and 3.
  for (int k = column + kColumns * (kTableauRows - 1); k >= 1; k -= kColumns)
    if (!t.Deck[static_cast<size_t>(k)].Played) return k;
  return 0;
}

bool IsPlayable(const Table& t) {
  const int s = t.Deck[static_cast<size_t>(t.Selected)].Rank;
  const int d = t.Deck[static_cast<size_t>(t.DiscardCard)].Rank;
  // Without this test a queen would pass the last comparison, 12 being 13 - 1.
  if (d == 13) return false;
  if (d == 1 && s == 13) return false;
  return s == d - 1 || s == d + 1;
}

void AddPoints(records::PlayerRecord& p, int day, int64_t points) {
  const size_t d = DayIndex(day);
  const records::Amount amount = records::PointsAmount(points);
  // Both sums are made before either is stored, so an overflow in the second cannot leave the
  // first one raised.
  const records::Amount day_score = records::AddAmount(p.DayScore[d], amount);
  const records::Amount month_score = records::AddAmount(p.MonthScore, amount);
  p.DayScore[d] = day_score;
  p.MonthScore = month_score;
}

PlayResult PlaySelectedCard(Table& t, records::PlayerRecord& p, int day) {
  RIDGE_DCHECK(AvailableIn(t, ColumnOf(t.Selected)) == t.Selected);
  PlayResult result;
  const size_t d = DayIndex(day);
  if (!IsPlayable(t)) return result;

  // Noted now, with the marker's place, because SelectInColumn changes both before the result is
  // returned for drawing.
  const int k = t.Selected;
  result.position = k;
  result.from_row = t.CursorRow;
  result.from_column = t.CursorColumn;
  result.column_emptied = RowOf(k) == 1;
  // The card's points first: an overflow leaves the table as it was.
  AddPoints(p, day, result.column_emptied ? kCardPoints + kColumnPoints : kCardPoints);
  if (!result.column_emptied) result.uncovered = k - kColumns;
  t.DiscardCard = k;
  t.Deck[static_cast<size_t>(k)].Played = true;
  t.JustPlayed = true;
  result.day_score = p.DayScore[d];
  result.month_score = p.MonthScore;

  // The card just marked is in this count, so the free hand falls on a single play of the hand.
  const int played = PlayedCount(t);
  if (played == kFreeHandCard)
    result.at_free_hand_card =
        AwardFreeHand(p, d) ? FreeHandAward::kFreeHand : FreeHandAward::kDailyLimit;

  if (played < kTableauCards) {
    result.outcome = PlayOutcome::kPlayed;
    t.LastMove = t.LastMove == kMoveLeft ? kMoveLeft : kMoveRight;
    SelectInColumn(t);
    return result;
  }

  result.outcome = PlayOutcome::kBoardCleared;
  t.BoardCleared = true;
  // The last card is necessarily a back card, so this play brings 100 + 1000 + 5000 = 6100 in all.
  AddPoints(p, day, kClearedPoints);
  ++p.HandsWon;
  result.free_game = AwardFreeHand(p, d);
  return result;
}

bool TurnStockCard(Table& t) {
  if (t.StockTop >= kDeckCards) return false;
  // The first turn of a hand goes from 35 to 36, the seventeenth to 52.
  ++t.StockTop;
  t.DiscardCard = t.StockTop;
  return true;
}

void SelectInColumn(Table& t) {
  RIDGE_DCHECK(PlayedCount(t) < kTableauCards);
  int c = ColumnOf(t.Selected);
  if (t.JustPlayed) {
    t.JustPlayed = false;
  } else {
    // Seven tries from the neighbour end on the starting column, so when it alone holds cards the
    // selection comes back to the same card.
    c = NextColumn(c, t.LastMove);
  }
  // At most once round the table: the search is only made while a card is left.
  for (int tries = 0; tries < kColumns; ++tries, c = NextColumn(c, t.LastMove)) {
    if (const int k = AvailableIn(t, c); k != 0) {
      t.Selected = k;
      break;
    }
  }
  RIDGE_DCHECK(AvailableIn(t, ColumnOf(t.Selected)) == t.Selected);
  t.CursorRow = MarkerRow(t.Selected);
  t.CursorColumn = MarkerColumn(t.Selected);
}

void MoveSelection(Table& t, int direction) {
  t.LastMove = direction;
  SelectInColumn(t);
}

int TakeUpDay(records::Records& r, int day, int extra_days_this_call) {
  const size_t d = DayIndex(day);
  records::PlayerRecord& p = r.Player;
  p.DayDone[d] = records::kDayTakenUp;
  ++p.ExtraDaysToday;
  // The days still missed, counted again: a day ahead or a day taken up
  // before leaves them as they were.
  r.MissedDays = 0;
  for (int m = 1; m <= std::min(r.Today, 31); ++m)
    if (p.DayDone[static_cast<size_t>(m)] != records::kDayTakenUp) ++r.MissedDays;
  // Rests on no hand having been dealt for this taking up yet; a day resumed with hands already
  // played adds nothing.
  if (p.HandsPlayed[d] == 0) ++p.DaysPlayed;
  r.PlayDay = day;
  return extra_days_this_call + 1;
}

}  // namespace game
