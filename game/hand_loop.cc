/*
 * Takes the caller through the hands of the day played and on to another day. PlayBoard is a loop
 * over steps, and each step's function draws, reads keys and returns the step to follow.
 * FromStatistics redraws the hand in play, deals a new one or passes on; PlayLoop turns keys into
 * calls of the table's rules and draws their results; HandOverPrompt saves the record, and
 * OfferExtraDay changes the day played. They share the Board, the Game and the records, and the
 * flags RedrawBoard, BoardCleared and extra_day decide what the next step does.
 */
#include "game/hand_loop.h"

#include <algorithm>

#include "door/calendar.h"
#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "door/screen_files.h"
#include "door/sysop.h"
#include "game/board_drawing.h"
#include "game/menus.h"
#include "records/calendar_view.h"
#include "records/champions.h"
#include "records/hands_file.h"
#include "records/players.h"

namespace game {

namespace {

constexpr int kHandOverMessage = 39;
constexpr int kClearedHandsLeftMessage = 40;
constexpr int kLastHandOverMessage = 42;
constexpr int kOfferDayMessage = 43;
constexpr int kLastHandClearedMessage = 50;

// Where the board goes next.
enum class Step { kFromTop, kFromDateLine, kFromStatistics, kPlay, kHandOver, kOfferExtraDay };

// The next key, a letter in capitals.
platform::Key NextKey(door::Session& s) {
  return door::GetKey(s, door::CharSet::kLettersDigits).Upper();
}

// The record written, or the session ended when the month has closed.
void Save(door::Session& s, records::Records& r) {
  try {
    records::SavePlayer(s, r);
  } catch (const records::MonthClosed&) {
    records::EndForClosedMonth(s);
  }
}

// The record goes first: when saving it finds the month closed, the champions are not updated from
// it.
void SaveAndCrown(door::Session& s, records::Records& r) {
  try {
    records::SavePlayer(s, r);
    records::UpdateChamps(s, r);
  } catch (const records::MonthClosed&) {
    records::EndForClosedMonth(s);
  }
}

// The deck of the next hand, with its progress line.
void LoadDeck(door::Session& s, Board& b, records::Records& r) {
  // LoadHand below takes its cards from r.hands, so the decks of the day played must be read
  // first.
  records::ReadDayHands(s, r, r.PlayDay);
  door::ShowText(s, "Shuffling", 20, 8, 15, 0);
  for (int dot = 0; dot < 5; ++dot) door::ShowTextHere(s, ".", 5, 0);
  LoadHand(b.table, r, s.term.graphics == door::GraphicsMode::kMono);
  door::ShowTextHere(s, "Done!", 15, -1);
  door::TimeDelay(s, 1.0, false);
  // As many blanks as were written: "Shuffling" 9, five dots and "Done!" 5 make 19.
  door::ShowText(s, std::string(19, ' '), 20, 8, -1, -1);
}

Step FromStatistics(door::Session& s, Game& g, Board& b, records::Records& r) {
  ShowStatistics(s, r);
  ShowScores(s, r);
  s.clock.ShowTimeLeft = true;
  door::CheckTime(s, {.force = true});
  ShowDayChampion(s, r);
  // A redraw comes before the other two cases, so going back to a hand in play neither counts it
  // again nor deals over it.
  if (b.RedrawBoard) {
    ShowHandCount(s, r);
    DealCards(s, b.table);
    DrawDiscard(s, b.table);
    ShowStockCount(s, b.table);
    b.RedrawBoard = false;
  } else if (g.extra_day != ExtraDayMode::kNormal) {
    return Step::kOfferExtraDay;
  } else {
    // A hand is counted once, when it is dealt, and only while one is left.
    if (!HandLeft(r.Player, r.PlayDay)) return Step::kHandOver;
    StartHand(b.table);
    const int day = std::clamp(r.PlayDay, 1, 31);
    // Raised before LoadDeck, because LoadHand deals the hand with this number: after two hands
    // the count becomes 3 and hand 3 is dealt.
    r.Player.HandsPlayed[day] = static_cast<int16_t>(r.Player.HandsPlayed[day] + 1);
    ShowHandCount(s, r);
    LoadDeck(s, b, r);
    DealCards(s, b.table);
    // Lays the first discard card, position 36, which leaves 52 - 36 = 16 in the stock. ShowTurn
    // then draws the card and the count that DealCards leaves out.
    TurnStockCard(b.table);
    ShowTurn(s, b.table);
  }
  door::ShowMessage(s, kKeyHelpMessage, false);
  DrawMarker(s, b.table);
  return Step::kPlay;
}

// Stays here until the hand is over or the whole screen must be drawn again; keys without a
// meaning are passed over.
Step PlayLoop(door::Session& s, Board& b, records::Records& r) {
  Table& t = b.table;
  for (;;) {
    const platform::Key key = NextKey(s);
    if (key == 'R') {
      b.RedrawBoard = true;
      s.clock.ShowTimeLeft = true;
      return Step::kFromTop;
    }
    const bool left = key == '4' || key == platform::NamedKey::kLeft;
    if (left || key == '6' || key == platform::NamedKey::kRight) {
      // Blanked while the table still holds the old place, since MoveSelection overwrites it.
      BlankMarker(s, t);
      MoveSelection(t, left ? kMoveLeft : kMoveRight);
      DrawMarker(s, t);
    } else if (key == '\r') {
      if (TurnStockCard(t)) ShowTurn(s, t);
    } else if (key == ' ' || key == '5') {
      const PlayResult play = PlaySelectedCard(t, r.Player, r.PlayDay);
      if (play.outcome == PlayOutcome::kNotPlayed) continue;
      ShowPlay(s, t, r, play);
      if (play.outcome == PlayOutcome::kBoardCleared) return Step::kHandOver;
    } else if (key == 'D') {
      return Step::kHandOver;
    } else if (key == 'H') {
      // Off while the help pages cover the board; FromStatistics turns it on again when the board
      // is redrawn.
      s.clock.ShowTimeLeft = false;
      door::ViewHelp(s, kHelpPages, kHelpFirstPage);
      b.RedrawBoard = true;
      return Step::kFromTop;
    }
  }
}

// Takes back the prompt only: the table was not touched, so the hand goes on where it stood.
Step BackToPlay(door::Session& s) {
  ClearMessageArea(s);
  door::ShowMessage(s, kKeyHelpMessage, false);
  return Step::kPlay;
}

Step HandOverPrompt(door::Session& s, Board& b, records::Records& r) {
  Table& t = b.table;
  ClearMessageArea(s);
  if (HandLeft(r.Player, r.PlayDay)) {
    door::ShowText(s, std::to_string(HandsLeft(r.Player, r.PlayDay)), 18, 9, 15, 0);
    door::ShowMessage(s, t.BoardCleared ? kClearedHandsLeftMessage : kHandOverMessage, false);
    for (;;) {
      const platform::Key key = NextKey(s);
      if (key == 'P') {
        // Cleared on the way out, not on entry, as the choice of message and the refusal of "C"
        // both depend on it while the prompt waits.
        t.BoardCleared = false;
        Save(s, r);
        ClearMessageArea(s);
        door::ShowText(s, "Preparing Board", 20, 8, 15, 0);
        door::ShowTextHere(s, "...", 5, -1);
        ClearTable(s);
        // "Preparing Board" is 15 characters and the dots are 3, hence 18 blanks.
        door::ShowText(s, std::string(18, ' '), 20, 8, -1, -1);
        return Step::kFromStatistics;
      }
      if (key == 'Q') {
        SaveAndCrown(s, r);
        t.BoardCleared = false;
        LeaveGame(s, r);
      }
      if (key == 'C' && !t.BoardCleared) return BackToPlay(s);
    }
  }
  door::ShowMessage(s, t.BoardCleared ? kLastHandClearedMessage : kLastHandOverMessage, false);
  for (;;) {
    const platform::Key key = NextKey(s);
    if (key == 'Q') {
      t.BoardCleared = false;
      SaveAndCrown(s, r);
      // With no hand left, quitting leads to the offer of another day, and that step decides
      // whether the session ends.
      return Step::kOfferExtraDay;
    }
    if (key == 'C' && !t.BoardCleared) return BackToPlay(s);
  }
}

Step OfferExtraDay(door::Session& s, Game& g, Board& b, records::Records& r) {
  const int extra_days = g.settings.ExtraDays;
  const DayChoice choice = ChoosableDays(r.Player, r.Today, records::DaysOfSession(r));
  if (choice.missed > 0) {
    // Past the last day of any month, so PickDay gets a limit no day can reach. The setting is put
    // back from its copy once a day is taken up.
    g.settings.PlayAheadDay = 32;  // no day ahead while days are missed
  } else if (r.Today < g.settings.PlayAheadDay || choice.ahead == 0) {
    LeaveGame(s, r);
  }
  // The limit counts the days started on this calendar day, in this call
  // and in the calls before.
  if (extra_days <= b.ExtraDaysThisCall || r.Player.ExtraDaysToday >= extra_days)
    LeaveGame(s, r);
  // In the other modes the question is left out and the choice of a day comes at once.
  if (g.extra_day == ExtraDayMode::kNormal) {
    ClearMessageArea(s);
    door::ShowMessage(s, kOfferDayMessage, false);
    for (;;) {
      const platform::Key key = NextKey(s);
      if (key == 'N') LeaveGame(s, r);
      if (key == 'Y') break;
    }
    door::ShowTextHere(s, "", -1, 0);
    door::ClearLine(s, 7, 34, 22);
  }
  const int day = records::PickDay(s, r, extra_days, g.settings.PlayAheadDay);
  if (day <= 0) LeaveGame(s, r);
  b.ExtraDaysThisCall = TakeUpDay(r, day, b.ExtraDaysThisCall);
  // The days missed are those up to today still not taken up: the day
  // chosen may have been taken up before (with hands left) or lie ahead.
  r.MissedDays = 0;
  for (int d = 1; d <= std::min(r.Today, 31); ++d)
    if (r.Player.DayDone[static_cast<size_t>(d)] != records::kDayTakenUp) ++r.MissedDays;
  g.settings.PlayAheadDay = g.play_ahead_day_copy;
  // TakeUpDay changes the record in memory only, so it is written here, before a hand of the new
  // day is dealt.
  Save(s, r);
  b.table.BoardCleared = false;
  b.RedrawBoard = false;
  // Otherwise FromStatistics would return to this offer instead of dealing the new day's first
  // hand.
  g.extra_day = ExtraDayMode::kNormal;
  door::ShowTextHere(s, "", -1, 0);
  door::ClearLine(s, 7, 34, 22);
  ClearMessageArea(s);
  door::ShowMessage(s, kPlayNoteMessage, false);
  return Step::kFromDateLine;
}

}  // namespace

// Today counts among the missed days while it is open. With today 12, day 5 taken up with 2 of 3
// hands played adds to missed, and day 20 not yet taken up adds to ahead.
DayChoice ChoosableDays(const records::PlayerRecord& p, int today, int days_in_month) {
  DayChoice c;
  for (int d = 1; d <= std::min(days_in_month, 31); ++d) {
    const bool open = p.DayDone[d] != records::kDayTakenUp || p.HandsPlayed[d] < p.HandsAllowed[d];
    if (!open) continue;
    if (d <= today)
      ++c.missed;
    else
      ++c.ahead;
  }
  return c;
}

void PlayBoard(door::Session& s, Game& g, records::Records& r) {
  door::Proc proc(s, "PlayBoard");
  door::TellWhere(s, "board");
  Board b;
  Step step = Step::kFromTop;
  for (;;) {
    // The first three cases run into one another, so a step that enters further down keeps what is
    // already on the screen: a new day starts at the date line, a new hand at the statistics.
    switch (step) {
      case Step::kFromTop:
        door::ShowMessage(s, kBoardMessage, true);
        if (g.extra_day == ExtraDayMode::kNormal) door::ShowMessage(s, kPlayNoteMessage, false);
        ShowPlayerName(s, r);
        [[fallthrough]];
      case Step::kFromDateLine:
        ShowDateLine(s, r);
        [[fallthrough]];
      case Step::kFromStatistics:
        step = FromStatistics(s, g, b, r);
        break;
      case Step::kPlay:
        step = PlayLoop(s, b, r);
        break;
      case Step::kHandOver:
        step = HandOverPrompt(s, b, r);
        break;
      case Step::kOfferExtraDay:
        step = OfferExtraDay(s, g, b, r);
        break;
    }
  }
}

}  // namespace game
