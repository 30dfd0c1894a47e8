// The configuration and the node table written on real files, in a
// directory where someone else may have been before: what lies beside them
// is never written through, and the files keep what the sysop gave them.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/config_file.h"
#include "platform/posix_env.h"
#include "tests/disk_files.h"
#include "tests/temp_directory.h"

namespace formats {
namespace {

using testing_support::Lstat;
using testing_support::ReadFile;
using testing_support::WriteFile;

class ConfigFileOnDiskTest : public ::testing::Test {
 protected:
  testing_support::TempDirectory dir{"ridge_config"};
  platform::PosixEnv env{-1, -1};
};

TEST_F(ConfigFileOnDiskTest, ALinkBesideTheFilesIsNeverWrittenThrough) {
  WriteFile("sentinel", "not the board's");
  WriteFile("RIDGE-C.CFG", "old\r\n");
  for (const char* link : {"RIDGE-C.CFG.new", "DOORINFO.DAT.new"})
    ASSERT_EQ(symlink("sentinel", link), 0) << link;
  WriteSetupConfig(env, "RIDGE-C.CFG", ConfigLines{"Ridge BBS"});
  CreateDoorInfo(env, "");
  EXPECT_EQ(ReadFile("sentinel"), "not the board's");
  for (const char* name : {"RIDGE-C.CFG", "DOORINFO.DAT"})
    EXPECT_TRUE(S_ISREG(Lstat(name).st_mode)) << name;
  EXPECT_EQ(ReadFile("RIDGE-C.CFG").substr(0, 11), "Ridge BBS\r\n");
  EXPECT_EQ(std::filesystem::file_size("DOORINFO.DAT"), 11500u);
}

TEST_F(ConfigFileOnDiskTest, TheConfigurationKeepsItsModeGroupAndOwner) {
  // The board's account and group (root may give them; another account
  // keeps its own).
  WriteFile("RIDGE-C.CFG", "old\r\n");
  if (geteuid() == 0) {
    ASSERT_EQ(chown("RIDGE-C.CFG", 4321, 4322), 0);
  }
  ASSERT_EQ(chmod("RIDGE-C.CFG", 0640), 0);
  const struct stat old = Lstat("RIDGE-C.CFG");
  WriteSetupConfig(env, "RIDGE-C.CFG", ConfigLines{"Ridge BBS"});
  const struct stat now = Lstat("RIDGE-C.CFG");
  EXPECT_EQ(ReadFile("RIDGE-C.CFG").substr(0, 11), "Ridge BBS\r\n");
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(now.st_uid, old.st_uid);
  EXPECT_EQ(now.st_gid, old.st_gid);
}

}  // namespace
}  // namespace formats
