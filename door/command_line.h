// The program's command line, parsed once at the start: the words of a DOS
// door ("LOCAL", "FOSSIL" ...) and the options of a Linux program
// ("--dropfile PATH", "--node N" ...).
//
// A line of words alone is read as boards have always written it: each word
// is found anywhere in the line, in any letter case, also inside other
// words. Once the line holds an option, every argument that is not an
// option or an option's value must be one of the words, whole: a word inside
// a path or an option's value never counts.
#pragma once

#include <string>
#include <vector>

#include "door/drop_file.h"

namespace door {

struct CommandLine {
  // The words, and the long options that stand for them.
  bool setup = false;   // SETUP: run the setup program
  bool edit = false;    // EDIT: run the data editor
  bool local = false;   // LOCAL, --local: the sysop plays at the console
  bool stdio = false;   // FOSSIL, --stdio, --fossil: the caller is on standard input/output
  bool telnet = false;  // TELNET, --telnet: the caller's line is a raw telnet connection
  bool utf8 = false;    // UTF8, --utf8: the caller's terminal speaks UTF-8
  bool split = false;   // SPLIT, --split: the split wipe at the end of start-up
  bool alias = false;   // ALIAS, --alias: the caller's alias where the drop file has one
  bool question = false;  // "?" alone: the usage on the local screen
  // The options of their own.
  bool help = false;         // --help, -h: the usage on standard output
  bool version = false;      // --version
  bool check = false;        // --check: what a call would get, nothing written
  bool maintenance = false;  // --maintenance: the board's nightly event
  // --dropfile: the drop file's path ("" for the one the node table and
  // RIDGE-C.CFG name) and its format (from --dropfile-format, else from the
  // file's name).
  std::string drop_file{};
  DropFormat drop_format = DropFormat::kUnknown;
  int node = 0;                // --node: 1-250, 0 when not given
  std::string data_directory{};  // --data: "" for the working directory

  // The board's connection is the caller's: what is there is a caller, never
  // the sysop at a terminal of his own.
  bool CallerOnStdio() const { return stdio || telnet; }

  bool operator==(const CommandLine&) const = default;
};

// A command line that could be parsed, or what is wrong with it.
struct ParsedCommandLine {
  CommandLine line{};
  std::string error{};  // "" when the line is sound
};

// Parses the program's arguments (without the program's name).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace door
