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
#include "platform/run_error.h"
#include "records/records.h"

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

// Offered to a member the league's decks of its month when its hands file
// holds others: true when it now plays them (its hands file holds them).
// `played_on_them`: the board's scores of the month sent so far were
// played on them (its hands file was lost and shuffled anew since).
using PlayDecks = std::function<bool(const std::string& decks, bool played_on_them)>;

// Runs the league's mail once in the board's directory. A member that holds
// the league's decks of its month (come now or before) and does not play
// them is offered them (`play`) before its scores are sent.
ProcessResult Process(platform::Env& env, const LeagueFile& league, const KeyPair& keys,
                      const BoardData& own, const PlayDecks& play = {});

// True when the board plays the league's decks of its month: the
// coordinator's decks of the month are held and its hands file holds them.
// A board that does not plays its own, and its scores of the month do not
// count in the league.
bool PlaysLeagueDecks(const LeagueFile& league, const State& state, const BoardData& own);

// What the caller of ProcessBoard holds while it runs: nothing, the
// maintenance marker of a multi-node board, or the names file with every
// call kept out (records::KeepSessionsOut).
enum class Guard { kNothing, kMarker, kCallsOut };

// Runs the league's mail once for the board of `s` (its settings read):
// its league file, its key and its own files. A member takes the league's
// decks of its month into its hands file when they come before any day of
// the month is played, or when its month so far was played on them, while
// no call is in play (none starts meanwhile).
// Returns the line that says what was taken, refused and sent, or none when
// the board plays in no league.
std::optional<std::string> ProcessBoard(door::Session& s, Guard held = Guard::kNothing);

// ProcessBoard with its fault caught and put in `fault` (a league file, key
// or state that cannot be read as the program's own error, 255), for the
// maintenance, which the league's mail never stops.
std::optional<std::string> TryProcessBoard(door::Session& s, Guard held,
                                           std::optional<platform::RunError>& fault);

// The league's mail once before a call's month change removes the closing
// month's player records, so that their last scores go out as the nightly
// event sends them (under the maintenance marker the change holds). A fault
// is told on standard error and in the error file, and the call goes on.
void MailBeforeMonthChange(door::Session& s);
// Has a call's month change send the league's mail first.
inline void WithLeagueMail(records::Records& r) { r.before_month_change = MailBeforeMonthChange; }

}  // namespace league
