// The board's drop file as start-up reads it. The input's first byte picks
// the format the configuration names (and the ALIAS word and the multi-node
// setting); the rest is the drop file in the node's directory, read by
// ParaInitialize. The same bytes are also read as each of the six formats.
// A DOOR32.SYS call on a descriptor asks the fake Env for that descriptor as
// the line, which gives the fake line: no real descriptor is touched.
#include "door/drop_file.h"
#include "door/startup.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const kDropNames[] = {"DOOR.SYS",  "CALLINFO.BBS", "SFDOORS.DAT", "CHAIN.TXT",
                                  "DORINFO1.DEF", "door.sys",  "Chain.Txt",   "DORINFO3.DEF"};
const char* const kDoor32Names[] = {"DOOR32.SYS", "door32.sys"};

std::string Config(const std::string& drop, bool multi_node) {
  const std::string lines[14] = {"The Ridge", "Sam Sysop", multi_node ? "Y" : "N", "NOLOG",
                                 "Synchronet", drop, "R.BLT", "R.ANB", "Hi", "", "", "3", "2",
                                 "25"};
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::string file = fuzz::Bytes(data + 1, size - 1);

  const std::vector<std::string> lines = door::DropFileLines(file);
  FUZZ_CHECK(lines.size() <= static_cast<size_t>(door::kDropFileLines));
  for (door::DropFormat format :
       {door::DropFormat::kCallInfo, door::DropFormat::kSfDoors, door::DropFormat::kDoorSys,
        door::DropFormat::kChainTxt, door::DropFormat::kDorInfo, door::DropFormat::kDoor32}) {
    for (bool alias : {false, true}) {
      const door::DropRead read = door::ReadDropFields(format, lines, {.alias = alias});
      const std::optional<door::DropFields>& fields = read.fields;
      const door::DropDamage& damage = read.damage;
      FUZZ_CHECK(fields.has_value() == (damage.problem == door::DropProblem::kNone));
      FUZZ_CHECK(fields.has_value() || (damage.line >= 1 && !damage.what.empty()));
      if (!fields) continue;
      FUZZ_CHECK(!fields->user_name.empty());
      // A node number that names files is a plain one of the node table.
      FUZZ_CHECK(format != door::DropFormat::kDoor32 || door::PlainNodeNumber(fields->node));
      const bool on_handle = fields->line != door::DropLine::kNodePort;
      FUZZ_CHECK(!on_handle ||
                 (format == door::DropFormat::kDoor32 && !fields->local && fields->handle >= 0));
      FUZZ_CHECK(on_handle || fields->handle == -1);
    }
  }

  fuzz::CallerSession f;
  const std::string drop = selector & 0x20 ? kDoor32Names[selector % 2] : kDropNames[selector % 8];
  f.env.FileText("RIDGE-C.CFG") = Config(drop, selector & 0x40);
  f.env.FileText("DOORINFO.DAT") = formats::DefaultNodeRecord(1).Encode();
  f.env.FileText(drop) = file;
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
    // The line asked for: a DOOR32.SYS descriptor (a socket spoken to in
    // telnet, or a terminal device), else the node's port.
    FUZZ_CHECK(f.env.line_requests.size() == (c.LocalMode ? 0u : 1u));
    if (c.LocalMode) return;
    const platform::LineRequest& request = f.env.line_requests.back();
    const std::optional<door::DropFields> fields =
        door::ReadDropFields(door::DropFormatFor(drop), door::DropFileLines(file),
                             {.alias = c.AliasMode})
            .fields;
    FUZZ_CHECK(fields && !fields->local);
    FUZZ_CHECK(request.handle == fields->handle);
    if (fields->line != door::DropLine::kNodePort) {
      FUZZ_CHECK(!request.fossil);
      FUZZ_CHECK(request.handle_is_socket == (fields->line == door::DropLine::kTelnetHandle));
      FUZZ_CHECK(!request.handle_is_socket || request.telnet);
    }
  });
  return 0;
}
