// The checks as a build without the tests has them (RIDGE_CHECKS off).
#undef RIDGE_CHECKS
#define RIDGE_CHECKS 0
#include "platform/check.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CheckCompiledOut, ItsConditionIsNeverEvaluatedAndNothingFails) {
  int evaluated = 0;
  RIDGE_DCHECK(++evaluated == 5);
  EXPECT_EQ(evaluated, 0);
}

}  // namespace
}  // namespace platform
