/*
 * Draws the card table, the score panel and the notices at fixed places on the screen. The table
 * and the records are only read here, so the caller must update them before it calls. DealCards
 * paints the whole tableau, while ShowPlay repaints just what one play changed and ends either
 * with the marker at its new place or in ShowBoardCleared. Texts are padded to fixed widths so
 * that a new value covers the old one.
 */
#include "game/board_drawing.h"

#include "door/calendar.h"
#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "formats/text.h"

namespace game {

namespace {

using door::ShowText;
using door::ShowTextHere;

constexpr int kFaceBg = 7;     // light grey
constexpr int kEdgeFg = 8;     // dark grey
// In code page 437 this character fills the lower half of its cell, so an edge shows dark grey
// below light grey.
constexpr char kHalfBlock = static_cast<char>(220);
// As wide as a card, to wipe one row of it.
const std::string kCardBlank(5, ' ');

// The discard pile and the stock pile, rows 19-21.
constexpr int kPileRow = 19;
constexpr int kDiscardColumn = 59;
constexpr int kStockColumn = 51;

// Gives one character for each rank from 1 to 13, ten being "T", which keeps the rows of a card
// exactly five wide.
std::string RankText(int rank) {
  switch (rank) {
    case 1: return "A";
    case 10: return "T";
    case 11: return "J";
    case 12: return "Q";
    case 13: return "K";
    default: return std::string(1, static_cast<char>('0' + rank));
  }
}

// A count in a field two wide: a count of one digit blanks the second place.
std::string CountField(int n) {
  std::string text = std::to_string(n);
  if (text.size() < 2) text += ' ';
  return text;
}

// Wipes the three rows that a card in the stock pile takes up.
void BlankStockPile(door::Session& s, int fg, int bg) {
  for (int row = kPileRow; row <= kPileRow + 2; ++row)
    ShowText(s, kCardBlank, row, kStockColumn, fg, bg);
}

}  // namespace

// Tableau rows lie two screen rows apart though a card is three high, so cards overlap: row 1
// starts at 7, row 2 at 9.
int CardRow(int position) { return 7 + 2 * (RowOf(position) - 1); }
// Five columns for a card and one for the gap: column 1 starts at 37, column 2 at 43.
int CardColumn(int position) { return 37 + 6 * (ColumnOf(position) - 1); }

// Draws a card whose top left corner is at row and col. With `edge` it also writes on the row
// above, and with `uncover` it leaves out the top row, which already shows, and wipes below the
// card.
void DrawCard(door::Session& s, const Table& t, int position, int row, int col,
              CardDrawing drawing) {
  const Card& card = t.Deck[static_cast<size_t>(position)];
  const std::string rank = RankText(card.Rank);
  const std::string suit(1, static_cast<char>(card.Suit));
  const int fg = card.Colour;
  // In the tableau this falls on the middle row of the card above and leaves only that card's rank
  // and suit line in sight.
  if (drawing.edge) ShowText(s, std::string(5, kHalfBlock), row - 1, col, kEdgeFg, kFaceBg);
  if (!drawing.uncover) ShowText(s, rank + suit + "   ", row, col, fg, kFaceBg);
  ShowText(s, "  " + suit + "  ", row + 1, col, fg, kFaceBg);
  ShowText(s, "   " + suit + rank, row + 2, col, fg, kFaceBg);
  if (drawing.uncover) {
    // The card that was played had its top at row + 2, so its remaining rows lie below the card
    // now uncovered.
    ShowText(s, kCardBlank, row + 3, col, -1, 0);
    ShowText(s, kCardBlank, row + 4, col, -1, -1);
    ShowText(s, kCardBlank, row + 5, col, -1, -1);
  }
}

void DrawDiscard(door::Session& s, const Table& t) {
  DrawCard(s, t, t.DiscardCard, kPileRow, kDiscardColumn);
}

void DealCards(door::Session& s, const Table& t) {
  door::Proc proc(s, "DealCards");
  ShowText(s, "Dealing Cards", 20, 10, 15, 0);
  ShowTextHere(s, "...", 5, -1);
  for (int c = 1; c <= kColumns; ++c) {
    // Goes from top to bottom because each card is drawn over the lower rows of the one before it.
    for (int r = 1; r <= kTableauRows; ++r) {
      // Positions count along the rows, so the card below k in the same column is k + kColumns.
      const int k = c + kColumns * (r - 1);
      const int row = CardRow(k);
      const int col = CardColumn(k);
      if (!t.Deck[static_cast<size_t>(k)].Played) {
        // Testing for the last row first keeps the lookup of the card below from going past the
        // tableau.
        const bool edge = r == kTableauRows ||
                          (r > 1 && !t.Deck[static_cast<size_t>(k + kColumns)].Played);
        DrawCard(s, t, k, row, col, {.edge = edge});
      } else if (r == 1) {
        // The first card of a column lies under the others, so once it is played the column is
        // empty and shows its bonus.
        ShowText(s, "$1000", 7, col, 14, 5);
        ShowText(s, "BONUS", 8, col, 15, -1);
        ShowText(s, kCardBlank, 9, col, -1, 0);
      }
    }
  }
  if (t.StockTop < kDeckCards) {
    door::ShowMessage(s, kStockMessage, false);
  } else {
    // A StockTop of kDeckCards or more means that the stock is used up.
    BlankStockPile(s, -1, -1);
  }
  // Covers "Dealing Cards" and the three dots, 13 + 3 characters.
  ShowText(s, std::string(16, ' '), 20, 10, -1, -1);
}

std::string MoneyField(records::Amount a) {
  // The blanks in front wipe the digits of a longer amount shown here before.
  return formats::RightAligned(records::PointsText(a), 10);
}

std::string ShownName(std::string_view name) {
  // The records:: prefix is needed, as the bare name would find this function and call it without
  // end.
  return formats::Padded(records::ShownName(name), 20);
}

void ShowScores(door::Session& s, records::Amount day_score, records::Amount month_total) {
  ShowText(s, MoneyField(day_score), 10, 20, 0, 7);
  ShowText(s, MoneyField(month_total), 12, 20, -1, -1);
}

void ShowScores(door::Session& s, const records::Records& r) {
  // The month total on show includes the bonus, which the records keep apart from MonthScore.
  // ShowPlay adds it in the same way.
  ShowScores(s, r.Player.DayScore[static_cast<size_t>(r.PlayDay)],
             records::AddAmount(r.Player.MonthScore, r.BonusTotal));
}

void ShowStockCount(door::Session& s, const Table& t) {
  ShowText(s, CountField(StockLeft(t)), 21, 45, 15, 5);
}

void ShowHandCount(door::Session& s, const records::Records& r) {
  // PlayDay picks the entry in both arrays and must be a valid index for them.
  const auto day = static_cast<size_t>(r.PlayDay);
  ShowText(s, CountField(r.Player.HandsPlayed[day]), 23, 61, 15, 5);
  ShowText(s, CountField(r.Player.HandsAllowed[day]), 23, 66, -1, -1);
}

void ShowPlayerName(door::Session& s, const records::Records& r) {
  ShowText(s, ShownName(r.Player.PlayerName), 3, 10, 15, 0);
}

void ShowDateLine(door::Session& s, const records::Records& r) {
  // The session's month, whatever the clock says by now.
  const std::string text = door::MonthName(s, records::MonthOfSession(r).month).name + " " +
                           door::DaySymbol(s, r.PlayDay).text + " ";
  ShowText(s, text, 4, 14, 15, 0);
}

void ShowStatistics(door::Session& s, const records::Records& r) {
  ShowText(s, std::to_string(r.Player.DaysPlayed), 6, 20, 15, 0);
  ShowText(s, std::to_string(r.Player.FreeHands), 7, 20, -1, -1);
  ShowText(s, std::to_string(r.Player.HandsWon), 8, 20, -1, -1);
  ShowText(s, MoneyField(r.BonusTotal), 11, 20, 15, 0);
}

void ShowDayChampion(door::Session& s, const records::Records& r) {
  const auto day = static_cast<size_t>(r.PlayDay);
  ShowText(s, ShownName(r.Champs.DayChampName[day]), 14, 10, 15, 0);
  ShowText(s, MoneyField(r.Champs.DayChampScore[day]), 15, 20, 15, 0);
}

void BlankMarker(door::Session& s, const Table& t) {
  // Uses the cursor's present place, so call this before the cursor moves or the old marker stays
  // on the screen.
  ShowText(s, " ", t.CursorRow, t.CursorColumn, -1, 0);
}

void DrawMarker(door::Session& s, const Table& t) {
  ShowText(s, ">", t.CursorRow, t.CursorColumn, 10, 0);
}

void ShowTurn(door::Session& s, const Table& t) {
  DrawDiscard(s, t);
  // Turning the last stock card leaves an empty pile, which is wiped here.
  if (t.StockTop >= kDeckCards) BlankStockPile(s, -1, 0);
  ShowStockCount(s, t);
}

void AnnounceFreeHand(door::Session& s, const records::Records& r) {
  ShowText(s, "You Win A ", 18, 47, 15, 0);
  ShowTextHere(s, "Free Hand ", 12);
  ShowTextHere(s, "!", 15);
  door::TimeDelay(s, 3.0, true);
  // The three parts of the notice are 10, 10 and 1 characters long, 21 together.
  ShowText(s, std::string(21, ' '), 18, 47, -1, 0);
  // The records must already include the new free hand, as the counts are only shown here.
  ShowText(s, std::to_string(r.Player.FreeHands), 7, 20, 15, -1);
  ShowHandCount(s, r);
}

void AnnounceDailyLimit(door::Session& s) {
  ShowText(s, "You Have Reached The Daily ", 18, 37, 15, 0);
  ShowTextHere(s, "10 Hand Limit", 15);
  door::TimeDelay(s, 3.0, true);
  // Wide enough for both parts of the notice, 27 and 13 characters.
  ShowText(s, std::string(41, ' '), 18, 37, -1, 0);
}

void ShowBoardCleared(door::Session& s, const Table& t, const records::Records& r,
                      bool free_game) {
  BlankMarker(s, t);
  // The hand counts are redrawn only when the cleared board brought a free game.
  if (free_game) ShowHandCount(s, r);
  ShowTextHere(s, "", -1, 0);
  door::ClearLine(s, 10, 34, 18);
  ShowScores(s, r);
  ShowText(s, std::to_string(r.Player.FreeHands), 7, 20, 15, -1);
  ShowText(s, std::to_string(r.Player.HandsWon), 8, 20, -1, -1);
  door::ShowMessage(s, kClearedMessage, false);
  if (free_game) ShowText(s, "F R E E   G A M E", 16, 49, 12, -1);
}

void ShowPlay(door::Session& s, const Table& t, const records::Records& r,
              const PlayResult& play) {
  // A card that was not played leaves the screen as it is.
  if (play.outcome == PlayOutcome::kNotPlayed) return;
  // from_column is where the marker stood, one column left of the card.
  const int col = play.from_column + 1;
  if (play.column_emptied) {
    ShowText(s, "$1000", play.from_row, col, 14, 5);
    ShowText(s, "BONUS", play.from_row + 1, col, 15, 5);
    ShowText(s, kCardBlank, play.from_row + 2, col, -1, 0);
  } else {
    // The card beneath starts two rows higher, the distance CardRow puts between tableau rows.
    DrawCard(s, t, play.uncovered, play.from_row - 2, col, {.uncover = true});
  }
  DrawCard(s, t, play.position, kPileRow, kDiscardColumn);
  // These scores come from the play itself; ShowBoardCleared shows them again from the records.
  ShowScores(s, play.day_score, records::AddAmount(play.month_score, r.BonusTotal));
  if (play.at_free_hand_card == FreeHandAward::kFreeHand) AnnounceFreeHand(s, r);
  if (play.at_free_hand_card == FreeHandAward::kDailyLimit) AnnounceDailyLimit(s);
  // A cleared board has no next card to point at, so this returns before a marker is drawn.
  if (play.outcome == PlayOutcome::kBoardCleared) {
    ShowBoardCleared(s, t, r, play.free_game);
    return;
  }
  // The old marker is wiped at the place stored in the play, because DrawMarker takes the new
  // place from the table's cursor.
  ShowText(s, " ", play.from_row, play.from_column, -1, 0);
  DrawMarker(s, t);
}

void ClearMessageArea(door::Session& s) {
  // Wipes rows 18 to 22 from column 3 to column 30.
  for (int row = 18; row <= 22; ++row) ShowText(s, std::string(28, ' '), row, 3, -1, 0);
}

void ClearTable(door::Session& s) {
  ShowTextHere(s, "", -1, 0);
  door::ClearLine(s, 7, 34, 18);
  // Both piles are three rows high and start on the same row, so one loop wipes them together.
  for (int row = kPileRow; row <= kPileRow + 2; ++row) {
    ShowText(s, kCardBlank, row, kStockColumn, -1, -1);
    ShowText(s, kCardBlank, row, kDiscardColumn, -1, -1);
  }
}

}  // namespace game
