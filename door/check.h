// What a call with the program's command line would get, found the way
// start-up finds it with nothing run, opened or written (`program --check`):
// the caller, the node, the line, the files the call reads and writes, and
// each problem that would stop the call with what to do about it.
#pragma once

#include <string>
#include <vector>

#include "door/session.h"

namespace door {

// How a call uses a file.
enum class FileUse {
  kRead,         // read: it must be there
  kReadIfThere,  // read when it is there (a title screen)
  kReadWritten,  // read and written, made when it is not there
  kWritten,      // written, made when it is not there
  kDevice,       // read and written: it must be there (the caller's line)
};

// The report, one line each: "caller: JOHN SMITH", "file: RIDGE-C.DAT:
// read and written: readable and writable", "problem: ...".
class CheckReport {
 public:
  void Say(const std::string& what, const std::string& value);
  // A problem that would stop the call, and what to do about it.
  void Problem(const std::string& what, const std::string& todo);
  // The file `name` as a call would use it: its state, and a problem when
  // the call could not use it so.
  void File(platform::Env& env, const std::string& name, FileUse use);

  const std::vector<std::string>& lines() const { return lines_; }
  int problems() const { return problems_; }

 private:
  std::vector<std::string> lines_;
  int problems_ = 0;
};

// The door's part of the check: the configuration, the node, the drop file
// and its caller, the caller's line, the message library, the title screens
// and the game's directory. Returns false when there is no configuration to
// read the rest by (the problem is in the report).
bool CheckStart(Session& s, CheckReport& report);

}  // namespace door
