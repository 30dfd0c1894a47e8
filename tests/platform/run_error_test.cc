/*
 * Checks that system error numbers map to run error codes, several numbers sharing one code, and
 * that an error thrown from such a number carries both the code and the name of what failed.
 */
#include "platform/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform {
namespace {

TEST(RunErrorCodeFromErrno, MapsToTheClassicCodes) {
  struct Case {
    int err;
    int code;
  } cases[] = {
      {ENOENT, 53},       {ENOTDIR, 76},  {ENAMETOOLONG, 64}, {EINVAL, 64},
      {EACCES, 70},       {EPERM, 70},    {EROFS, 70},        {EAGAIN, 70},
      {EBUSY, 70},        {EIO, 57},      {ENXIO, 57},        {ENODEV, 57},
      {EPIPE, 57},        {ENOSPC, 61},   {EDQUOT, 61},       {EISDIR, 75},
      {EMFILE, 75},
  };
  for (const Case& c : cases) EXPECT_EQ(RunErrorCodeFromErrno(c.err), c.code) << c.err;
}

TEST(ThrowErrno, CarriesTheCodeAndNamesWhatFailed) {
  try {
    ThrowErrno(ENOENT, "RIDGE-C.HND");
    // Without this line a ThrowErrno that returned would pass, since the expectations sit in the
    // handler.
    FAIL() << "no throw";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
    EXPECT_NE(std::string(e.what()).find("RIDGE-C.HND"), std::string::npos);
  }
}

}  // namespace
}  // namespace platform
