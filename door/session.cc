#include "door/session.h"

#include "door/input.h"

namespace door {

platform::ShareRetryPolicy Session::RetryPolicy() {
  return platform::ShareRetryPolicy{settings.MultiNode, &ShareRetries,
                                    [this] { TimeDelay(*this, 1.0, false); }};
}

}  // namespace door
