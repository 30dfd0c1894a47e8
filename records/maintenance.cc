#include "records/maintenance.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "door/calendar.h"
#include "door/message_library.h"
#include "formats/config_file.h"
#include "formats/text.h"
#include "platform/run_error.h"
#include "records/champions.h"
#include "records/players.h"

// How a month change survives a node that dies in the middle of it.
//
// Everything is decided from the old month's files, which are left alone
// until the new month is committed: the results replace the old ones whole
// (Env::ReplaceFile; a repeated run builds the same file again), and then
// the new month's champions record, with change_under_way set, replaces the
// old one in one step. That replacement is the point of no return: from
// it on the month is closed, its champion named and the all-time title given,
// once. What is left (removing the old month's player records, shuffling the
// new month's decks, clearing change_under_way) is done by whoever finds the
// flag set: the same run, or the next session after a crash, under the
// marker. While the flag is set no session gets past maintenance, and no
// session of the old month writes (every write checks the month first).
//
// The maintenance marker RIDGE-C.TMP is created only when new, and held
// (locked) by the node that works; a marker nobody holds was left by a node
// that died and is taken over.

namespace records {

using formats::Padded;

namespace {

using platform::OpenMode;
using platform::RunError;
using platform::Sharing;

constexpr int kMarkerAttempts = 15;
constexpr char kMarkerLine[] = "Temp File For Multi-Node Maintenance.\r\n";

int MonthOf(const std::string& date) { return formats::DecimalValue(date.substr(0, 2)); }
int YearOf(const std::string& date) {
  return date.size() >= 10 ? formats::DecimalValue(date.substr(6, 4)) : 0;
}

bool SameMonth(const ChampRecord& c, const platform::LocalTime& now) {
  return MonthOf(c.LastMonthDate) == now.month && YearOf(c.LastMonthDate) == now.year;
}

int DaysOf(const platform::LocalTime& now) { return door::DaysInMonthOf(now.month, now.year); }

void Loaded(Records& r, const ChampRecord& c) {
  r.Champs = c;
  r.data_month = c.LastMonthDate;
}

void RemoveIfThere(door::Session& s, const std::string& name) {
  if (s.env.Exists(name)) s.env.Remove(name);
}

// Changes the champions record on disk, holding it while it is read and
// written, so that a title won on another node meanwhile is kept.
ChampRecord ChangeChamps(door::Session& s, const std::function<void(ChampRecord&)>& change) {
  return platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(ChampionsFile(s), OpenMode::kUpdate, Writing(s));
    const std::string bytes = file->ReadAt(0, kChampRecordSize);
    if (bytes.size() < kChampRecordSize)
      throw RunError(platform::kBadRecordLength, ChampionsFile(s) + ": shorter than its record");
    ChampRecord c = ChampRecord::Decode(bytes);
    change(c);
    file->WriteAt(0, c.Encode());
    file->Sync();
    file->Close();
    return c;
  });
}

void ShowWorking(door::Session& s, const Records& r) {
  if (r.maintenance_message != 0) door::ShowMessage(s, r.maintenance_message, true);
}

// Shuffles the current month's decks. They replace whatever decks the file
// held in one step, so that it never keeps records of an earlier month and a
// reader finds the old decks or the new ones.
void NewDecks(door::Session& s, const platform::LocalTime& now, const Draw& draw) {
  ShuffleMonth(s, DaysOf(now), draw);
}

void FirstTimeSetUp(door::Session& s, Records& r, const platform::LocalTime& now,
                    const Draw& draw, MaintenanceWork& work) {
  RemoveIfThere(s, PlayersFile(s));
  const ChampRecord c = NewChampRecord(now);
  s.env.ReplaceFile(ChampionsFile(s), c.Encode());
  ShowWorking(s, r);
  NewDecks(s, now, draw);
  Loaded(r, c);
  work.set_up = work.decks_shuffled = true;
}

// The rest of a month change once the new month is committed.
ChampRecord FinishMonthChange(door::Session& s, const platform::LocalTime& now,
                              const Draw& draw) {
  RemoveIfThere(s, PlayersFile(s));
  NewDecks(s, now, draw);
  return ChangeChamps(s, [](ChampRecord& c) { c.change_under_way = false; });
}

ChampRecord MonthChange(door::Session& s, Records& r, const platform::LocalTime& now,
                        const Draw& draw, MaintenanceWork& work) {
  ShowWorking(s, r);
  // While the closing month's files are all there.
  if (r.before_month_change) r.before_month_change(s);
  std::optional<ChampRecord> unchanged;  // another run got here first
  {
    // Both files are held while the month is read and closed: no title or
    // save of the old month slips in between.
    auto champs_file = platform::WithShareRetries(s.RetryPolicy(), [&] {
      return s.env.Open(ChampionsFile(s), OpenMode::kUpdate, Writing(s));
    });
    const std::string champ_bytes = champs_file->ReadAt(0, kChampRecordSize);
    if (champ_bytes.size() < kChampRecordSize)
      throw RunError(platform::kBadRecordLength, ChampionsFile(s) + ": shorter than its record");
    const ChampRecord old = ChampRecord::Decode(champ_bytes);
    if (!old.change_under_way && SameMonth(old, now)) {
      unchanged = old;
    } else if (!old.change_under_way) {
      std::unique_ptr<platform::File> players_file;
      std::string player_bytes;
      if (s.env.Exists(PlayersFile(s))) {
        players_file = platform::WithShareRetries(s.RetryPolicy(), [&] {
          return s.env.Open(PlayersFile(s), OpenMode::kUpdate, Writing(s));
        });
        player_bytes = players_file->ReadAll();
      }
      MonthEnd end = CloseMonth(DecodePlayers(player_bytes, PlayersFile(s)), old, now);
      s.env.ReplaceFile(ResultsFile(s), end.results);
      end.champs.change_under_way = true;
      s.env.ReplaceFile(ChampionsFile(s), end.champs.Encode());  // the point of no return
    }
  }  // both files closed: the locks go
  if (unchanged) return *unchanged;
  work.month_closed = work.decks_shuffled = true;
  return FinishMonthChange(s, now, draw);
}

// The work, decided from the files as they are now.
MaintenanceWork DoWork(door::Session& s, Records& r, const platform::LocalTime& now,
                       const Draw& draw) {
  MaintenanceWork work;
  if (!s.env.Exists(ChampionsFile(s))) {
    FirstTimeSetUp(s, r, now, draw, work);
    return work;
  }
  ChampRecord c = ReadChamps(s);
  if (c.change_under_way) {
    ShowWorking(s, r);
    c = FinishMonthChange(s, now, draw);
    work.month_closed = work.decks_shuffled = true;
    // Found on a later day, or in a later month: the calendar goes on below.
  }
  if (!SameMonth(c, now)) {
    c = MonthChange(s, r, now, draw, work);
  } else {
    if (!HandsFileSound(s, DaysOf(now))) {
      ShowWorking(s, r);
      NewDecks(s, now, draw);
      work.decks_shuffled = true;
    }
    if (c.LastMaintDay != now.day) {
      c = ChangeChamps(s, [&](ChampRecord& fresh) {
        fresh.LastMaintDay = static_cast<int16_t>(now.day);
      });
      work.day_begun = true;
    }
  }
  Loaded(r, c);
  return work;
}

bool NeedsWork(door::Session& s, const ChampRecord& c, const platform::LocalTime& now) {
  return c.change_under_way || !SameMonth(c, now) || c.LastMaintDay != now.day ||
         !HandsFileSound(s, DaysOf(now));
}

// The maintenance marker of a multi-node board.
class Marker {
 public:
  explicit Marker(door::Session& s) : s_(s), name_(MarkerFile(s)) {}
  ~Marker() {
    try {
      Release();
    } catch (const RunError&) {
      // The marker could not be removed: the next node finds it unheld.
    }
  }

  // Takes the marker; false when another node's maintenance ended while
  // this one waited for it. A marker held for 15 seconds ends the session.
  bool Take(int& attempts) {
    for (;;) {
      if (TryTake()) return true;
      Pause(s_, 1.0, false);
      if (++attempts >= kMarkerAttempts) door::EndSession(kMaintenanceWait);  // the 15th wait
      if (!s_.env.Exists(name_)) return false;
    }
  }

  void Release() {
    if (!file_) return;
    s_.env.Remove(name_);
    file_->Close();
    file_.reset();
  }

  // One attempt, never waiting: false when another node holds the marker.
  bool TryTake() {
    try {
      file_ = s_.env.Open(name_, OpenMode::kCreateNew, Sharing::kExclusive);
      file_->Append(kMarkerLine);
      return true;
    } catch (const RunError& e) {
      if (e.code() != platform::kFileAlreadyExists && !e.sharing_conflict()) throw;
    }
    // There is a marker. Held, another node is at work; unheld, it was left
    // by a node that died, and this one takes over.
    try {
      file_ = s_.env.Open(name_, OpenMode::kUpdate, Sharing::kExclusive);
    } catch (const RunError& e) {
      if (!e.sharing_conflict()) throw;
      return false;
    }
    if (file_->Unlinked()) {  // removed by its owner in the meantime
      file_.reset();
      return false;
    }
    return true;
  }

 private:
  door::Session& s_;
  std::string name_;
  std::unique_ptr<platform::File> file_;
};

// A marker left by a node that died after its work was done: nobody holds
// it, and it goes. One that is held is another node's, and stays.
void TidyMarker(door::Session& s) {
  const std::string name = MarkerFile(s);
  if (!s.env.Exists(name)) return;
  try {
    auto file = s.env.Open(name, OpenMode::kUpdate, Sharing::kExclusive);
    if (!file->Unlinked()) s.env.Remove(name);
    file->Close();
  } catch (const RunError& e) {
    if (!e.sharing_conflict() && e.code() != platform::kFileNotFound) throw;
  }
}

}  // namespace

MonthEnd CloseMonth(const std::vector<PlayerRecord>& players, const ChampRecord& champs,
                    const platform::LocalTime& now) {
  MonthEnd end;
  ChampRecord& c = end.champs;
  c = champs;
  const std::string today = now.DateText();
  int winner = 0;  // record number; 0: nobody
  Amount best = 0;
  for (size_t i = 0; i < players.size(); ++i) {
    const PlayerRecord& p = players[i];
    const int record_no = static_cast<int>(i) + 1;
    ResultRecord result;
    result.PlayerName = p.PlayerName;
    result.MonthScore = p.MonthScore;
    result.DaysPlayed = p.DaysPlayed;
    result.HandsWon = p.HandsWon;
    result.FreeHands = p.FreeHands;
    for (int d = 1; d <= 31; ++d) {
      if (champs.DayChampRec[d] != record_no) continue;
      char two[3];
      std::snprintf(two, sizeof two, "%02d", d);
      result.DaysWon += two;
      result.Bonus = AddAmount(result.Bonus, PointsAmount(kDayChampBonusPoints));
    }
    if (p.MonthScore > 0) end.results += result.Encode();
    // Highest total first, the earlier record among equal ones.
    const Amount total = AddAmount(p.MonthScore, result.Bonus);
    if (winner == 0 || total > best) {
      winner = record_no;
      best = total;
    }
  }
  if (winner > 0) {
    c.LastMonthName = Padded(players[static_cast<size_t>(winner - 1)].PlayerName, kNameSize);
    c.LastMonthScore = best;
  } else {
    c.LastMonthName = Padded("No Champ", kNameSize);
    c.LastMonthScore = 0;
  }
  // The results belong to the month of the old date: the month before
  // today's, or an earlier one when a whole month went by without a call.
  const int closed = MonthOf(champs.LastMonthDate);
  c.results_month = static_cast<int16_t>(closed >= 1 && closed <= 12 ? closed : 0);
  c.LastMonthDate = today;
  if (c.LastMonthScore > c.AllTimeScore) {
    c.AllTimeName = c.LastMonthName;
    c.AllTimeScore = c.LastMonthScore;
    c.AllTimeDate = today;
  }
  for (int d = 1; d <= 31; ++d) {
    c.DayChampRec[d] = 0;
    c.DayChampName[d] = Padded("Nobody Yet", kNameSize);
    c.DayChampScore[d] = 0;
  }
  c.LastMaintDay = static_cast<int16_t>(now.day);
  c.change_under_way = false;
  return end;
}

bool WithMaintenanceMarker(door::Session& s, const std::function<void()>& work) {
  Marker marker(s);
  if (!marker.TryTake()) return false;
  work();
  marker.Release();
  return true;
}

MaintenanceWork RunMaintenance(door::Session& s, Records& r, const Draw& draw) {
  door::Proc proc(s, "RunMaintenance");
  const platform::LocalTime now = s.env.Now();
  r.Today = now.day;
  r.PlayDay = r.Today;
  r.today_date = now.DateText();
  int attempts = 0;
  for (;;) {
    if (s.env.Exists(ChampionsFile(s))) {
      const ChampRecord c = ReadChamps(s);
      if (!NeedsWork(s, c, now)) {
        if (s.settings.MultiNode) TidyMarker(s);
        Loaded(r, c);
        return {};
      }
    }
    if (!s.settings.MultiNode) return DoWork(s, r, now, draw);
    Marker marker(s);
    // Another node's maintenance has ended: decide again from what it left.
    if (!marker.Take(attempts)) continue;
    const MaintenanceWork work = DoWork(s, r, now, draw);
    marker.Release();
    return work;
  }
}

}  // namespace records
