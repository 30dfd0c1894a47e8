// The Env of a real run on Linux: the wall clock, files in the working
// directory with DOS sharing as open-file-description locks, the caller's
// line (platform/posix_line.h), the sysop's terminal, and other programs.
#pragma once

#include <functional>
#include <string>

#include "platform/env.h"
#include "platform/posix_console.h"

namespace platform {

class PosixEnv : public Env {
 public:
  // The console is the terminal on `console_in`/`console_out`.
  explicit PosixEnv(int console_in = 0, int console_out = 1);
  // Gives the sysop's terminal back and writes what was held for standard
  // error (see WriteError).
  ~PosixEnv() override;
  PosixEnv(const PosixEnv&) = delete;
  PosixEnv& operator=(const PosixEnv&) = delete;

  LocalTime Now() override;
  double Monotonic() override;
  void Sleep(double seconds) override;
  bool WaitForInput(double seconds, Line* line) override;

  std::unique_ptr<File> Open(const std::string& name, OpenMode mode, Sharing sharing) override;
  bool Exists(const std::string& name) override;
  bool DirectoryExists(const std::string& name) override;
  void CheckDirectoryWritable(const std::string& name) override;
  int64_t FileLength(const std::string& name) override;
  FileAccess AccessOf(const std::string& name) override;
  void Remove(const std::string& name) override;
  void Rename(const std::string& from, const std::string& to) override;
  void ReplaceFile(const std::string& name, std::string_view bytes) override;
  std::string ResolveName(const std::string& name) override;
  void CreatePrivateFile(const std::string& name, std::string_view bytes) override;
  std::vector<std::string> ListDirectory(const std::string& name) override;
  void MakeDirectory(const std::string& name) override;

  std::optional<std::string> GetVar(const std::string& name) override;
  // While the console holds the terminal that standard error goes to (the
  // local screen on the alternate screen), the line is held and written once
  // the terminal has been given back, after the last picture's text, so that
  // leaving the alternate screen does not take it away.
  void WriteError(const std::string& line) override;
  int RunProgram(const std::string& program, const std::vector<std::string>& args) override;
  OpenedLine OpenLine(const LineRequest& request) override;
  std::string StdioLineTrouble() override;
  PosixConsole& console() override { return console_; }
  bool StopRequested() override;

 private:
  PosixConsole console_;
  // The line whose hang-up the last wait reported; later waits do not let
  // its descriptor wake them again and again.
  Line* hung_line_ = nullptr;
  // Lines for standard error held while the console draws on it.
  std::string held_errors_;
};

// Env::ReplaceFile on disk, the temporary file's name drawn by
// `temporary_name` from the name of the file replaced (and drawn again while
// the name drawn is taken). PosixEnv draws RandomTemporaryName.
// `before_rename`, when given, is run with the temporary file's name once
// the file is written, before it is moved into place (a test stands for
// whoever else can change the directory then).
void ReplaceFileOnDisk(const std::string& name, std::string_view bytes,
                       const std::function<std::string(const std::string&)>& temporary_name,
                       const std::function<void(const std::string&)>& before_rename = nullptr);

// The game's directory named on the command line: `name` made absolute
// against the working directory (a relative path given beside it names a
// file from where the program was started), and the working directory
// changed to `dir`. Both throw RunError in the system's words.
std::string AbsolutePath(const std::string& name);
void EnterDirectory(const std::string& dir);

// `name` followed by ".new-" and six letters and digits drawn at random.
std::string RandomTemporaryName(const std::string& name);

}  // namespace platform
