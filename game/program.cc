#include "game/program.h"

#include "door/screen_files.h"
#include "door/session_end.h"
#include "door/startup.h"
#include "platform/share_retry.h"
#include "door/calendar.h"
#include "door/input.h"
#include "formats/installation.h"
#include "door/message_library.h"
#include "game/hand_loop.h"
#include "game/menus.h"
#include "league/bulletins.h"
#include "league/process.h"
#include "records/calendar_view.h"
#include "records/maintenance.h"
#include "records/names_in_play.h"
#include "records/players.h"

namespace game {

door::DoorProgram RidgecardProgram() {
  door::DoorProgram p;
  p.GameTitle = "Ridgecard";
  p.short_name = "RIDGE-C";
  p.Version = formats::ProgramVersion();  // "4.2\xAB A": 171 is the one-half sign
  p.Copyright = "Copyright (c) 2026 Ridgecard developers";
  p.Prefix = "RC";
  // The board shows the minutes used and left on row 23, white on magenta.
  p.counters = door::TimeCounters{.TimeUsedRow = 23, .TimeUsedColumn = 14,
                                  .TimeLeftRow = 23, .TimeLeftColumn = 27,
                                  .TimeForeground = 15, .TimeBackground = 5};
  door::DoorMessages& m = p.messages;
  m.opening = 1;
  m.time_question = 3;
  m.colour_question = 9;
  m.usage = 10;
  m.unknown_drop_file = 11;
  m.bad_configuration = 13;
  m.no_drop_file = 15;
  m.bad_drop_file = 16;
  m.time_problem = 17;
  m.help_header = 18;
  m.help_more = 19;
  m.help_end = 20;
  m.carrier_dropped = 21;
  m.chat_frame = 22;
  m.time_limit = 23;
  p.exits = {
      {.reason = kAlreadyPlayed, .text = "Already Played Today"},
      {.reason = kQuitBeforePlaying, .text = "Quit Before Playing"},
      {.reason = kNormalExit, .text = "Normal Exit", .updates_records = true},
      // A session turned away by maintenance never played: nothing to record.
      {.reason = kMaintenanceWait, .text = "Maintenance Wait Abandoned"},
      {.reason = kMonthClosed, .text = "Month Closed By Another Node"},
      {.reason = kNameInPlay, .text = "Name In Play On Another Node"},
      {.reason = kPlayerFileFull, .text = "Player File Full"},
  };
  return p;
}

namespace {

// Shows the caller why he goes back to the board, for five seconds (a key
// ends them early), and ends the session.
[[noreturn]] void TurnAway(door::Session& s, int message, door::ExitReason reason) {
  door::ShowMessage(s, message, true);
  door::TimeDelay(s, 5.0, true);
  door::EndSession(reason);
}

}  // namespace

ExtraDayMode DailyLimit(door::Session& s, const Game& game, const records::Records& r) {
  const DayChoice choice = ChoosableDays(r.Player, r.Today, records::DaysOfSession(r));
  if (r.Player.ExtraDaysToday < game.settings.ExtraDays) {
    if (choice.missed > 0) return ExtraDayMode::kMissedDays;
    if (choice.ahead > 0 && r.Today >= game.settings.PlayAheadDay) return ExtraDayMode::kDaysAhead;
  }
  TurnAway(s, kAlreadyPlayedMessage, kAlreadyPlayed);
}

void RunGame(door::Session& s, Game& game, records::Records& r) {
  door::StartUp(s);
  s.clock.phase = door::SessionPhase::kProgram;
  s.clock.ShowTimeLeft = false;
  // One name plays on one node at a time: the name is held before any
  // record is touched, to the end of the program.
  if (!records::HoldName(s, r)) TurnAway(s, kNameInPlayMessage, kNameInPlay);

  {
    door::Proc proc(s, "ReadGameSettings");
    game.settings = platform::WithShareRetries(s.RetryPolicy(), [&] {
      return formats::ReadGameSettings(s.env, s.FileName(".CFG"), s.settings.MultiNode);
    });
  }
  game.play_ahead_day_copy = game.settings.PlayAheadDay;

  door::DisplayAnsAsc(s);

  r.HandsPerDay = game.settings.HandsPerDay;
  r.maintenance_message = kMaintenanceMessage;
  league::WithLeagueMail(r);
  records::RunMaintenance(s, r);
  records::FindPlayer(s, r);
  // From here a session that ends writes the caller's record, the day's
  // title and the bulletins (the closing sequence decides by its reason).
  s.update_records = [&s, &r] { records::CloseSessionRecords(s, r); };
  league::WithLeagueBulletins(r);

  MainMenu(s, r);
  try {
    records::RecordVisit(s, r);
  } catch (const records::MonthClosed&) {
    records::EndForClosedMonth(s);
  } catch (const records::PlayerFileFull&) {
    s.env.WriteError(records::PlayersFile(s) + ": the month's player file is full (" +
                     std::to_string(records::kMaxPlayerRecords) +
                     " players): a new player was turned away");
    TurnAway(s, kPlayerFileFullMessage, kPlayerFileFull);
  }
  if (!r.CanPlayToday) game.extra_day = DailyLimit(s, game, r);
  PlayBoard(s, game, r);
}

}  // namespace game
