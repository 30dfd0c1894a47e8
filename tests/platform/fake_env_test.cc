// The fake Env's own behaviour, where the tests above the platform rely on it.
#include "platform/fake_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace platform {
namespace {

// The steady clock moves exactly as far as the wall clock does, whichever
// way the fake's time is spent, midnight or not; setting the wall clock
// leaves it alone.
TEST(FakeEnvClock, MonotonicMovesWithTheFakeClock) {
  struct Case {
    const char* what;
    std::function<void(FakeEnv&)> spend;
    double seconds;
  } cases[] = {
      {"Sleep", [](FakeEnv& e) { e.Sleep(2.5); }, 2.5},
      {"Sleep of nothing", [](FakeEnv& e) { e.Sleep(-1); }, 0},
      {"Advance", [](FakeEnv& e) { e.Advance(90.25); }, 90.25},
      {"WaitForInput with nothing coming", [](FakeEnv& e) { e.WaitForInput(3, nullptr); }, 3},
      {"WaitForInput with a key waiting",
       [](FakeEnv& e) {
         e.fake_console().Press('x');
         e.WaitForInput(3, nullptr);
       },
       0},
      {"WaitForInput ended by a key on the way",
       [](FakeEnv& e) {
         e.Schedule(1.5, [&e] { e.fake_console().Press('x'); });
         e.WaitForInput(5, nullptr);
       },
       1.5},
      {"WaitForInput ended by the line",
       [](FakeEnv& e) {
         auto line = e.OpenLine(LineRequest{}).line;
         e.Schedule(0.75, [&e] { e.line().Type("y"); });
         e.WaitForInput(5, line.get());
       },
       0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeEnv env;
    env.SetTime(1994, 12, 31, 23, 59, 59);  // every step of a second passes midnight
    const double steady = env.Monotonic();
    const double timer = env.Timer();
    c.spend(env);
    EXPECT_DOUBLE_EQ(env.Monotonic() - steady, c.seconds);
    const double wall = std::fmod(env.Timer() - timer + 86400.0, 86400.0);
    EXPECT_NEAR(wall, c.seconds, 1e-5);
  }
}

// The moment in UTC of a local wall-clock time, the zone's offset taken off.
TEST(LocalTimeMoment, SecondsSince1970InUtc) {
  struct Case {
    LocalTime local;
    int64_t unix_seconds;
  } cases[] = {
      {{1994, 12, 25, 14, 2, 0, 0.75}, 788364120},           // the fraction is dropped
      {{1994, 12, 25, 15, 2, 0, 0.0, 3600}, 788364120},      // an hour ahead of UTC
      {{1994, 12, 25, 8, 32, 0, 0.0, -19800}, 788364120},    // five and a half behind
      {{2000, 3, 1, 1, 59, 59, 0.0, 7200}, 951868799},       // over a leap day
      {{1970, 1, 1, 0, 59, 59, 0.0, 3600}, -1},              // before 1970 in UTC
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.local.UnixSeconds(), c.unix_seconds) << c.local.DateText() << " "
                                                     << c.local.TimeHhMmSs();
  FakeEnv env;
  env.SetUtcOffset(3600);
  env.SetTime(1994, 12, 25, 15, 2, 0);
  EXPECT_EQ(env.Now().UnixSeconds(), 788364120) << "setting the time keeps the zone";
  env.Advance(60);
  EXPECT_EQ(env.Now().UnixSeconds(), 788364180);
}

TEST(FakeEnvClock, SettingTheTimeDoesNotMoveTheSteadyClock) {
  FakeEnv env;
  env.Sleep(4);
  const double steady = env.Monotonic();
  env.SetTime(1995, 1, 1, 0, 0, 1);
  EXPECT_EQ(env.Monotonic(), steady);
  env.SetTime(1994, 6, 1, 12, 0, 0);  // back in time
  EXPECT_EQ(env.Monotonic(), steady);
  env.Sleep(1);
  EXPECT_DOUBLE_EQ(env.Monotonic(), steady + 1);
}

// A step of the wall clock, either way and across midnight and the year,
// moves the date with it and leaves the steady clock and what is scheduled
// alone.
TEST(FakeEnvClock, SteppingTheWallClockLeavesTheSteadyClockAlone) {
  struct Case {
    int day, hour, minute, second;
    double step;
    int to_year, to_month, to_day, to_hour, to_minute, to_second;
  } cases[] = {
      {26, 0, 0, 10, -40, 1994, 12, 25, 23, 59, 30},
      {31, 23, 59, 50, 30, 1995, 1, 1, 0, 0, 20},
      {25, 14, 2, 0, -3600, 1994, 12, 25, 13, 2, 0},
      {25, 14, 2, 0, 2 * 86400.0, 1994, 12, 27, 14, 2, 0},
  };
  for (const Case& c : cases) {
    FakeEnv env;
    env.SetTime(1994, 12, c.day, c.hour, c.minute, c.second);
    bool ran = false;
    env.Schedule(1, [&] { ran = true; });
    const double steady = env.Monotonic();
    env.StepWallClock(c.step);
    const LocalTime now = env.Now();
    const LocalTime want{c.to_year, c.to_month, c.to_day, c.to_hour, c.to_minute, c.to_second};
    EXPECT_EQ(now.DateText(), want.DateText()) << c.step;
    EXPECT_EQ(now.TimeHhMmSs(), want.TimeHhMmSs()) << c.step;
    EXPECT_NEAR(now.fraction, 0.0, 1e-6);
    EXPECT_EQ(env.Monotonic(), steady);
    EXPECT_FALSE(ran);
    env.Advance(1);
    EXPECT_TRUE(ran);
  }
}

}  // namespace
}  // namespace platform
