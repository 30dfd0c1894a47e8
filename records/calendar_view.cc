/*
 * Draws the session's month as a grid of weeks and lets the caller choose one more day to play.
 * PickDay settles once whether days after today are open, and that answer governs both the symbols
 * DrawMonth puts beside the days and the highest day accepted at the prompt. FirstWeekday finds
 * the grid's starting column by counting days. The chosen day is marked in r.Player in memory, and
 * saving it is left to the caller.
 */
#include "records/calendar_view.h"

#include <algorithm>
#include <string>

#include "door/calendar.h"
#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "formats/text.h"

namespace records {

namespace {

constexpr int kFrameMessage = 30;
constexpr int kAnotherDayMessage = 31;
constexpr int kWhichDayMessage = 32;

constexpr int kFirstRow = 12;     // the row of the first week
constexpr int kSundayColumn = 44;
constexpr int kDayWidth = 4;      // columns from one day to the next

// What the calendar shows for a day.
enum class DayState { kOpen, kTaken, kHandsLeft, kLater };

bool HandsLeft(const PlayerRecord& p, int day) { return p.HandsPlayed[day] < p.HandsAllowed[day]; }

// The test against today comes first, so without play ahead a later day shows as kLater whatever
// its DayDone holds. kTaken needs both the mark and no hands left.
DayState StateOf(const PlayerRecord& p, int day, int today, bool ahead) {
  if (day > today && !ahead) return DayState::kLater;
  if (p.DayDone[day] != kDayTakenUp) return DayState::kOpen;
  return HandsLeft(p, day) ? DayState::kHandsLeft : DayState::kTaken;
}

struct Symbol {
  const char* text;
  int fg;
};

Symbol SymbolOf(DayState state) {
  switch (state) {
    case DayState::kOpen: return {"o", 2};
    case DayState::kTaken: return {"x", 12};
    case DayState::kHandsLeft: return {"h", 14};
    case DayState::kLater: return {"u", 5};
  }
  return {"?", 7};
}

// The column of the month's title: "Month Of " and the name.
int TitleColumn(int month) {
  switch (month) {
    case 9: return 48;
    case 3: case 4: case 8: return 50;
    case 5: case 6: case 7: return 51;
    default: return 49;
  }
}

// At least two digits: a leading "0" below 10.
std::string TwoDigits(int n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }

// Two characters: a leading blank below 10.
std::string DayNumber(int day) { return (day < 10 ? " " : "") + std::to_string(day); }

// Leap years from year 1 to `year`.
long LeapYearsTo(long year) {
  // Every fourth year counts, less the centuries, plus every fourth century: 1898 gives 474 - 18 +
  // 4 = 460.
  return formats::FloorDiv(year, 4) - formats::FloorDiv(year, 100) + formats::FloorDiv(year, 400);
}

// The prompt area left of the board: rows 18 to 22, columns 3 to 30.
void ClearMessageArea(door::Session& s) {
  for (int row = 18; row <= 22; ++row) door::ShowText(s, std::string(28, ' '), row, 3, -1, 0);
}

void DrawMonth(door::Session& s, const Records& r, const SessionMonth& m, int days, bool ahead,
               int extra_days) {
  door::ShowMessage(s, kFrameMessage, false);
  door::ShowText(s, "Month Of " + door::MonthNameOf(m.month), 8, TitleColumn(m.month), 14, 0);
  door::ShowText(s, TwoDigits(extra_days), 19, 43, 14, 0);
  const int first = FirstWeekday(m.month, m.year);
  for (int d = 1; d <= days; ++d) {
    // Counts cells from the Sunday of the first week: when the month starts on a Wednesday (first
    // = 3), day 5 has place 7, which is row 13, column 44.
    const int place = first + d - 1;
    const int row = kFirstRow + place / 7;
    const int col = kSundayColumn + kDayWidth * (place % 7);
    if (d == r.Today) {
      door::ShowText(s, DayNumber(d), row, col, 0, 7);
      door::ShowTextHere(s, "", -1, 0);
    } else {
      door::ShowText(s, DayNumber(d), row, col, 15, 0);
    }
    const Symbol symbol = SymbolOf(StateOf(r.Player, d, r.Today, ahead));
    door::ShowTextHere(s, symbol.text, symbol.fg, -1);
  }
}

// "Y" or "N", asked until one of them is typed.
bool WantsAnotherDay(door::Session& s) {
  for (;;) {
    const platform::Key key = door::GetKey(s, door::CharSet::kLetters).Upper();
    if (key == 'Y') return true;
    if (key == 'N') return false;
  }
}

}  // namespace

int FirstWeekday(int month, int year) {
  // LeapYearsTo stops at year - 1 because the loop below brings in the year's own leap day with
  // February. For March 2024: 365 * 125 + 490 - 460 + 31 + 29 = 45715, which leaves 5, a Friday.
  long days = 365L * (year - 1899) + LeapYearsTo(year - 1) - LeapYearsTo(1898);
  for (int m = 1; m < month && m <= 12; ++m) days += door::DaysInMonthOf(m, year);
  // FloorDiv rounds down, so the remainder stays in 0 to 6 even for a negative count, where %
  // could give a negative weekday.
  return static_cast<int>(days - 7 * formats::FloorDiv(days, 7));  // 1 January 1899: Sunday
}

int PickDay(door::Session& s, Records& r, int extra_days, int play_ahead_day) {
  door::Proc proc(s, "PickDay");
  const bool ahead = r.Today >= play_ahead_day;
  const SessionMonth m = MonthOfSession(r);
  const int days = door::DaysInMonthOf(m.month, m.year);
  DrawMonth(s, r, m, days, ahead, extra_days);

  ClearMessageArea(s);
  door::ShowMessage(s, kAnotherDayMessage, false);
  const bool another = WantsAnotherDay(s);
  ClearMessageArea(s);
  if (!another) return 0;
  door::ShowMessage(s, kWhichDayMessage, false);

  // The min keeps the limit inside the month even if r.Today is past its last day.
  const int limit = ahead ? days : std::min(r.Today, days);
  door::Field field;
  field.row = 20;
  field.col = 27;
  field.fg = 15;
  field.bg = 0;
  field.width = 2;
  field.chars = door::CharSet::kDigits;
  field.position_echo = true;
  for (;;) {
    const std::string answer = door::GetInput(s, field);
    const bool digits = answer.find_first_not_of("0123456789") == std::string::npos;
    const int day = digits ? formats::DecimalValue(answer) : -1;  // else a cursor key's name
    if (digits && day == 0) return 0;
    // The range test must stay first: it keeps -1 and days past the limit from indexing the
    // arrays.
    if (day >= 1 && day <= limit && (r.Player.DayDone[day] != kDayTakenUp || HandsLeft(r.Player, day))) {
      r.Player.DayDone[day] = kDayTakenUp;
      return day;
    }
    door::ShowText(s, "  ", 20, 27, -1, -1);
  }
}

}  // namespace records
