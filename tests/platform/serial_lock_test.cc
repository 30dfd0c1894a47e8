// The lock files of serial devices in a lock directory of the test's own.
#include "platform/serial_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "tests/child_process.h"
#include "tests/disk_files.h"
#include "tests/temp_directory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing_support::InChild;

TEST(LockFile, TextIsTheProcessRightAlignedInTenCharactersAndANewline) {
  EXPECT_EQ(LockFileText(1), "         1\n");
  EXPECT_EQ(LockFileText(4242), "      4242\n");
  EXPECT_EQ(LockFileText(2147483647), "2147483647\n");
}

TEST(LockFile, TheProcessIsReadBackFromItsText) {
  struct Case {
    const char* text;
    long pid;
  } cases[] = {
      {"      4242\n", 4242}, {"4242", 4242},     {"  17  \r\n", 17},
      {"", 0},                {"\n", 0},          {"abc\n", 0},
      {"12x\n", 0},           {"-5\n", 0},        {"99999999999\n", 0},
      {"3000000000\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LockFilePid(c.text), c.pid) << '"' << c.text << '"';
  EXPECT_EQ(LockFilePid(std::string("\x39\x30\x00\x00", 4)), 0) << "a binary lock";
}

TEST(LockFile, NameIsTheDevicesBaseNameAfterItsLinks) {
  EXPECT_EQ(LockFileName("/dev/ttyS0"), "LCK..ttyS0");
  EXPECT_EQ(LockFileName("/dev/ttyUSB1"), "LCK..ttyUSB1");
  testing_support::TempDirectory dir("serial_lock");
  std::ofstream(dir.path() / "ttyS7").put('x');
  fs::create_symlink(dir.path() / "ttyS7", dir.path() / "modem");
  EXPECT_EQ(LockFileName((dir.path() / "modem").string()), "LCK..ttyS7");
}

class SerialLockTest : public ::testing::Test {
 protected:
  std::string LockPath() const { return (dir.path() / "LCK..ttyS5").string(); }
  std::string Dir() const { return dir.path().string(); }
  void Plant(const std::string& text) { std::ofstream(LockPath()) << text; }
  std::string Read() const { return testing_support::ReadFile(LockPath()); }
  // A process that has ended (and been reaped).
  static pid_t DeadProcess() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
  }

  testing_support::TempDirectory dir{"serial_lock"};
  const std::string device = "/dev/ttyS5";
};

TEST_F(SerialLockTest, IsHeldWhileItLivesAndRemovedAfter) {
  {
    SerialLock lock(device, Dir());
    EXPECT_EQ(lock.path(), LockPath());
    EXPECT_EQ(Read(), LockFileText(getpid()));
    struct stat st {};
    ASSERT_EQ(stat(LockPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "every program may read who holds it";
    // Nothing else is left in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
  EXPECT_FALSE(fs::exists(LockPath()));
}

TEST_F(SerialLockTest, ALiveProcesssLockRefusesTheDevice) {
  pid_t other = fork();
  if (other == 0) {
    pause();
    _exit(0);
  }
  Plant(LockFileText(other));
  try {
    SerialLock lock(device, Dir());
    ADD_FAILURE() << "taken";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kDeviceIo);
    const std::string what = e.what();
    EXPECT_NE(what.find(device + ": in use by process " + std::to_string(other)),
              std::string::npos) << what;
    EXPECT_NE(what.find(LockPath()), std::string::npos) << what;
  }
  EXPECT_EQ(Read(), LockFileText(other)) << "the other's lock is left alone";
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
}

TEST_F(SerialLockTest, AStaleOrGarbledLockIsTakenOver) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"a process that has ended", LockFileText(DeadProcess())},
      {"the same, left-aligned", std::to_string(DeadProcess()) + "\n"},
      {"garbled", "not a number\n"},
      {"empty", ""},
      {"this very process's number, left by an earlier one", LockFileText(getpid())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plant(c.text);
    {
      SerialLock lock(device, Dir());
      EXPECT_EQ(lock.path(), LockPath());
      EXPECT_EQ(Read(), LockFileText(getpid()));
    }
    EXPECT_FALSE(fs::exists(LockPath()));
  }
}

// A process number is given anew once its process has ended (soon, where
// numbers go up to 32 768; after every start of the machine, where /var/lock
// is kept): a live process that began after the lock was written never
// wrote it.
TEST_F(SerialLockTest, ALockOlderThanTheProcessItNamesIsStale) {
  pid_t other = fork();
  if (other == 0) {
    pause();
    _exit(0);
  }
  Plant(LockFileText(other));
  const timespec an_hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, LockPath().c_str(), an_hour_ago, 0), 0);
  {
    SerialLock lock(device, Dir());
    EXPECT_EQ(lock.path(), LockPath());
    EXPECT_EQ(Read(), LockFileText(getpid()));
  }
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
}

// A board or getty that locked the line for this call and runs the door
// (its child, or further down) keeps its lock: the door uses the device and
// leaves the lock to its owner.
TEST_F(SerialLockTest, AnAncestorsLockIsTheBoardsOwnForThisCall) {
  Plant(LockFileText(getpid()));
  const int status = InChild([&] {
    SerialLock lock(device, Dir());
    _exit(lock.path().empty() ? 0 : 2);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read(), LockFileText(getpid()));
  const int grandchild = InChild([&] {
    _exit(InChild([&] {
      SerialLock lock(device, Dir());
      _exit(lock.path().empty() ? 0 : 2);
    }));
  });
  EXPECT_EQ(grandchild, 0);
}

TEST_F(SerialLockTest, ALockOfAnotherIsNeverRemovedOnRelease) {
  SerialLock lock(device, Dir());
  const pid_t dead = DeadProcess();
  Plant(LockFileText(dead));  // replaced behind our back
  lock.Release();
  EXPECT_EQ(Read(), LockFileText(dead));
}

// Without a lock directory the game may write, the device is used without a
// lock file of its own; a lock that is there is honoured all the same.
TEST_F(SerialLockTest, AMissingOrUnwritableDirectoryTakesNoLockButHonoursOne) {
  {
    SerialLock lock(device, Dir() + "/missing");
    EXPECT_EQ(lock.path(), "");
  }
  pid_t other = fork();
  if (other == 0) {
    pause();
    _exit(0);
  }
  for (bool planted : {false, true}) {
    SCOPED_TRACE(planted ? "a live process's lock there" : "no lock there");
    if (planted) Plant(LockFileText(other));
    ASSERT_EQ(chmod(Dir().c_str(), getuid() == 0 ? 0755 : 0555), 0);
    // The directory is root's (or the test's); the game runs as another.
    const int status = InChild([&] {
      if (!testing_support::BecomeNobody()) _exit(3);
      try {
        SerialLock lock(device, Dir());
        _exit(lock.path().empty() ? 0 : 2);
      } catch (const RunError&) {
        _exit(1);
      }
    });
    EXPECT_EQ(status, planted ? 1 : 0);
  }
  chmod(Dir().c_str(), 0755);
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
}

}  // namespace
}  // namespace platform
