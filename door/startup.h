// Session start-up: command line, configuration lines 1-11, node record,
// drop file, the caller's line, terminal detection and the opening dialogue.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "door/session.h"

namespace door {

void StartUp(Session& s);
void ParaInitialize(Session& s);

// The split wipe of the local screen: rows 3-16 slide out to both sides.
void ScrollBox(Session& s);

// The version text of a terminal's answer to the RIP probe: no value when it
// is no RIP terminal, "" when the version cannot be told, else "v01.54.00".
std::optional<std::string> RipVersionText(std::string_view reply);

}  // namespace door
