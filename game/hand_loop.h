// The game board: the hands of a day dealt and played one after another,
// the prompt after each hand, and the offer of another day once the day's
// hands are used. A loop of steps, so that a long session never grows the
// stack.
#pragma once

#include "door/session.h"
#include "game/card_table.h"
#include "game/program.h"
#include "records/records.h"

namespace game {

// The board's own values for the session.
struct Board {
  Table table;
  bool RedrawBoard = false;  // the next drawing shows the hand in play again
  int ExtraDaysThisCall = 0;
};

// Days that may still be taken up once the day's hands are used: a day not
// taken up yet, or taken up with hands left. `missed`: days 1 to Today,
// `ahead`: the days after it in the month.
struct DayChoice {
  int missed = 0;
  int ahead = 0;
};
DayChoice ChoosableDays(const records::PlayerRecord& p, int today, int days_in_month);

// Plays until the caller leaves (through LeaveGame) or the session ends.
[[noreturn]] void PlayBoard(door::Session& s, Game& g, records::Records& r);

}  // namespace game
