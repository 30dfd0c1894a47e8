/*
 * Checks the door's calendar, number and word-splitting helpers against tables of worked cases.
 * The fake environment supplies the clock: a test sets a date through the fixture, then calls a
 * helper with the session built on that same environment, so the helper sees the new date. The
 * leap-year tests need neither, as those functions take the year itself. In the word-splitting
 * tests the order of calls matters, because a WordSplitter carries its text, place and delimiter
 * from one call to the next.
 */
#include "door/calendar.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake_env.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

class CalendarTest : public ::testing::Test {
 protected:
  // The hour is fixed at noon, so that only the date differs between cases.
  void Today(int year, int month, int day) { env.SetTime(year, month, day, 12, 0, 0); }

  platform::FakeEnv env;
  // Must stay below env: members are constructed in the order they are declared, and the session
  // is built from it.
  Session s{env, door::testing::TestProgram()};
};

TEST(LeapYears, AreTheGregorianOnes) {
  for (int year : {1992, 1996, 2000, 2004, 2024, 2028, 2400})
    EXPECT_TRUE(IsLeapYear(year)) << year;
  // 1900, 2100, 2200 and 2300 divide by 100 but not by 400, so they are common years, unlike 2000
  // and 2400 above.
  for (int year : {1900, 1995, 1999, 2001, 2023, 2100, 2200, 2300})
    EXPECT_FALSE(IsLeapYear(year)) << year;
}

TEST(LeapYears, DaysInMonthOf) {
  int expected[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(DaysInMonthOf(m, 1995), expected[m - 1]) << m;
  EXPECT_EQ(DaysInMonthOf(2, 2028), 29);
  EXPECT_EQ(DaysInMonthOf(2, 2100), 28);
  EXPECT_EQ(DaysInMonthOf(2, 2000), 29);
  // A month outside 1-12 has 0 days and is no error.
  EXPECT_EQ(DaysInMonthOf(0, 2000), 0);
  EXPECT_EQ(DaysInMonthOf(13, 2000), 0);
}

TEST_F(CalendarTest, DaysInMonthReadsTodaysDate) {
  struct Case {
    int year, month, days;
  } cases[] = {{1996, 2, 29}, {2000, 2, 29}, {1995, 2, 28}, {2004, 2, 29}, {2028, 2, 29},
               {2100, 2, 28}, {1994, 12, 31}, {1994, 4, 30}, {2025, 1, 31}, {2025, 9, 30}};
  for (const auto& c : cases) {
    Today(c.year, c.month, 15);
    EXPECT_EQ(DaysInMonth(s), c.days) << c.month << "/" << c.year;
  }
}

TEST_F(CalendarTest, DayYest) {
  struct Case {
    int year, month, day, yesterday;
  } cases[] = {{1996, 3, 1, 29}, {1995, 3, 1, 28}, {2028, 3, 1, 29}, {2100, 3, 1, 28},
               {2000, 3, 1, 29}, {1995, 1, 1, 31}, {1995, 5, 1, 30}, {1995, 8, 1, 31},
               {1995, 5, 17, 16}, {1995, 5, 2, 1}};
  // On the 1st the answer is the length of the month before: March 1 gives 29 in 1996 but 28 in
  // 2100, and January 1 gives December's 31.
  for (const auto& c : cases) {
    Today(c.year, c.month, c.day);
    EXPECT_EQ(DayYest(s), c.yesterday) << c.month << "-" << c.day << "-" << c.year;
  }
}

TEST_F(CalendarTest, DaySymbol) {
  struct Case {
    int day;
    const char* text;
  } cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"},
               {12, "12th"}, {13, "13th"}, {20, "20th"}, {21, "21st"}, {22, "22nd"},
               {23, "23rd"}, {24, "24th"}, {30, "30th"}, {31, "31st"}, {32, ""},
               {-1, ""}};
  // 11, 12 and 13 take "th" in spite of their last digit, while 21, 22 and 23 follow it. A day out
  // of range gives no text, yet comes back unchanged in `day`.
  for (const auto& c : cases) {
    const DayText day = DaySymbol(s, c.day);
    EXPECT_EQ(day.text, c.text) << c.day;
    EXPECT_EQ(day.day, c.day);
  }

  Today(1994, 12, 22);
  const DayText day = DaySymbol(s, 0);
  EXPECT_EQ(day.text, "22nd");
  EXPECT_EQ(day.day, 22);  // the day is today's
}

TEST_F(CalendarTest, MonthNameAndLastMonth) {
  const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(MonthName(s, m).name, names[m - 1]);
    Today(1995, m, 10);
    // The index, from 0, of the month before m: for m = 1 it is 11 % 12 = 11, December; for m = 7
    // it is 17 % 12 = 5, June.
    EXPECT_EQ(LastMonth(s), names[(m + 10) % 12]) << m;
  }
  for (int bad : {13, -1}) {
    const MonthText month = MonthName(s, bad);
    EXPECT_EQ(month.name, "");
    EXPECT_EQ(month.month, bad);
  }
  Today(1995, 7, 4);
  const MonthText month = MonthName(s, 0);
  EXPECT_EQ(month.name, "July");
  EXPECT_EQ(month.month, 7);
}

TEST_F(CalendarTest, Dollar) {
  struct Case {
    const char *text, *result;
  } cases[] = {{"1234567", "1,234,567"}, {"123456", "123,456"}, {" 45000", "45,000"},
               {"100", "100"},           {"1000", "1,000"},      {"  7", "7"},
               {"", ""},                 {"   ", ""},            {"15500", "15,500"},
               {"1234567890", "1,234,567,890"}};
  for (const auto& c : cases) EXPECT_EQ(Dollar(s, c.text), c.result) << '"' << c.text << '"';
}

TEST_F(CalendarTest, FormatRank) {
  struct Case {
    int rank, lead, trail;
    std::string result;
  } cases[] = {
      {7, 0, 3, "  7.   "}, {42, 0, 3, " 42.   "}, {100, 0, 3, "100.   "},
      {1, 0, 2, "  1.  "},  {10, 2, 1, "   10. "}, {999, 1, 0, " 999."},
      {5, -1, 0, " 5."},    {5, -4, -2, "5."},     {0, 0, 0, "0."},
  };
  // The rank is set right in three columns, after `lead` more blanks and before the stop and
  // `trail` blanks: 10 with 2 and 1 gives three blanks, "10." and one blank. A negative lead eats
  // into the padding but never into the digits, and rank 0 gets no padding at all.
  for (const auto& c : cases)
    EXPECT_EQ(FormatRank(s, c.rank, c.lead, c.trail), c.result)
        << c.rank << " " << c.lead << " " << c.trail;
}

TEST_F(CalendarTest, FormatRankLinesUpTheStops) {
  for (int rank : {1, 9, 10, 99, 100, 999})
    EXPECT_EQ(FormatRank(s, rank, 0, 1).find('.'), 3u) << rank;
}

TEST_F(CalendarTest, BRQParseSplitsWordsAcrossCalls) {
  WordSplitter words;
  // The last argument 1 starts at the first word; 0 goes on from the call before. Empty text keeps
  // the stored one.
  EXPECT_EQ(BRQParse(s, words, "ONE  TWO THREE", 32, 1), "ONE");
  EXPECT_EQ(BRQParse(s, words, "", 0, 0), "TWO");
  EXPECT_EQ(BRQParse(s, words, "", 0, 0), "THREE");
  EXPECT_EQ(BRQParse(s, words, "", 0, 0), "");
  EXPECT_EQ(BRQParse(s, words, "", 0, 0), "");
  // Restarting goes back to the first word, the delimiter kept.
  EXPECT_EQ(BRQParse(s, words, "", 0, 1), "ONE");
}

TEST_F(CalendarTest, BRQParseDelimitersAndSources) {
  WordSplitter words;
  EXPECT_EQ(BRQParse(s, words, "", 0, 1), "");  // nothing stored, nothing given
  EXPECT_EQ(BRQParse(s, words, "NOSPACE", 0, 1), "");  // no delimiter: no word at all
  EXPECT_EQ(BRQParse(s, words, "", 0, 0), "");

  WordSplitter fields;
  EXPECT_EQ(BRQParse(s, fields, "A,B,,C", ',', 1), "A");
  EXPECT_EQ(BRQParse(s, fields, "", 0, 0), "B");  // the run ",," skipped
  EXPECT_EQ(BRQParse(s, fields, "", 0, 0), "C");
  EXPECT_EQ(BRQParse(s, fields, "", 0, 0), "");
  // A delimiter outside 1-255 keeps the previous one.
  EXPECT_EQ(BRQParse(s, fields, "X Y,Z W", 300, 1), "X Y");
  EXPECT_EQ(BRQParse(s, fields, "", 0, 0), "Z W");

  WordSplitter blanks;  // no delimiter chosen: the blank
  EXPECT_EQ(BRQParse(s, blanks, "RED GREEN", 0, 1), "RED");
  EXPECT_EQ(BRQParse(s, blanks, "", -5, 0), "GREEN");
}

TEST_F(CalendarTest, BRQParseTrailingDelimiters) {
  WordSplitter words;
  EXPECT_EQ(BRQParse(s, words, "ONE TWO  ", 32, 1), "ONE");
  EXPECT_EQ(BRQParse(s, words, "", 0, 0), "TWO");
  EXPECT_EQ(BRQParse(s, words, "", 0, 0), "");
}

}  // namespace
}  // namespace door
