#include "door/input.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "door/output.h"
#include "platform/ansi_screen.h"
#include "platform/signals.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

using platform::Key;
using platform::NamedKey;
using testing::DoorTest;

class InputTest : public DoorTest {
 protected:
  InputTest() {
    s.settings.LogFlag = "LOG";
    s.clock.phase = SessionPhase::kProgram;
    SetTimes(s, 60);
  }
  // Runs a field at row 5, column 10 and returns what it gave back.
  std::string Ask(int width, CharSet chars, const std::string& default_text = "") {
    Field field;
    field.row = 5;
    field.col = 10;
    field.fg = 15;
    field.bg = 1;
    field.width = width;
    field.chars = chars;
    field.text = default_text;
    return GetInput(s, field);
  }
  std::string Log() { return env.FileText("RIDGE-C.LOG"); }
};

TEST_F(InputTest, GetKeyFiltersByCharacterSet) {
  env.line().Type("7q");
  EXPECT_EQ(GetKey(s, CharSet::kLetters), 'q');  // the digit was ignored, the letter kept as typed
  env.line().Type("\r");
  EXPECT_EQ(GetKey(s, CharSet::kLetters), '\r');
}

TEST_F(InputTest, CharacterSets) {
  struct Case {
    int set;
    char c;
    bool accepted;
  } cases[] = {{1, '5', true},  {1, 'x', true},  {1, ' ', true},  {1, '-', false},
               {2, 'x', true},  {2, '5', false}, {3, '5', true},  {3, 'x', false},
               {0, '-', true},  {0, 27, true}};
  for (const Case& c : cases) {
    env.line().Type(std::string(1, c.c) + "\r");
    const Key key = GetKey(s, CharSet{c.set});
    env.line().Purge();
    EXPECT_EQ(key, c.accepted ? Key::Char(c.c) : Key::kEnter)
        << "set " << c.set << " char " << int(c.c);
  }
}

TEST_F(InputTest, FieldStopsAtMaxLenAndBackspaceEdits) {
  env.line().Type("123\b\r");
  EXPECT_EQ(Ask(2, CharSet::kDigits), "1");
  // The caller saw the empty field, the echoes and the erase.
  std::string sent = Sent();
  EXPECT_NE(sent.find("\x1b[5;10H  "), std::string::npos);
  EXPECT_NE(sent.find("12\b \b"), std::string::npos);
  EXPECT_EQ(Row(5).substr(9, 2), "1 ");
}

TEST_F(InputTest, DefaultText) {
  env.line().Type("\r");
  EXPECT_EQ(Ask(6, CharSet::kAny, "JOHN"), "JOHN");
  Sent();
  env.line().Type("M\r");
  EXPECT_EQ(Ask(6, CharSet::kAny, "JOHN"), "M");
  EXPECT_EQ(Row(5).substr(9, 6), "M     ");
  // The caller's screen shows the same: the M where the default began.
  platform::TextScreen caller;
  platform::AnsiScreen(caller).Write(Sent());
  EXPECT_EQ(caller.RowText(5).substr(9, 6), "M     ");
  env.line().Type("\bX\r");
  EXPECT_EQ(Ask(6, CharSet::kAny, "JOHN"), "JOHX");
}

TEST_F(InputTest, EchoModeOnePositionsEveryCharacter) {
  Sent();
  env.line().Type("ab\r");
  Field field;
  field.row = 5;
  field.col = 10;
  field.width = 4;
  field.position_echo = true;
  EXPECT_EQ(GetInput(s, field), "ab");
  std::string sent = Sent();
  EXPECT_NE(sent.find("\x1b[5;10Ha\x1b[5;11Hb"), std::string::npos);
}

TEST_F(InputTest, LocalCursorKeysAreNamedInALocalSession) {
  Local();
  env.fake_console().Press('A');  // typed before the question: discarded
  env.Schedule(0.5, [&] { env.fake_console().Press('b'); });
  env.Schedule(1.0, [&] { env.fake_console().Press(NamedKey::kUp); });
  Field field;
  field.row = 5;
  field.col = 10;
  field.width = 4;
  EXPECT_EQ(GetInput(s, field), "ARROW_UP");  // in the middle of a field
  EXPECT_EQ(Row(5).substr(9, 2), "b ");

  // In a remote session the sysop's cursor keys are not the caller's.
  Remote();
  env.Schedule(0.5, [&] { env.fake_console().Press(NamedKey::kUp); });
  env.Schedule(1.0, [&] { env.line().Type("x"); });
  EXPECT_EQ(GetKey(s), 'x');
}

TEST_F(InputTest, AFloodOfKeysIsNotPlayedBackAfterwards) {
  // A megabyte pasted: the program answers a screenful of it and then what
  // the caller types next, not the rest of the paste.
  env.line().Type(std::string(1 << 20, '4'));
  int answered = 0;
  while (env.line().DataWaiting()) {
    ASSERT_EQ(GetKey(s), '4');
    ASSERT_LT(++answered, 1000);
  }
  EXPECT_GT(answered, 64);
  env.Schedule(1.0, [&] { env.line().Type("6"); });
  EXPECT_EQ(GetKey(s), '6');

  // A caller typing fast, with the program keeping up, loses nothing.
  for (int i = 0; i < 500; ++i) {
    env.Schedule(0.2, [&] { env.line().Type("5"); });
    ASSERT_EQ(GetKey(s), '5') << i;
  }
}

TEST_F(InputTest, TheCallersCursorKeysComeAsTheirNames) {
  struct {
    const char* typed;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b[C", {NamedKey::kRight}},
      {"\x1b[D", {NamedKey::kLeft}},
      {"\x1bOC\x1bOD", {NamedKey::kRight, NamedKey::kLeft}},
      {"\x1b[A\x1b[B", {NamedKey::kUp, NamedKey::kDown}},
      {"\x1b[Dx", {NamedKey::kLeft, Key::Char('x')}},
      {"\x1b[2~5", {Key::Char('5')}},  // another key's sequence is dropped whole
      {"\x1b[1;5C6", {Key::Char('6')}},
      {"\x1bx", {Key::kEsc, Key::Char('x')}},  // an ESC before an ordinary key stays one
      {"\x1b", {Key::kEsc}},  // a lone ESC too, once the short wait is over
      {"\x1b[", {Key::kEsc, Key::Char('[')}},
  };
  for (const auto& c : cases) {
    env.line().Type(c.typed);
    for (Key key : c.keys) EXPECT_EQ(GetKey(s), key) << c.typed;
    EXPECT_FALSE(env.line().DataWaiting()) << c.typed;
    EXPECT_TRUE(s.caller.unread.empty()) << c.typed;
  }
  // A sequence split across the line's packets is still one key.
  env.line().Type("\x1b");
  env.Schedule(0.01, [&] { env.line().Type("[C"); });
  EXPECT_EQ(GetKey(s), Key(NamedKey::kRight));
  // In a field the "D" of a left arrow is no letter typed.
  env.line().Type("ab\x1b[D");
  Field field;
  field.row = 5;
  field.col = 10;
  field.width = 6;
  EXPECT_EQ(GetInput(s, field), "ARROW_LF");
  EXPECT_EQ(Row(5).substr(9, 3), "ab ");
}

// What a caller's terminal may send that is no key: sequences of keys no
// question takes (dropped whole), malformed UTF-8, characters the PC has
// not got.
struct Noise {
  const char* what;
  bool utf8;
  std::string bytes;
};
const Noise kNoise[] = {
    {"sequences of other keys", false, "\x1b[2~\x1b[0m\x1bOP\x1b[1;5C\x1b[?25h"},
    {"the same from a UTF-8 caller", true, "\x1b[2~\x1b[0m\x1bOP\x1b[1;5C\x1b[?25h"},
    {"malformed UTF-8", true, "\xc3\xe2\x99\xa9\xc0\xaf\xed\xa0\x80\xf5\xff"},
    {"no PC character", true, "\xe4\xb8\x80\xe2\x82\xac\xf0\x9f\x82\xa1"},
};

// SerialPort$ gives the next character: noise before it is passed over in
// the same read, not given back as an empty read (which would cost the wait
// a whole pass for every sequence).
TEST_F(InputTest, SerialPortPassesOverNoiseToTheNextCharacter) {
  for (const Noise& n : kNoise) {
    s.caller.utf8_mode = n.utf8;
    env.line().Type(n.bytes + n.bytes + "5" + n.bytes);
    EXPECT_EQ(SerialPort(s), '5') << n.what;
    EXPECT_EQ(SerialPort(s), Key()) << n.what;
    EXPECT_FALSE(env.line().DataWaiting()) << n.what;
  }
}

// A flood of noise is passed over a bounded amount per read, so that every
// wait still watches the line, the time and the sysop's keys meanwhile; the
// key after it is still the next key.
TEST_F(InputTest, AFloodOfNoiseIsPassedOverABoundedAmountAtATime) {
  for (const Noise& n : kNoise) {
    Remote();
    s.caller.utf8_mode = n.utf8;
    std::string flood;
    while (flood.size() < (1 << 20)) flood += n.bytes;
    env.line().Type(flood + "5");
    EXPECT_EQ(SerialPort(s), Key()) << n.what;
    EXPECT_TRUE(env.line().DataWaiting()) << n.what << ": a read passed over the whole flood";
    EXPECT_EQ(GetKey(s), '5') << n.what;

    // A hang-up in the middle of a flood ends the call.
    env.line().Type(flood + "5");
    env.line().carrier_lost = true;
    EXPECT_EQ(ExpectEnd([&] { GetKey(s); }), kCarrierDropped) << n.what;
    env.line().Purge();
  }
  s.caller.utf8_mode = false;
}

// FlushKeys drops everything the caller has sent that is waiting: the
// line's bytes, bytes read ahead and a UTF-8 character begun.
TEST_F(InputTest, FlushKeysDropsAllThatWaits) {
  s.caller.utf8_mode = true;
  env.line().Type(std::string(1 << 20, 'x') + "\xc3");
  EXPECT_EQ(SerialPort(s), 'x');
  s.caller.unread = "[5";
  FlushKeys(s);
  EXPECT_FALSE(env.line().DataWaiting());
  EXPECT_TRUE(s.caller.unread.empty());
  EXPECT_FALSE(s.caller.utf8_in.Pending());
  env.line().Type("\xa9q");  // the rest of the character begun is stray now
  EXPECT_EQ(GetKey(s), 'q');
  s.caller.utf8_mode = false;
}

TEST_F(InputTest, SysopKeysEndTheSession) {
  for (Key key : {Key(NamedKey::kF10), Key(NamedKey::kF7, Key::kCtrl)}) {
    env.Schedule(1.0, [&, key] { env.fake_console().Press(key); });
    EXPECT_EQ(ExpectEnd([&] { GetKey(s); }), kForcedOff);
  }
  EXPECT_NE(Log().find("OUT: 14:02 Forced Off By Sysop"), std::string::npos);
}

TEST_F(InputTest, InactivityEndsARemoteSessionAfterFiveMinutes) {
  SetTimes(s, 99);
  const double before = env.Timer();
  EXPECT_EQ(ExpectEnd([&] { GetKey(s); }), kNoInputTimeOut);
  EXPECT_NEAR(env.Timer() - before, 300, 2);
  const std::string sent = Sent();
  EXPECT_NE(sent.find("\x1b[1;1HNo input in "), std::string::npos);
  EXPECT_NE(sent.find("5\x1b[1;37m minutes! "), std::string::npos);
  EXPECT_NE(Log().find("No-Input Time-Out"), std::string::npos);
}

TEST_F(InputTest, InactivityCountsAcrossMidnight) {
  env.SetTime(1994, 12, 25, 23, 58, 0);
  SetTimes(s, 30);
  const double before = env.Timer();
  EXPECT_EQ(ExpectEnd([&] { GetKey(s); }), kNoInputTimeOut);
  EXPECT_NEAR(env.Timer() + 86400 - before, 300, 2);
}

// Steps of the wall clock as a time-sync correction makes them, at the start
// of a ten-minute call (595 seconds): back across midnight, back an hour,
// forward two hours, forward across midnight, forward past midnight on a
// multi-node board.
struct WallStep {
  int day, hour, minute, second;
  double step;
  bool multi_node;
};
constexpr WallStep kWallSteps[] = {
    {26, 0, 0, 10, -40, false}, {25, 14, 2, 0, -3600, false}, {25, 14, 2, 0, 7200, false},
    {25, 23, 58, 0, 600, false}, {25, 23, 0, 0, 3600, true},
};

// Inactivity is counted on the steady clock: a step of the wall clock
// neither ends the call nor moves the time left, and five minutes without a
// key still end it, steps or not.
TEST_F(InputTest, AStepOfTheWallClockNeitherEndsACallNorStopsTheTimeOut) {
  for (const WallStep& c : kWallSteps) {
    SCOPED_TRACE(c.step);
    Remote();
    s.end.reason = ExitReason::kNone;
    s.settings.MultiNode = c.multi_node;
    env.SetTime(1994, 12, c.day, c.hour, c.minute, c.second);
    SetTimes(s, 10);
    const double start = env.Monotonic();
    env.Schedule(100, [&] { env.StepWallClock(c.step); });
    env.Schedule(200, [&] { env.line().Type("x"); });
    EXPECT_EQ(GetKey(s), 'x');
    CheckTime(s, {.force = true});
    EXPECT_EQ(s.clock.SecondsLeft, 395);
    EXPECT_EQ(Row(24).substr(76, 4), " 6  ");

    env.Schedule(150, [&] { env.StepWallClock(c.step); });
    EXPECT_EQ(ExpectEnd([&] { GetKey(s); }), kNoInputTimeOut);
    EXPECT_NEAR(env.Monotonic() - start, 500, 1.5);
  }
}

// The time limit is counted on the steady clock too: a step back gives no
// extra time, a step forward takes none.
TEST_F(InputTest, AStepOfTheWallClockNeitherLengthensNorShortensTheTimeLimit) {
  for (const WallStep& c : kWallSteps) {
    SCOPED_TRACE(c.step);
    Remote();
    s.end.reason = ExitReason::kNone;
    s.settings.MultiNode = c.multi_node;
    env.SetTime(1994, 12, c.day, c.hour, c.minute, c.second);
    SetTimes(s, 10);
    const double start = env.Monotonic();
    env.Schedule(100, [&] { env.StepWallClock(c.step); });
    EXPECT_EQ(ExpectEnd([&] {
                for (;;) {
                  env.Schedule(60, [&] { env.line().Type("x"); });
                  GetKey(s);
                }
              }),
              kTimeLimit);
    EXPECT_NEAR(env.Monotonic() - start, 595, 1.5);
  }
}

TEST_F(InputTest, LocalSessionWaitsForEver) {
  Local();
  SetTimes(s, 99);
  env.Schedule(3600, [&] { env.fake_console().Press('x'); });
  EXPECT_EQ(GetKey(s), 'x');
}

TEST_F(InputTest, LocalSessionEndsWhenTheSysopsTerminalHangsUp) {
  Local();
  env.Schedule(5, [&] { env.fake_console().terminal_lost = true; });
  EXPECT_EQ(ExpectEnd([&] { GetKey(s); }), kCarrierDropped);
  EXPECT_NE(Log().find("Carrier Dropped"), std::string::npos);
}

// SIGTERM, SIGINT or SIGQUIT (noted by the program) in a local session: the
// call ends as when the sysop's terminal goes, through the closing sequence,
// in a wait for a key and in a pause alike.
TEST_F(InputTest, LocalSessionEndsWhenTheProgramIsAskedToStop) {
  for (bool key_wait : {true, false}) {
    SCOPED_TRACE(key_wait ? "waiting for a key" : "in a pause");
    Local();
    env.stop_requested = false;
    env.Schedule(5, [&] { env.stop_requested = true; });
    EXPECT_EQ(ExpectEnd([&] {
                if (key_wait)
                  GetKey(s);
                else
                  TimeDelay(s, 60.0, false);
              }),
              kCarrierDropped);
    EXPECT_EQ(status, 0);
    EXPECT_LT(env.slept, 7.0) << "noticed within a second or so";
    env.slept = 0;
  }
  EXPECT_NE(Log().find("Carrier Dropped"), std::string::npos);
}

TEST_F(InputTest, IdleWaitSleepsInsteadOfSpinning) {
  env.Schedule(10, [&] { env.line().Type("k"); });
  const int paints = env.fake_console().paints;
  EXPECT_EQ(GetKey(s), 'k');
  // About one pass per second of waiting, not thousands.
  EXPECT_LE(env.fake_console().paints - paints, 12);
  EXPECT_GE(env.slept, 9.9);
}

TEST_F(InputTest, SetTimes) {
  struct Case {
    int hour, minute;
    bool multi_node;
    int minutes;
    long seconds_left, adjusted, end_time;
  } cases[] = {
      {14, 0, false, 120, 5935, 0, 14 * 3600 + 5935},
      {23, 30, true, 60, 1795, 30, 86395},
      {23, 30, false, 60, 3595, 0, 84600 + 3595},
      {10, 0, true, 60, 3595, 0, 36000 + 3595},
  };
  for (const Case& c : cases) {
    env.SetTime(1994, 12, 25, c.hour, c.minute, 0);
    s.settings.MultiNode = c.multi_node;
    EXPECT_EQ(SetTimes(s, c.minutes), std::min(c.minutes, 99));
    EXPECT_EQ(s.clock.SecondsLeft, c.seconds_left);
    EXPECT_EQ(s.clock.AdjustedMinutes, c.adjusted);
    EXPECT_EQ(s.clock.EndTime, c.end_time);
    EXPECT_EQ(s.clock.StartTime, c.hour * 3600 + c.minute * 60);
    EXPECT_EQ(s.end.step, StartupStep::kTimeSet);
  }
}

TEST_F(InputTest, SingleNodeSessionRunsPastMidnight) {
  env.SetTime(1994, 12, 25, 23, 50, 0);
  SetTimes(s, 30);
  EXPECT_EQ(ExpectEnd([&] {
              for (;;) {
                env.Advance(30);
                CheckTime(s);
                env.line().Type("x");
                GetKey(s);
              }
            }),
            kTimeLimit);
  EXPECT_EQ(env.Now().hour, 0);
  EXPECT_NEAR(env.Now().minute * 60 + env.Now().second, 19 * 60 + 55, 31);
}

TEST_F(InputTest, MultiNodeSessionNeverPlaysPastMidnight) {
  s.settings.MultiNode = true;
  struct Case {
    int start_minute, start_second;  // of 23:00
    bool in_start_up;  // the time runs out while start-up waits
    int past_midnight;  // seconds after midnight of the next check
  } cases[] = {
      {59, 0, false, 20},  // cut to 23:59:55; a long pause carries it past midnight
      {59, 57, true, 7},   // no time left at all; start-up ends after midnight
      {59, 50, true, 1},
  };
  for (const Case& c : cases) {
    s.end.reason = ExitReason::kNone;
    s.clock.LastShownMinutes = 0;
    env.SetTime(1994, 12, 25, 23, c.start_minute, c.start_second);
    long now = 23 * 3600 + c.start_minute * 60 + c.start_second;
    s.clock.phase = SessionPhase::kStartUp;
    SetTimes(s, 45);
    EXPECT_EQ(s.clock.EndTime, 86395);
    if (c.in_start_up) {
      env.Advance(static_cast<double>(86398 - now));  // to 23:59:58
      now = 86398;
      CheckTime(s);  // noted only
      EXPECT_EQ(s.end.reason, kTimeLimit);
    } else {
      CheckTime(s);
    }
    s.clock.phase = SessionPhase::kProgram;
    env.Advance(static_cast<double>(86400 + c.past_midnight - now));
    ASSERT_EQ(env.Now().TimeHhMmSs(), "00:00:" + std::string(c.past_midnight < 10 ? "0" : "") +
                                          std::to_string(c.past_midnight));
    EXPECT_EQ(ExpectEnd([&] { CheckTime(s); }), kTimeLimit)
        << c.start_minute << ":" << c.start_second;
  }
}

TEST_F(InputTest, CheckTimeDrawsTheStatusMinutes) {
  s.screen.Locate(10, 10);
  CheckTime(s, {.force = true});
  EXPECT_EQ(Row(24).substr(76, 4), " 59 ");
  EXPECT_EQ(s.screen.At(24, 77).attr, 0x70);
  EXPECT_EQ(s.screen.row(), 10);
  EXPECT_EQ(s.screen.col(), 10);
}

TEST_F(InputTest, CheckTimeShowsTheCountersOnTheBoard) {
  s.clock.ShowTimeLeft = true;
  env.Advance(600);
  Sent();
  CheckTime(s, {.force = true});
  std::string sent = Sent();
  EXPECT_NE(sent.find("\x1b[23;14H10"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[23;27H49"), std::string::npos);
  EXPECT_EQ(Row(23).substr(13, 2), "10");
  EXPECT_EQ(s.screen.At(23, 14).attr, 0x5F);
}

TEST_F(InputTest, TimeWarningOncePerMinuteAndOnlyWithCounters) {
  SetTimes(s, 4);  // 235 seconds: 3 minutes 55
  CheckTime(s);
  EXPECT_FALSE(s.clock.TimeWarning);  // counters off
  s.clock.ShowTimeLeft = true;
  CheckTime(s, {.force = true});
  EXPECT_EQ(s.clock.MinutesLeft, 3);
  EXPECT_TRUE(s.clock.TimeWarning);
  s.clock.TimeWarning = false;
  CheckTime(s);
  EXPECT_FALSE(s.clock.TimeWarning);  // same minute: nothing new
  env.Advance(60);
  CheckTime(s);
  EXPECT_EQ(s.clock.MinutesLeft, 2);
  EXPECT_TRUE(s.clock.TimeWarning);
}

TEST_F(InputTest, ShowTimeWarning) {
  s.clock.ShowTimeLeft = true;
  s.clock.MinutesLeft = 3;
  s.clock.TimeWarning = true;
  Local();
  ShowTimeWarning(s);
  EXPECT_FALSE(s.clock.TimeWarning);
  EXPECT_EQ(Row(18).substr(43, 30), std::string(30, ' '));  // blanked after the wait
  EXPECT_EQ(s.screen.TakeBells() + env.fake_console().beeps, 3);
  EXPECT_GE(env.slept, 3.0);
}

TEST_F(InputTest, TimeUpEndsTheSessionOnlyOnceStartUpIsOver) {
  SetTimes(s, 0);
  s.clock.phase = SessionPhase::kStartUp;
  CheckTime(s, {.force = true});
  EXPECT_EQ(s.end.reason, kTimeLimit);
  s.clock.phase = SessionPhase::kProgram;
  EXPECT_EQ(ExpectEnd([&] { CheckTime(s, {.force = true}); }), kTimeLimit);
  EXPECT_NE(Log().find("Time Limit Exceeded"), std::string::npos);
}

TEST_F(InputTest, TimeDelayKeyEnds) {
  env.line().Type("old");
  env.Schedule(2, [&] { env.line().Type("n"); });
  const double before = env.Timer();
  EXPECT_EQ(TimeDelay(s, 5, true), 'n');  // waiting keys were discarded first
  EXPECT_EQ(s.term.last_key, 'n');
  EXPECT_NEAR(env.Timer() - before, 2, 0.01);

  env.fake_console().Press('L');  // local keys don't end a remote wait
  EXPECT_EQ(TimeDelay(s, 5, true), Key());
  EXPECT_NEAR(env.Timer() - before, 7, 0.01);
}

TEST_F(InputTest, TimeDelayAcrossMidnight) {
  env.SetTime(1994, 12, 25, 23, 59, 58);
  TimeDelay(s, 5, false);
  EXPECT_EQ(env.Now().day, 26);
  EXPECT_NEAR(env.Timer(), 3, 0.01);
}

TEST_F(InputTest, TimeDelayEndingAtMidnight) {
  // A wait that ends on midnight itself, or a second after it, is that long,
  // not a day.
  for (int second : {55, 56}) {
    env.SetTime(1994, 12, 25, 23, 59, second);
    const double slept = env.slept;
    TimeDelay(s, 5, false);
    EXPECT_NEAR(env.slept - slept, 5, 0.01) << second;
    TimeDelay(s, 5, true);
    EXPECT_NEAR(env.slept - slept, 10, 0.01) << second;
  }
}

TEST_F(InputTest, EveryWaitNoticesADroppedLineWithinASecond) {
  for (bool key_ends : {false, true}) {
    Remote();
    env.Schedule(2.0, [&] { env.line().carrier_lost = true; });
    const double before = env.slept;
    EXPECT_EQ(ExpectEnd([&] { TimeDelay(s, 60, key_ends); }), kCarrierDropped) << key_ends;
    EXPECT_LE(env.slept - before, 3.1) << key_ends;
  }
}

TEST_F(InputTest, FlushKeysEmptiesTheLine) {
  env.line().Type("abc");
  FlushKeys(s);
  EXPECT_FALSE(env.line().DataWaiting());
}

TEST_F(InputTest, ToggleKeyBoard) {
  s.screen.Locate(7, 7);
  ToggleKeyBoard(s);
  EXPECT_EQ(Row(24).substr(63, 6), "KeyBrd");
  ToggleKeyBoard(s);
  EXPECT_EQ(Row(24).substr(63, 6), "      ");
  EXPECT_EQ(s.screen.row(), 7);
}

}  // namespace
}  // namespace door
