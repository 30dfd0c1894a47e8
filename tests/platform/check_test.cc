#include "platform/check.h"

#include <signal.h>

#include <gtest/gtest.h>

namespace platform {
namespace {

// A check that fails ends the program at once, loudly: its place and its
// condition on standard error, then SIGABRT, which no handler of the program
// takes for an error it can go on from.
TEST(CheckDeathTest, AFailedCheckAbortsWithItsPlaceAndCondition) {
  const int cards_left = 0;
  EXPECT_EXIT(RIDGE_DCHECK(cards_left > 0), testing::KilledBySignal(SIGABRT),
              "check_test\\.cc:[0-9]+: check failed: cards_left > 0");
}

TEST(Check, AHoldingCheckGoesOnHavingEvaluatedItsConditionOnce) {
  int evaluated = 0;
  RIDGE_DCHECK(++evaluated == 1);
  EXPECT_EQ(evaluated, 1);
}

}  // namespace
}  // namespace platform
