// RIDGE_DCHECK(condition): an invariant the code relies on, checked where it
// is relied on ("the selected card is always an available one", "only called
// while the tableau holds a card").
//
// The checks are on in every build that runs the tests: the suite, the
// sanitizer build and the fuzz build (the CMake option RIDGE_CHECKS), whatever
// NDEBUG says. A check that fails gives the sysop's terminal back, writes
//   FILE:LINE: check failed: CONDITION
// to standard error and aborts: no handler catches it, the test or the fuzz
// run fails, and the end-to-end harness finds the line in what the program
// wrote. A build without the tests (the package) has them off: a check is
// compiled out, its condition never evaluated, though it is still compiled.
#pragma once

namespace platform {

// Reports the failed check and aborts the process.
[[noreturn]] void CheckFailed(const char* file, int line, const char* condition);

}  // namespace platform

#if defined(RIDGE_CHECKS) && RIDGE_CHECKS
#define RIDGE_DCHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::platform::CheckFailed(__FILE__, __LINE__, #condition))
#else
#define RIDGE_DCHECK(condition) static_cast<void>(sizeof(!(condition)))
#endif
