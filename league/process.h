// One run of the league's mail: the packets of the inbound taken into the
// state (or refused: moved to the inbound's "refused" folder and logged),
// the state written whole, then this board's packets written to the
// outbound. A crash at any moment leaves the old state or the new one; a
// packet taken is removed from the inbound only once the state holding it
// is on the disk, and one taken again changes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "league/keys.h"
#include "league/league_file.h"
#include "door/session.h"
#include "league/state.h"
#include "platform/env.h"

namespace league {

// The league's log, RIDGE-C.LGL: a line for every packet refused and every
// run that took or sent any. Held locked while a run works, so two runs
// never work at once.
inline constexpr char kLeagueLog[] = "RIDGE-C.LGL";
// The folder of the inbound that refused packets are moved to.
inline constexpr char kRefusedFolder[] = "refused";

// What the board's own files give the league.
struct BoardData {
  std::string month;    // the data month, yyyy-mm; "" when the board has none yet
  std::string players;  // its player records file
  std::string hands;    // its hands file
};

struct ProcessResult {
  int taken = 0;    // packets that changed the state
  int stale = 0;    // packets already held, or older than those held
  int refused = 0;
  int sent = 0;
};

// The month of a champions record's LastMonthDate (mm-dd-yyyy) as yyyy-mm,
// "" when it is no date.
std::string MonthOfDate(const std::string& date);

// The board's month, player records and decks, read as the game reads them
// (shared, a conflict retried); no month while a month change is being
// finished or before the game has set up its files.
BoardData ReadBoardData(door::Session& s);

// Runs the league's mail once in the board's directory.
ProcessResult Process(platform::Env& env, const LeagueFile& league, const KeyPair& keys,
                      const BoardData& own);

// Runs the league's mail once for the board of `s` (its settings read):
// its league file, its key and its own files. Returns the line that says
// what was taken, refused and sent, or none when the board plays in no
// league.
std::optional<std::string> ProcessBoard(door::Session& s);

}  // namespace league
