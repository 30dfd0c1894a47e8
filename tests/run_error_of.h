// The code of the run-time error a piece of a test throws.
#pragma once

#include <functional>

#include "platform/run_error.h"

namespace testing_support {

// The run-time error code that `body` throws; 0 when it throws none.
inline int RunErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::RunError& e) {
    return e.code();
  }
  return 0;
}

}  // namespace testing_support
