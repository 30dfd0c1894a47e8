/*
 * Pins how version numbers are spelled and how a data file is looked up. The lookup tests share a
 * fake environment whose shared-directory variable points at /opt/rc/share, and they place files
 * in it by name. Between them they walk the order of the search: the board's own file, then the
 * shared directory, then the plain name that was asked for.
 */
#include "formats/installation.h"

#include <gtest/gtest.h>

#include "platform/fake_env.h"

namespace formats {
namespace {

TEST(Version, WrittenTheGamesWay) {
  // A patch of 0 is left out, 5 becomes the byte AB, and 3 or 7 follows a second dot. Tweaks count
  // letters from A = 1, so {1, 10, 7, 26} gives "1.10.7 Z".
  struct {
    int major, minor, patch, tweak;
    const char* text;
  } cases[] = {
      {4, 2, 5, 1, "4.2\xAB A"}, {4, 3, 0, 0, "4.3"},   {4, 2, 0, 2, "4.2 B"},
      {5, 0, 3, 0, "5.0.3"},     {4, 2, 5, 0, "4.2\xAB"}, {1, 10, 7, 26, "1.10.7 Z"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VersionText(c.major, c.minor, c.patch, c.tweak), c.text) << c.text;
}

TEST(Version, TheBuildsVersionIsTheGamesAndPrintsInUtf8) {
  EXPECT_EQ(ProgramVersion(), "4.2\xAB A");
  // The half sign is the single byte AB in code page 437 and the two bytes C2 BD in UTF-8.
  EXPECT_EQ(VersionLine("rc_slb"), "rc_slb (Ridgecard) 4.2\xC2\xBD A");
}

class ShippedFilesTest : public ::testing::Test {
 protected:
  ShippedFilesTest() { env.SetVar(kSharedDirectoryVariable, "/opt/rc/share"); }
  platform::FakeEnv env;
};

TEST_F(ShippedFilesTest, TheSharedDirectoryIsTheVariablesOrTheBuiltInOne) {
  EXPECT_EQ(SharedDirectory(env), "/opt/rc/share");
  platform::FakeEnv plain;
  const std::string built_in = SharedDirectory(plain);
  EXPECT_EQ(built_in.front(), '/');
  EXPECT_EQ(built_in.substr(built_in.size() - 10), "/ridgecard");
  plain.SetVar(kSharedDirectoryVariable, "");  // empty counts as unset
  EXPECT_EQ(SharedDirectory(plain), built_in);
}

TEST_F(ShippedFilesTest, TheBoardsOwnCopyWins) {
  env.FileText("RIDGE-C.SLB") = "own";
  env.FileText("/opt/rc/share/RIDGE-C.SLB") = "shipped";
  EXPECT_EQ(BoardOrShippedFile(env, "RIDGE-C.SLB"), "RIDGE-C.SLB");
  // In whatever letter case the board keeps it.
  env.Remove("RIDGE-C.SLB");
  env.FileText("ridge-c.slb") = "own";
  EXPECT_EQ(BoardOrShippedFile(env, "RIDGE-C.SLB"), "ridge-c.slb");
}

TEST_F(ShippedFilesTest, WithoutItsOwnTheBoardGetsTheShippedCopy) {
  env.FileText("/opt/rc/share/RIDGE-C.ANS") = "shipped";
  EXPECT_EQ(BoardOrShippedFile(env, "RIDGE-C.ANS"), "/opt/rc/share/RIDGE-C.ANS");
  // A slash already at the end of the directory must not be doubled.
  env.SetVar(kSharedDirectoryVariable, "/opt/rc/share/");
  EXPECT_EQ(BoardOrShippedFile(env, "RIDGE-C.ANS"), "/opt/rc/share/RIDGE-C.ANS");
}

TEST_F(ShippedFilesTest, AFileMissingEverywhereIsTheBoardsName) {
  env.FileText("/opt/rc/share/RIDGE-C.SLB") = "shipped";
  EXPECT_EQ(BoardOrShippedFile(env, "RIDGE-C.ASC"), "RIDGE-C.ASC");
  env.SetVar(kSharedDirectoryVariable, "/elsewhere");
  EXPECT_EQ(BoardOrShippedFile(env, "RIDGE-C.SLB"), "RIDGE-C.SLB");
}

}  // namespace
}  // namespace formats
