// Session start-up: command line, configuration lines 1-11, node record,
// drop file, the caller's line, terminal detection and the opening dialogue.
#pragma once

#include "door/session.h"

namespace door {

void StartUp(Session& s);
void ParaInitialize(Session& s);

}  // namespace door
