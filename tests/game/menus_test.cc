#include "game/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/input.h"
#include "door/output.h"
#include "door/session_end.h"
#include "formats/message_file.h"
#include "game/program.h"
#include "platform/text_screen.h"
#include "records/champions.h"
#include "records/records.h"
#include "tests/door/door_fixture.h"
#include "tests/league/league_fixture.h"

namespace game {
namespace {

const std::string kClear = "\x1b[2J";

// Position and colour codes of a library entry: (row, col), yellow on black.
std::string Place(int row, int col) {
  return std::string("\x1bP") + static_cast<char>(row) + static_cast<char>(col) +
         "\x1b" "F\x0e\x1b" "B0";
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// JOHN SMITH on the 20th of December 1994 at the menus, with a library
// whose menus are drawn in several pieces (so that a key can cut them
// short) and whose questions and notices show words of their own.
class MenusTest : public door::testing::DoorTest {
 protected:
  MenusTest() {
    s.program = RidgecardProgram();
    s.caller.UserName = "JOHN SMITH";
    env.SetTime(1994, 12, 20, 12, 0, 0);
    door::SetTimes(s, 99);
    s.end.step = door::StartupStep::kDone;
    s.clock.phase = door::SessionPhase::kProgram;
    env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary({
        {25, "", Place(3, 30) + "MAIN MENU" + Place(5, 30) + "1 PLAY" + Place(6, 30) + "7 QUIT"},
        {35, "", Place(20, 10) + "QUIT NOW? (Y/N)"},
        {36, "", Place(20, 10) + "STAYING WITH US"},
        {37, "", Place(15, 40) + "NO SUCH DAY"},
        {38, "", Place(13, 30) + "WHICH DAY?"},
        {41, "", Place(19, 12) + "REPORTS? (Y/N)"},
        {46, "", Place(3, 30) + "REPORT MENU" + Place(5, 30) + "1 LEAVE"},
    });
    const records::ChampRecord c = records::NewChampRecord(env.Now());
    env.FileText(records::ChampionsFile(s)) = c.Encode();
    r.Champs = c;
    r.data_month = c.LastMonthDate;
    r.Today = r.PlayDay = 20;
    r.today_date = "12-20-1994";
    s.update_records = [this] { ++updates; };
  }

  // The caller types `keys` once the menus have waited 10 seconds more.
  void Keys(const std::string& keys) {
    step_ += 10;
    env.Schedule(step_, [this, keys] { env.line().Type(keys); });
  }
  // Once they have waited another 10 seconds: what was sent since and the
  // screen.
  void Look() {
    step_ += 10;
    env.Schedule(step_, [this] { shots.push_back({Sent(), s.screen, s.term.graphics}); });
  }
  // A new script: no shots, the steps counted from now, nothing sent before.
  void Restart() {
    shots.clear();
    step_ = 0;
    Sent();
  }

  // Runs `body` in a session; true when it returned.
  template <typename Body>
  bool Returns(Body body) {
    bool returned = false;
    door::RunSession(s, [&] {
      body();
      returned = true;
    });
    return returned;
  }

  struct Shot {
    std::string sent;
    platform::TextScreen screen;
    door::GraphicsMode mode;
  };
  std::vector<Shot> shots;
  records::Records r;
  int updates = 0;  // the records written by the closing sequence

 private:
  double step_ = 0;
};

// --- the main menu -----------------------------------------------------------------

TEST_F(MenusTest, OneTypedWhileTheMenuIsDrawnStartsPlayAtOnce) {
  env.line().Type("1");
  ASSERT_TRUE(Returns([&] { MainMenu(s, r); }));
  const std::string sent = Sent();
  EXPECT_EQ(sent.find("MAIN MENU"), std::string::npos);
  EXPECT_EQ(Count(sent, kClear), 2u);  // the menu's screen, and the one for play
  EXPECT_EQ(sent.rfind(kClear), sent.size() - kClear.size() - 6);  // then home: ESC [1;1H
  EXPECT_FALSE(s.term.AbortCheck);
  EXPECT_EQ(s.term.ValidKeys, "1234567A");
}

TEST_F(MenusTest, AKeyOutsideTheMenuDoesNotCutItShort) {
  env.line().Type("9");
  Keys("1");
  ASSERT_TRUE(Returns([&] { MainMenu(s, r); }));
  const std::string sent = Sent();
  EXPECT_NE(sent.find("7 QUIT"), std::string::npos);
  EXPECT_EQ(Count(sent, kClear), 2u);
}

TEST_F(MenusTest, SevenThenNoLeavesTheMenuScreenAndWaits) {
  Look();
  Keys("7");
  Look();
  Keys("n");
  Look();
  Keys("1");
  ASSERT_TRUE(Returns([&] { MainMenu(s, r); }));
  ASSERT_EQ(shots.size(), 3u);

  EXPECT_NE(shots[1].sent.find("QUIT NOW? (Y/N)"), std::string::npos);
  const Shot& answered = shots[2];
  EXPECT_NE(answered.sent.find("STAYING WITH US"), std::string::npos);
  EXPECT_EQ(answered.sent.find(kClear), std::string::npos);
  EXPECT_EQ(answered.sent.find("MAIN MENU"), std::string::npos);
  // The menu's screen as it was, but for entry 36 over the question.
  const platform::TextScreen& menu = shots[0].screen;
  for (int row = 1; row <= 23; ++row) {
    if (row == 20) continue;
    EXPECT_EQ(answered.screen.RowText(row), menu.RowText(row)) << row;
  }
  EXPECT_EQ(answered.screen.RowText(20).substr(9, 15), "STAYING WITH US");
  EXPECT_EQ(menu.RowText(3).substr(29, 9), "MAIN MENU");
  EXPECT_EQ(updates, 0);
}

TEST_F(MenusTest, SevenThenYesQuitsBeforePlaying) {
  Keys("7");
  Keys("xy");  // a key outside the question is passed over
  const door::ExitReason reason = ExpectEnd([&] { MainMenu(s, r); });
  EXPECT_EQ(reason, kQuitBeforePlaying);
  EXPECT_EQ(door::ReasonText(s.program, reason), "Quit Before Playing");
  EXPECT_EQ(updates, 0);  // no records, no bulletins
  EXPECT_EQ(Sent().find("STAYING WITH US"), std::string::npos);
}

TEST_F(MenusTest, ATwiceGivesBackTheDisplayMode) {
  using door::GraphicsMode;
  const struct {
    GraphicsMode start, once, twice;
  } cases[] = {
      {GraphicsMode::kColour, GraphicsMode::kMono, GraphicsMode::kColour},
      {GraphicsMode::kMono, GraphicsMode::kColour, GraphicsMode::kMono},
      {GraphicsMode::kPlain, GraphicsMode::kColour, GraphicsMode::kMono},
  };
  for (const auto& c : cases) {
    Restart();
    s.term.graphics = c.start;
    Look();
    Keys("A");
    Look();
    Keys("a");
    Look();
    Keys("1");
    ASSERT_TRUE(Returns([&] { MainMenu(s, r); })) << static_cast<int>(c.start);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].mode, c.start) << static_cast<int>(c.start);
    EXPECT_EQ(shots[1].mode, c.once) << static_cast<int>(c.start);
    EXPECT_EQ(shots[2].mode, c.twice) << static_cast<int>(c.start);
    EXPECT_EQ(s.term.graphics, c.twice) << static_cast<int>(c.start);
    // Each "A" draws the menu again.
    for (int n : {1, 2}) {
      EXPECT_EQ(Count(shots[n].sent, "MAIN MENU"), 1u) << n;
      EXPECT_EQ(Count(shots[n].sent, kClear), 1u) << n;
    }
  }
}

TEST_F(MenusTest, ThreeWithNoDayOfTheMonthWaitsWithoutRedrawing) {
  const struct {
    const char* answer;
    bool day;  // a day of the month: its score card, then the menu again
  } cases[] = {{"45\r", false}, {"0\r", false}, {"32\r", false}, {"\r ", true}};
  for (const auto& c : cases) {
    Restart();
    Look();
    Keys("3");
    Keys(c.answer);
    Look();
    Keys("1");
    ASSERT_TRUE(Returns([&] { MainMenu(s, r); })) << c.answer;
    ASSERT_EQ(shots.size(), 2u);
    const Shot& after = shots[1];
    EXPECT_NE(after.sent.find("WHICH DAY?"), std::string::npos) << c.answer;
    EXPECT_EQ(after.sent.find("NO SUCH DAY") != std::string::npos, !c.day) << c.answer;
    EXPECT_EQ(after.sent.find(kClear) != std::string::npos, c.day) << c.answer;
    EXPECT_EQ(after.sent.find("MAIN MENU") != std::string::npos, c.day) << c.answer;
    if (!c.day) {
      // The score card's question and notice stay over the menu.
      EXPECT_EQ(after.screen.RowText(3).substr(29, 9), "MAIN MENU") << c.answer;
      EXPECT_EQ(after.screen.RowText(15).substr(39, 11), "NO SUCH DAY") << c.answer;
    }
  }
}

TEST_F(MenusTest, TheListOfTheNodesInPlayTellsTheMenuAndAReport) {
  Keys("3");
  Keys("45\r");  // no such day: back at the menu without redrawing it
  Keys("1");
  ASSERT_TRUE(Returns([&] { MainMenu(s, r); }));
  std::vector<std::string> wheres;
  for (const std::string& status : env.fake_console().watch_statuses)
    wheres.push_back(status.substr(status.rfind('\t') + 1));
  EXPECT_EQ(wheres, (std::vector<std::string>{"menu", "report", "menu"}));
}

TEST_F(MenusTest, KeysOutsideTheMainMenuChangeNothing) {
  Look();
  Keys("8BQz ");
  Look();
  Keys("1");
  ASSERT_TRUE(Returns([&] { MainMenu(s, r); }));
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[1].sent, "");
  EXPECT_EQ(s.term.graphics, door::GraphicsMode::kColour);
}

// --- the league standings -----------------------------------------------------------

// A library with the league's menu line and screen, on a board in the
// league of C, M1 and M2 when `league_file` is not empty.
class LeagueMenuTest : public MenusTest {
 protected:
  void Library(const std::string& league_file) {
    env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary({
        {25, "", Place(3, 30) + "MAIN MENU" + Place(5, 30) + "1 PLAY" + Place(6, 30) + "7 QUIT"},
        {110, "", Place(7, 30) + "8 LEAGUE"},
        {111, "", Place(5, 30) + "LEAGUE FRAME"},
    });
    if (!league_file.empty()) env.FileText(league::kLeagueFile) = league_file;
  }
  league::testing::TestLeague t{2, "M1"};
};

TEST_F(LeagueMenuTest, InALeagueEightShowsTheLeagueStandingsAndTheMenuAgain) {
  Library(t.Text("M1"));
  Look();
  Keys("8");
  Look();
  Keys("x");  // the league screen's closing question
  Look();
  Keys("1");
  ASSERT_TRUE(Returns([&] { MainMenu(s, r); }));
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_NE(shots[0].sent.find("8 LEAGUE"), std::string::npos);
  EXPECT_EQ(shots[0].screen.RowText(7).substr(29, 8), "8 LEAGUE");
  EXPECT_NE(shots[1].sent.find("LEAGUE FRAME"), std::string::npos);
  EXPECT_EQ(shots[1].sent.find("MAIN MENU"), std::string::npos);
  EXPECT_NE(shots[2].sent.find("MAIN MENU"), std::string::npos);
  EXPECT_NE(shots[2].sent.find("8 LEAGUE"), std::string::npos);
  EXPECT_EQ(s.term.ValidKeys, "12345678A");
}

TEST_F(LeagueMenuTest, TheLeagueChoiceIsThereOnlyOnABoardInALeagueAndNotOverAKeyTyped) {
  const struct {
    const char* what;
    bool league;   // a sound league file
    bool damaged;  // a league file that cannot be read
    const char* typed;  // while the menu is drawn
    bool offered;
  } cases[] = {
      {"in a league", true, false, "", true},
      {"alone", false, false, "", false},
      {"a damaged league file", false, true, "", false},
      {"in a league, 1 typed at once", true, false, "1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    if (env.Exists(league::kLeagueFile)) env.Remove(league::kLeagueFile);
    env.errors.clear();
    Library(c.league ? t.Text("M1") : c.damaged ? "league RIDGE\r\nboard X 12\r\n" : "");
    env.line().Type(c.typed);
    Look();
    Keys(c.offered ? "" : "8");  // nothing, off a league
    Look();
    Keys("1");
    ASSERT_TRUE(Returns([&] { MainMenu(s, r); }));
    ASSERT_EQ(shots.size(), std::string(c.typed).empty() ? 2u : 0u);
    if (shots.empty()) {
      EXPECT_EQ(Sent().find("8 LEAGUE"), std::string::npos);
      continue;
    }
    EXPECT_EQ(shots[0].sent.find("8 LEAGUE") != std::string::npos, c.offered);
    EXPECT_EQ(shots[1].sent.find("LEAGUE"), std::string::npos);  // "8" changed nothing
    EXPECT_EQ(s.term.ValidKeys, c.offered ? "12345678A" : "1234567A");
    EXPECT_EQ(env.errors.size(), c.damaged ? 1u : 0u);
    if (c.damaged && !env.errors.empty()) {
      EXPECT_NE(env.errors[0].find(league::kLeagueFile), std::string::npos) << env.errors[0];
    }
  }
}

// --- leaving ---------------------------------------------------------------------

TEST_F(MenusTest, LeaveGameEndsWithNormalExit) {
  const struct {
    std::vector<std::string> keys;  // typed one batch after another
    bool reports;
  } cases[] = {{{"xN"}, false}, {{"n"}, false}, {{"Y", "1"}, true}, {{"y", "61"}, true}};
  for (const auto& c : cases) {
    Restart();
    s.clock.ShowTimeLeft = true;
    Remote();
    updates = 0;
    for (const std::string& keys : c.keys) Keys(keys);
    const door::ExitReason reason = ExpectEnd([&] { LeaveGame(s, r); });
    EXPECT_EQ(reason, kNormalExit) << c.keys[0];
    EXPECT_EQ(door::ReasonText(s.program, reason), "Normal Exit") << c.keys[0];
    EXPECT_FALSE(s.clock.ShowTimeLeft) << c.keys[0];
    EXPECT_EQ(updates, 1) << c.keys[0];  // the record and the bulletins written
    const std::string sent = Sent();
    const size_t question = sent.find("REPORTS? (Y/N)");
    ASSERT_NE(question, std::string::npos) << c.keys[0];
    EXPECT_EQ(sent.find("REPORT MENU") != std::string::npos, c.reports) << c.keys[0];
    // The screen is cleared after the question, before the closing lines.
    EXPECT_NE(sent.find(kClear, question), std::string::npos) << c.keys[0];
  }
}

TEST_F(MenusTest, TheReportMenuIsLeftOnlyByOne) {
  Look();
  Keys("67A8 ");
  Look();
  Keys("1");
  ASSERT_TRUE(Returns([&] { ReportMenu(s, r); }));
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[0].sent.find("REPORT MENU"), std::string::npos);
  EXPECT_EQ(shots[1].sent, "");
  EXPECT_EQ(s.term.ValidKeys, "12345");
  EXPECT_EQ(s.term.graphics, door::GraphicsMode::kColour);
}

TEST_F(MenusTest, OneTypedWhileTheReportMenuIsDrawnLeavesAtOnce) {
  env.line().Type("1");
  ASSERT_TRUE(Returns([&] { ReportMenu(s, r); }));
  EXPECT_EQ(Sent().find("REPORT MENU"), std::string::npos);
}

}  // namespace
}  // namespace game
