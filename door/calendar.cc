/*
 * Turns dates, digits and ranks into words and labels, and splits a text into words. The functions
 * without a Session work on their arguments alone; the date functions that take one read today
 * from s.env.Now() and pass it on to them. A day or month out of range gives 0 or an empty text,
 * not an error. BRQParse keeps its place between calls in the WordSplitter that its caller holds.
 */
#include "door/calendar.h"

#include <algorithm>

namespace door {

namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",
                                   "May",     "June",     "July",      "August",
                                   "September", "October", "November", "December"};

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonthOf(int month, int year) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    default:
      return 0;
  }
}

std::string MonthNameOf(int month) {
  if (month < 1 || month > 12) return "";
  return kMonthNames[month - 1];
}

std::string DayWithSuffix(int day) {
  if (day < 1 || day > 31) return "";
  const char* suffix = "th";
  // 11, 12 and 13 match none of these tests and keep "th", while 21, 22 and 23 do not.
  if (day == 1 || day == 21 || day == 31)
    suffix = "st";
  else if (day == 2 || day == 22)
    suffix = "nd";
  else if (day == 3 || day == 23)
    suffix = "rd";
  return std::to_string(day) + suffix;
}

int DaysInMonth(Session& s) {
  Proc proc(s, "DaysInMonth%");
  platform::LocalTime now = s.env.Now();
  return DaysInMonthOf(now.month, now.year);
}

int DayYest(Session& s) {
  Proc proc(s, "DayYest%");
  platform::LocalTime now = s.env.Now();
  // December has 31 days in any year, so on January 1 the year need not step back.
  if (now.day > 1) return now.day - 1;
  // The first of a month: the last day of the month before (December for
  // January), February as in the current year.
  return DaysInMonthOf(now.month == 1 ? 12 : now.month - 1, now.year);
}

DayText DaySymbol(Session& s, int day) {
  Proc proc(s, "DaySymbol%");
  if (day == 0) day = s.env.Now().day;
  return {.day = day, .text = DayWithSuffix(day)};
}

MonthText MonthName(Session& s, int month) {
  Proc proc(s, "MonthName$");
  if (month == 0) month = s.env.Now().month;
  return {.month = month, .name = MonthNameOf(month)};
}

std::string LastMonth(Session& s) {
  Proc proc(s, "LastMonth$");
  int month = s.env.Now().month;
  return MonthNameOf(month == 1 ? 12 : month - 1);
}

std::string Dollar(Session& s, std::string_view text) {
  Proc proc(s, "Dollar$");
  size_t first = text.find_first_not_of(' ');
  text = first == std::string_view::npos ? std::string_view() : text.substr(first);
  if (text.size() <= 3) return std::string(text);
  // The digits left over from the groups of three go first: 1234567 has r = 1 and is built as "1",
  // ",234", ",567".
  size_t r = text.size() % 3;
  std::string out(text.substr(0, r));
  for (size_t i = r; i < text.size(); i += 3) {
    out += ',';
    out += text.substr(i, 3);
  }
  // With a length divisible by three r is 0, so 123456 has become ",123,456" and loses its first
  // comma here.
  if (out.front() == ',') out.erase(0, 1);
  return out;
}

std::string FormatRank(Session& s, int rank, int lead, int trail) {
  Proc proc(s, "FormatRank");
  if (rank >= 1 && rank <= 9)
    lead += 2;
  else if (rank >= 10 && rank <= 99)
    lead += 1;
  // A negative count would turn into a huge string length, so both are held at 0. With a lead of
  // 1, ranks 7, 42 and 100 get 3, 2 and 1 blanks.
  return std::string(std::max(lead, 0), ' ') + std::to_string(rank) + "." +
         std::string(std::max(trail, 0), ' ');
}

// With "a b c" and a blank, the first call returns "a" and sets position to 3; the second returns
// "b", sets position to 5, the text's size, and leaves "c" in pending; the third returns "c" and
// the fourth "".
std::string BRQParse(Session& s, WordSplitter& state, std::string_view text, int delimiter,
                     int restart) {
  Proc proc(s, "BRQParse$");
  if (state.source.empty() && text.empty()) return "";
  // Only the text is replaced here: position and pending stay as they are unless restart is
  // nonzero or position is still 0.
  if (!text.empty() && text != state.source) state.source = std::string(text);

  if (delimiter >= 1 && delimiter <= 255)
    state.delimiter = delimiter;
  else if (state.delimiter == 0)
    state.delimiter = ' ';
  const char delim = static_cast<char>(state.delimiter);
  const std::string& src = state.source;

  if (restart != 0 || state.position == 0) {
    state.position = 1;
    state.pending.clear();
  } else if (state.position >= src.size()) {
    // The swap empties pending, so the last word is handed out once and later calls return "".
    std::string word;
    word.swap(state.pending);
    return word;
  }

  size_t start = state.position - 1;  // 0-based
  size_t found = src.find(delim, start);
  if (found == std::string::npos) return "";
  std::string word = src.substr(start, found - start);
  // A run of delimiters counts as one break; when it reaches the end of the text, pending becomes
  // empty.
  size_t after = src.find_first_not_of(delim, found);
  if (after == std::string::npos) after = src.size();
  if (src.find(delim, after) != std::string::npos) {
    state.position = after + 1;
  } else {
    state.position = src.size();
    state.pending = src.substr(after);
  }
  return word;
}

}  // namespace door
