// The program's command line: the words as boards write them, the options
// of a Linux program beside them, and what is wrong with a line.
#include "door/command_line.h"

#include <gtest/gtest.h>

#include "tests/door/door_fixture.h"

namespace door {
namespace {

// The line's flags and values, for a failure's message.
std::string Shown(const CommandLine& l) {
  // Only flags that are set are named, while the four values always appear, the drop file format
  // as its enumerator's number.
  std::string out;
  auto flag = [&](const char* name, bool on) {
    if (on) out += std::string(name) + " ";
  };
  flag("setup", l.setup), flag("edit", l.edit), flag("local", l.local), flag("stdio", l.stdio);
  flag("telnet", l.telnet), flag("utf8", l.utf8), flag("split", l.split), flag("alias", l.alias);
  flag("?", l.question), flag("help", l.help), flag("version", l.version);
  flag("check", l.check), flag("maintenance", l.maintenance);
  return out + "drop_file=" + l.drop_file +
         " format=" + std::to_string(static_cast<int>(l.drop_format)) +
         " node=" + std::to_string(l.node) + " data=" + l.data_directory;
}

// `want` names only the members that differ from a default CommandLine. As whole lines are
// compared, a flag set by mistake fails a case just as a missing one does. The designators must
// follow the order in which CommandLine declares its members, or the table does not compile.
struct Case {
  const char* line;  // arguments split at blanks
  CommandLine want;
};

// The arguments are split at blanks, so one that is empty or has a blank in it cannot be written
// in these tables; such cases call ParseCommandLine with a list instead.
void ExpectLines(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const CommandLine got = testing::Args(c.line);
    EXPECT_EQ(got, c.want) << "\"" << c.line << "\" gives " << Shown(got) << "\n wanted "
                           << Shown(c.want);
  }
}

// With no option in the line, words are looked for as pieces of it, in any case: "/LOCAL/SPLIT"
// sets both flags and "xlocalx" sets local. "UTF-8" does not contain UTF8 and sets nothing. The
// question mark counts only when it is all there is besides blanks, so "? LOCAL" asks for local
// alone.
TEST(CommandLine, WordsAloneAreFoundAnywhereInTheLine) {
  ExpectLines({
      {"", {}},
      {"FOSSIL ALIAS", {.stdio = true, .alias = true}},
      {"fossil Telnet utf8", {.stdio = true, .telnet = true, .utf8 = true}},
      {"/LOCAL/SPLIT", {.local = true, .split = true}},
      {"xlocalx", {.local = true}},
      {"SETUP", {.setup = true}},
      {"setup edit", {.setup = true, .edit = true}},
      {"UTF-8", {}},
      {"?", {.question = true}},
      {" ? ", {.question = true}},
      {"? LOCAL", {.local = true}},
  });
}

// A value may follow its option as the next argument, after "=" or, for a short option, directly,
// as in "-n7". The drop file format comes from the file's name in any case, so dorinfo2.def gives
// kDorInfo. --dropfile-format overrides the name, whichever of the two comes first: with
// DORINFOn.DEF even /x/DOOR.SYS is read as kDorInfo.
TEST(CommandLine, OptionsAndTheWordsBesideThem) {
  ExpectLines({
      {"--local --stdio --telnet --utf8 --alias --split",
       {.local = true, .stdio = true, .telnet = true, .utf8 = true, .split = true, .alias = true}},
      {"--fossil", {.stdio = true}},
      {"-d /bbs/node1/door.sys", {.drop_file = "/bbs/node1/door.sys", .drop_format = DropFormat::kDoorSys}},
      {"--dropfile=/bbs/node1/DOOR32.SYS -n 3",
       {.drop_file = "/bbs/node1/DOOR32.SYS", .drop_format = DropFormat::kDoor32, .node = 3}},
      {"-d/x/chain.txt -n7 --stdio",
       {.stdio = true, .drop_file = "/x/chain.txt", .drop_format = DropFormat::kChainTxt, .node = 7}},
      {"--dropfile /sbbs/node2/dorinfo2.def --node=2",
       {.drop_file = "/sbbs/node2/dorinfo2.def", .drop_format = DropFormat::kDorInfo, .node = 2}},
      {"--dropfile CALLINFO.BBS", {.drop_file = "CALLINFO.BBS", .drop_format = DropFormat::kCallInfo}},
      {"--dropfile /tmp/BbsDev.Drp", {.drop_file = "/tmp/BbsDev.Drp", .drop_format = DropFormat::kBbsDev}},
      {"--dropfile /x/drop.txt --dropfile-format sfdoors.dat",
       {.drop_file = "/x/drop.txt", .drop_format = DropFormat::kSfDoors}},
      {"--dropfile-format=DORINFOn.DEF -d /x/DOOR.SYS",
       {.drop_file = "/x/DOOR.SYS", .drop_format = DropFormat::kDorInfo}},
      {"--node 007", {.node = 7}},
      {"-n 250 --data /srv/ridge", {.node = 250, .data_directory = "/srv/ridge"}},
      {"--check --node 2", {.check = true, .node = 2}},
      {"--maintenance --data=/srv/ridge", {.maintenance = true, .data_directory = "/srv/ridge"}},
      {"--help", {.help = true}},
      {"-h", {.help = true}},
      {"--version", {.version = true}},
      // Beside an option each word is an argument of its own, in any case.
      {"-d /x/DOOR.SYS fossil Utf8 ALIAS",
       {.stdio = true, .utf8 = true, .alias = true, .drop_file = "/x/DOOR.SYS",
        .drop_format = DropFormat::kDoorSys}},
      {"--node 2 ?", {.question = true, .node = 2}},
      {"-- LOCAL", {.local = true}},
  });
}

// These paths contain LOCAL, SPLIT, FOSSIL and other words as pieces, and the search used for
// lines without options would set their flags. Once an option is present only a whole argument can
// be a word: "/local/DOOR.SYS FOSSIL" sets stdio and leaves local alone.
TEST(CommandLine, AWordInsideAPathOrAValueNeverCounts) {
  ExpectLines({
      {"--dropfile /usr/local/split/DOOR.SYS",
       {.drop_file = "/usr/local/split/DOOR.SYS", .drop_format = DropFormat::kDoorSys}},
      {"--data /home/fossil/alias/setup", {.data_directory = "/home/fossil/alias/setup"}},
      {"-d /bbs/telnet/utf8/edit/DOOR32.SYS --stdio",
       {.stdio = true, .drop_file = "/bbs/telnet/utf8/edit/DOOR32.SYS",
        .drop_format = DropFormat::kDoor32}},
      {"--dropfile /local/DOOR.SYS FOSSIL",
       {.stdio = true, .drop_file = "/local/DOOR.SYS", .drop_format = DropFormat::kDoorSys}},
  });
  // A path with blanks in it is one argument.
  const ParsedCommandLine parsed = ParseCommandLine({"-d", "/bbs/node 1/LOCAL SPLIT/door.sys"});
  // Checked before the line itself, so that a refused path shows its reason.
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.line, (CommandLine{.drop_file = "/bbs/node 1/LOCAL SPLIT/door.sys",
                                      .drop_format = DropFormat::kDoorSys}));
}

// The messages are compared in full, and they name the option as it was typed: -d and --dropfile
// differ, and "--dropfiles=/x/DOOR.SYS" is reported without its value. Nodes 0 and 251 lie just
// outside the range, and "3a" is refused as a whole instead of being read as 3. "/LOCAL/SPLIT" is
// an error beside --node, although alone in a line it sets two flags.
TEST(CommandLine, WhatIsWrongWithALine) {
  const struct {
    // A list, not a line split at blanks, so that an empty value such as the one after -d can be
    // given.
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"--dropfiles=/x/DOOR.SYS"}, "unknown option --dropfiles"},
      {{"--dropfile"}, "--dropfile needs a value"},
      {{"--dropfile="}, "--dropfile needs a value"},
      {{"-d", ""}, "-d needs a value"},
      {{"--stdio", "-n"}, "-n needs a value"},
      {{"--data"}, "--data needs a value"},
      {{"--node", "0"}, "--node 0: the node is a number from 1 to 250"},
      {{"--node", "251"}, "--node 251: the node is a number from 1 to 250"},
      {{"-n", "3a"}, "-n 3a: the node is a number from 1 to 250"},
      {{"-n", "1/../../tmp"}, "-n 1/../../tmp: the node is a number from 1 to 250"},
      {{"--local=yes"}, "--local takes no value"},
      {{"-hx"}, "-h takes no value"},
      {{"--dropfile", "/x/EXITINFO.BBS"},
       "--dropfile /x/EXITINFO.BBS: its name tells no drop file format; name it with "
       "--dropfile-format (DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, SFDOORS.DAT, CHAIN.TXT, "
       "DORINFOn.DEF and BBSDEV.DRP)"},
      {{"-d", "/x/drop", "--dropfile-format", "PCBOARD.SYS"},
       "--dropfile-format PCBOARD.SYS: no drop file format; the formats are DOOR.SYS, "
       "DOOR32.SYS, CALLINFO.BBS, SFDOORS.DAT, CHAIN.TXT, DORINFOn.DEF and BBSDEV.DRP"},
      {{"--dropfile-format", "DOOR.SYS"}, "--dropfile-format goes with --dropfile PATH"},
      {{"--node", "2", "/LOCAL/SPLIT"},
       "/LOCAL/SPLIT: neither an option nor a word (LOCAL, FOSSIL, TELNET, UTF8, ALIAS, "
       "SPLIT, SETUP, EDIT)"},
      // A path the board split at its blank: the rest is no word.
      {{"-d", "/bbs/node", "1/DOOR.SYS"},
       "1/DOOR.SYS: neither an option nor a word (LOCAL, FOSSIL, TELNET, UTF8, ALIAS, "
       "SPLIT, SETUP, EDIT)"},
      {{"--check", "--maintenance"}, "--check and --maintenance go alone"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.args);
    // The first argument labels a failure, so every row needs at least one.
    EXPECT_EQ(parsed.error, c.error) << c.args[0];
  }
}

}  // namespace
}  // namespace door
