#include "game/hand_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "door/input.h"
#include "door/output.h"
#include "door/session_end.h"
#include "formats/message_file.h"
#include "formats/text.h"
#include "game/card_table.h"
#include "game/program.h"
#include "platform/text_screen.h"
#include "records/champions.h"
#include "records/layouts.h"
#include "records/players.h"
#include "records/records.h"
#include "tests/case_name.h"
#include "tests/door/door_fixture.h"

namespace game {
namespace {

using records::PointsAmount;

constexpr int kToday = 20;  // the 20th of December 1994

std::string At(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// A library entry that shows "{n}" at (row, col) in yellow on black: what the caller is sent
// tells which entries were shown.
formats::LibraryEntry Mark(int n, int row, int col) {
  return {n, "",
          std::string("\x1bP") + static_cast<char>(row) + static_cast<char>(col) +
              "\x1b" "F\x0e\x1b" "B0{" + std::to_string(n) + "}"};
}
std::string Shown(int n) { return "{" + std::to_string(n) + "}"; }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Hand n of day d holds the values from 1 + 5 (n - 1) + d on, round from 52
// to 1, and today's from 1 + 5 (n - 1): today's first hand is the cards in
// order, with the four of clubs selected (29), the ten of clubs in front of
// column 7 (35) and the jack of clubs the first card on the pile (36).
records::DayHands DayDecks(int day) {
  records::DayHands h;
  const int shift = day == kToday ? 0 : day;
  for (int n = 1; n <= records::kHands; ++n)
    for (int p = 1; p <= records::kCards; ++p)
      h.hand[n][p] = static_cast<int16_t>((p - 1 + (n - 1) * 5 + shift) % 52 + 1);
  return h;
}

// A hand whose whole tableau goes onto the pile with the play key alone: the
// ace first on the pile, then, in the order the selection takes (each column
// from its front card back, columns 1 to 7), ranks up from the two to the
// queen, down to the ace, up to the queen again and down to the ten. The
// stock holds the cards left over, lowest value first.
std::array<int16_t, 53> ClearingHand() {
  std::vector<int> ranks;
  for (int k = 2; k <= 12; ++k) ranks.push_back(k);
  for (int k = 11; k >= 1; --k) ranks.push_back(k);
  for (int k = 2; k <= 12; ++k) ranks.push_back(k);
  ranks.push_back(11);
  ranks.push_back(10);
  std::array<int, 14> suits_used{};
  std::array<bool, 53> used{};
  // The value of a rank in the next suit (hearts, diamonds, clubs, spades).
  auto value = [&](int rank) {
    const int suit = suits_used[static_cast<size_t>(rank)]++;
    const int v = rank == 1 ? 13 * (suit + 1) : 13 * suit + rank - 1;
    used[static_cast<size_t>(v)] = true;
    return static_cast<int16_t>(v);
  };
  std::array<int16_t, 53> hand{};
  hand[36] = value(1);
  size_t next = 0;
  for (int column = 1; column <= 7; ++column)
    for (int row = 5; row >= 1; --row) hand[static_cast<size_t>(column + 7 * (row - 1))] = value(ranks[next++]);
  size_t p = 37;
  for (int v = 1; v <= 52; ++v)
    if (!used[static_cast<size_t>(v)]) hand[p++] = static_cast<int16_t>(v);
  return hand;
}

// What the board had sent and showed at one moment, with the files then.
struct Shot {
  std::string sent;  // since the shot before
  platform::TextScreen screen;
  records::PlayerRecord stored;  // the caller's record in the file
  records::ChampRecord champs;   // the champions file
};

// JOHN SMITH on the 20th of December 1994, noon: days 1 to 19 played to
// their last hand, today taken up with none of its three hands played; an
// extra day allowed, days ahead from the 31st. Every day has its decks.
class HandLoopTest : public door::testing::DoorTest {
 protected:
  HandLoopTest() {
    s.program = RidgecardProgram();
    s.caller.UserName = "JOHN SMITH";
    env.SetTime(1994, 12, kToday, 12, 0, 0);
    door::SetTimes(s, 99);
    s.end.step = door::StartupStep::kDone;
    s.clock.phase = door::SessionPhase::kProgram;
    env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary({
        Mark(21, 1, 1),    Mark(27, 1, 70),   Mark(28, 18, 3),   Mark(30, 8, 40),
        Mark(31, 19, 3),   Mark(32, 20, 3),   Mark(33, 22, 3),   Mark(39, 19, 12),
        Mark(40, 19, 12),  Mark(41, 19, 12),  Mark(42, 19, 12),  Mark(43, 19, 12),
        Mark(44, 10, 30),  Mark(48, 11, 46),  Mark(50, 19, 12),  Mark(51, 19, 12),
        {29, "", "\x1bP\x13\x33#####\x1bP\x14\x33#####\x1bP\x15\x33#####"},
    });
    for (int d = 1; d <= 31; ++d) decks[static_cast<size_t>(d)] = DayDecks(d);

    champs = records::NewChampRecord(env.Now());
    env.FileText(records::ChampionsFile(s)) = champs.Encode();
    r.Champs = champs;
    r.data_month = champs.LastMonthDate;
    r.HandsPerDay = 3;
    r.Today = r.PlayDay = kToday;
    r.today_date = "12-20-1994";

    records::PlayerRecord& p = r.Player;
    p.PlayerName = formats::Padded("JOHN SMITH", records::kNameSize);
    for (int d = 1; d <= 31; ++d) p.HandsAllowed[static_cast<size_t>(d)] = 3;
    for (int d = 1; d <= kToday; ++d) {
      p.DayDone[static_cast<size_t>(d)] = -1;
      if (d < kToday) p.HandsPlayed[static_cast<size_t>(d)] = 3;
    }
    p.DaysPlayed = kToday;
    p.LastVisit = "12-20-1994";
    r.PlayerRecNo = 1;

    g.settings.HandsPerDay = 3;
    g.settings.ExtraDays = 1;
    g.settings.PlayAheadDay = 31;
    g.play_ahead_day_copy = 31;
  }

  // Day `day` not taken up; `played` of its hands played.
  void Missed(int day, int played = 0) {
    r.Player.DayDone[static_cast<size_t>(day)] = 0;
    r.Player.HandsPlayed[static_cast<size_t>(day)] = static_cast<int16_t>(played);
  }
  // Day `day` taken up with `played` of its `allowed` hands played.
  void Taken(int day, int played, int allowed = 3) {
    r.Player.DayDone[static_cast<size_t>(day)] = -1;
    r.Player.HandsPlayed[static_cast<size_t>(day)] = static_cast<int16_t>(played);
    r.Player.HandsAllowed[static_cast<size_t>(day)] = static_cast<int16_t>(allowed);
  }
  int16_t& Played(int day) { return r.Player.HandsPlayed[static_cast<size_t>(day)]; }

  // The caller's keys in batches, one every 20 seconds of the fake clock,
  // when the board has long been waiting for a key. Before each batch the
  // moment is kept as a shot: shots[0] is the board before the first keys,
  // shots[n] what batch n brought (the last one's is taken at the end).
  void Keys(const std::string& keys) {
    step_ += 20;
    env.Schedule(step_, [this, keys] {
      TakeShot();
      env.line().Type(keys);
    });
  }

  // Files in place, the visit recorded, the daily limit decided and the
  // board played, as the start sequence does, until the session ends.
  door::ExitReason Play() {
    std::string hands;
    for (int d = 1; d <= 31; ++d) hands += decks[static_cast<size_t>(d)].Encode();
    env.FileText(records::HandsFile(s)) = hands;
    env.FileText(records::PlayersFile(s)) = r.Player.Encode();
    const door::ExitReason reason = ExpectEnd([&] {
      records::RecordVisit(s, r);
      if (!r.CanPlayToday) g.extra_day = DailyLimit(s, g, r);
      PlayBoard(s, g, r);
    });
    TakeShot();
    return reason;
  }

  void TakeShot() {
    shots.push_back(Shot{Sent(), s.screen,
                         records::PlayerRecord::Decode(env.FileText(records::PlayersFile(s))),
                         records::ChampRecord::Decode(env.FileText(records::ChampionsFile(s)))});
  }

  // Every byte sent in the session.
  std::string AllSent() const {
    std::string all;
    for (const Shot& shot : shots) all += shot.sent;
    return all;
  }

  static std::string Text(const platform::TextScreen& screen, int row, int col, size_t n) {
    return screen.RowText(row).substr(static_cast<size_t>(col - 1), n);
  }

  Game g;
  records::Records r;
  records::ChampRecord champs;
  std::array<records::DayHands, 32> decks{};
  std::vector<Shot> shots;

 private:
  double step_ = 0;
};

// --- the days that may still be taken up ---------------------------------------

TEST(ChoosableDays, CountsDaysNotTakenAndDaysTakenWithHandsLeft) {
  records::PlayerRecord p;
  for (int d = 1; d <= 31; ++d) {
    p.HandsAllowed[static_cast<size_t>(d)] = 3;
    p.HandsPlayed[static_cast<size_t>(d)] = 3;
    p.DayDone[static_cast<size_t>(d)] = -1;
  }
  EXPECT_EQ(ChoosableDays(p, 20, 31).missed, 0);
  EXPECT_EQ(ChoosableDays(p, 20, 31).ahead, 0);
  p.DayDone[3] = 0;      // not taken up
  p.HandsPlayed[3] = 0;
  p.HandsPlayed[7] = 1;  // taken up with hands left
  p.HandsPlayed[8] = 4;  // more played than allowed: none left
  p.HandsPlayed[20] = 2;  // today, with a hand left
  p.DayDone[25] = 0;
  p.HandsPlayed[25] = 0;
  p.HandsPlayed[28] = 0;  // ahead, taken up, none played
  p.DayDone[31] = 0;      // beyond a 30-day month
  p.HandsPlayed[31] = 0;
  const struct {
    int today, days, missed, ahead;
  } cases[] = {
      {20, 31, 3, 3},  // 3, 7, 20 | 25, 28, 31
      {20, 30, 3, 2},  // the 31st is no day of the month
      {7, 31, 2, 4},   // 3, 7 | 20, 25, 28, 31
      {6, 31, 1, 5},
      {31, 31, 6, 0},
      {1, 28, 0, 5},   // 3, 7, 20, 25, 28 all ahead
  };
  for (const auto& c : cases) {
    const DayChoice choice = ChoosableDays(p, c.today, c.days);
    EXPECT_EQ(choice.missed, c.missed) << c.today << " of " << c.days;
    EXPECT_EQ(choice.ahead, c.ahead) << c.today << " of " << c.days;
  }
}

// --- a hand in play ----------------------------------------------------------------

TEST_F(HandLoopTest, DeclaringAndContinuingResumesTheSameHandWithTheSameSelection) {
  Keys("4");  // the selection to column 7: the ten of clubs
  Keys("D");
  Keys("C");
  Keys("5");  // the ten of clubs onto the jack
  Keys("DQN");
  EXPECT_EQ(Play(), kNormalExit);
  ASSERT_EQ(shots.size(), 6u);

  EXPECT_EQ(Text(shots[1].screen, 15, 72, 1), ">");
  EXPECT_NE(shots[2].sent.find(Shown(39)), std::string::npos);
  EXPECT_NE(shots[2].sent.find(At(18, 9) + "2"), std::string::npos);  // hands left
  // "C": the key help again, nothing dealt, the marker where it was.
  EXPECT_NE(shots[3].sent.find(Shown(28)), std::string::npos);
  EXPECT_EQ(shots[3].sent.find("Dealing Cards"), std::string::npos);
  EXPECT_EQ(shots[3].sent.find("Shuffling"), std::string::npos);
  EXPECT_EQ(Text(shots[3].screen, 15, 72, 1), ">");
  EXPECT_EQ(Text(shots[3].screen, 15, 36, 1), " ");
  EXPECT_EQ(Text(shots[3].screen, 23, 61, 2), "1 ");
  // The selected card was the ten: it is on the pile and has scored.
  EXPECT_EQ(Text(shots[4].screen, 19, 59, 2), "T\x05");
  EXPECT_EQ(r.Player.DayScore[kToday], PointsAmount(100));
  EXPECT_EQ(r.Player.HandsPlayed[kToday], 1);
}

TEST_F(HandLoopTest, RedrawShowsTheSameHand) {
  decks[kToday].hand[1] = ClearingHand();
  // Column 1 played out, the front card of column 2, a stock card turned.
  Keys("555555\r");
  Keys("R");
  Keys("DQN");
  EXPECT_EQ(Play(), kNormalExit);
  ASSERT_EQ(shots.size(), 4u);

  const platform::TextScreen& before = shots[1].screen;
  const platform::TextScreen& after = shots[2].screen;
  EXPECT_EQ(Text(before, 7, 37, 5), "$1000");   // column 1's bonus marker
  EXPECT_EQ(Text(before, 21, 45, 2), "15");     // the stock count
  EXPECT_EQ(Text(before, 13, 42, 1), ">");      // on 23, behind the card played
  EXPECT_EQ(Text(before, 23, 61, 2), "1 ");
  // Drawn by the edge rule of the deal: the card in row 4 of column 2 has
  // lost its front card, so it comes without its edge and the middle line of
  // the card behind it (16) shows on row 12.
  const Card behind = CardOf(ClearingHand()[16], false);
  const std::string middle = std::string("  ") + static_cast<char>(behind.Suit) + "  ";
  EXPECT_EQ(Text(before, 12, 43, 5), std::string(5, '\xdc'));
  EXPECT_EQ(Text(after, 12, 43, 5), middle);
  for (int col = 43; col <= 47; ++col) EXPECT_EQ(after.At(12, col).attr, 0x70 + behind.Colour);
  // Elsewhere the same characters in the same colours; a blank shows only
  // its background.
  for (int row = 1; row <= 22; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (row == 12 && col >= 43 && col <= 47) continue;
      const platform::Cell a = after.At(row, col), b = before.At(row, col);
      EXPECT_EQ(a.ch, b.ch) << "at " << row << "," << col;
      EXPECT_EQ(a.ch == ' ' ? a.attr >> 4 : a.attr, b.ch == ' ' ? b.attr >> 4 : b.attr)
          << "at " << row << "," << col;
    }
  }
  // Drawn afresh on a cleared screen, and not dealt again.
  EXPECT_NE(shots[2].sent.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(shots[2].sent.find("Dealing Cards"), std::string::npos);
  EXPECT_EQ(shots[2].sent.find("Shuffling"), std::string::npos);
  EXPECT_EQ(r.Player.HandsPlayed[kToday], 1);
  EXPECT_EQ(r.Player.DayScore[kToday], PointsAmount(1600));
}

TEST_F(HandLoopTest, ANewHandCountsOneMoreBeforeTheDealAndLeavesSixteenInTheStock) {
  Keys("DP");
  Keys("DQN");
  EXPECT_EQ(Play(), kNormalExit);
  ASSERT_EQ(shots.size(), 3u);

  const struct {
    size_t shot;
    const char* played;
    const char* front_of_column_1;  // position 29 of hand 1 and of hand 2
  } cases[] = {{0, "1 ", "4\x05"}, {1, "2 ", "9\x05"}};
  for (const auto& c : cases) {
    const Shot& shot = shots[c.shot];
    const size_t count = shot.sent.find(At(23, 61) + c.played + At(23, 66) + "3 ");
    const size_t dealing = shot.sent.find("Dealing Cards");
    const size_t stock = shot.sent.find(At(21, 45) + "16");
    ASSERT_NE(count, std::string::npos) << c.shot;
    ASSERT_NE(dealing, std::string::npos) << c.shot;
    ASSERT_NE(stock, std::string::npos) << c.shot;
    EXPECT_LT(count, dealing) << c.shot;
    EXPECT_LT(dealing, stock) << c.shot;
    EXPECT_EQ(Text(shot.screen, 23, 61, 2), c.played) << c.shot;
    EXPECT_EQ(Text(shot.screen, 21, 45, 2), "16") << c.shot;
    EXPECT_EQ(Text(shot.screen, 15, 37, 2), c.front_of_column_1) << c.shot;
    EXPECT_EQ(Text(shot.screen, 15, 36, 1), ">") << c.shot;
  }
  // "P" saved the hand played before the next was dealt.
  EXPECT_NE(shots[1].sent.find("Preparing Board"), std::string::npos);
  EXPECT_EQ(r.Player.HandsPlayed[kToday], 2);
}

// The tenth hand of the day, the last there may be: declared over, or played
// to the cleared table.
struct LastHandCase {
  bool clear;
  int entry;
};

class LastHandTest : public HandLoopTest, public ::testing::WithParamInterface<LastHandCase> {};

TEST_P(LastHandTest, ThePromptOffersNoNextHand) {
  const LastHandCase c = GetParam();
  decks[kToday].hand[10] = ClearingHand();
  r.Player.HandsAllowed[kToday] = 10;
  Played(kToday) = 9;
  g.settings.ExtraDays = 0;
  if (c.clear) {
    Keys(std::string(33, '5'));  // the 33rd card announces the daily limit
    Keys("55");
  } else {
    Keys("D");
  }
  Keys("P");
  Keys("C");
  Keys(c.clear ? "QN" : "DQN");
  EXPECT_EQ(Play(), kNormalExit);

  const Shot& prompt = shots[c.clear ? 2 : 1];
  const Shot& after_p = shots[c.clear ? 3 : 2];
  const Shot& after_c = shots[c.clear ? 4 : 3];
  EXPECT_NE(prompt.sent.find(Shown(c.entry)), std::string::npos);
  for (int other : {39, 40, 42, 50, 51})
    if (other != c.entry) {
      EXPECT_EQ(AllSent().find(Shown(other)), std::string::npos) << other;
    }
  EXPECT_EQ(prompt.sent.find(At(18, 9)), std::string::npos);  // no count of hands left
  EXPECT_EQ(Text(prompt.screen, 18, 9, 2), "  ");
  // "P" is no key here.
  EXPECT_EQ(after_p.sent.find("Preparing Board"), std::string::npos);
  EXPECT_EQ(after_p.sent.find("Shuffling"), std::string::npos);
  EXPECT_EQ(after_p.stored.HandsPlayed[kToday], 9);  // nothing saved either
  EXPECT_EQ(shots.back().stored.HandsPlayed[kToday], 10);
  // "C" goes back to the hand only while its table holds cards.
  EXPECT_EQ(after_c.sent.find(Shown(28)) != std::string::npos, !c.clear);
  EXPECT_EQ(r.Player.HandsPlayed[kToday], 10);
  EXPECT_EQ(r.Player.HandsAllowed[kToday], 10);
  if (c.clear) {
    EXPECT_EQ(r.Player.DayScore[kToday], PointsAmount(15500));
    EXPECT_EQ(r.Player.HandsWon, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(DeclaredAndCleared, LastHandTest,
                         ::testing::Values(LastHandCase{false, 42}, LastHandCase{true, 50}),
                         [](const auto& info) {
                           return std::string(info.param.clear ? "cleared" : "declared");
                         });

TEST_F(HandLoopTest, QuitWithHandsLeftSavesCrownsAndAsksAboutTheReports) {
  Keys("45");  // the ten of clubs: 100 points
  Keys("D");
  Keys("Q");
  Keys("N");
  const door::ExitReason reason = Play();
  EXPECT_EQ(reason, kNormalExit);
  EXPECT_EQ(door::ReasonText(s.program, reason), "Normal Exit");
  ASSERT_EQ(shots.size(), 5u);

  EXPECT_NE(shots[2].sent.find(Shown(39)), std::string::npos);
  EXPECT_NE(shots[2].sent.find(At(18, 9) + "2"), std::string::npos);
  // Before the question of the reports is answered, the record is written
  // and the day's title is the caller's.
  const Shot& asked = shots[3];
  EXPECT_NE(asked.sent.find(Shown(41)), std::string::npos);
  EXPECT_EQ(asked.stored.DayScore[kToday], PointsAmount(100));
  EXPECT_EQ(asked.stored.HandsPlayed[kToday], 1);
  EXPECT_EQ(asked.champs.DayChampRec[kToday], 1);
  EXPECT_EQ(asked.champs.DayChampName[kToday], formats::Padded("JOHN SMITH", 30));
  EXPECT_EQ(asked.champs.DayChampScore[kToday], PointsAmount(100));
  EXPECT_EQ(asked.champs.AllTimeScore, PointsAmount(100));
  EXPECT_FALSE(s.clock.ShowTimeLeft);
  EXPECT_EQ(AllSent().find(Shown(43)), std::string::npos);
}

TEST_F(HandLoopTest, KeysOutsideAStatesSetChangeNothing) {
  Played(kToday) = 2;  // the day's last hand
  Missed(5);
  Keys("XZ80917PQCYN");  // in play: the selected four of clubs cannot go on the jack
  Keys("D");
  Keys("XZ8045R6HDYP");  // the last hand's prompt
  Keys("Q");
  Keys("XZ5Q1CPD");  // the offer of another day
  Keys("N");
  Keys("XZ5Q1C");  // the question of the reports
  Keys("N");
  EXPECT_EQ(Play(), kNormalExit);
  ASSERT_EQ(shots.size(), 9u);

  EXPECT_NE(shots[2].sent.find(Shown(42)), std::string::npos);
  EXPECT_NE(shots[4].sent.find(Shown(43)), std::string::npos);
  EXPECT_NE(shots[6].sent.find(Shown(41)), std::string::npos);
  for (size_t n : {1u, 3u, 5u, 7u}) {
    // Only the time counters on row 23 may have moved on.
    for (int row = 1; row <= 22; ++row)
      EXPECT_EQ(shots[n].screen.RowText(row), shots[n - 1].screen.RowText(row)) << n << " " << row;
    EXPECT_EQ(shots[n].sent.find("\x1b[2J"), std::string::npos) << n;
  }
  EXPECT_EQ(r.Player.DayScore[kToday], 0);
  EXPECT_EQ(r.Player.HandsPlayed[kToday], 3);
  EXPECT_EQ(r.Player.ExtraDaysToday, 0);
  EXPECT_EQ(Count(AllSent(), Shown(30)), 0u);  // no calendar
}

// --- another day ------------------------------------------------------------------

// Today's hands used up when the caller arrives; with missed days, day 5
// not taken up and day 9 taken up with one of its hands played; without,
// day 25 ahead not taken up.
struct ArrivalCase {
  const char* what;
  bool missed_days;
  int play_ahead_day;
  const char* typed;  // the answers to the calendar
  int day;  // the day chosen
  const char* header;
  const char* front_of_column_1;  // its next hand's position 29
  int hands_played_after;
  int days_played_after;
  int missed_after;
};

class ArrivalTest : public HandLoopTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ArrivalTest, TheCalendarComesStraightAwayAndTheBoardShowsTheDayChosen) {
  const ArrivalCase c = GetParam();
  Played(kToday) = 3;
  if (c.missed_days) {
    Missed(5);
    Taken(9, 1);
  } else {
    for (int d = kToday + 1; d <= 31; ++d) Taken(d, 3);
    Missed(25);
  }
  g.settings.PlayAheadDay = g.play_ahead_day_copy = c.play_ahead_day;
  Keys(c.typed);
  Keys("DQN");
  EXPECT_EQ(Play(), kNormalExit);
  ASSERT_EQ(shots.size(), 3u);

  // The board, then the calendar: no offer, no play note, no key help.
  const std::string& arrival = shots[0].sent;
  const size_t board = arrival.find(Shown(27));
  const size_t calendar = arrival.find(Shown(30));
  ASSERT_NE(board, std::string::npos);
  ASSERT_NE(calendar, std::string::npos);
  EXPECT_LT(board, calendar);
  EXPECT_NE(arrival.find(Shown(31)), std::string::npos);
  for (int absent : {28, 33, 43}) EXPECT_EQ(arrival.find(Shown(absent)), std::string::npos) << absent;
  EXPECT_EQ(arrival.find("Dealing Cards"), std::string::npos);
  EXPECT_EQ(AllSent().find(Shown(43)), std::string::npos);

  // The day chosen: its header, its next hand dealt.
  const Shot& chosen = shots[1];
  EXPECT_NE(chosen.sent.find(At(4, 14) + c.header), std::string::npos);
  EXPECT_EQ(Text(chosen.screen, 4, 14, 13), c.header);
  EXPECT_NE(chosen.sent.find(Shown(33)), std::string::npos);
  EXPECT_NE(chosen.sent.find(Shown(28)), std::string::npos);
  EXPECT_EQ(Text(chosen.screen, 15, 37, 2), c.front_of_column_1);
  EXPECT_EQ(Text(chosen.screen, 23, 61, 2), std::to_string(c.hands_played_after) + " ");
  // Taken up and written before the hand was dealt.
  EXPECT_EQ(chosen.stored.DayDone[static_cast<size_t>(c.day)], -1);
  EXPECT_EQ(chosen.stored.ExtraDaysToday, 1);
  EXPECT_EQ(chosen.stored.DaysPlayed, c.days_played_after);

  EXPECT_EQ(r.PlayDay, c.day);
  EXPECT_EQ(r.Player.HandsPlayed[static_cast<size_t>(c.day)], c.hands_played_after);
  EXPECT_EQ(r.Player.ExtraDaysToday, 1);
  EXPECT_EQ(r.MissedDays, c.missed_after);
  EXPECT_EQ(g.extra_day, ExtraDayMode::kNormal);
  EXPECT_EQ(g.settings.PlayAheadDay, c.play_ahead_day);  // the working value from its copy
}

INSTANTIATE_TEST_SUITE_P(
    MissedAndHandsLeft, ArrivalTest,
    ::testing::Values(
        // Day 5's first hand has value 34 at position 29, the nine of
        // clubs; day 9's second 43, the five of spades.
        ArrivalCase{"a day not taken up", true, 31, "Y5\r", 5, "December 5th ", "9\x05", 1,
                    kToday + 1, 0},
        ArrivalCase{"a day with a hand left", true, 31, "Y9\r", 9, "December 9th ", "5\x06", 2,
                    kToday, 1},
        // Missed days first: the calendar refuses the days after today even
        // where days ahead could be played.
        ArrivalCase{"missed days before days ahead", true, 15, "Y25\r9\r", 9, "December 9th ",
                    "5\x06", 2, kToday, 1},
        // Days ahead from today (the board arrives in the second mode): day
        // 25's first hand has value 2 there, the three of hearts.
        ArrivalCase{"a day ahead", false, 20, "Y25\r", 25, "December 25th", "3\x03", 1,
                    kToday + 1, 0}),
    testing_support::NameOfCase());

// Today's last hand declared and left with "Q"; day 5 not taken up with one
// hand allowed, day 9 not taken up. `extra_today`: days already started
// today in an earlier call.
struct LimitCase {
  const char* what;
  int extra_days;
  int extra_today;
  std::vector<std::string> keys;  // after "D" and "Q"
  size_t offers;
  int extra_today_after;
};

class ExtraDayLimitTest : public HandLoopTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ExtraDayLimitTest, HoldsAcrossCalls) {
  const LimitCase c = GetParam();
  Played(kToday) = 2;
  Missed(5);
  r.Player.HandsAllowed[5] = 1;
  Missed(9);
  r.Player.ExtraDaysToday = static_cast<int16_t>(c.extra_today);
  g.settings.ExtraDays = c.extra_days;
  Keys("D");
  Keys("Q");
  for (const std::string& keys : c.keys) Keys(keys);
  EXPECT_EQ(Play(), kNormalExit);

  const std::string all = AllSent();
  EXPECT_EQ(Count(all, Shown(43)), c.offers);
  EXPECT_EQ(Count(all, Shown(41)), 1u);
  EXPECT_EQ(Count(all, Shown(30)), static_cast<size_t>(c.extra_today_after - c.extra_today))
      << "calendars shown";
  EXPECT_EQ(r.Player.ExtraDaysToday, c.extra_today_after);
  EXPECT_EQ(shots.back().stored.ExtraDaysToday, c.extra_today_after);
}

INSTANTIATE_TEST_SUITE_P(
    EarlierCalls, ExtraDayLimitTest,
    ::testing::Values(
        // The one day of today started in an earlier call: no offer.
        LimitCase{"started in an earlier call", 1, 1, {"N"}, 0, 1},
        // One more: day 5 taken, its hand played, and then no offer.
        LimitCase{"one more", 2, 1, {"Y", "Y5\r", "D", "Q", "N"}, 1, 2},
        // Two more: after day 5 the offer comes again.
        LimitCase{"two more", 2, 0, {"Y", "Y5\r", "D", "Q", "N", "N"}, 2, 1}),
    testing_support::NameOfCase());

// Today's last hand left with "Q", three extra days allowed, no day missed
// unless the case says so.
struct OfferCase {
  const char* what;
  int play_ahead_day;
  int open_day;        // a day not taken up, or 0
  int hands_left_day;  // a day taken up with a hand left, or 0
  int beyond_day;      // a day taken up with more hands played than allowed, or 0
  bool offered;
};

class OfferTest : public HandLoopTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTest, OnlyWhenADayMayBeChosen) {
  const OfferCase c = GetParam();
  Played(kToday) = 2;
  for (int d = kToday + 1; d <= 31; ++d) Taken(d, 3);
  if (c.open_day > 0) Missed(c.open_day);
  if (c.hands_left_day > 0) Taken(c.hands_left_day, 1);
  if (c.beyond_day > 0) Taken(c.beyond_day, 4);
  g.settings.ExtraDays = 3;
  g.settings.PlayAheadDay = g.play_ahead_day_copy = c.play_ahead_day;
  Keys("D");
  Keys("Q");
  if (c.offered) Keys("N");
  Keys("N");
  EXPECT_EQ(Play(), kNormalExit) << c.what;

  const std::string all = AllSent();
  EXPECT_EQ(Count(all, Shown(43)), c.offered ? 1u : 0u) << c.what;
  EXPECT_EQ(Count(all, Shown(41)), 1u) << c.what;
  EXPECT_EQ(Count(all, Shown(30)), 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Days, OfferTest,
    ::testing::Values(OfferCase{"ahead before the play-ahead day", 31, 25, 0, 0, false},
                      OfferCase{"nothing ahead left", 15, 0, 0, 0, false},
                      OfferCase{"a day ahead", 15, 25, 0, 0, true},
                      OfferCase{"a missed day", 31, 6, 0, 0, true},
                      OfferCase{"a day with a hand left", 31, 0, 9, 0, true},
                      OfferCase{"a day ahead with a hand left", 20, 0, 27, 0, true},
                      OfferCase{"days played beyond their hands", 15, 0, 0, 9, false},
                      OfferCase{"a day ahead played beyond", 15, 0, 0, 27, false}),
    testing_support::NameOfCase());

// --- the daily limit ----------------------------------------------------------------

using enum ExtraDayMode;

// Today's hands used up on arrival; `missed`: a day not taken up,
// `hands_left`: a day taken up with hands left, `ahead`: a day after today
// not taken up (days after today are otherwise taken and played).
struct LimitOnArrival {
  const char* what;
  int extra_days;
  int extra_today;
  int play_ahead_day;
  int missed;
  int hands_left;
  int ahead;
  ExtraDayMode mode;  // kNormal: turned away
};

class DailyLimitTest : public HandLoopTest, public ::testing::WithParamInterface<LimitOnArrival> {};

TEST_P(DailyLimitTest, ModeOrAlreadyPlayed) {
  const LimitOnArrival c = GetParam();
  Played(kToday) = 3;
  for (int d = kToday + 1; d <= 31; ++d) Taken(d, 3);
  if (c.missed > 0) Missed(c.missed);
  if (c.hands_left > 0) Taken(c.hands_left, 1);
  if (c.ahead > 0) Missed(c.ahead);
  Taken(12, 4);  // more hands played than allowed: none left
  r.Player.ExtraDaysToday = static_cast<int16_t>(c.extra_today);
  g.settings.ExtraDays = c.extra_days;
  g.settings.PlayAheadDay = c.play_ahead_day;

  ExtraDayMode mode = ExtraDayMode::kNormal;
  bool returned = false;
  door::RunSession(s, [&] {
    mode = DailyLimit(s, g, r);
    returned = true;
  });
  const std::string sent = Sent();
  if (c.mode != ExtraDayMode::kNormal) {
    ASSERT_TRUE(returned);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(sent.find(Shown(44)), std::string::npos);
    return;
  }
  EXPECT_FALSE(returned);
  EXPECT_EQ(s.end.reason, kAlreadyPlayed);
  EXPECT_EQ(door::ReasonText(s.program, s.end.reason), "Already Played Today");
  const size_t cleared = sent.find("\x1b[2J");
  const size_t message = sent.find(Shown(44));
  ASSERT_NE(cleared, std::string::npos);
  ASSERT_NE(message, std::string::npos);
  EXPECT_LT(cleared, message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DailyLimitTest,
    ::testing::Values(
        LimitOnArrival{"no extra days, even with a day missed", 0, 0, 31, 5, 0, 0, kNormal},
        LimitOnArrival{"no extra days, with every kind of day open", 0, 0, 1, 5, 9, 25, kNormal},
        LimitOnArrival{"a missed day", 1, 0, 31, 5, 0, 0, kMissedDays},
        LimitOnArrival{"a day with hands left", 1, 0, 31, 0, 9, 0, kMissedDays},
        LimitOnArrival{"an extra day of today left", 3, 2, 31, 5, 0, 0, kMissedDays},
        LimitOnArrival{"the extra days of today used", 2, 2, 31, 5, 0, 0, kNormal},
        LimitOnArrival{"more extra days used than allowed", 2, 3, 1, 5, 0, 25, kNormal},
        LimitOnArrival{"ahead from today", 1, 0, 20, 0, 0, 25, kDaysAhead},
        LimitOnArrival{"ahead only from tomorrow", 1, 0, 21, 0, 0, 25, kNormal},
        LimitOnArrival{"nothing ahead to play", 1, 0, 1, 0, 0, 0, kNormal},
        LimitOnArrival{"missed days come first", 1, 0, 1, 5, 0, 25, kMissedDays},
        LimitOnArrival{"nothing at all", 1, 0, 31, 0, 0, 0, kNormal}),
    testing_support::NameOfCase());

}  // namespace
}  // namespace game
