// Session start-up: command line, configuration lines 1-11, node record,
// drop file, the caller's line, terminal detection and the opening dialogue.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "door/drop_file.h"
#include "door/session.h"
#include "formats/config_file.h"

namespace door {

void StartUp(Session& s);
void ParaInitialize(Session& s);

// The command line's word for the caller's line (FOSSIL, --stdio) and
// encoding (UTF8), into the session before anything is read.
void TakeCallersLine(Session& s);

// Configuration lines 1-11 into the session (step 3).
void ReadSettings(Session& s);

// The call as start-up finds it, before its line is opened.
struct CallPlan {
  DropFields fields;  // the drop file's (nothing read for a local call)
  // The caller is on the node's serial port, the one `port` names.
  bool on_node_port = false;
  formats::NodeRecord port;
  // The node's record was looked for in DOORINFO.DAT (for a port, only
  // where there is one).
  bool read_node_table = false;
};

// Steps 5-12 of ParaInitialize, after TakeCallersLine and ReadSettings: the
// node, the drop file and the caller, into the session (a local call when it
// is LocalMode), with nothing run, opened or written. Throws RunError as start-up does, s.end.step telling where.
CallPlan PlanCall(Session& s);

// The split wipe of the local screen: rows 3-16 slide out to both sides.
void ScrollBox(Session& s);

// The version text of a terminal's answer to the RIP probe: no value when it
// is no RIP terminal, "" when the version cannot be told, else "v01.54.00".
std::optional<std::string> RipVersionText(std::string_view reply);

}  // namespace door
