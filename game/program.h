// The game program from its start to the end of the call: what it tells the
// door library about itself, and the start sequence.
#pragma once

#include "door/program.h"
#include "door/session.h"
#include "formats/config_file.h"
#include "records/records.h"

namespace game {

// The game's own ways out of a session, beside the door's.
inline constexpr door::ExitReason kAlreadyPlayed{2};
inline constexpr door::ExitReason kQuitBeforePlaying{3};
inline constexpr door::ExitReason kNormalExit{4};
inline constexpr door::ExitReason kMaintenanceWait = records::kMaintenanceWait;
inline constexpr door::ExitReason kMonthClosed = records::kMonthClosed;
inline constexpr door::ExitReason kNameInPlay = records::kNameInPlay;
inline constexpr door::ExitReason kPlayerFileFull = records::kPlayerFileFull;

// The library entry shown while maintenance works.
inline constexpr int kMaintenanceMessage = 34;
// The library entries that turn a caller away: his hands are used up, his
// name is in play on another node, the month's player file is full.
inline constexpr int kAlreadyPlayedMessage = 44;
inline constexpr int kNameInPlayMessage = 81;
inline constexpr int kPlayerFileFullMessage = 82;
// The help: four pages of the library from this entry.
inline constexpr int kHelpFirstPage = 77;
inline constexpr int kHelpPages = 4;

// Ridgecard as the door library knows it: names, version, the board's time
// counters, the message numbers of the door's screens and the game's exits.
door::DoorProgram RidgecardProgram();

// How the board starts: with today's next hand, or, once today's hands are
// used up, with the offer of another day.
enum class ExtraDayMode : int {
  kNormal = 0,      // today's hands
  kMissedDays = 1,  // a day missed this month may be taken up
  kDaysAhead = 2,   // no day is missed, and days ahead may be played
};

struct Game {
  formats::GameSettings settings;
  int play_ahead_day_copy = 31;  // the offer of extra days overwrites the working value
  ExtraDayMode extra_day = ExtraDayMode::kNormal;
};

// Once today's hands are used up: the extra-day mode the board starts in
// (missed days or days ahead), or the session ends ("Already Played Today")
// when no further day may be taken up today.
ExtraDayMode DailyLimit(door::Session& s, const Game& game, const records::Records& r);

// Runs the start sequence and the session; ends the session by throwing
// (door::RunSession turns that into the closing sequence).
[[noreturn]] void RunGame(door::Session& s, Game& game, records::Records& r);

}  // namespace game
