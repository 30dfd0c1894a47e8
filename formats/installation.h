// What the build knows about the installed programs: their version, and the
// directory that holds the shipped copies of the message library and the
// title screens for every board directory that has none of its own.
#pragma once

#include <string>

#include "platform/env.h"

namespace formats {

// The variable that names another directory of shipped files (a test's
// install, a copy moved elsewhere); unset or empty, the built-in one is used.
inline constexpr char kSharedDirectoryVariable[] = "RIDGECARD_SHARE";

// The version as the game writes it: "major.minor", then the one-half sign
// (code page character 171) for patch 5 or ".patch" for any other but 0,
// then a blank and the release letter A, B ... for tweak 1, 2 ... (none for 0).
// 4.2.5.1 is "4.2½ A".
std::string VersionText(int major, int minor, int patch, int tweak);

// The version of this build, in that form.
std::string ProgramVersion();

// "ridge-c (Ridgecard) 4.2½ A": what `program --version` prints, in UTF-8.
std::string VersionLine(const std::string& program);
// Prints that line on standard output; the exit status, 1 when it could not
// be written.
int PrintVersion(const std::string& program);

// The directory of the shipped files: $RIDGECARD_SHARE when it is set and not
// empty, else the one the programs were built for (share/ridgecard under the
// install prefix).
std::string SharedDirectory(platform::Env& env);

// The file to open for `name` (a file of the board's directory, the working
// directory): the board's own copy when there is one (in whatever letter case,
// ResolveName), else the shipped copy when there is one, else the board's name
// again, so that a file missing everywhere is missed as the board's own.
std::string BoardOrShippedFile(platform::Env& env, const std::string& name);

}  // namespace formats
