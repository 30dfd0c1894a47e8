// The sysop's controls: status lines, time keys, chat and forcing the
// caller back to the board.
#pragma once

#include "door/session.h"
#include "platform/key.h"

namespace door {

void SysopLines(Session& s);
// Offers the local screen and the sysop's keys to watchers (rc_watch) on the
// node's socket in the game's directory, WatchSocketName.
void OfferToWatchers(Session& s);
std::string WatchSocketName(const DoorProgram& program, const std::string& node);
// The caller is now at `where` of the program ("menu", "board", "report",
// "chat"), as the list of the nodes in play tells.
void TellWhere(Session& s, const std::string& where);
// Acts on the sysop's key: F1, F2, F7, F10 and, with `with_keyboard_toggle`,
// Alt-K. Returns false when it is none of them. F10 ends the session.
bool SysopKey(Session& s, platform::Key key, bool with_keyboard_toggle);
void IncreaseTime(Session& s);
void DecreaseTime(Session& s);
void ChatMode(Session& s);
// The sysop's F10: tells the caller, logs and ends the program at once.
[[noreturn]] void ForceUserOff(Session& s);

}  // namespace door
