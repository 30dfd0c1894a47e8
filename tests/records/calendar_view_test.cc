#include "records/calendar_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/output.h"
#include "formats/message_file.h"
#include "tests/records/records_fixture.h"

namespace records {
namespace {

// --- the weekday of the first ---

TEST(FirstWeekday, CountsFromSundayTheFirstOfJanuary1899) {
  const struct {
    int month, year, weekday;  // 0 Sunday ... 6 Saturday
  } cases[] = {
      {1, 1899, 0},   // the day counting starts from
      {1, 1900, 1},   // 1899 has 365 days: one weekday on
      {3, 1900, 4},   // 1900 is no leap year: 31 + 28 days after a Monday
      {12, 1994, 4},  // the 25th was a Sunday, so the 1st a Thursday
      {10, 1994, 6},  // 61 days before that Thursday
      {1, 1995, 0},   // a week after Christmas 1994
      {2, 1996, 4},
      {3, 1996, 5},   // 29 days after a Thursday
      {2, 2000, 2},   // 2000 is a leap year: 1 January a Saturday
      {3, 2000, 3},   // 31 + 29 days after that Saturday
      {2, 2026, 0},
      {8, 2026, 6},
      {3, 2100, 1},   // 2100 is no leap year
  };
  for (const auto& c : cases)
    EXPECT_EQ(FirstWeekday(c.month, c.year), c.weekday) << c.month << "/" << c.year;
}

TEST(MonthOfSession, IsTheDataMonthsDate) {
  Records r;
  r.data_month = "02-01-2026";
  EXPECT_EQ(MonthOfSession(r).month, 2);
  EXPECT_EQ(MonthOfSession(r).year, 2026);
  r.data_month = "12-25-1994";
  EXPECT_EQ(MonthOfSession(r).month, 12);
  EXPECT_EQ(MonthOfSession(r).year, 1994);
  r.data_month = "";
  EXPECT_EQ(MonthOfSession(r).month, 0);
  r.data_month = "13-01-1994";
  EXPECT_EQ(MonthOfSession(r).month, 0);
}

// --- the calendar on the screen ---

// A session of JOHN SMITH with a message library whose calendar entries
// show words that can be found in what the caller is sent.
class CalendarTest : public testing::RecordsTest {
 protected:
  CalendarTest() {
    env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary(
        {{30, "frame", "FRAME"}, {31, "another", "ANOTHER?"}, {32, "which", "WHICH?"}});
    r.Player = Someone("JOHN SMITH");
  }

  // The session belongs to `data_month`, today is `today`.
  void Month(const std::string& data_month, int today) {
    r.data_month = data_month;
    r.Today = today;
    r.PlayDay = today;
  }

  // Day `day` taken up with `played` of its `allowed` hands.
  void Taken(int day, int played, int allowed = 3) {
    r.Player.DayDone[day] = -1;
    r.Player.HandsPlayed[day] = static_cast<int16_t>(played);
    r.Player.HandsAllowed[day] = static_cast<int16_t>(allowed);
  }

  int Pick(const std::string& typed, int extra_days = 2, int play_ahead_day = 32) {
    env.line().Type(typed);
    return PickDay(s, r, extra_days, play_ahead_day);
  }

  // The columns `col` to `col` + n - 1 of `row`.
  std::string At(int row, int col, size_t n) { return Row(row).substr(col - 1, n); }

  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

// February 2026 starts on a Sunday and fills four rows; the clock has gone
// past midnight into March, and the calendar still shows the session's
// month, without a 29th.
TEST_F(CalendarTest, SundayStartFillsTheFirstColumnAndTheSessionsMonthIsShown) {
  Month("02-01-2026", 10);
  env.SetTime(2026, 3, 1, 0, 5, 0);
  EXPECT_EQ(Pick("N", 3), 0);

  EXPECT_EQ(At(12, 44, 27), " 1o  2o  3o  4o  5o  6o  7o");
  EXPECT_EQ(At(13, 44, 27), " 8o  9o 10o 11u 12u 13u 14u");
  EXPECT_EQ(At(14, 44, 27), "15u 16u 17u 18u 19u 20u 21u");
  EXPECT_EQ(At(15, 44, 27), "22u 23u 24u 25u 26u 27u 28u");
  EXPECT_EQ(At(16, 44, 27), std::string(27, ' '));
  EXPECT_EQ(At(8, 49, 17), "Month Of February");
  EXPECT_EQ(At(19, 43, 2), "03");
}

// Where day 1, day 2 and the last day go, the cell after the last day
// empty: the first day's weekday column, a new row after Saturday.
TEST_F(CalendarTest, DaysStartInTheColumnOfTheFirstsWeekday) {
  const struct {
    const char* data_month;
    int first_row, first_col;  // day 1
    int second_row, second_col;
    int last, last_row, last_col;
  } cases[] = {
      {"02-01-2026", 12, 44, 12, 48, 28, 15, 68},  // Sunday, 28 days
      {"08-01-2026", 12, 68, 13, 44, 31, 17, 48},  // Saturday: day 2 on the next row
      {"12-01-1994", 12, 60, 12, 64, 31, 16, 68},  // Thursday
      {"02-01-1996", 12, 60, 12, 64, 29, 16, 60},  // Thursday, a leap year's 29 days
      {"10-01-1994", 12, 68, 13, 44, 31, 17, 48},  // Saturday
  };
  for (const auto& c : cases) {
    ShowText(s, "", 1, 1, door::kClearScreen, 0);
    Month(c.data_month, 1);
    Pick("N");
    EXPECT_EQ(At(c.first_row, c.first_col, 2), " 1") << c.data_month;
    EXPECT_EQ(At(c.second_row, c.second_col, 2), " 2") << c.data_month;
    EXPECT_EQ(At(c.last_row, c.last_col, 2), std::to_string(c.last)) << c.data_month;
    EXPECT_EQ(At(c.last_row, c.last_col + 4, 3), "   ") << c.data_month;
    const size_t before_first = static_cast<size_t>(c.first_col - 44);
    EXPECT_EQ(At(12, 44, before_first), std::string(before_first, ' ')) << c.data_month;
  }
}

TEST_F(CalendarTest, MonthTitleColumnsAndTheExtraDays) {
  const struct {
    int month;
    int col;
    const char* name;
    int extra_days;
    const char* extra_text;
  } cases[] = {{1, 49, "January", 0, "00"},     {2, 49, "February", 1, "01"},
               {3, 50, "March", 9, "09"},       {4, 50, "April", 10, "10"},
               {5, 51, "May", 31, "31"},        {6, 51, "June", 2, "02"},
               {7, 51, "July", 2, "02"},        {8, 50, "August", 2, "02"},
               {9, 48, "September", 2, "02"},   {10, 49, "October", 2, "02"},
               {11, 49, "November", 2, "02"},   {12, 49, "December", 99, "99"}};
  for (const auto& c : cases) {
    ShowText(s, "", 1, 1, door::kClearScreen, 0);
    Month((c.month < 10 ? "0" : "") + std::to_string(c.month) + "-01-1995", 1);
    Pick("N", c.extra_days);
    const std::string title = std::string("Month Of ") + c.name;
    EXPECT_EQ(At(8, c.col - 1, title.size() + 2), " " + title + " ") << c.name;
    EXPECT_EQ(door::Attribute(s, 8, c.col).fg, 14) << c.name;
    EXPECT_EQ(At(19, 43, 2), c.extra_text) << c.name;
    EXPECT_EQ(door::Attribute(s, 19, 43).fg, 14) << c.name;
  }
}

// December 1994, today the 25th: each day's symbol and colour, without and
// with days ahead allowed.
TEST_F(CalendarTest, EachDayShowsItsState) {
  Month("12-01-1994", 25);
  Taken(1, 3);      // all hands played
  Taken(2, 1);      // hands left
  Taken(24, 4, 5);  // hands left after a free hand
  Taken(25, 3);     // today, used up
  Taken(27, 1);     // a day ahead taken up, hands left
  r.Player.DayDone[28] = 5;  // no -1: not taken up

  const struct {
    int day, row, col;  // where the number is; the symbol follows it
    const char* without_ahead;
    int fg_without;
    const char* with_ahead;
    int fg_with;
  } cases[] = {
      {1, 12, 60, "x", 12, "x", 12},  {2, 12, 64, "h", 14, "h", 14},
      {3, 12, 68, "o", 2, "o", 2},    {24, 15, 68, "h", 14, "h", 14},
      {25, 16, 44, "x", 12, "x", 12}, {26, 16, 48, "u", 5, "o", 2},
      {27, 16, 52, "u", 5, "h", 14},  {28, 16, 56, "u", 5, "o", 2},
      {31, 16, 68, "u", 5, "o", 2},
  };
  for (int play_ahead_day : {32, 26, 25, 20}) {
    const bool ahead = 25 >= play_ahead_day;
    ShowText(s, "", 1, 1, door::kClearScreen, 0);
    Pick("N", 1, play_ahead_day);
    for (const auto& c : cases) {
      const std::string number = c.day < 10 ? " " + std::to_string(c.day) : std::to_string(c.day);
      EXPECT_EQ(At(c.row, c.col, 3), number + (ahead ? c.with_ahead : c.without_ahead))
          << c.day << " ahead from " << play_ahead_day;
      const door::CellColour symbol = door::Attribute(s, c.row, c.col + 2);
      EXPECT_EQ(symbol.fg, ahead ? c.fg_with : c.fg_without) << c.day;
      EXPECT_EQ(symbol.bg, 0) << c.day;
      const door::CellColour digit = door::Attribute(s, c.row, c.col + 1);
      EXPECT_EQ(digit.fg, c.day == 25 ? 0 : 15) << c.day;  // today black on grey
      EXPECT_EQ(digit.bg, c.day == 25 ? 7 : 0) << c.day;
    }
  }
}

// The question comes after the calendar; "N" declines, other keys are
// not an answer, and the request for a day follows only "Y".
TEST_F(CalendarTest, AnotherDayIsAskedAfterTheCalendar) {
  Month("12-01-1994", 25);
  ShowText(s, "HANDS ALL USED", 18, 3, 15, 0);  // the board's last prompt
  EXPECT_EQ(Pick("q1 n"), 0);
  std::string sent = Sent();
  ASSERT_NE(sent.find("ANOTHER?"), std::string::npos);
  const size_t last_day = sent.find(door::CursorTo(16, 68));  // the 31st
  EXPECT_LT(sent.find("FRAME"), last_day);
  EXPECT_LT(last_day, sent.find("ANOTHER?"));
  EXPECT_EQ(sent.find("WHICH?"), std::string::npos);
  EXPECT_EQ(At(18, 3, 28), std::string(28, ' '));  // the message area cleared

  EXPECT_EQ(Pick("y3\r"), 3);
  sent = Sent();
  EXPECT_LT(sent.find("ANOTHER?"), sent.find("WHICH?"));
  EXPECT_EQ(At(20, 27, 2), "3 ");
}

// What the caller types after "Y": each refused day blanks the field and is
// asked for again (no question again); the day accepted is marked taken up and returned.
TEST_F(CalendarTest, DaysThatMayNotBeChosenAreAskedAgain) {
  const struct {
    const char* what;
    const char* data_month;
    int today;
    int play_ahead_day;
    const char* typed;
    int chosen;
    int refused;
  } cases[] = {
      {"later_beyond_and_used_days_refused", "12-01-1994", 25, 32, "Y26\r1\r25\r32\r99\r3\r", 3, 5},
      {"a_day_with_hands_left_again", "12-01-1994", 25, 32, "Y2\r", 2, 0},
      {"ahead_a_day_with_hands_left", "12-01-1994", 25, 20, "Y25\r1\r27\r", 27, 2},
      {"ahead_the_last_day", "12-01-1994", 25, 25, "Y32\r31\r", 31, 1},
      {"not_yet_ahead", "12-01-1994", 25, 26, "Y26\r24\r", 24, 1},
      {"nothing_entered", "12-01-1994", 25, 32, "Y\r", 0, 0},
      {"zero", "12-01-1994", 25, 32, "Y26\r00\r", 0, 1},
      {"no_29th_after_midnight", "02-01-2026", 28, 1, "Y29\r28\r", 28, 1},
  };
  for (const auto& c : cases) {
    r.Player = Someone("JOHN SMITH");
    Taken(1, 3);
    Taken(2, 1);
    Taken(25, 3);
    Taken(27, 1);
    Month(c.data_month, c.today);
    if (std::string(c.data_month) == "02-01-2026") env.SetTime(2026, 3, 1, 0, 5, 0);
    const PlayerRecord before = r.Player;
    Sent();

    EXPECT_EQ(Pick(c.typed, 2, c.play_ahead_day), c.chosen) << c.what;
    // The field is blank when it is first shown; each refusal blanks it and
    // shows it again.
    EXPECT_EQ(Count(Sent(), door::CursorTo(20, 27) + "  "), 1 + 2 * static_cast<size_t>(c.refused))
        << c.what;
    for (int d = 1; d <= 31; ++d)
      EXPECT_EQ(r.Player.DayDone[d], d == c.chosen ? -1 : before.DayDone[d]) << c.what << d;
    EXPECT_EQ(r.Player.HandsPlayed, before.HandsPlayed) << c.what;
    EXPECT_EQ(r.PlayDay, c.today) << c.what;
    EXPECT_TRUE(env.line().input.empty()) << c.what;
  }
}

}  // namespace
}  // namespace records
