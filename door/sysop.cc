#include "door/sysop.h"

#include "door/output.h"
#include "door/session_end.h"

namespace door {

void SysopLines(Session& s) { s.CurrentProc = "SysopLines"; }
void IncreaseTime(Session& s) { s.CurrentProc = "IncreaseTime"; }
void DecreaseTime(Session& s) { s.CurrentProc = "DecreaseTime"; }
void ChatMode(Session& s) { s.CurrentProc = "ChatMode"; }

void ForceUserOff(Session& s) {
  s.CurrentProc = "ForceUserOff";
  UserLogOff(s, kForcedOff);
  CloseCommPort(s);
}

}  // namespace door
