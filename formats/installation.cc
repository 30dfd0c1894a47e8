/*
 * Builds the version text and finds the files to open for a board directory. The version passes
 * from the build's numbers through VersionText as code page 437 bytes, and VersionLine turns it
 * into UTF-8 for the terminal.
 */
#include "formats/installation.h"

#include <iostream>

#include "platform/cp437.h"

namespace formats {

std::string VersionText(int major, int minor, int patch, int tweak) {
  std::string text = std::to_string(major) + "." + std::to_string(minor);
  if (patch == 5)
    text += '\xAB';
  else if (patch != 0)
    text += "." + std::to_string(patch);
  // A tweak outside 1 to 26 adds nothing, as there is no letter for it.
  if (tweak >= 1 && tweak <= 26) text += std::string(" ") + static_cast<char>('A' + tweak - 1);
  return text;
}

std::string ProgramVersion() {
  return VersionText(RIDGE_VERSION_MAJOR, RIDGE_VERSION_MINOR, RIDGE_VERSION_PATCH,
                     RIDGE_VERSION_TWEAK);
}

std::string VersionLine(const std::string& program) {
  std::string line = program + " (Ridgecard) ";
  for (unsigned char c : ProgramVersion()) line += platform::Cp437GlyphUtf8(c);
  return line;
}

int PrintVersion(const std::string& program) {
  std::cout << VersionLine(program) << "\n" << std::flush;
  // The flush has to come before this test, or a failed write could still sit unnoticed in the
  // buffer.
  return std::cout ? 0 : 1;
}

std::string SharedDirectory(platform::Env& env) {
  std::string dir = env.GetVar(kSharedDirectoryVariable).value_or("");
  return dir.empty() ? RIDGE_SHARED_DIRECTORY : dir;
}

std::string BoardOrShippedFile(platform::Env& env, const std::string& name) {
  const std::string own = env.ResolveName(name);
  if (env.Exists(own)) return own;
  std::string dir = SharedDirectory(env);
  // back() needs a non-empty string, so the built-in directory must not be empty.
  if (dir.back() != '/') dir += '/';
  const std::string shipped = env.ResolveName(dir + name);
  return env.Exists(shipped) ? shipped : own;
}

}  // namespace formats
