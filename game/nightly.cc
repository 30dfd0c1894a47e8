#include "game/nightly.h"

#include <optional>
#include <string>
#include <vector>

#include "door/calendar.h"
#include "door/session.h"
#include "door/session_end.h"
#include "formats/config_file.h"
#include "game/program.h"
#include "league/bulletins.h"
#include "league/league_file.h"
#include "league/process.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"
#include "records/bulletins.h"
#include "records/maintenance.h"
#include "records/names_in_play.h"
#include "records/records.h"

namespace game {

namespace {

// Nobody's console: the nightly run has no sysop's screen, and what the
// maintenance shows stays on the local screen in memory.
class NoConsole : public platform::Console {
 public:
  void Paint(const platform::TextScreen&) override {}
  platform::Key ReadKey() override { return {}; }
  void Beep() override {}
  bool HasTerminal() override { return false; }
};

class NoConsoleEnv : public platform::EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  platform::Console& console() override { return console_; }

 private:
  NoConsole console_;
};

constexpr char kEvent[] = "Nightly Maintenance";

// What the run did, in a few words for the sysop's event log.
std::string WorkDone(door::Session& s, const records::MaintenanceWork& work,
                     const records::Records& r, int month) {
  std::vector<std::string> parts;
  if (work.set_up) parts.push_back("the tournament set up (" + records::ChampionsFile(s) + ")");
  if (work.month_closed) {
    const std::string closed = door::MonthNameOf(r.Champs.results_month);
    parts.push_back((closed.empty() ? "the month" : closed) + " closed (" +
                    records::ResultsFile(s) + ")");
  }
  if (work.decks_shuffled)
    parts.push_back(door::MonthNameOf(month) + "'s decks shuffled (" + records::HandsFile(s) +
                    ")");
  if (parts.empty()) parts.push_back("the new day begun");
  if (!s.settings.AnsiBulletin.empty() && !s.settings.TextBulletin.empty())
    parts.push_back("the bulletins written");
  if (!s.settings.web_directory.empty())
    parts.push_back("the web standings written (" + s.settings.web_directory + ")");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// The log's word for it.
std::string Outcome(const records::MaintenanceWork& work) {
  if (work.set_up) return "Tournament Set Up";
  if (work.month_closed) return "Month Closed";
  if (work.decks_shuffled) return "Decks Shuffled";
  return "Day Begun";
}

// Nothing done because the files are in use: standard error and the log
// say why.
int GiveUp(door::Session& s, const std::string& title, const platform::LocalTime& began,
           const std::string& outcome, const std::string& why) {
  s.env.WriteError(title + why);
  try {
    door::LogEvent(s, kEvent, began, outcome);
  } catch (const platform::RunError&) {
    // Standard error has told it.
  }
  return kNightlyBusy;
}

int Failed(door::Session& s, const std::string& title, const platform::RunError& error) {
  door::NoteFailure(s, title, error);
  return 1;
}

// The league's mail once, on a board in a league: the line saying what it
// took and sent goes to `done`. A fault goes to `fault` and stops no
// maintenance: the month closes on time all the same.
void LeagueMail(door::Session& s, league::Guard held, std::vector<std::string>& done,
                std::optional<platform::RunError>& fault) {
  if (const std::optional<std::string> line = league::TryProcessBoard(s, held, fault))
    done.push_back(*line);
}

}  // namespace

int RunNightly(platform::Env& env, std::ostream& out) {
  NoConsoleEnv quiet(env);
  door::Session s(quiet, RidgecardProgram());
  s.caller.LocalMode = true;  // nobody on a line: nothing is sent or read
  s.caller.BaudText = "Local";
  door::Proc proc(s, "RunNightly");
  const platform::LocalTime began = s.env.Now();
  const std::string title =
      s.program.GameTitle + ": nightly maintenance " + began.DateText() + ": ";
  const std::string config = s.FileName(".CFG");
  // A directory without the configuration is no game directory: nothing is
  // made there.
  if (!s.env.Exists(config)) {
    s.env.WriteError(title + "no " + config + " here: run it in the game's directory");
    return 1;
  }
  records::Records r;
  league::WithLeagueBulletins(r);
  try {
    s.settings = platform::WithShareRetries(
        s.RetryPolicy(), [&] { return formats::ReadDoorSettings(s.env, config); });
    try {
      s.env.CheckDirectoryWritable("");
    } catch (const platform::RunError& e) {
      throw platform::RunError(e.code(), "the game's directory cannot be written: " + e.detail());
    }
    // A single-node board's calls take no lock on the data files and no
    // marker: the run waits for no call, and no call starts while it works.
    if (!s.settings.MultiNode && !records::KeepSessionsOut(s, r))
      return GiveUp(s, title, began, "Call In Play",
                    "a call is in play and the board runs one node (line 3 of " + config +
                        "): nothing done; the next call does the maintenance, or run this "
                        "again later");
    // The league's mail goes first, while the month's player records are
    // there: its last scores go out before a month change removes them. On
    // a multi-node board it runs under the maintenance marker, so that no
    // node's month change pulls the records away half-read; when another
    // node's maintenance holds it, the mail waits for the run below.
    std::vector<std::string> mail;
    std::optional<platform::RunError> mail_fault;
    bool mailed = true;
    if (s.settings.MultiNode)
      mailed = records::WithMaintenanceMarker(
          s, [&] { LeagueMail(s, league::Guard::kMarker, mail, mail_fault); });
    else
      LeagueMail(s, league::Guard::kCallsOut, mail, mail_fault);
    const records::MaintenanceWork work = records::RunMaintenance(s, r);
    // A new month's decks go out the same night, and a member takes the
    // league's decks of the month when they are there.
    if (!mailed || work.decks_shuffled)
      LeagueMail(s, s.settings.MultiNode ? league::Guard::kNothing : league::Guard::kCallsOut,
                 mail, mail_fault);
    r.name_in_play.reset();  // calls may start again
    if (!work.Done()) {
      out << title << "nothing to do: today's maintenance is done" << std::endl;
    } else {
      records::WriteBulletins(s, r);
      door::LogEvent(s, kEvent, began, Outcome(work));
      out << title << WorkDone(s, work, r, began.month) << std::endl;
    }
    for (const std::string& line : mail) out << title << line << std::endl;
    return mail_fault ? Failed(s, title, *mail_fault) : 0;
  } catch (const door::SessionEnd&) {
    // The only end maintenance asks for: another node's marker held on.
    return GiveUp(s, title, began, door::ReasonText(s.program, kMaintenanceWait),
                  "another node's maintenance held " + records::MarkerFile(s) +
                      " for 15 seconds: nothing done; run this again later");
  } catch (const platform::RunError& e) {
    return Failed(s, title, e);
  } catch (const std::exception& e) {
    return Failed(s, title, platform::RunError(platform::kProgramOwn, e.what()));
  }
}

}  // namespace game
