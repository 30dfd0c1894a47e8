#include "game/menus.h"

#include <optional>

#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "door/screen_files.h"
#include "door/sysop.h"
#include "game/board_drawing.h"
#include "league/screen.h"
#include "records/monthly_summary.h"
#include "records/standings.h"

namespace game {

namespace {

constexpr int kMainMenuMessage = 25;
constexpr int kQuitQuestion = 35;
constexpr int kQuitAnsweredNo = 36;
constexpr int kReportsOnLeaving = 41;
constexpr int kReportMenuMessage = 46;
constexpr int kLeagueChoice = 110;  // the main menu's line for the league standings

// What a menu key leads to.
enum class Next { kWait, kRedisplay, kReturn };

// Shows the menu, cut short by one of `valid` typed meanwhile, and acts on
// keys until a key returns. The key typed while the menu was drawn counts
// as the first answer.
// `more`, when not 0, is an entry drawn over the menu's when no key has cut
// it short.
template <typename Action>
void RunMenu(door::Session& s, int message, const char* valid, Action act, int more = 0) {
  for (;;) {
    door::TellWhere(s, "menu");
    s.term.AbortCheck = true;
    s.term.ValidKeys = valid;
    s.term.last_key = {};
    door::ShowMessage(s, message, true);
    const platform::Key cut = s.term.last_key;
    if (more != 0 && !(cut.IsChar() && s.term.ValidKeys.find(cut.character()) != std::string::npos))
      door::ShowMessage(s, more, false);
    s.term.AbortCheck = false;
    platform::Key key = s.term.last_key;
    Next next = Next::kWait;
    for (;;) {
      next = act(key.Upper());
      if (next != Next::kWait) break;
      key = door::GetKey(s, door::CharSet::kLettersDigits);
    }
    if (next == Next::kReturn) return;
  }
}

// A report chosen in either menu ("2" to "5"), or kWait for another key.
Next ShowReport(door::Session& s, records::Records& r, platform::Key key) {
  if (key == '2') {
    records::ShowChampions(s, r, true);
    return Next::kRedisplay;
  }
  if (key == '3') return records::ShowScoreCard(s, r) ? Next::kRedisplay : Next::kWait;
  if (key == '4') {
    records::ShowMonthChamps(s, r);
    return Next::kRedisplay;
  }
  if (key == '5') {
    records::ShowMonthlySummary(s, r);
    return Next::kRedisplay;
  }
  return Next::kWait;
}

// The same, the list of the nodes in play telling "report" meanwhile.
Next Report(door::Session& s, records::Records& r, platform::Key key) {
  if (!key.IsChar() || key.character() < '2' || key.character() > '5') return Next::kWait;
  door::TellWhere(s, "report");
  const Next next = ShowReport(s, r, key);
  door::TellWhere(s, "menu");
  return next;
}

// Waits for "Y" or "N" (in either case); true for "Y".
bool AskYesNo(door::Session& s, door::CharSet chars) {
  for (;;) {
    const platform::Key key = door::GetKey(s, chars).Upper();
    if (key == 'Y') return true;
    if (key == 'N') return false;
  }
}

// The league the board plays in, or none. A damaged league file is written
// to the error file and the board plays alone: its calls go on.
std::optional<league::LeagueFile> BoardLeague(door::Session& s) {
  try {
    return league::ReadLeagueFile(s.env);
  } catch (const league::LeagueError& e) {
    s.env.WriteError(e.what());
    return std::nullopt;
  }
}

}  // namespace

void MainMenu(door::Session& s, records::Records& r) {
  door::Proc proc(s, "MainMenu");
  const std::optional<league::LeagueFile> league = BoardLeague(s);
  RunMenu(s, kMainMenuMessage, league ? "12345678A" : "1234567A", [&](platform::Key key) {
    if (key == '1') {
      door::ShowText(s, "", 1, 1, door::kClearScreen, 0);
      return Next::kReturn;
    }
    if (key == '6') {
      door::ViewHelp(s, kHelpPages, kHelpFirstPage);
      return Next::kRedisplay;
    }
    if (key == '7') {
      ConfirmQuit(s);
      return Next::kWait;
    }
    if (key == 'A') {
      s.term.graphics = s.term.graphics == door::GraphicsMode::kColour
                            ? door::GraphicsMode::kMono
                            : door::GraphicsMode::kColour;
      return Next::kRedisplay;
    }
    if (key == '8' && league) {
      door::TellWhere(s, "report");
      league::ShowLeagueStandings(s, *league, r);
      return Next::kRedisplay;
    }
    return Report(s, r, key);
  }, league ? kLeagueChoice : 0);
}

void ConfirmQuit(door::Session& s) {
  door::ShowMessage(s, kQuitQuestion, false);
  if (AskYesNo(s, door::CharSet::kLetters)) {
    door::ShowText(s, "", 1, 1, door::kClearScreen, 0);
    door::EndSession(kQuitBeforePlaying);
  }
  door::ShowMessage(s, kQuitAnsweredNo, false);
}

void LeaveGame(door::Session& s, records::Records& r) {
  door::Proc proc(s, "LeaveGame");
  s.clock.ShowTimeLeft = false;
  ClearMessageArea(s);
  door::ShowMessage(s, kReportsOnLeaving, false);
  if (AskYesNo(s, door::CharSet::kLettersDigits)) ReportMenu(s, r);
  door::ShowText(s, "", 1, 1, door::kClearScreen, 0);
  door::EndSession(kNormalExit);
}

void ReportMenu(door::Session& s, records::Records& r) {
  door::Proc proc(s, "ReportMenu");
  RunMenu(s, kReportMenuMessage, "12345", [&](platform::Key key) {
    if (key == '1') return Next::kReturn;
    return Report(s, r, key);
  });
}

}  // namespace game
