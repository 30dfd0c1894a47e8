#include "platform/posix_env.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/fake_env.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"
#include "tests/child_process.h"
#include "tests/disk_files.h"
#include "tests/run_error_of.h"
#include "tests/temp_directory.h"

namespace platform {
namespace {

using testing_support::ReadFile;
using testing_support::RunErrorOf;
using testing_support::WriteFile;

// Each test runs in a fresh directory of its own.
class PosixEnvTest : public ::testing::Test {
 protected:
  testing_support::TempDirectory dir{"ridge_env"};

  PosixEnv env{-1, -1};
};

TEST_F(PosixEnvTest, ClockIsTheLocalWallClock) {
  time_t before = time(nullptr);
  LocalTime now = env.Now();
  time_t after = time(nullptr);
  tm b, a;
  localtime_r(&before, &b);
  localtime_r(&after, &a);
  const int secs = now.hour * 3600 + now.minute * 60 + now.second;
  EXPECT_GE(secs, b.tm_hour * 3600 + b.tm_min * 60 + b.tm_sec - (a.tm_mday != b.tm_mday) * 86400);
  EXPECT_LE(secs, a.tm_hour * 3600 + a.tm_min * 60 + a.tm_sec + (a.tm_mday != b.tm_mday) * 86400);
  EXPECT_TRUE(now.year == b.tm_year + 1900 || now.year == a.tm_year + 1900);
  EXPECT_GE(now.fraction, 0.0);
  EXPECT_LT(now.fraction, 1.0);
}

TEST_F(PosixEnvTest, ClockTellsTheMomentInUtc) {
  // A zone three hours ahead of UTC, and one behind it: the local wall clock
  // differs from UTC, the moment does not.
  const char* saved = getenv("TZ");
  const std::string old_tz = saved ? saved : "";
  for (const char* zone : {"RCT-3", "RCT+5:30"}) {
    setenv("TZ", zone, 1);
    tzset();
    const time_t before = time(nullptr);
    const LocalTime now = env.Now();
    const time_t after = time(nullptr);
    EXPECT_GE(now.UnixSeconds(), before) << zone;
    EXPECT_LE(now.UnixSeconds(), after) << zone;
  }
  if (saved) {
    setenv("TZ", old_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(PosixEnvTest, MonotonicIsTheSteadyClock) {
  auto seconds = [] {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  };
  const double before = seconds();
  const double first = env.Monotonic();
  env.Sleep(0.01);
  const double second = env.Monotonic();
  const double after = seconds();
  EXPECT_GE(first, before);
  EXPECT_GE(second - first, 0.01);  // a sleep never ends early
  EXPECT_LE(second, after);
}

TEST_F(PosixEnvTest, OpenModesReadWriteAppend) {
  EXPECT_EQ(RunErrorOf([&] { env.Open("MISSING.DAT", OpenMode::kRead, Sharing::kNoLocks); }), 53);
  EXPECT_FALSE(env.Exists("MISSING.DAT"));  // a failed read does not create it

  auto f = env.Open("REC.DAT", OpenMode::kUpdate, Sharing::kNoLocks);
  f->WriteAt(0, "hello");
  f->WriteAt(10, "X");  // beyond the end: the gap is zero-filled
  EXPECT_EQ(f->Length(), 11);
  EXPECT_EQ(f->ReadAt(1, 3), "ell");
  EXPECT_EQ(f->ReadAt(9, 100), std::string("\0X", 2));
  EXPECT_EQ(f->ReadAt(50, 4), "");
  f->Append("!");
  EXPECT_EQ(f->ReadAll(), std::string("hello\0\0\0\0\0X!", 12));
  f->Close();
  f->Close();  // twice is harmless
  EXPECT_EQ(RunErrorOf([&] { f->Length(); }), kBadFileName);

  auto r = env.Open("REC.DAT", OpenMode::kRead, Sharing::kNoLocks);
  EXPECT_EQ(r->ReadAt(0, 5), "hello");
  EXPECT_EQ(RunErrorOf([&] { r->WriteAt(0, "x"); }), 70);
  EXPECT_EQ(RunErrorOf([&] { r->Append("x"); }), 70);
  r.reset();

  auto c = env.Open("REC.DAT", OpenMode::kCreate, Sharing::kDefault);
  EXPECT_EQ(c->Length(), 0);
  c.reset();

  auto a = env.Open("RIDGE-C.LOG", OpenMode::kAppend, Sharing::kDefault);
  a->Append("one\r\n");
  a->WriteAt(0, "two\r\n");  // a log only ever grows
  a.reset();
  a = env.Open("RIDGE-C.LOG", OpenMode::kAppend, Sharing::kNoLocks);
  a->Append("three\r\n");
  a.reset();
  EXPECT_EQ(ReadFile("RIDGE-C.LOG"), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(PosixEnvTest, TruncateCutsTheFileAndNeverLengthensItAsTheFakeDoes) {
  FakeEnv fake;
  for (Env* env : {static_cast<Env*>(&env), static_cast<Env*>(&fake)}) {
    auto f = env->Open("CUT.DAT", OpenMode::kUpdate, Sharing::kNoLocks);
    f->WriteAt(0, "abcdefgh");
    f->Truncate(5);
    EXPECT_EQ(f->ReadAll(), "abcde");
    f->Truncate(9);  // longer than the file: left as it is
    EXPECT_EQ(f->Length(), 5);
    f->Close();
    auto r = env->Open("CUT.DAT", OpenMode::kRead, Sharing::kNoLocks);
    EXPECT_EQ(RunErrorOf([&] { r->Truncate(0); }), 70);
    EXPECT_EQ(r->ReadAll(), "abcde");
  }
  EXPECT_EQ(ReadFile("CUT.DAT"), "abcde");
}

TEST_F(PosixEnvTest, FileQueries) {
  WriteFile("A.TXT", "12345");
  std::filesystem::create_directory("SUB");
  EXPECT_TRUE(env.Exists("A.TXT"));
  EXPECT_FALSE(env.Exists("B.TXT"));
  EXPECT_FALSE(env.Exists("SUB"));  // a directory is not a file
  EXPECT_EQ(env.FileLength("A.TXT"), 5);
  EXPECT_EQ(env.FileLength("B.TXT"), -1);
  env.Remove("A.TXT");
  EXPECT_FALSE(env.Exists("A.TXT"));
  EXPECT_EQ(RunErrorOf([&] { env.Remove("A.TXT"); }), 53);
}

TEST_F(PosixEnvTest, ErrorCodesOfOpen) {
  std::filesystem::create_directory("SUB");
  EXPECT_EQ(RunErrorOf([&] { env.Open("NODIR/X.DAT", OpenMode::kRead, Sharing::kNoLocks); }), 76);
  EXPECT_EQ(RunErrorOf([&] { env.Open("NODIR/X.DAT", OpenMode::kUpdate, Sharing::kNoLocks); }),
            76);
  EXPECT_EQ(RunErrorOf([&] { env.Open("SUB/X.DAT", OpenMode::kRead, Sharing::kNoLocks); }), 53);
  EXPECT_EQ(RunErrorOf([&] { env.Open("", OpenMode::kRead, Sharing::kNoLocks); }), 64);
  EXPECT_EQ(RunErrorOf([&] { env.Open("SUB", OpenMode::kRead, Sharing::kNoLocks); }), 75);
  EXPECT_EQ(RunErrorOf([&] { env.Open("SUB", OpenMode::kUpdate, Sharing::kNoLocks); }), 75);
  try {
    env.Open("SUB", OpenMode::kRead, Sharing::kNoLocks);
  } catch (const RunError& e) {
    EXPECT_STREQ(e.what(), "SUB: Is a directory") << "the system's own words";
  }
  if (geteuid() != 0) {  // root reads everything
    WriteFile("SECRET", "x");
    chmod("SECRET", 0);
    EXPECT_EQ(RunErrorOf([&] { env.Open("SECRET", OpenMode::kRead, Sharing::kNoLocks); }), 70);
  }
}

// A data file that is a FIFO or a device is refused at once as a bad file
// name, whatever the mode: opening a FIFO for reading would otherwise wait
// for ever for a writer. The opens run in a child that a watchdog ends
// should one of them hang.
TEST_F(PosixEnvTest, NamesThatAreNoRegularFileAreRefused) {
  ASSERT_EQ(mkfifo("DOOR.SYS", 0666), 0);
  ASSERT_EQ(symlink("/dev/null", "RIDGE-C.SLB"), 0);
  struct Case {
    OpenMode mode;
    Sharing sharing;
  } cases[] = {
      {OpenMode::kRead, Sharing::kNoLocks},   {OpenMode::kRead, Sharing::kDenyNone},
      {OpenMode::kRead, Sharing::kDefault},   {OpenMode::kUpdate, Sharing::kNoLocks},
      {OpenMode::kUpdate, Sharing::kDefault}, {OpenMode::kCreate, Sharing::kNoLocks},
      {OpenMode::kAppend, Sharing::kNoLocks}, {OpenMode::kAppend, Sharing::kExclusive},
  };
  for (const char* name : {"DOOR.SYS", "RIDGE-C.SLB"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(static_cast<int>(c.mode)) +
                   " sharing " + std::to_string(static_cast<int>(c.sharing)));
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        alarm(10);
        PosixEnv env(-1, -1);
        int code = 0;
        try {
          env.Open(name, c.mode, c.sharing);
        } catch (const RunError& e) {
          code = e.code();
        }
        _exit(code);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status)) << "the open hung or crashed";
      EXPECT_EQ(WEXITSTATUS(status), kBadFileName);
    }
  }
  struct stat st;
  ASSERT_EQ(lstat("DOOR.SYS", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "kCreate leaves it alone";
  EXPECT_TRUE(env.Exists("DOOR.SYS"));
  EXPECT_EQ(env.FileLength("DOOR.SYS"), 0);
  // A regular file is still read and written as before.
  WriteFile("RIDGE-C.CFG", "line 1\r\n");
  auto f = env.Open("RIDGE-C.CFG", OpenMode::kAppend, Sharing::kNoLocks);
  f->WriteAt(0, "line 2\r\n");
  EXPECT_EQ(f->ReadAll(), "line 1\r\nline 2\r\n");
}

TEST_F(PosixEnvTest, SharingLocksConflictLikeDos) {
  WriteFile("RIDGE-C.HND", "data");
  struct Case {
    Sharing first, second;
    bool conflict;
  } cases[] = {
      {Sharing::kDefault, Sharing::kDefault, true},
      {Sharing::kDefault, Sharing::kDenyNone, true},
      {Sharing::kDenyNone, Sharing::kDefault, true},
      {Sharing::kExclusive, Sharing::kDenyNone, true},
      {Sharing::kDenyNone, Sharing::kExclusive, true},
      {Sharing::kDenyNone, Sharing::kDenyNone, false},  // readers share
      {Sharing::kNoLocks, Sharing::kExclusive, false},  // no lock, no conflict
      {Sharing::kExclusive, Sharing::kNoLocks, false},
      {Sharing::kNoLocks, Sharing::kNoLocks, false},
  };
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kUpdate}) {
      auto first = env.Open("RIDGE-C.HND", mode, c.first);
      int code = 0;
      try {
        env.Open("RIDGE-C.HND", mode, c.second);
      } catch (const RunError& e) {
        code = e.code();
        EXPECT_TRUE(e.sharing_conflict());
      }
      EXPECT_EQ(code, c.conflict ? 70 : 0)
          << int(c.first) << " then " << int(c.second) << " mode " << int(mode);
    }
    // Closing the first releases its lock.
    EXPECT_EQ(RunErrorOf([&] { env.Open("RIDGE-C.HND", OpenMode::kUpdate, Sharing::kExclusive); }),
              0);
  }
}

TEST_F(PosixEnvTest, ConflictingCreateLeavesTheFileAlone) {
  WriteFile("RIDGE-C.DAT", "players");
  auto held = env.Open("RIDGE-C.DAT", OpenMode::kRead, Sharing::kDenyNone);
  EXPECT_EQ(RunErrorOf([&] { env.Open("RIDGE-C.DAT", OpenMode::kCreate, Sharing::kDefault); }), 70);
  EXPECT_EQ(ReadFile("RIDGE-C.DAT"), "players");
}

TEST_F(PosixEnvTest, ReadLockOnAReadOnlyFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anything";
  WriteFile("RIDGE-C.SLB", "library");
  chmod("RIDGE-C.SLB", 0444);
  auto f = env.Open("RIDGE-C.SLB", OpenMode::kRead, Sharing::kDefault);
  EXPECT_EQ(f->ReadAll(), "library");
  // Without write access the lock is a read lock: a writer is still kept out.
  EXPECT_EQ(RunErrorOf([&] { env.Open("RIDGE-C.SLB", OpenMode::kRead, Sharing::kExclusive); }), 70);
  EXPECT_EQ(RunErrorOf([&] { env.Open("RIDGE-C.SLB", OpenMode::kRead, Sharing::kDenyNone); }), 0);
}

// Another node holds the file for about two seconds.
TEST_F(PosixEnvTest, ShareRetryWaitsForAnotherProcess) {
  WriteFile("RIDGE-C.HND", "hands");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    int fd = open("RIDGE-C.HND", O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_OFD_SETLK, &fl) != 0) _exit(1);
    (void)!write(ready[1], "x", 1);
    timespec two{2, 0};
    nanosleep(&two, nullptr);
    _exit(0);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);

  // A single node does not retry.
  int retries = 0;
  int waits = 0;
  ShareRetryPolicy single{false, &retries, [&] { ++waits; }};
  EXPECT_EQ(RunErrorOf([&] {
              WithShareRetries(single, [&] {
                return env.Open("RIDGE-C.HND", OpenMode::kUpdate, Sharing::kDefault);
              });
            }),
            70);
  EXPECT_EQ(waits, 0);

  int most = 0;
  ShareRetryPolicy multi{true, &retries, [&] {
                           ++waits;
                           most = std::max(most, retries + 1);
                           env.Sleep(1.0);
                         }};
  auto f = WithShareRetries(multi, [&] {
    return env.Open("RIDGE-C.HND", OpenMode::kUpdate, Sharing::kDefault);
  });
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ReadAll(), "hands");
  EXPECT_GE(waits, 1);
  EXPECT_LE(waits, kMaxShareRetries);
  EXPECT_EQ(most, waits);
  EXPECT_EQ(retries, 0);  // reset once the open succeeded

  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Locks on a file's bytes, as the names in play use them, on the system
// and on the fake alike: each open holds its own, overlapping bytes
// conflict, others do not, and closing lets go.
TEST_F(PosixEnvTest, RangeLocksOfTheFakeBehaveLikeTheSystems) {
  FakeEnv fake;
  for (Env* env : {static_cast<Env*>(&env), static_cast<Env*>(&fake)}) {
    SCOPED_TRACE(env == &fake ? "fake" : "posix");
    auto a = env->Open("RIDGE-C.LCK", OpenMode::kUpdate, Sharing::kNoLocks);
    auto b = env->Open("RIDGE-C.LCK", OpenMode::kUpdate, Sharing::kNoLocks);
    EXPECT_TRUE(a->TryLockRange(0, 32));
    EXPECT_TRUE(a->TryLockRange(0, 32));  // its own again
    EXPECT_FALSE(b->TryLockRange(0, 32));
    EXPECT_FALSE(b->TryLockRange(31, 2));   // one byte in common
    EXPECT_TRUE(b->TryLockRange(32, 32));   // the next slot is another's
    EXPECT_TRUE(a->TryLockRange(6400, 32));  // beyond the end of the file
    EXPECT_EQ(a->Length(), 0);
    a->UnlockRange(0, 32);
    EXPECT_TRUE(b->TryLockRange(0, 32));
    EXPECT_FALSE(a->TryLockRange(0, 32));
    b->Close();  // closing lets go of all of b's
    EXPECT_TRUE(a->TryLockRange(0, 64));
    b = env->Open("RIDGE-C.LCK", OpenMode::kUpdate, Sharing::kNoLocks);
    a.reset();  // and so does destroying the file
    EXPECT_TRUE(b->TryLockRange(0, 6432));
    auto reader = env->Open("RIDGE-C.LCK", OpenMode::kRead, Sharing::kNoLocks);
    EXPECT_EQ(RunErrorOf([&] { reader->TryLockRange(0, 32); }), kPermissionDenied);
    EXPECT_EQ(RunErrorOf([&] { b->TryLockRange(-1, 32); }), kBadFileName);
    b.reset();
    env->Remove("RIDGE-C.LCK");
  }
}

// The lock of a process that dies goes with it, however it dies.
TEST_F(PosixEnvTest, RangeLockOfAKilledProcessIsGone) {
  WriteFile("RIDGE-C.LCK", "");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    PosixEnv env(-1, -1);
    auto held = env.Open("RIDGE-C.LCK", OpenMode::kUpdate, Sharing::kNoLocks);
    if (!held->TryLockRange(32, 32)) _exit(1);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  auto mine = env.Open("RIDGE-C.LCK", OpenMode::kUpdate, Sharing::kNoLocks);
  EXPECT_FALSE(mine->TryLockRange(32, 32));
  EXPECT_TRUE(mine->TryLockRange(0, 32));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(mine->TryLockRange(32, 32));
}

// What an account without write access meets: permission denied, which is
// error 70 as a lock is but no sharing conflict, so no retry waits for it;
// and the game's directory found unwritable. Root may write anything, so
// the child process runs as nobody.
TEST_F(PosixEnvTest, PermissionDeniedIsNoConflictToWaitFor) {
  WriteFile("RIDGE-C.DAT", "players");
  chmod("RIDGE-C.DAT", 0444);
  chmod(".", 0555);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!testing_support::BecomeNobody()) _exit(10);
    PosixEnv env(-1, -1);
    int retries = 0, waits = 0;
    ShareRetryPolicy multi{true, &retries, [&] { ++waits; }};
    try {
      WithShareRetries(multi, [&] {
        return env.Open("RIDGE-C.DAT", OpenMode::kUpdate, Sharing::kDefault);
      });
      _exit(11);
    } catch (const RunError& e) {
      if (e.code() != kPermissionDenied) _exit(12);
      if (e.sharing_conflict()) _exit(13);
      if (std::string(e.what()) != "RIDGE-C.DAT: Permission denied") _exit(14);
    }
    if (waits != 0 || retries != 0) _exit(15);
    try {
      env.CheckDirectoryWritable("");
      _exit(16);
    } catch (const RunError& e) {
      const std::string said = e.what();
      if (e.code() != kPermissionDenied) _exit(17);
      if (said != std::filesystem::current_path().string() + ": Permission denied") _exit(18);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod(".", 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the _exit codes above";
  EXPECT_NO_THROW(env.CheckDirectoryWritable(""));
  std::filesystem::create_directory("SUB");
  EXPECT_NO_THROW(env.CheckDirectoryWritable("SUB"));
  EXPECT_EQ(RunErrorOf([&] { env.CheckDirectoryWritable("NODIR"); }), 53);
}

TEST_F(PosixEnvTest, ResolveNameFindsAnotherCase) {
  WriteFile("DoorInfo.Dat", "x");
  std::filesystem::create_directory("Data");
  WriteFile("Data/Door.Sys", "y");
  EXPECT_EQ(env.ResolveName("DoorInfo.Dat"), "DoorInfo.Dat");
  EXPECT_EQ(env.ResolveName("DOORINFO.DAT"), "DoorInfo.Dat");
  EXPECT_EQ(env.ResolveName("doorinfo.dat"), "DoorInfo.Dat");
  EXPECT_EQ(env.ResolveName("Data/DOOR.SYS"), "Data/Door.Sys");
  EXPECT_EQ(env.ResolveName("DATA/DOOR.SYS"), "DATA/DOOR.SYS");  // only the last part
  EXPECT_EQ(env.ResolveName("NOTHERE.DAT"), "NOTHERE.DAT");
  EXPECT_EQ(env.ResolveName("NODIR/NOTHERE.DAT"), "NODIR/NOTHERE.DAT");
}

// The unit tests above the platform run on the fake's files: they must behave
// as the real ones do.
TEST_F(PosixEnvTest, FakeFilesBehaveLikeRealOnes) {
  FakeEnv fake;
  std::filesystem::create_directory("Data");
  for (const char* name : {"DoorInfo.Dat", "Data/Door.Sys"}) {
    WriteFile(name, "x");
    fake.FileText(name) = "x";
  }
  for (Env* env : {static_cast<Env*>(&env), static_cast<Env*>(&fake)}) {
    SCOPED_TRACE(env == &fake ? "fake" : "posix");
    EXPECT_EQ(RunErrorOf([&] { env->Open("MISSING.DAT", OpenMode::kRead, Sharing::kNoLocks); }),
              53);
    EXPECT_FALSE(env->Exists("MISSING.DAT"));

    auto f = env->Open("REC.DAT", OpenMode::kUpdate, Sharing::kNoLocks);
    f->WriteAt(0, "hello");
    f->WriteAt(7, "X");
    EXPECT_EQ(RunErrorOf([&] { f->WriteAt(-46, "bad"); }), kBadFileName);
    f->Append("!");
    EXPECT_EQ(f->ReadAll(), std::string("hello\0\0X!", 9));
    f->Close();
    EXPECT_EQ(RunErrorOf([&] { f->ReadAt(0, 1); }), kBadFileName);

    auto r = env->Open("REC.DAT", OpenMode::kRead, Sharing::kNoLocks);
    EXPECT_EQ(r->ReadAt(8, 10), "!");
    EXPECT_EQ(r->ReadAt(20, 10), "");
    EXPECT_EQ(RunErrorOf([&] { r->WriteAt(0, "x"); }), 70);
    r.reset();
    auto a = env->Open("REC.DAT", OpenMode::kAppend, Sharing::kNoLocks);
    a->WriteAt(0, "+");  // to the end, whatever the position
    a.reset();
    EXPECT_EQ(env->FileLength("REC.DAT"), 10);
    auto c = env->Open("REC.DAT", OpenMode::kCreate, Sharing::kNoLocks);
    EXPECT_EQ(c->Length(), 0);
    c.reset();
    EXPECT_EQ(env->FileLength("REC.DAT"), 0);
    env->Remove("REC.DAT");
    EXPECT_EQ(env->FileLength("REC.DAT"), -1);
    EXPECT_EQ(RunErrorOf([&] { env->Remove("REC.DAT"); }), 53);

    // Creating anew refuses a name that is there; a rename replaces its target.
    auto n = env->Open("NEW.TMP", OpenMode::kCreateNew, Sharing::kNoLocks);
    n->Append("first");
    n->Sync();
    n.reset();
    EXPECT_EQ(RunErrorOf([&] { env->Open("NEW.TMP", OpenMode::kCreateNew, Sharing::kNoLocks); }),
              kFileAlreadyExists);
    auto old = env->Open("OLD.TMP", OpenMode::kCreate, Sharing::kNoLocks);
    old->Append("second");
    old.reset();
    env->Rename("NEW.TMP", "OLD.TMP");
    EXPECT_FALSE(env->Exists("NEW.TMP"));
    EXPECT_EQ(env->Open("OLD.TMP", OpenMode::kRead, Sharing::kNoLocks)->ReadAll(), "first");
    EXPECT_EQ(RunErrorOf([&] { env->Rename("NEW.TMP", "OLD.TMP"); }), 53);
    env->Remove("OLD.TMP");

    // A whole file replaced in one step, or made when missing.
    env->ReplaceFile("WHOLE.DAT", "first, and longer");
    env->ReplaceFile("WHOLE.DAT", "second");
    EXPECT_EQ(env->Open("WHOLE.DAT", OpenMode::kRead, Sharing::kNoLocks)->ReadAll(), "second");
    EXPECT_EQ(RunErrorOf([&] { env->ReplaceFile("", "x"); }), kBadFileName);
    env->Remove("WHOLE.DAT");

    EXPECT_EQ(env->ResolveName("DOORINFO.DAT"), "DoorInfo.Dat");
    EXPECT_EQ(env->ResolveName("Data/door.sys"), "Data/Door.Sys");
    EXPECT_EQ(env->ResolveName("DATA/DOOR.SYS"), "DATA/DOOR.SYS");  // only the last part
    EXPECT_EQ(env->ResolveName("Data"), "Data");
  }
}

TEST_F(PosixEnvTest, APrivateFileADirectoryListedAndADirectoryMade) {
  FakeEnv fake;
  for (Env* env : {static_cast<Env*>(&env), static_cast<Env*>(&fake)}) {
    SCOPED_TRACE(env == &fake ? "fake" : "posix");
    env->MakeDirectory("box");
    env->MakeDirectory("box");  // there already: nothing to do
    EXPECT_TRUE(env->DirectoryExists("box"));
    env->ReplaceFile("box/b.rcl", "2");
    env->ReplaceFile("box/a.rcl", "1");
    env->MakeDirectory("box/inner");
    EXPECT_EQ(env->ListDirectory("box"), (std::vector<std::string>{"a.rcl", "b.rcl"}));
    EXPECT_NE(RunErrorOf([&] { env->ListDirectory("no-such"); }), 0);

    env->CreatePrivateFile("SECRET.KEY", "the key");
    EXPECT_EQ(env->Open("SECRET.KEY", OpenMode::kRead, Sharing::kNoLocks)->ReadAll(), "the key");
    EXPECT_EQ(RunErrorOf([&] { env->CreatePrivateFile("SECRET.KEY", "another"); }),
              kFileAlreadyExists);
    EXPECT_EQ(env->Open("SECRET.KEY", OpenMode::kRead, Sharing::kNoLocks)->ReadAll(), "the key");
  }
  EXPECT_TRUE(fake.private_files.count("SECRET.KEY"));
  // For its owner alone, whatever the umask; nothing left beside it.
  const mode_t old = umask(0);
  env.CreatePrivateFile("OPEN.KEY", "x");
  umask(old);
  struct stat st;
  ASSERT_EQ(stat("OPEN.KEY", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(env.ListDirectory(""), (std::vector<std::string>{"OPEN.KEY", "SECRET.KEY"}));
  // Never through a link planted at the name.
  ASSERT_EQ(symlink("elsewhere", "LINKED.KEY"), 0);
  EXPECT_EQ(RunErrorOf([&] { env.CreatePrivateFile("LINKED.KEY", "x"); }), kFileAlreadyExists);
  EXPECT_FALSE(std::filesystem::exists("elsewhere"));
}

TEST_F(PosixEnvTest, GetVar) {
  setenv("RIDGE_TEST_NODE", "3", 1);
  EXPECT_EQ(env.GetVar("RIDGE_TEST_NODE"), "3");
  unsetenv("RIDGE_TEST_NODE");
  EXPECT_EQ(env.GetVar("RIDGE_TEST_NODE"), std::nullopt);
}

TEST_F(PosixEnvTest, RunProgram) {
  EXPECT_EQ(env.RunProgram("/bin/true", {}), 0);
  EXPECT_EQ(env.RunProgram("/bin/false", {}), 1);
  EXPECT_EQ(env.RunProgram("sh", {"-c", "exit 7"}), 7);  // found on the PATH
  // Arguments reach the program as they are, without a shell.
  EXPECT_EQ(env.RunProgram("/bin/sh", {"-c", "printf '%s' \"$1\" > out.txt", "sh", "a b;c*"}), 0);
  EXPECT_EQ(ReadFile("out.txt"), "a b;c*");
  EXPECT_EQ(RunErrorOf([&] { env.RunProgram("./no-such-program", {}); }), 53);
  EXPECT_EQ(RunErrorOf([&] { env.RunProgram("no-such-program-anywhere", {"x"}); }), 53);
}

// A line for the wait tests: a pipe whose read end is polled.
class PipeLine : public Line {
 public:
  PipeLine() {
    int fds[2];
    if (pipe(fds) == 0) {
      rd = fds[0];
      wr = fds[1];
    }
  }
  ~PipeLine() override {
    if (rd >= 0) close(rd);
    if (wr >= 0) close(wr);
  }
  bool CarrierLost() override { return lost; }
  bool DataWaiting() override { return false; }  // the wait must find it by polling
  int ReadByte() override { return -1; }
  std::string_view Peek() override { return {}; }
  void Skip(size_t) override {}
  void Send(std::string_view) override {}
  void Purge() override {}
  void Close() override {}
  int PollFd() const override { return rd; }
  int rd = -1, wr = -1;
  bool lost = false;
};

TEST_F(PosixEnvTest, WaitForInputWakesForTheLine) {
  PipeLine line;
  EXPECT_FALSE(env.WaitForInput(0.05, &line));
  EXPECT_FALSE(env.WaitForInput(0.05, nullptr));
  ASSERT_EQ(write(line.wr, "x", 1), 1);
  EXPECT_TRUE(env.WaitForInput(5.0, &line));
}

TEST_F(PosixEnvTest, WaitForInputReportsAHangUpOnce) {
  PipeLine line;
  close(line.wr);
  line.wr = -1;
  line.lost = true;
  EXPECT_TRUE(env.WaitForInput(5.0, &line));  // the caller reads and sees the carrier lost
  // Waiting again on the dead line sleeps instead of waking at once.
  EXPECT_FALSE(env.WaitForInput(0.05, &line));
}

TEST_F(PosixEnvTest, MemoryOnlyConsoleWithoutATerminal) {
  PosixEnv env(-1, -1);
  TextScreen screen;
  env.console().Paint(screen);
  env.console().Beep();
  EXPECT_EQ(env.console().ReadKey(), platform::Key());
  EXPECT_EQ(env.console().PollFd(), -1);
  EXPECT_FALSE(env.console().attached());
}

}  // namespace
}  // namespace platform
