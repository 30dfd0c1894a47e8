// Env::ReplaceFile on real files: the temporary copy is made anew under a
// name nobody else holds, never through a link planted beside the file; the
// new file takes over the mode, group and owner of the old one; a failure
// leaves the old file and no temporary file.

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/posix_env.h"
#include "platform/run_error.h"
#include "tests/disk_files.h"
#include "tests/run_error_of.h"
#include "tests/temp_directory.h"

namespace platform {
namespace {

using testing_support::Lstat;
using testing_support::ReadFile;
using testing_support::RunErrorOf;
using testing_support::WriteFile;

class ReplaceFileTest : public ::testing::Test {
 protected:
  ReplaceFileTest() {
    std::filesystem::create_directory("outside");
    WriteFile(kSentinel, kSentinelText);
  }

  static constexpr char kSentinel[] = "outside/sentinel";
  static constexpr char kSentinelText[] = "a file the board's account may write";

  // The names in the working directory.
  static std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      names.insert(entry.path().filename().string());
    return names;
  }
  void ExpectSentinelUntouched() { EXPECT_EQ(ReadFile(kSentinel), kSentinelText); }
  void ExpectRegularFile(const std::string& name, const std::string& text) {
    const struct stat st = Lstat(name);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name << " mode " << std::oct << st.st_mode;
    EXPECT_EQ(st.st_nlink, 1u) << name;
    EXPECT_EQ(ReadFile(name), text) << name;
  }

  testing_support::TempDirectory dir{"ridge_replace"};
  PosixEnv env{-1, -1};
};

TEST_F(ReplaceFileTest, LinksAtTheOldTemporaryNamesAreNeverFollowed) {
  WriteFile("RIDGE-C.HND", "old decks");
  const std::vector<std::string> planted = {"RIDGE-C.HND.new", "RIDGE-C.HND.new1",
                                            "RIDGE-C.HND.new3", "RIDGE-C.CHP.new"};
  for (const std::string& link : planted) ASSERT_EQ(symlink(kSentinel, link.c_str()), 0);
  env.ReplaceFile("RIDGE-C.HND", "new decks");
  env.ReplaceFile("RIDGE-C.CHP", "champions");  // a file made anew
  ExpectSentinelUntouched();
  ExpectRegularFile("RIDGE-C.HND", "new decks");
  ExpectRegularFile("RIDGE-C.CHP", "champions");
  // The links are someone else's: left as they were, and nothing else left.
  std::set<std::string> expected(planted.begin(), planted.end());
  expected.insert({"RIDGE-C.HND", "RIDGE-C.CHP", "outside"});
  EXPECT_EQ(Names(), expected);
  for (const std::string& link : planted)
    EXPECT_EQ(std::filesystem::read_symlink(link), kSentinel) << link;
}

TEST_F(ReplaceFileTest, ANameThatIsTakenIsPassedOverWhateverHoldsIt) {
  // Whoever foresees the name the copy is to have finds it made anew all
  // the same: a link to a file, a link to nothing (a create through it would
  // make that file), another's file and a FIFO are each passed over.
  WriteFile("BULLETIN.TXT", "yesterday's");
  ASSERT_EQ(symlink(kSentinel, "BULLETIN.TXT.a"), 0);
  ASSERT_EQ(symlink("outside/made-through-the-link", "BULLETIN.TXT.b"), 0);
  WriteFile("BULLETIN.TXT.c", "another's");
  ASSERT_EQ(mkfifo("BULLETIN.TXT.d", 0666), 0);
  std::vector<std::string> drawn;
  const std::string order = "abcde";
  ReplaceFileOnDisk("BULLETIN.TXT", "today's", [&](const std::string& name) {
    drawn.push_back(name + "." + order[drawn.size()]);
    return drawn.back();
  });
  EXPECT_EQ(drawn.size(), 5u);
  ExpectSentinelUntouched();
  EXPECT_FALSE(std::filesystem::exists("outside/made-through-the-link"));
  EXPECT_EQ(ReadFile("BULLETIN.TXT.c"), "another's");
  EXPECT_TRUE(S_ISFIFO(Lstat("BULLETIN.TXT.d").st_mode));
  ExpectRegularFile("BULLETIN.TXT", "today's");
  EXPECT_FALSE(std::filesystem::exists("BULLETIN.TXT.e"));  // moved into place

  // A directory where every name drawn is taken: given up, nothing changed.
  EXPECT_EQ(RunErrorOf([&] {
              ReplaceFileOnDisk("BULLETIN.TXT", "never",
                                [](const std::string& name) { return name + ".a"; });
            }),
            kFileAlreadyExists);
  ExpectRegularFile("BULLETIN.TXT", "today's");
  ExpectSentinelUntouched();
}

TEST_F(ReplaceFileTest, ALinkPutInPlaceOfTheCopyWhileItIsWrittenNeverBecomesTheFile) {
  WriteFile("BULLETIN.ANS", "yesterday's");
  std::string copy;
  const int code = RunErrorOf([&] {
    ReplaceFileOnDisk("BULLETIN.ANS", "today's", RandomTemporaryName,
                      [&](const std::string& temporary) {
                        copy = temporary;
                        ASSERT_EQ(unlink(temporary.c_str()), 0);
                        ASSERT_EQ(symlink(kSentinel, temporary.c_str()), 0);
                      });
  });
  EXPECT_EQ(code, kPathFileAccess);
  ExpectSentinelUntouched();
  // The link that the move took along is gone again: the board's file does
  // not lead to the sentinel, and the next write makes it anew.
  struct stat st;
  EXPECT_NE(lstat("BULLETIN.ANS", &st), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(copy));
  env.ReplaceFile("BULLETIN.ANS", "today's");
  ExpectRegularFile("BULLETIN.ANS", "today's");
  EXPECT_EQ(Names(), (std::set<std::string>{"BULLETIN.ANS", "outside"}));
}

TEST_F(ReplaceFileTest, TheNewFileKeepsTheModeGroupAndOwnerOfTheOld) {
  const bool root = geteuid() == 0;
  struct Case {
    mode_t mode;
    uid_t uid;
    gid_t gid;
  } cases[] = {
      {0640, 4321, 4322}, {0600, 0, 4322}, {0604, 4321, 0},
      {0660, 0, 0},       {0444, 4321, 4321}, {02664, 0, 4322},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << std::dec << " " << c.uid << ":"
                                    << c.gid);
    WriteFile("RIDGE-C.CFG", "old");
    if (root) {
      ASSERT_EQ(chown("RIDGE-C.CFG", c.uid, c.gid), 0);
    }
    ASSERT_EQ(chmod("RIDGE-C.CFG", c.mode), 0);
    const struct stat old = Lstat("RIDGE-C.CFG");
    env.ReplaceFile("RIDGE-C.CFG", "new");
    const struct stat now = Lstat("RIDGE-C.CFG");
    EXPECT_NE(now.st_ino, old.st_ino);  // another file in its place
    ExpectRegularFile("RIDGE-C.CFG", "new");
    EXPECT_EQ(now.st_mode & 07777, c.mode);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
    ASSERT_EQ(unlink("RIDGE-C.CFG"), 0);
  }
  // A link at the name is replaced, and nothing is taken from where it leads.
  ASSERT_EQ(chmod(kSentinel, 0751), 0);
  ASSERT_EQ(symlink(kSentinel, "RIDGE-C.CFG"), 0);
  const mode_t mask = umask(022);
  env.ReplaceFile("RIDGE-C.CFG", "new");
  umask(mask);
  ExpectRegularFile("RIDGE-C.CFG", "new");
  EXPECT_EQ(Lstat("RIDGE-C.CFG").st_mode & 07777, 0644u);
  ExpectSentinelUntouched();
}

TEST_F(ReplaceFileTest, ANewFileGetsTheModeAPlainCreateGives) {
  for (const mode_t mask : {022, 027, 077, 002, 0}) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
    const mode_t saved = umask(mask);
    env.ReplaceFile("DOORINFO.DAT", "nodes");
    umask(saved);
    EXPECT_EQ(Lstat("DOORINFO.DAT").st_mode & 07777, 0666 & ~mask);
    ASSERT_EQ(unlink("DOORINFO.DAT"), 0);
  }
}

// A process that may not give a file away keeps what it may: the group when
// it belongs to the group, the mode always; the replacement never fails for
// it. The replacements run in a child with the rights of an ordinary account
// (4321, in its own group 4321 and the board's group 4322).
TEST_F(ReplaceFileTest, WithoutTheRightToGiveAFileAwayTheGroupIsKeptWhereTheProcessBelongs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up the other accounts' files";
  ASSERT_EQ(chmod(".", 0777), 0);
  struct Case {
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    uid_t uid_after;
    gid_t gid_after;
  } cases[] = {
      {"BOARDS.DAT", 0, 4322, 0664, 4321, 4322},   // the board's group: kept
      {"ROOTS.DAT", 0, 0, 0646, 4321, 4321},       // root's group: the account's own
      {"OWN.DAT", 4321, 4322, 0640, 4321, 4322},   // its own file, the board's group
  };
  for (const Case& c : cases) {
    WriteFile(c.name, "old");
    ASSERT_EQ(chown(c.name, c.uid, c.gid), 0);
    ASSERT_EQ(chmod(c.name, c.mode), 0);
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const gid_t groups[] = {4321, 4322};
    if (setgroups(2, groups) != 0 || setresgid(4321, 4321, 4321) != 0 ||
        setresuid(4321, 4321, 4321) != 0)
      _exit(100);
    PosixEnv env(-1, -1);
    int failed = 0;
    for (const Case& c : cases) {
      try {
        env.ReplaceFile(c.name, "new");
      } catch (const RunError&) {
        ++failed;
      }
    }
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRegularFile(c.name, "new");
    const struct stat st = Lstat(c.name);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, c.uid_after);
    EXPECT_EQ(st.st_gid, c.gid_after);
  }
}

TEST_F(ReplaceFileTest, AFailureLeavesTheOldFileAndNoTemporaryFile) {
  // The move fails: the name is a directory with a file in it.
  std::filesystem::create_directory("RIDGE-C.RES");
  WriteFile("RIDGE-C.RES/inside", "x");
  EXPECT_EQ(RunErrorOf([&] { env.ReplaceFile("RIDGE-C.RES", "results"); }), kPathFileAccess);
  EXPECT_EQ(ReadFile("RIDGE-C.RES/inside"), "x");
  EXPECT_EQ(Names(), (std::set<std::string>{"RIDGE-C.RES", "outside"}));

  // The write fails: the file grows past what the process may write.
  WriteFile("RIDGE-C.CHP", "old");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4;
  auto* old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int code = RunErrorOf([&] { env.ReplaceFile("RIDGE-C.CHP", std::string(100, 'c')); });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_NE(code, 0);
  ExpectRegularFile("RIDGE-C.CHP", "old");
  EXPECT_EQ(Names(), (std::set<std::string>{"RIDGE-C.CHP", "RIDGE-C.RES", "outside"}));

  // The directory is missing: the path is not found, nothing is made.
  EXPECT_EQ(RunErrorOf([&] { env.ReplaceFile("NODIR/RIDGE.TXT", "x"); }), kPathNotFound);
  EXPECT_EQ(RunErrorOf([&] { env.ReplaceFile("", "x"); }), kBadFileName);
  EXPECT_EQ(Names(), (std::set<std::string>{"RIDGE-C.CHP", "RIDGE-C.RES", "outside"}));
}

TEST_F(ReplaceFileTest, TemporaryNamesAreDrawnAtRandomBesideTheFile) {
  std::set<std::string> drawn;
  for (int i = 0; i < 200; ++i) {
    const std::string name = RandomTemporaryName("text/RIDGE.TXT");
    ASSERT_EQ(name.size(), std::string("text/RIDGE.TXT.new-").size() + 6) << name;
    EXPECT_EQ(name.rfind("text/RIDGE.TXT.new-", 0), 0u) << name;
    EXPECT_TRUE(std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(c); }))
        << name;
    drawn.insert(name);
  }
  EXPECT_GE(drawn.size(), 199u);  // 62^6 names: a repeat is all but impossible
}

}  // namespace
}  // namespace platform
