// The demo board's directory as the build lays it out, with a DOOR.SYS for a
// colour caller: the files of a whole call made in the tests.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace game::testing {

using Files = std::map<std::string, std::string>;

inline Files DemoBoard() {
  Files files;
  for (const char* name : {"DOORINFO.DAT", "RIDGE-C.ANS", "RIDGE-C.ASC", "RIDGE-C.CFG",
                           "RIDGE-C.SLB"}) {
    std::ifstream in(std::string(RIDGE_DEMO_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[name] = bytes.str();
  }
  std::string door_sys;
  for (int n = 1; n <= 52; ++n) {
    std::string line = "0";
    if (n == 1) line = "COM1:";
    if (n == 2) line = "38400";
    if (n == 10) line = "john smith";
    if (n == 19) line = "45";
    if (n == 20) line = "GR";
    door_sys += line + "\r\n";
  }
  files["DOOR.SYS"] = door_sys;
  return files;
}

}  // namespace game::testing
