// sanitizer_fault: a program with deliberate faults, built only with the
// sanitizers, for the end-to-end tests that prove the harness fails a test
// whose program has a sanitizer report.
//
//   sanitizer_fault clock      prints the local date and time as the door
//                              reads them (mm-dd-yyyy hh:mm), and no fault
//   sanitizer_fault use-after-free  writes to a heap block deleted
//   sanitizer_fault overflow-int  adds to the largest int
//   sanitizer_fault leak       loses the only pointer to a heap block
//   sanitizer_fault check      fails a RIDGE_DCHECK (the checks are on in
//                              the sanitizer build)

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/check.h"
#include "platform/posix_env.h"

namespace {

int* volatile kept = nullptr;

}  // namespace

int main(int argc, char** argv) {
  const char* what = argc > 1 ? argv[1] : "";
  if (std::strcmp(what, "clock") == 0) {
    platform::PosixEnv env(-1, -1);
    const platform::LocalTime now = env.Now();
    std::printf("%s %s\n", now.DateText().c_str(), now.TimeHhMm().c_str());
    return 0;
  }
  if (std::strcmp(what, "use-after-free") == 0) {
    kept = new int[4];
    delete[] kept;
    kept[1] = 1;
    return 0;
  }
  if (std::strcmp(what, "overflow-int") == 0) {
    volatile int largest = INT_MAX;
    const int sum = largest + argc;
    std::printf("%d\n", sum);
    return 0;
  }
  if (std::strcmp(what, "leak") == 0) {
    kept = new int[25];
    kept = nullptr;
    return 0;
  }
  if (std::strcmp(what, "check") == 0) {
    const int cards_left = argc - 2;
    RIDGE_DCHECK(cards_left > 0);
    return 0;
  }
  std::fprintf(stderr, "usage: sanitizer_fault clock|use-after-free|overflow-int|leak|check\n");
  return 2;
}
