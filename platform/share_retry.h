// The one place where a sharing conflict on a data file is retried.
//
// On a multi-node board another node may hold a data file for a moment. A
// conflict (run-time error 70 raised as RunError::SharingConflict) then waits
// one second and repeats the failed operation, up to 25 times in a row; the
// 26th conflict goes on as a failure. Permission denied is error 70 too, but
// no wait mends it: it goes on at once. On a single-node board nothing is
// retried.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/run_error.h"

namespace platform {

inline constexpr int kMaxShareRetries = 25;

struct ShareRetryPolicy {
  bool multi_node = false;
  int* retries = nullptr;                     // consecutive conflicts so far
  std::function<void()> wait_one_second;      // the one-second pause
};

// Runs `op`, retrying it on sharing conflicts as the policy says. On success
// the count of consecutive conflicts goes back to 0.
template <typename Op>
auto WithShareRetries(const ShareRetryPolicy& policy, Op&& op) -> decltype(op()) {
  for (;;) {
    try {
      if constexpr (std::is_void_v<decltype(op())>) {
        op();
        if (policy.retries) *policy.retries = 0;
        return;
      } else {
        auto result = op();
        if (policy.retries) *policy.retries = 0;
        return result;
      }
    } catch (const RunError& e) {
      if (!e.sharing_conflict() || !policy.multi_node || !policy.retries) throw;
      if (policy.wait_one_second) policy.wait_one_second();
      ++*policy.retries;
      if (*policy.retries > kMaxShareRetries) throw;
    }
  }
}

}  // namespace platform
