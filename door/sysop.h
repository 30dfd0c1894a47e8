// The sysop's controls: status lines, time keys, chat and forcing the
// caller back to the board.
#pragma once

#include "door/session.h"

namespace door {

void SysopLines(Session& s);
void IncreaseTime(Session& s);
void DecreaseTime(Session& s);
void ChatMode(Session& s);
[[noreturn]] void ForceUserOff(Session& s);

}  // namespace door
