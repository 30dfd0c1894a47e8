// The program's message library (its short name + ".SLB"): every screen, menu
// and prompt, shown by its entry number.
#pragma once

#include <string>

#include "door/session.h"

namespace door {

// Shows entry `number`; clear_first clears the screen first. `extension`
// empty or blank means "SLB".
void ShowMessage(Session& s, int number, bool clear_first, const std::string& extension = "");

}  // namespace door
