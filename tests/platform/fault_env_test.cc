/*
 * Runs file work through a FaultEnv, which wraps another Env, counts the operations that open or
 * change files and makes the one its FaultPlan numbers fail. The tests look at the error that
 * comes out, at what later operations do, and, through the wrapped Env or the disk itself, at what
 * was left in the files. A plan's number counts from 1 and includes the Open, so a plan of 2 on a
 * freshly opened file strikes the first write.
 */
#include "platform/fault_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake_env.h"
#include "platform/posix_env.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"
#include "tests/case_name.h"
#include "tests/disk_files.h"
#include "tests/temp_directory.h"

namespace platform {
namespace {

using testing_support::ReadFile;

// The code of the RunError `f` throws; 0 for none, -1 for a stop.
template <typename F>
int Outcome(F&& f) {
  // A stop is no RunError and has its own catch, which keeps it apart from a failing operation.
  // Any other exception passes through and fails the test.
  try {
    f();
  } catch (const RunError& e) {
    return e.code();
  } catch (const ProgramStopped&) {
    return -1;
  }
  return 0;
}

// Seven counted operations, one of each kind, with reads between them:
// 1 Open, 2 WriteAt, 3 Append, 4 Sync, 5 Rename, 6 Remove, 7 ReplaceFile.
struct Work {
  Env& env;
  // The steps must run in order, on one Work: step 1 opens the file that steps 2 to 5 use, step 5
  // makes the B that step 6 removes. Step 7 stands alone.
  void operator()(int step) {
    switch (step) {
      case 1: file = env.Open("A", OpenMode::kCreate, Sharing::kNoLocks); break;
      case 2: file->WriteAt(0, "abcd"); break;
      case 3: file->Append("efgh"); break;
      case 4:
        file->ReadAll();
        file->Sync();
        break;
      case 5:
        // Closing and the two queries must not count, or the Rename would no longer be operation
        // 5.
        file->Close();
        env.Exists("A");
        env.FileLength("A");
        env.Rename("A", "B");
        break;
      case 6: env.Remove("B"); break;
      case 7: env.ReplaceFile("C", "whole"); break;
    }
  }
  std::unique_ptr<File> file;
};

TEST(FaultEnvTest, CountsTheOperationsThatOpenOrChangeFilesAndNothingElse) {
  FakeEnv fake;
  FaultEnv env(fake);
  Work work{env, nullptr};
  for (int step = 1; step <= 7; ++step) {
    work(step);
    EXPECT_EQ(env.operations(), step);
  }
  EXPECT_FALSE(env.struck());
  EXPECT_FALSE(fake.Exists("A"));
  EXPECT_FALSE(fake.Exists("B"));
  EXPECT_EQ(fake.FileText("C"), "whole");
}

TEST(FaultEnvTest, LocksOnBytesArePassedOnUncounted) {
  FakeEnv fake;
  // The Open is operation 1, so a lock call that was counted would be the second and end in a
  // stop.
  FaultEnv env(fake, FaultPlan{2, Fault::kStop});
  auto mine = env.Open("RIDGE-C.LCK", OpenMode::kUpdate, Sharing::kNoLocks);
  auto other = fake.Open("RIDGE-C.LCK", OpenMode::kUpdate, Sharing::kNoLocks);
  EXPECT_TRUE(mine->TryLockRange(0, 32));
  // Bytes 16 to 47 overlap the 0 to 31 held through the FaultEnv, which shows that the lock
  // reached the fake. Once that is released the other handle gets its range, and then 32 to 63 is
  // refused in turn, as 32 to 47 are taken.
  EXPECT_FALSE(other->TryLockRange(16, 32));
  mine->UnlockRange(0, 32);
  EXPECT_TRUE(other->TryLockRange(16, 32));
  EXPECT_FALSE(mine->TryLockRange(32, 32));
  EXPECT_EQ(env.operations(), 1);
  EXPECT_FALSE(env.struck());
}

struct FaultCase {
  const char* what;
  Fault fault;
  int code;          // of the failing operation; -1 a stop
  // 0 where the fault strikes once and the next operation works again; the same code as before
  // where it lasts.
  int later_code;    // of the operations after it
};

class FaultKindTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultKindTest, StrikesTheChosenOperationAndWhatFollowsAsItsKindSays) {
  const FaultCase& c = GetParam();
  for (int at = 1; at <= 7; ++at) {
    SCOPED_TRACE(at);
    FakeEnv fake;
    FaultEnv env(fake, FaultPlan{at, c.fault});
    Work work{env, nullptr};
    // Operations before the chosen one must come through untouched; this also puts the files in
    // the state that step `at` needs.
    for (int step = 1; step < at; ++step) EXPECT_EQ(Outcome([&] { work(step); }), 0) << step;
    EXPECT_EQ(Outcome([&] { work(at); }), c.code);
    EXPECT_TRUE(env.struck());
    EXPECT_EQ(Outcome([&] { env.Open("C", OpenMode::kCreate, Sharing::kNoLocks); }),
              c.later_code);
    // After a stop, operations are refused without being counted, so the count stays at the one
    // struck. After the other kinds the Open above is counted, even when a lasting conflict makes
    // it fail.
    EXPECT_EQ(env.operations(), c.later_code == -1 ? at : at + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FaultKindTest,
    ::testing::Values(FaultCase{"disk_full", Fault::kDiskFull, RunErrorCodeFromErrno(ENOSPC), 0},
                      FaultCase{"io_error", Fault::kIoError, RunErrorCodeFromErrno(EIO), 0},
                      FaultCase{"conflict", Fault::kConflict, kPermissionDenied,
                                kPermissionDenied},
                      FaultCase{"stop", Fault::kStop, -1, -1}),
    testing_support::NameOfCase());

TEST(FaultEnvTest, DiskFullAndIoErrorAreTheCodesTheErrnoMappingGives) {
  EXPECT_EQ(RunErrorCodeFromErrno(ENOSPC), kDiskFull);
  EXPECT_EQ(RunErrorCodeFromErrno(EIO), kDeviceIo);
}

TEST(FaultEnvTest, FailedWritesWriteNothingUnlessTorn) {
  struct Case {
    bool torn;
    Fault fault;
    const char* expected;  // the file after a WriteAt of "WXYZwxyz" at 2 over "abcdef"
  };
  for (const Case& c : {Case{false, Fault::kDiskFull, "abcdef"},
                        Case{false, Fault::kIoError, "abcdef"},
                        Case{true, Fault::kIoError, "abcdef"},
                        // Over the existing data all of it; of the four that
                        // would lengthen the file, two.
                        Case{true, Fault::kDiskFull, "abWXYZwx"}}) {
    SCOPED_TRACE(c.expected);
    FakeEnv fake;
    fake.FileText("A") = "abcdef";
    // Operation 1 is the Open, 2 the WriteAt. Being torn changes the outcome for a full disk but
    // not for an I/O error.
    FaultEnv env(fake, FaultPlan{2, c.fault, c.torn});
    auto file = env.Open("A", OpenMode::kUpdate, Sharing::kNoLocks);
    EXPECT_NE(Outcome([&] { file->WriteAt(2, "WXYZwxyz"); }), 0);
    EXPECT_EQ(fake.FileText("A"), c.expected);
  }
  FakeEnv fake;
  fake.FileText("A") = "abc";
  FaultEnv env(fake, FaultPlan{2, Fault::kDiskFull, true});
  auto file = env.Open("A", OpenMode::kAppend, Sharing::kNoLocks);
  EXPECT_EQ(Outcome([&] { file->Append("defghi"); }), kDiskFull);
  // All six bytes would lengthen the file, so half of them, "def", get in.
  EXPECT_EQ(fake.FileText("A"), "abcdef");
}

TEST(FaultEnvTest, AReplacementThatFailsLeavesTheOldFileWhole) {
  for (const FaultPlan& plan :
       {FaultPlan{1, Fault::kDiskFull, false}, FaultPlan{1, Fault::kDiskFull, true},
        FaultPlan{1, Fault::kIoError}, FaultPlan{1, Fault::kConflict},
        FaultPlan{1, Fault::kStop}}) {
    // Tells the plans apart in a failure message: the fault's number in the tens, the torn flag in
    // the units.
    SCOPED_TRACE(static_cast<int>(plan.fault) * 10 + plan.torn);
    FakeEnv fake;
    fake.FileText("A") = "old";
    FaultEnv env(fake, plan);
    EXPECT_NE(Outcome([&] { env.ReplaceFile("A", "new and longer"); }), 0);
    EXPECT_EQ(env.struck_at(), "ReplaceFile A");
    // The name list also rules out a temporary file left behind by the failed replacement.
    EXPECT_EQ(fake.FileNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(fake.FileText("A"), "old");
  }
}

TEST(FaultEnvTest, NeverEndingConflictOutlastsTheTwentyFiveRetries) {
  FakeEnv fake;
  FaultEnv env(fake, FaultPlan{1, Fault::kConflict});
  int retries = 0;
  int waits = 0;
  int attempts = 0;
  // The conflict never clears, so each attempt fails. The wait and the counter go up with each
  // failure, the last one included, which is why all three come to one more than kMaxShareRetries.
  const ShareRetryPolicy policy{true, &retries, [&] { ++waits; }};
  EXPECT_EQ(Outcome([&] {
              WithShareRetries(policy, [&] {
                ++attempts;
                return env.Open("A", OpenMode::kUpdate, Sharing::kDefault);
              });
            }),
            kPermissionDenied);
  EXPECT_EQ(attempts, kMaxShareRetries + 1);
  EXPECT_EQ(waits, kMaxShareRetries + 1);
  EXPECT_EQ(retries, kMaxShareRetries + 1);
  EXPECT_EQ(env.struck_at(), "Open A");
}

// Tidies up in its destructor, as the maintenance marker does.
struct Tidier {
  Env& env;
  // A destructor is noexcept by default, so an exception leaving this one would end the whole test
  // program.
  ~Tidier() { env.Remove("A"); }
};

TEST(FaultEnvTest, NothingReachesTheFilesAfterAStop) {
  FakeEnv fake;
  fake.FileText("A") = "abc";
  FaultEnv env(fake, FaultPlan{2, Fault::kStop});
  auto file = env.Open("A", OpenMode::kUpdate, Sharing::kNoLocks);
  // A handler that catches everything and tidies up finds its work refused.
  EXPECT_EQ(Outcome([&] {
              try {
                file->WriteAt(0, "xyz");
              } catch (...) {
                EXPECT_EQ(Outcome([&] { env.Remove("A"); }), -1);
                // Passes the first stop on to the outer Outcome; without it the handler would
                // swallow the stop and the result would be 0.
                throw;
              }
            }),
            -1);
  // A destructor that runs while the stop unwinds is dropped, not thrown.
  EXPECT_EQ(Outcome([&] {
              Tidier tidier{env};
              // The stop came earlier, at the WriteAt, and this Sync is refused because of it. The
              // Tidier's Remove then runs during the unwinding; that A still holds "abc" at the
              // end shows it did nothing.
              file->Sync();
            }),
            -1);
  EXPECT_EQ(Outcome([&] { env.Open("B", OpenMode::kCreate, Sharing::kNoLocks); }), -1);
  EXPECT_EQ(env.operations(), 2);
  EXPECT_EQ(fake.FileText("A"), "abc");
  EXPECT_FALSE(fake.Exists("B"));
}

// A PosixEnv in a fresh directory of its own.
class PosixFaultTest : public ::testing::Test {
 protected:
  testing_support::TempDirectory dir{"ridge_fault"};

  PosixEnv posix{-1, -1};
};

TEST_F(PosixFaultTest, TornAppendFailedRenameAndFailedReplacementOnDisk) {
  // Operation 3 is the second Append: of its six bytes half reach the disk, so "abcd" becomes
  // "abcdefg".
  FaultEnv env(posix, FaultPlan{3, Fault::kDiskFull, true});
  {
    auto file = env.Open("A", OpenMode::kAppend, Sharing::kNoLocks);  // 1
    file->Append("abcd");                                              // 2
    EXPECT_EQ(Outcome([&] { file->Append("efghij"); }), kDiskFull);   // 3
    // The fault has struck once and is over, so the file can be closed normally before it is read
    // from disk.
    file->Close();
  }
  EXPECT_EQ(ReadFile("A"), "abcdefg");
  // A new FaultEnv over the same PosixEnv counts from the start again, so its first operation is
  // the Rename.
  FaultEnv rename_fails(posix, FaultPlan{1, Fault::kIoError});
  EXPECT_EQ(Outcome([&] { rename_fails.Rename("A", "B"); }), kDeviceIo);
  EXPECT_TRUE(std::filesystem::exists("A"));
  EXPECT_FALSE(std::filesystem::exists("B"));
  // A replacement struck on disk leaves the old file and nothing beside it.
  FaultEnv replace_fails(posix, FaultPlan{1, Fault::kDiskFull, true});
  EXPECT_EQ(Outcome([&] { replace_fails.ReplaceFile("A", "new"); }), kDiskFull);
  EXPECT_EQ(ReadFile("A"), "abcdefg");
  // The one entry is A: neither B nor a temporary file is in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace platform
