#include "records/monthly_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "door/output.h"
#include "tests/records/records_fixture.h"

namespace records {
namespace {

using testing::RunErrorOf;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// `text` blank-filled to the 80 columns of a screen row.
std::string Line(const std::string& text) { return text + Blanks(80 - text.size()); }

class SummaryTest : public testing::RecordsTest {
 protected:
  // A results record: points, bonus points, DaysWon as stored.
  static std::string Result(const std::string& name, int64_t points, int64_t bonus,
                            const std::string& days_won, int played, int won, int free_hands) {
    ResultRecord r;
    r.PlayerName = name;
    r.MonthScore = PointsAmount(points);
    r.Bonus = PointsAmount(bonus);
    r.DaysWon = days_won;
    r.DaysPlayed = static_cast<int16_t>(played);
    r.HandsWon = static_cast<int16_t>(won);
    r.FreeHands = static_cast<int16_t>(free_hands);
    return r.Encode();
  }

  void Results(const std::string& bytes) { env.FileText(ResultsFile(s)) = bytes; }

  // `n` players P01, P02 ... with equal totals.
  void Players(int n) {
    std::string bytes;
    for (int i = 1; i <= n; ++i)
      bytes += Result((i < 10 ? "P0" : "P") + std::to_string(i), 100, 0, "", 1, 0, 0);
    Results(bytes);
  }

  void Show(const std::string& typed) {
    env.line().Type(typed);
    ShowMonthlySummary(s, r);
  }

  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

// Ranked by score and bonus, equal totals in record order; names cut to 20
// characters and shown without their control bytes; the days won counted
// up to the first pair that is no day.
TEST_F(SummaryTest, ListsTheResultsRankedByTheirTotals) {
  r.Champs.results_month = 11;
  Results(Result("ALICE", 12000, 15000, "030517", 3, 4, 1) +
          Result("BOB", 30000, 0, "", 5, 9, 2) +
          Result("DAVE", 26000, 5000, "10", 4, 6, 0) +
          Result("EVE", 21000, 10000, "0809", 6, 3, 1) +
          Result("A NAME OF MORE THAN TWENTY", 1234567, 0, "01  05", 1, 0, 0) +
          Result("\x1b[2J\x07" "BELL\x7f", 500, 0, "0003", 2, 1, 0));
  Show("x");

  //                rank   player                  score        bonus         total  champ
  //                played  won   free
  EXPECT_EQ(Row(6), Line(" " "  1. " "A NAME OF MORE THAN " "1,234,567" "         0" "  1,234,567" "  1"
                         "     1" "      0" "     0"));
  EXPECT_EQ(Row(7), Line(" " "  2. " "DAVE                " "   26,000" "     5,000" "     31,000" "  1"
                         "     4" "      6" "     0"));
  EXPECT_EQ(Row(8), Line(" " "  3. " "EVE                 " "   21,000" "    10,000" "     31,000" "  2"
                         "     6" "      3" "     1"));
  EXPECT_EQ(Row(9), Line(" " "  4. " "BOB                 " "   30,000" "         0" "     30,000" "  0"
                         "     5" "      9" "     2"));
  EXPECT_EQ(Row(10), Line(" " "  5. " "ALICE               " "   12,000" "    15,000" "     27,000" "  3"
                          "     3" "      4" "     1"));
  EXPECT_EQ(Row(11), Line(" " "  6. " "?[2J?BELL?          " "      500" "         0" "        500" "  0"
                          "     2" "      1" "     0"));
  EXPECT_EQ(Row(12), Blanks(80));
  const std::string sent = Sent();
  EXPECT_NE(sent.find("?[2J?BELL?"), std::string::npos);
  EXPECT_EQ(sent.find("\x07" "BELL"), std::string::npos) << "no control byte of a name is sent";

  const struct {
    int col, fg, bg;
  } colours[] = {{4, 15, 0}, {7, 14, 0}, {27, 15, 0}, {36, 15, 0}, {56, 15, 0},
                 {59, 14, 0}, {65, 14, 0}, {78, 14, 0}};
  for (const auto& c : colours) {
    EXPECT_EQ(door::Attribute(s, 6, c.col).fg, c.fg) << c.col;
    EXPECT_EQ(door::Attribute(s, 6, c.col).bg, c.bg) << c.col;
  }
}

TEST_F(SummaryTest, TitleAndFrame) {
  r.Champs.results_month = 11;
  Players(1);
  Show("x");
  // 42 characters from column 40 - 21.
  EXPECT_EQ(Row(1), Line(Blanks(18) + "* Ridgecard Monthly Summary For November *"));
  EXPECT_EQ(door::Attribute(s, 1, 19).fg, 12);
  EXPECT_EQ(door::Attribute(s, 1, 21).fg, 15);   // Ridgecard
  EXPECT_EQ(door::Attribute(s, 1, 31).fg, 14);   // Monthly Summary For
  EXPECT_EQ(door::Attribute(s, 1, 51).fg, 15);   // the month
  EXPECT_EQ(door::Attribute(s, 1, 60).fg, 12);
  EXPECT_EQ(Row(2), Line(std::string(79, '\xDF')));
  EXPECT_EQ(Row(3), Line("Rank       Players         Monthly    Monthly    Total Days   Days  Hands Free"));
  EXPECT_EQ(Row(4), Line(" ##         Name            Score   +  Bonus  =  Score Champ Played  Won  Hands"));
  EXPECT_EQ(Row(5), Line(std::string(79, '\xCD')));
  EXPECT_EQ(Row(22), " " + std::string(79, '\xDF'));
  EXPECT_EQ(door::Attribute(s, 2, 1).fg, 5);
  EXPECT_EQ(door::Attribute(s, 3, 1).fg, 15);
  EXPECT_EQ(door::Attribute(s, 5, 79).fg, 5);
  // The last prompt is taken away after its key.
  EXPECT_EQ(Count(Sent(), "Press any key to continue..."), 1u);
  EXPECT_EQ(Row(23), Blanks(80));
}

// Sixteen lines to a page; after a full page that is not the last, "A" (in
// either case) ends the listing and any other key shows the next page.
TEST_F(SummaryTest, PagesOfSixteenLines) {
  const struct {
    const char* what;
    int players;
    const char* typed;
    int prompts;
    bool to_the_end;
    int first_rank;  // of the page left on the screen
    int lines;       // on it
  } cases[] = {
      {"one_page", 16, "x", 0, true, 1, 16},
      {"a_line_more", 17, "Cx", 1, true, 17, 1},
      {"two_full_pages", 32, "cx", 1, true, 17, 16},
      {"three_pages", 33, "5 x", 2, true, 33, 1},
      {"aborted", 17, "a", 1, false, 1, 16},
      {"aborted_on_the_second", 40, "CA", 2, false, 17, 16},
      {"nobody", 0, "x", 0, true, 0, 0},
  };
  for (const auto& c : cases) {
    ShowText(s, "", 1, 1, door::kClearScreen, 0);
    Sent();
    Players(c.players);
    Show(c.typed);
    const std::string sent = Sent();
    EXPECT_EQ(Count(sent, "[ ]ontinue   [ ]bort "), static_cast<size_t>(c.prompts)) << c.what;
    EXPECT_EQ(Count(sent, "Press any key to continue..."), c.to_the_end ? 1u : 0u) << c.what;
    EXPECT_TRUE(env.line().input.empty()) << c.what;
    for (int k = 0; k < 16; ++k) {
      const int rank = c.first_rank + k;
      std::string want;
      if (k < c.lines) {
        const std::string digits = std::to_string(rank);
        want = Line(" " + Blanks(3 - digits.size()) + digits + ". " + "P" +
                    (rank < 10 ? "0" : "") + digits);
        EXPECT_EQ(Row(6 + k).substr(0, 10), want.substr(0, 10)) << c.what << " row " << 6 + k;
      } else {
        EXPECT_EQ(Row(6 + k), Blanks(80)) << c.what << " row " << 6 + k;
      }
    }
    if (!c.to_the_end) {  // the prompt stays, its letters filled in
      EXPECT_EQ(Row(23).substr(27, 24), "* [C]ontinue   [A]bort *") << c.what;
      EXPECT_EQ(door::Attribute(s, 23, 31).fg, 15) << c.what;
    }
  }
}

// The month the results belong to: the champions record's, or in a record
// written before it was kept the month before the session's (the clock
// says December 1994 throughout).
TEST_F(SummaryTest, NamesTheMonthOfTheResults) {
  const struct {
    int results_month;
    const char* data_month;
    const char* name;
    int title_col;        // 40 - (34 + length) div 2
    int unavailable_col;  // 40 - (38 + length) div 2
  } cases[] = {
      {10, "12-01-1994", "October", 20, 18},   // a November without calls
      {11, "12-01-1994", "November", 19, 17},
      {12, "01-05-1995", "December", 19, 17},
      {5, "12-01-1994", "May", 22, 20},
      {0, "12-01-1994", "November", 19, 17},   // written before: the month before
      {0, "01-01-1995", "December", 19, 17},
      {0, "03-01-1995", "February", 19, 17},   // the session's month, not the clock's
      {13, "07-02-1995", "June", 21, 19},
      {-1, "06-01-1995", "May", 22, 20},
  };
  for (const auto& c : cases) {
    r.Champs.results_month = static_cast<int16_t>(c.results_month);
    r.data_month = c.data_month;
    const std::string m = c.name;
    EXPECT_EQ(ResultsMonthName(r), m);

    Players(1);
    Show("x");
    EXPECT_EQ(Row(1), Line(Blanks(c.title_col - 1) + "* Ridgecard Monthly Summary For " + m + " *"))
        << c.results_month << " " << c.data_month;

    env.Remove(ResultsFile(s));
    Show("");
    EXPECT_EQ(Row(12), Line(Blanks(c.unavailable_col - 1) + "Monthly Summary For " + m +
                            " Not Available..."))
        << c.results_month << " " << c.data_month;
  }
}

// Without a results file the screen says so and goes back after three
// seconds, asking for no key.
TEST_F(SummaryTest, NotAvailableWithoutResults) {
  r.Champs.results_month = 11;
  const double start = env.Monotonic();
  Show("");
  EXPECT_EQ(env.Monotonic() - start, 3.0);
  for (int row = 1; row <= 23; ++row) {
    if (row == 12) continue;
    EXPECT_EQ(Row(row), Blanks(80)) << row;
  }
  EXPECT_EQ(Row(12), Line(Blanks(16) + "Monthly Summary For November Not Available..."));
  EXPECT_EQ(door::Attribute(s, 12, 17).fg, 5);
  EXPECT_EQ(door::Attribute(s, 12, 37).fg, 15);
  EXPECT_EQ(door::Attribute(s, 12, 46).fg, 5);
  const std::string sent = Sent();
  EXPECT_EQ(sent.find("Press any key"), std::string::npos);
  EXPECT_EQ(sent.find("Rank"), std::string::npos);
}

TEST_F(SummaryTest, ResultsFileOfNoWholeNumberOfRecordsIsRefused) {
  const struct {
    size_t size;
    int error;
  } cases[] = {{114, 0}, {228, 0}, {113, 59}, {115, 59}, {229, 59}};
  for (const auto& c : cases) {
    std::string bytes = Result("ANN", 100, 0, "", 1, 0, 0) + Result("BEN", 50, 0, "", 1, 0, 0);
    bytes.resize(c.size, ' ');
    Results(bytes);
    env.line().Type("x");
    EXPECT_EQ(RunErrorOf([&] { ShowMonthlySummary(s, r); }), c.error) << c.size;
    env.line().input.clear();
  }
}

}  // namespace
}  // namespace records
