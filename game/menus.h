// The menus around the game: the main menu before play with its quit
// question, and on leaving the offer of the reports with the report menu.
#pragma once

#include "door/session.h"
#include "game/program.h"
#include "records/records.h"

namespace game {

// The main menu: returns when the caller chooses to play; "7" and "Y" end
// the session ("Quit Before Playing").
void MainMenu(door::Session& s, records::Records& r);

// The quit question: ends the session, or returns when the caller says no.
void ConfirmQuit(door::Session& s);

// The normal end of play: offers the reports, then "Normal Exit".
[[noreturn]] void LeaveGame(door::Session& s, records::Records& r);

// The report menu: returns when the caller is done ("1").
void ReportMenu(door::Session& s, records::Records& r);

}  // namespace game
