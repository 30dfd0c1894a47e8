// The drawing of the game board on both screens: the card faces, the
// tableau and the piles, the selection marker, the player's fields and
// counters, and the announcements of the rules. It keeps no state of its
// own: everything drawn is read from the table and the records.
#pragma once

#include <string>
#include <string_view>

#include "door/session.h"
#include "game/card_table.h"
#include "records/layouts.h"
#include "records/records.h"

namespace game {

// Library entries of the board.
inline constexpr int kBoardMessage = 27;       // background, cleared screen
inline constexpr int kKeyHelpMessage = 28;
inline constexpr int kStockMessage = 29;       // the stock pile's picture
inline constexpr int kPlayNoteMessage = 33;
inline constexpr int kClearedMessage = 48;

// The screen place of a tableau card's top line.
int CardRow(int position);
int CardColumn(int position);

// What is drawn with a card besides its face.
struct CardDrawing {
  bool edge = false;  // a line of half blocks above it, over the card behind
  // Its top line is left as it is and the three rows under it are blanked
  // (what was left of the card that lay in front).
  bool uncover = false;
};

// The card at `position` with its top line at (row, col), five columns by
// three rows on light grey.
void DrawCard(door::Session& s, const Table& t, int position, int row, int col,
              CardDrawing drawing = {});
// The discard pile's card.
void DrawDiscard(door::Session& s, const Table& t);

// The whole tableau, the empty columns' bonus markers and the stock pile,
// with the "Dealing Cards" progress text; not the discard pile or the count.
void DealCards(door::Session& s, const Table& t);

// `a` in whole points with thousands separators, blanks on the left to 10.
std::string MoneyField(door::Session& s, records::Amount a);
// The first 20 characters of a name as shown to the caller: blank-filled,
// and a control byte shown as "?".
std::string ShownName(std::string_view name);

// The day's score (10, 20) and the month's total with the champion bonus
// (12, 20).
void ShowScores(door::Session& s, records::Amount day_score, records::Amount month_total);
void ShowScores(door::Session& s, const records::Records& r);
// The cards left in the stock, at (21, 45).
void ShowStockCount(door::Session& s, const Table& t);
// Hands played and allowed on the day played, on the status line.
void ShowHandCount(door::Session& s, const records::Records& r);

// The player's fields over the board background.
void ShowPlayerName(door::Session& s, const records::Records& r);
void ShowDateLine(door::Session& s, const records::Records& r);  // month and day played
// Days played, free hands, hands won and the champion bonus.
void ShowStatistics(door::Session& s, const records::Records& r);
void ShowDayChampion(door::Session& s, const records::Records& r);

// The selection marker at (CursorRow, CursorColumn): blanked before a move,
// drawn after it.
void BlankMarker(door::Session& s, const Table& t);
void DrawMarker(door::Session& s, const Table& t);

// After TurnStockCard turned a card: the pile's new card, the stock pile
// gone once the last card is turned, the count.
void ShowTurn(door::Session& s, const Table& t);

// After PlaySelectedCard played a card: the bonus marker of an emptied
// column or the card uncovered behind it, the pile and the scores, the
// free hand or the daily limit at the 33rd card (each waits three seconds
// or for a key), then the marker on its new place, or the cleared board.
void ShowPlay(door::Session& s, const Table& t, const records::Records& r,
              const PlayResult& play);

// The announcements on their own.
void AnnounceFreeHand(door::Session& s, const records::Records& r);
void AnnounceDailyLimit(door::Session& s);
void ShowBoardCleared(door::Session& s, const Table& t, const records::Records& r,
                      bool free_game);

// Blanks the prompt area (rows 18-22 from column 3).
void ClearMessageArea(door::Session& s);
// Blanks the tableau and both piles; the stock count stays.
void ClearTable(door::Session& s);

}  // namespace game
