// The card table of one hand and the rules that change it: the deck of the
// day's hand, the play onto the discard pile, the stock, the selection and
// what each event scores and earns. Nothing here draws or talks to a
// session; each rule changes the table and the player record and says what
// happened, and the board drawing shows it afterwards.
#pragma once

#include <array>

#include "records/layouts.h"
#include "records/records.h"

namespace game {

// Positions of the deck: 1-35 the tableau (seven columns of five, row 1 at
// the back), 36-52 the stock.
inline constexpr int kColumns = 7;
inline constexpr int kTableauRows = 5;
inline constexpr int kTableauCards = kColumns * kTableauRows;  // 35
inline constexpr int kDeckCards = 52;

// The suits as their code page 437 symbols.
inline constexpr int kHearts = 3;
inline constexpr int kDiamonds = 4;
inline constexpr int kClubs = 5;
inline constexpr int kSpades = 6;

inline constexpr int kRed = 4;
inline constexpr int kBlack = 0;

// The move digits; LastMove holds one of them (0 before the first move).
inline constexpr int kMoveLeft = 4;
inline constexpr int kMoveRight = 6;

// What a hand earns, in whole points.
inline constexpr int64_t kCardPoints = 100;     // a tableau card played
inline constexpr int64_t kColumnPoints = 1000;  // and its column emptied
inline constexpr int64_t kClearedPoints = 5000;  // the whole tableau played
// The tableau card whose play earns a free hand.
inline constexpr int kFreeHandCard = 33;
// No day ever allows more hands than this.
inline constexpr int kDailyHandLimit = 10;

struct Card {
  int Suit = 0;    // kHearts ... kSpades
  int Rank = 0;    // 1 ace, 2-10, 11 jack, 12 queen, 13 king
  int Colour = 0;  // foreground of the face
  bool Played = false;  // played from the tableau (stock cards never are)
  bool operator==(const Card&) const = default;
};

struct Table {
  std::array<Card, kDeckCards + 1> Deck{};  // 1-52; 0 is unused
  int StockTop = kTableauCards;  // the last card turned; 52: the stock is empty
  int DiscardCard = kTableauCards;  // the card on top of the pile
  int Selected = 29;  // the selected tableau card, always an available one
  int LastMove = 0;   // kMoveLeft, kMoveRight, or 0 before the first move
  bool JustPlayed = false;  // the next search starts in the played card's column
  bool BoardCleared = false;
  // Where the selection marker stands: one column left of the selected card.
  int CursorRow = 15;
  int CursorColumn = 36;
  bool operator==(const Table&) const = default;
};

// The tableau column (1-7) and row (1 back - 5 front) of a position 1-35.
int ColumnOf(int position);
int RowOf(int position);
// The screen place of the selection marker for a tableau position.
int MarkerRow(int position);
int MarkerColumn(int position);

// The card of value 1-52 (1 the two of hearts, 13 its ace, ... 52 the ace
// of spades). `mono`: a monochrome terminal, where every face is black.
Card CardOf(int value, bool mono);

// Builds the deck from hand `hand` (1-10) of the day's decks: every card
// unplayed. Changes nothing else of the table. A hand outside 1-10 or a
// value outside 1-52 is never dealt: RunError 255.
void LoadHand(Table& t, const records::DayHands& hands, int hand, bool mono);
// The same for the hand the caller is on: hand HandsPlayed(PlayDay) of the
// decks in r.hands (read with records::ReadDayHands for r.PlayDay).
void LoadHand(Table& t, const records::Records& r, bool mono);

// The table before the first stock card of a hand is turned: the stock
// whole, the selection on position 29 with its marker, no play made.
// LastMove is kept from the hand before.
void StartHand(Table& t);

// Hands left on `day`: HandsAllowed - HandsPlayed, never below 0.
int HandsLeft(const records::PlayerRecord& p, int day);
bool HandLeft(const records::PlayerRecord& p, int day);

// Cards still in the stock.
int StockLeft(const Table& t);
// Tableau cards played.
int PlayedCount(const Table& t);
// The column's frontmost unplayed card, or 0 when the column is empty.
int AvailableIn(const Table& t, int column);

// May the selected card go onto the discard card? One rank above or below,
// nothing onto a king, no king onto an ace.
bool IsPlayable(const Table& t);

enum class PlayOutcome {
  kNotPlayed,     // not playable: nothing changed
  kPlayed,        // played, the hand goes on and the selection has moved
  kBoardCleared,  // played, and it was the tableau's last card
};

// What the 33rd card of the tableau brought.
enum class FreeHandAward { kNone, kFreeHand, kDailyLimit };

struct PlayResult {
  PlayOutcome outcome = PlayOutcome::kNotPlayed;
  int position = 0;             // the card played, now the discard card
  bool column_emptied = false;  // it was its column's back card
  int uncovered = 0;            // the card now available behind it, or 0
  // The selection marker's place before the play.
  int from_row = 0;
  int from_column = 0;
  // The day's and the month's scores once the card itself had scored
  // (before the bonus of a cleared board).
  records::Amount day_score = 0;
  records::Amount month_score = 0;
  FreeHandAward at_free_hand_card = FreeHandAward::kNone;
  bool free_game = false;  // the cleared board raised the day's allowance
};

// Plays the selected card onto the pile if it may go there, scoring into
// DayScore(day) and MonthScore: 100, 1000 more when it empties its column,
// 5000 more and a hand won when it clears the tableau. The 33rd card and the
// cleared board each raise HandsAllowed(day) and FreeHands, up to 10 hands.
// While cards are left the selection moves on (see SelectInColumn).
// An overflow of a score is RunError 6.
PlayResult PlaySelectedCard(Table& t, records::PlayerRecord& p, int day);

// Turns the next stock card onto the pile; false when the stock is empty.
bool TurnStockCard(Table& t);

// Moves the selection to an available card: after a play, in the played
// card's column; otherwise in the neighbour column in the direction of
// LastMove (left for 4, right for anything else, wrapping round); an empty
// column is passed over in that direction. Sets the marker's place. Only
// called while the tableau holds a card.
void SelectInColumn(Table& t);
// A move key: LastMove = direction (kMoveLeft or kMoveRight), then the search.
void MoveSelection(Table& t, int direction);

// Adds `points` to DayScore(day) and MonthScore together; RunError 6 (and
// neither changed) when either would overflow.
void AddPoints(records::PlayerRecord& p, int day, int64_t points);

// Takes up `day` of the month to play once today's hands are used: marks
// it taken, counts it in ExtraDaysToday, one missed day fewer, a day played
// more when none of its hands was dealt yet, and makes it the day played.
// The record is not written. Returns the extra days of this call with this
// one counted: `extra_days_this_call` + 1.
int TakeUpDay(records::Records& r, int day, int extra_days_this_call);

}  // namespace game
