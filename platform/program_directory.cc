/*
 * Resolves the /proc/self/exe link to the directory holding the running executable.
 */
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/env.h"

namespace platform {

std::string Env::ProgramDirectory() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  // readlink adds no terminating null, so n alone bounds the path.
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace platform
