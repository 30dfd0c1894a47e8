// The board's drop file as start-up reads it. The input's first byte picks
// the format the configuration names (and the ALIAS word and the multi-node
// setting); the rest is the drop file in the node's directory, read by
// ParaInitialize, once as that format and once as BBSDEV.DRP. The same bytes
// are also read as each of the seven formats. A DOOR32.SYS or BBSDEV.DRP
// call on a descriptor asks the fake Env for that descriptor as the line,
// which gives the fake line: no real descriptor is touched.
#include "door/drop_file.h"
#include "door/startup.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const kDropNames[] = {"DOOR.SYS",  "CALLINFO.BBS", "SFDOORS.DAT", "CHAIN.TXT",
                                  "DORINFO1.DEF", "door.sys",  "Chain.Txt",   "DORINFO3.DEF"};
const char* const kDoor32Names[] = {"DOOR32.SYS", "door32.sys"};
const char* const kBbsDevNames[] = {"BBSDEV.DRP", "bbsdev.drp"};

std::string Config(const std::string& drop, bool multi_node) {
  const std::string lines[14] = {"The Ridge", "Sam Sysop", multi_node ? "Y" : "N", "NOLOG",
                                 "Synchronet", drop, "R.BLT", "R.ANB", "Hi", "", "", "3", "2",
                                 "25"};
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// A call whose board wrote `file` as the drop file `drop`.
void Call(uint8_t selector, const std::string& drop, const std::string& file, int64_t now) {
  fuzz::CallerSession f;
  f.env.FileText("RIDGE-C.CFG") = Config(drop, selector & 0x40);
  f.env.FileText("DOORINFO.DAT") = formats::DefaultNodeRecord(1).Encode();
  f.env.FileText(drop) = file;
  f.env.SetTime(1994, 12, 25, 14, 2, 0);
  f.s.command_line.alias = (selector & 0x80) != 0;
  f.s.caller.line.reset();
  f.s.caller.PortOpen = false;
  f.env.line_requests.clear();
  fuzz::Defined([&] {
    door::ParaInitialize(f.s);
    const door::CallerLine& c = f.s.caller;
    FUZZ_CHECK(!c.UserName.empty());
    FUZZ_CHECK(c.LocalMode || c.PortOpen);
    FUZZ_CHECK(f.s.clock.SecondsLeft <= 99 * 60);
    // The line asked for: a descriptor the drop file names (a socket, in
    // telnet for a DOOR32.SYS, or a terminal device), the board's standard
    // input and output, or the node's port.
    FUZZ_CHECK(f.env.line_requests.size() == (c.LocalMode ? 0u : 1u));
    if (c.LocalMode) return;
    const platform::LineRequest& request = f.env.line_requests.back();
    const std::optional<door::DropFields> fields =
        door::ReadDropFile(door::DropFormatFor(drop), file, {.alias = c.AliasMode, .now = now})
            .fields;
    FUZZ_CHECK(fields && !fields->local);
    FUZZ_CHECK(request.handle == fields->handle);
    FUZZ_CHECK(c.utf8_mode == fields->utf8_terminal.value_or(false));
    FUZZ_CHECK(request.fossil == (fields->line == door::DropLine::kStdio));
    if (request.handle >= 0) {
      FUZZ_CHECK(request.handle_is_socket == (fields->line == door::DropLine::kTelnetHandle ||
                                              fields->line == door::DropLine::kSocketHandle));
      FUZZ_CHECK(request.telnet == (fields->line == door::DropLine::kTelnetHandle));
    }
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::string file = fuzz::Bytes(data + 1, size - 1);

  FUZZ_CHECK(door::DropFileLines(file).size() <= static_cast<size_t>(door::kDropFileLines));
  const int64_t now = platform::LocalTime{1994, 12, 25, 14, 2, 0}.UnixSeconds();
  for (door::DropFormat format :
       {door::DropFormat::kCallInfo, door::DropFormat::kSfDoors, door::DropFormat::kDoorSys,
        door::DropFormat::kChainTxt, door::DropFormat::kDorInfo, door::DropFormat::kDoor32,
        door::DropFormat::kBbsDev}) {
    for (bool alias : {false, true}) {
      const door::DropRead read = door::ReadDropFile(format, file, {.alias = alias, .now = now});
      const std::optional<door::DropFields>& fields = read.fields;
      const door::DropDamage& damage = read.damage;
      FUZZ_CHECK(fields.has_value() == (damage.problem == door::DropProblem::kNone));
      FUZZ_CHECK(fields.has_value() || (damage.line >= 1 && !damage.what.empty()));
      if (!fields) continue;
      FUZZ_CHECK(!fields->user_name.empty());
      FUZZ_CHECK(fields->minutes >= 0 || format != door::DropFormat::kBbsDev);
      // A node number that names files is a plain one of the node table.
      const bool names_node =
          format == door::DropFormat::kDoor32 || format == door::DropFormat::kBbsDev;
      FUZZ_CHECK(!names_node || door::PlainNodeNumber(fields->node));
      FUZZ_CHECK(names_node || fields->node.empty());
      FUZZ_CHECK(fields->utf8_terminal.has_value() == (format == door::DropFormat::kBbsDev));
      const bool on_handle = fields->handle >= 0;
      FUZZ_CHECK(!on_handle || (names_node && !fields->local));
      FUZZ_CHECK(on_handle == (fields->line != door::DropLine::kNodePort &&
                               fields->line != door::DropLine::kStdio));
    }
  }

  const std::string drop = selector & 0x20 ? kDoor32Names[selector % 2] : kDropNames[selector % 8];
  Call(selector, drop, file, now);
  Call(selector, kBbsDevNames[selector % 2], file, now);
  return 0;
}
