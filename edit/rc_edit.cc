/*
 * Carries out one call of rc_edit: the settings are read first, then either the full-screen editor
 * takes over or a single subcommand runs. The changes themselves are made by the records
 * functions, whose EditResult becomes a line of text and an exit status here. Typed names are
 * converted to code page 437 before they are looked up, and record texts go back to UTF-8 only as
 * they are printed. Results go to the given stream, refusals and errors to the Env's standard
 * error.
 */
#include "edit/rc_edit.h"

#include <algorithm>
#include <optional>

#include "door/session.h"
#include "edit/data_editor.h"
#include "edit/listing.h"
#include "formats/config_file.h"
#include "formats/text.h"
#include "game/program.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"
#include "records/champions.h"
#include "records/edits.h"
#include "records/names_in_play.h"
#include "records/players.h"

namespace edit {

namespace {

using records::ChampRecord;
using records::EditOutcome;
using records::EditResult;
using records::PlayerRecord;

// A line without the blanks it ends in.
std::string Unpadded(std::string line) {
  // For a line of blanks only, or an empty one, the search gives npos; npos + 1 wraps to 0 and the
  // whole line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

int Usage(platform::Env& env) {
  std::string text = kUsage;
  while (!text.empty()) {
    // kUsage has to end in a newline. Without one, `end` would be npos at the last line, end + 1
    // would be 0, nothing would be erased and the loop would not end.
    const size_t end = text.find('\n');
    env.WriteError(text.substr(0, end));
    text.erase(0, end + 1);
  }
  return kUsageStatus;
}

// Takes code page 437 text, as a message may hold a player's name, and converts it here; a caller
// must not convert it first.
int Fail(platform::Env& env, const std::string& cp437) {
  env.WriteError("rc_edit: " + Utf8(cp437));
  return kRefusedStatus;
}

// What a change did, on standard output, or why it did nothing, on standard
// error.
int Report(platform::Env& env, const EditResult& result, std::ostream& out) {
  // Only a refusal gives a failing status. An outcome with nothing to change still prints its text
  // and returns 0.
  if (result.outcome == EditOutcome::kRefused) return Fail(env, result.text);
  out << Utf8(result.text) << "\n";
  return 0;
}

// The champions record, or none before the first call.
std::optional<ChampRecord> Champs(door::Session& s) {
  if (!s.env.Exists(records::ChampionsFile(s))) return std::nullopt;
  return records::ReadChamps(s);
}

int List(door::Session& s, std::ostream& out) {
  const std::vector<PlayerRecord> players = records::ReadPlayers(s);
  const std::vector<std::string> in_play = records::NamesInPlay(s);
  out << kPlayerHeading << "\n";
  for (size_t i = 0; i < players.size(); ++i) {
    // Players are matched by Key(), the form NamesInPlay is compared in, and not by the name as it
    // is printed.
    const bool playing =
        std::find(in_play.begin(), in_play.end(), players[i].Key()) != in_play.end();
    out << Utf8(PlayerLine(players[i], static_cast<int>(i) + 1, playing)) << "\n";
  }
  return 0;
}

int Show(door::Session& s, const std::string& name, std::ostream& out) {
  const std::vector<PlayerRecord> players = records::ReadPlayers(s);
  // The typed name is brought to its key form before the search. FindName returns a record number
  // from 1, or 0 for no match, so the player sits at record_no - 1 in the vector.
  const int record_no = records::FindName(players, records::NameKey(name));
  if (record_no == 0)
    return Fail(s.env, "there is no player " + Shown(records::NameKey(name)) + " this month");
  // Before the first champions file exists, a new record made for the current time takes its
  // place, so the summary and the list of days can still be printed.
  const ChampRecord c = Champs(s).value_or(records::NewChampRecord(s.env.Now()));
  const PlayerRecord& p = players[static_cast<size_t>(record_no - 1)];
  for (const std::string& line : PlayerSummary(p, record_no, players.size(), c))
    out << Utf8(line) << "\n";
  out << kDayHeading << "\n";
  for (int day = 1; day <= DaysOf(c); ++day)
    out << Utf8(Unpadded(DayLine(p, record_no, c, day))) << "\n";
  return 0;
}

int ShowChampions(door::Session& s, std::ostream& out) {
  // The titles are given again before the record is read, so the lines below show the new state of
  // the file. The outcome is reported last and sets the exit status; even after a refusal the
  // record on file is listed.
  const EditResult result = records::RecomputeChamps(s);
  const std::optional<ChampRecord> c = Champs(s);
  if (c) {
    // The days the player file gives otherwise, when they could not be given again.
    ChampRecord given = *c;
    std::vector<int> days;
    for (int d = 1; d <= DaysOf(*c); ++d) days.push_back(d);
    // Only the copy is retitled, and it is not written back. `c` keeps what the file holds, so the
    // two can be compared day by day.
    records::RetitleDays(given, records::ReadPlayers(s), days);
    for (const std::string& line : ChampionLines(*c)) out << Utf8(line) << "\n";
    out << kTitleHeading << "\n";
    for (int d : days) {
      // Names are compared as they are shown, so a difference in padding alone does not mark a
      // day.
      const bool differs = Shown(given.DayChampName[d]) != Shown(c->DayChampName[d]) ||
                           given.DayChampScore[d] != c->DayChampScore[d];
      out << Utf8(Unpadded(TitleLine(*c, d, differs))) << "\n";
    }
  }
  return Report(s.env, result, out);
}

// A day of the month as the command line gives it.
std::optional<int> DayNumber(const std::string& word) {
  // Two digits at most keep std::stoi from overflowing, and a sign or blank is turned down. Only
  // the form is checked: 45 passes here, whatever the length of the month.
  if (word.empty() || word.size() > 2 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(word);
}

int Command(door::Session& s, int hands_per_day, const std::vector<std::string>& args,
            std::ostream& out) {
  // `args` must not be empty; RunEdit sends an empty command line to the editor instead. A known
  // word with the wrong number of names matches no branch and ends in the usage text.
  const std::string& what = args[0];
  std::vector<std::string> names;
  for (size_t i = 1; i < args.size(); ++i) names.push_back(FromUtf8(args[i]));
  if (what == "list" && names.empty()) return List(s, out);
  if (what == "show" && names.size() == 1) return Show(s, names[0], out);
  if (what == "rename" && names.size() == 2)
    return Report(s.env, records::RenamePlayer(s, names[0], names[1]), out);
  if (what == "delete" && names.size() == 1)
    return Report(s.env, records::DeletePlayer(s, names[0]), out);
  if (what == "reset-day" && names.size() == 2) {
    const std::optional<int> day = DayNumber(names[1]);
    if (!day) {
      // The message quotes args[2], the word as typed, because it goes out without Utf8; names[1]
      // may already be in code page 437.
      s.env.WriteError("rc_edit: the day is a day of the month, 1 to 31: not " + args[2]);
      return kUsageStatus;
    }
    return Report(s.env, records::ResetDay(s, names[0], *day, hands_per_day), out);
  }
  if (what == "champions" && names.empty()) return ShowChampions(s, out);
  return Usage(s.env);
}

}  // namespace

int RunEdit(platform::Env& env, const std::vector<std::string>& args, std::ostream& out) {
  // Answered before the session and the configuration are touched, so help works in any directory.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  door::Session s(env, game::RidgecardProgram());
  s.caller.LocalMode = true;
  const std::string config = s.FileName(".CFG");
  try {
    if (!env.Exists(config))
      return Fail(env, "there is no " + config + " here: rc_edit runs in the game's directory");
    // The door settings must be in place before the game settings are read, because MultiNode
    // chooses the sharing mode of that second read. Each read has its own retries for a sharing
    // conflict.
    s.settings = platform::WithShareRetries(s.RetryPolicy(),
                                            [&] { return formats::ReadDoorSettings(env, config); });
    const int hands_per_day = platform::WithShareRetries(s.RetryPolicy(), [&] {
      return formats::ReadGameSettings(env, config, s.settings.MultiNode).HandsPerDay;
    });
    if (args.empty()) return RunEditor(s, hands_per_day);
    return Command(s, hands_per_day, args, out);
  } catch (const platform::RunError& e) {
    // A RunError from the settings, the editor or a subcommand ends here as one line and status 1.
    // Other exceptions pass on to the caller.
    return Fail(env, e.what());
  }
}

}  // namespace edit
