// Calendar and text helpers: days of the month, ordinal endings, month
// names, thousands separators, rank labels and a word splitter.
//
// The date functions read today's date from the session's clock. Each one
// records its own name in s.CurrentProc on entry.
#pragma once

#include <string>
#include <string_view>

#include "door/session.h"

namespace door {

// Gregorian leap years: divisible by 4 and not by 100, or by 400.
bool IsLeapYear(int year);
// Days of `month` (1-12) in `year`; 0 for a month outside 1-12.
int DaysInMonthOf(int month, int year);
// "January" ... "December" for 1-12, otherwise "".
std::string MonthNameOf(int month);
// The day's digits and its ordinal ending ("1st", "22nd", "11th"); "" for a
// day outside 1-31.
std::string DayWithSuffix(int day);

// Days in the current month.
int DaysInMonth(Session& s);
// Day of the month of yesterday.
int DayYest(Session& s);
// A day of the month with its ordinal ending ("22nd").
struct DayText {
  int day = 0;
  std::string text;
};
// `day` with its ordinal ending; a day of 0 is today's.
DayText DaySymbol(Session& s, int day);
// A month with its name ("July").
struct MonthText {
  int month = 0;
  std::string name;
};
// The month's name; a month of 0 is the current one.
MonthText MonthName(Session& s, int month);
// The name of the month before the current one.
std::string LastMonth(Session& s);
// A text of digits grouped in threes with ","; leading blanks removed.
std::string Dollar(Session& s, std::string_view text);
// Blanks, the rank, "." and `trail` blanks; `lead` grows by 2 for a one-digit
// and by 1 for a two-digit rank, so the stops of ranks 1-999 line up.
std::string FormatRank(Session& s, int rank, int lead, int trail);

// What BRQParse keeps between calls.
struct WordSplitter {
  std::string source;
  int delimiter = 0;  // 0: none chosen yet
  size_t position = 0;  // 1-based; 0: none stored yet
  std::string pending;  // the last word, returned by the call after its run
};

// The next word of `text` (or of the stored text when `text` is empty or the
// same). `delimiter` 1-255 chooses the delimiter (otherwise the previous one,
// or a blank); `restart` not 0 starts again at the beginning. A text without
// any delimiter yields no word.
std::string BRQParse(Session& s, WordSplitter& state, std::string_view text, int delimiter,
                     int restart);

}  // namespace door
