#include "door/startup.h"

#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "door/sysop.h"

namespace door {

namespace {

bool CommandHas(const Session& s, const char* word) {
  return setup::Upper(s.CommandLine).find(word) != std::string::npos;
}

}  // namespace

void ParaInitialize(Session& s) {
  s.CurrentProc = "ParaInitialize";
  const std::string config = s.FileName(".CFG");
  if (!s.env.Exists(config)) {
    s.LocalMode = true;
    s.StartupStep = 1;
    s.env.RunProgram("rc_setup", {});
    throw platform::ProgramEnd{0};
  }
  s.StartupStep = 2;
  s.settings = setup::ReadDoorSettings(s.env, config);
  // Only local sessions so far: the caller's line comes with the drop files.
  (void)CommandHas(s, "LOCAL");
  s.LocalMode = true;
  s.UserName = setup::Upper(s.settings.SysopName);
  s.BaudText = "Local";
  int minutes = 99;
  SetTimes(s, minutes);
}

void StartUp(Session& s) {
  s.CurrentProc = "StartUp";
  WidenWindow(s);
  s.screen.ClearWindow();
  s.SessionPhase = 1;
  s.PortOpen = false;
  ParaInitialize(s);
  s.GraphicsMode = s.LocalDisplay;
  SysopLines(s);
  if (s.LocalMode) ToggleKeyBoard(s);
  SetLocalColor(s, 7, 0);
  s.CurrentFg = 7;
  s.CurrentBg = 0;
  const platform::LocalTime now = s.env.Now();
  s.LogInLine = "IN: " + s.UserName + " " + now.TimeHhMm() + " " + now.DateText() + " " +
                s.BaudText + " " + (s.GraphicsMode == 1 ? "Color" : "Mono");
  ShowMessage(s, 1, true);
  Show(s, "* ", 23, 26, 14, -1, 0);
  ShowHere(s, "Press ", 15, -1);
  ShowHere(s, "Any Key ", 14, -1);
  ShowHere(s, "to continue", 15, -1);
  ShowHere(s, " *", 14, -1);
  GetKey(s, 0);
  s.StartupStep = 0;
}

}  // namespace door
