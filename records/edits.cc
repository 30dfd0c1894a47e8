/*
 * Changes the month's player and champion records outside a call: renaming or deleting a player,
 * resetting one of his days, and rebuilding the titles. Each public function hands its work as a
 * lambda to Change, which takes the names table and, on a multi-node board, the maintenance marker
 * before running it. The lambda opens the files with HoldMonth, makes its refusals before its
 * first write, changes the decoded copies in MonthFiles, and writes any player data before
 * champion data. When the outcome is kDone, Change rewrites the bulletins and logs the result's
 * text.
 */
#include "records/edits.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "door/calendar.h"
#include "door/session_end.h"
#include "formats/text.h"
#include "platform/run_error.h"
#include "records/bulletins.h"
#include "records/champions.h"
#include "records/maintenance.h"
#include "records/names_in_play.h"
#include "records/players.h"

namespace records {

namespace {

using formats::Padded;
using platform::OpenMode;

// A name as the texts of a change show it.
std::string Shown(const std::string& name) { return formats::Trim(ShownName(name)); }

EditResult Refused(const std::string& text) { return {EditOutcome::kRefused, text}; }
EditResult Unchanged(const std::string& text) { return {EditOutcome::kUnchanged, text}; }
EditResult Done(const std::string& text) { return {EditOutcome::kDone, text}; }

// The month's two files, held as a node's save takes them: the players file
// first (none when there is no such file), then the champions file.
struct MonthFiles {
  std::unique_ptr<platform::File> players;
  std::unique_ptr<platform::File> champs;
  std::vector<PlayerRecord> list;
  ChampRecord c;
};

// Both opens and reads sit inside the retry, so when the champions file cannot be had, the
// unwinding destroys the players file object too and the next attempt starts again from the first
// file.
MonthFiles HoldMonth(door::Session& s) {
  return platform::WithShareRetries(s.RetryPolicy(), [&] {
    MonthFiles m;
    if (s.env.Exists(PlayersFile(s))) {
      m.players = s.env.Open(PlayersFile(s), OpenMode::kUpdate, Writing(s));
      m.list = DecodePlayers(m.players->ReadAll(), PlayersFile(s));
    }
    m.champs = s.env.Open(ChampionsFile(s), OpenMode::kUpdate, Writing(s));
    const std::string bytes = m.champs->ReadAt(0, kChampRecordSize);
    if (bytes.size() < kChampRecordSize)
      throw platform::RunError(platform::kBadRecordLength,
                               ChampionsFile(s) + ": shorter than its record");
    m.c = ChampRecord::Decode(bytes);
    return m;
  });
}

// Record numbers start at 1, so record 3 lies at twice kPlayerRecordSize. m.players must be open,
// which a record found in m.list implies.
void WritePlayerRecord(MonthFiles& m, int record_no) {
  m.players->WriteAt(static_cast<int64_t>(record_no - 1) * kPlayerRecordSize,
                     m.list[static_cast<size_t>(record_no - 1)].Encode());
  m.players->Sync();
}

void WriteChampsRecord(MonthFiles& m) {
  m.champs->WriteAt(0, m.c.Encode());
  m.champs->Sync();
}

// Early returns that skip this call leave the files to the unique_ptrs in MonthFiles.
void Release(MonthFiles& m) {
  if (m.players) m.players->Close();
  m.champs->Close();
}

// The days of the month the files belong to.
int DaysOfData(const ChampRecord& c) {
  // DaysOfSession is given a scratch Records with nothing but the data month filled in.
  Records month;
  month.data_month = c.LastMonthDate;
  return DaysOfSession(month);
}

std::vector<int> AllDays(const ChampRecord& c) {
  std::vector<int> days;
  for (int d = 1; d <= DaysOfData(c); ++d) days.push_back(d);
  return days;
}

bool Played(const PlayerRecord& p, int day) {
  return p.HandsPlayed[day] > 0 || p.DayScore[day] > 0;
}

// The days whose title hangs on record `record_no`: those it holds alone,
// and the ties it shares at the best score.
std::vector<int> DaysHeldBy(const ChampRecord& c, const PlayerRecord& p, int record_no) {
  // Ask before the record or its number changes, since both tests compare against the stored
  // titles. With a title at holder 0 and 3,400 points, a player who scored 3,400 shares it; the
  // Played test leaves out days he never touched, where 0 would equal 0.
  std::vector<int> days;
  for (int d = 1; d <= 31; ++d) {
    const bool alone = c.DayChampRec[d] == record_no;
    const bool shared =
        c.DayChampRec[d] == 0 && Played(p, d) && p.DayScore[d] == c.DayChampScore[d];
    if (alone || shared) days.push_back(d);
  }
  return days;
}

// "; day 5 now ALICE with 3,400" for every day whose title `after` gives
// otherwise than `before` (a title that only moved to another record number
// with its player is the same title), and the all-time title.
std::string TitleChanges(const ChampRecord& before, const ChampRecord& after) {
  std::string out;
  for (int d = 1; d <= 31; ++d) {
    if (Shown(before.DayChampName[d]) == Shown(after.DayChampName[d]) &&
        before.DayChampScore[d] == after.DayChampScore[d])
      continue;
    out += "; day " + std::to_string(d) + " now " + Shown(after.DayChampName[d]) + " with " +
           PointsText(after.DayChampScore[d]);
  }
  if (Shown(before.AllTimeName) != Shown(after.AllTimeName) ||
      before.AllTimeScore != after.AllTimeScore)
    out += "; all-time champion now " + Shown(after.AllTimeName) + " with " +
           PointsText(after.AllTimeScore);
  return out;
}

std::string OfCount(int record_no, size_t count) {
  return "record " + std::to_string(record_no) + " of " + std::to_string(count);
}

// Runs `change` as the nodes make their changes (see the head of edits.h);
// `refused` begins every refusal ("Not renamed").
EditResult Change(door::Session& s, const std::string& refused,
                  const std::function<EditResult(const NamesTable&)>& change) {
  door::Proc proc(s, "EditRecords");
  const platform::LocalTime began = s.env.Now();
  // Tested before any open for update, which would leave an empty champions file behind.
  if (!s.env.Exists(ChampionsFile(s)))
    return Refused(refused + ": there are no game data here yet (no " + ChampionsFile(s) + ")");
  // Lives until the function returns, so the table is still held while the bulletins are rewritten
  // and the entry is logged.
  const NamesTable names(s);
  EditResult result;
  if (!s.settings.MultiNode) {
    if (!names.in_play().empty())
      return Refused(refused + ": " + Shown(names.in_play().front()) +
                     " is in play, and a single-node board's files take no locks;"
                     " try again once the call is over");
    result = change(names);
  } else if (!WithMaintenanceMarker(s, [&] { result = change(names); })) {
    return Refused(refused +
                   ": a node is doing the upkeep or the month change;"
                   " try again in a moment");
  }
  if (result.outcome == EditOutcome::kDone) {
    Records month;
    month.Today = s.env.Now().day;
    WriteBulletins(s, month);
    door::LogEvent(s, kEditEvent, began, result.text);
  }
  return result;
}

// A month change left half done by a node that died is finished by the
// next call, before anything else may change.
const char kChangeUnderWay[] = ": a month change is still to be finished (the next call does it)";

}  // namespace

EditResult RenamePlayer(door::Session& s, const std::string& old_name,
                        const std::string& new_name) {
  const std::string refused = "Not renamed";
  const std::string key = NameKey(new_name);
  if (key.empty()) return Refused(refused + ": a player's name cannot be empty");
  // The cast keeps bytes from 128 up, negative where char is signed, from passing as control
  // characters.
  if (std::any_of(key.begin(), key.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
    return Refused(refused + ": a name holds no control characters");
  return Change(s, refused, [&](const NamesTable& names) {
    MonthFiles m = HoldMonth(s);
    if (m.c.change_under_way) return Refused(refused + kChangeUnderWay);
    const int rec = FindName(m.list, NameKey(old_name));
    if (rec == 0)
      return Refused(refused + ": there is no player " + Shown(NameKey(old_name)) + " this month");
    PlayerRecord& p = m.list[static_cast<size_t>(rec - 1)];
    const std::string was = Shown(p.PlayerName);
    // Compared before the search for duplicates, which would otherwise find the player himself and
    // refuse.
    if (p.Key() == key) return Unchanged(was + " has that name already: nothing written");
    if (FindName(m.list, key) != 0)
      return Refused(refused + ": there is a player " + Shown(key) + " already");
    // The new name is checked too: the list has no record of it, but a call may already be in play
    // under it.
    for (const std::string& name : {p.Key(), key})
      if (names.InPlay(name))
        return Refused(refused + ": " + Shown(name) + " is in play on a node");
    p.PlayerName = Padded(key, kNameSize);
    WritePlayerRecord(m, rec);
    bool titles = false;
    // Titles are found by record number, so days tied or unclaimed, which hold 0, keep their
    // wording. The all-time name is not touched.
    for (int d = 1; d <= 31; ++d) {
      if (m.c.DayChampRec[d] != rec) continue;
      m.c.DayChampName[d] = Padded(key, kNameSize);
      titles = true;
    }
    if (titles) WriteChampsRecord(m);
    Release(m);
    return Done("Renamed " + was + " to " + Shown(key) + ", " + OfCount(rec, m.list.size()));
  });
}

EditResult DeletePlayer(door::Session& s, const std::string& name) {
  const std::string refused = "Not deleted";
  return Change(s, refused, [&](const NamesTable& names) {
    MonthFiles m = HoldMonth(s);
    if (m.c.change_under_way) return Refused(refused + kChangeUnderWay);
    const int rec = FindName(m.list, NameKey(name));
    if (rec == 0)
      return Refused(refused + ": there is no player " + Shown(NameKey(name)) + " this month");
    // A copy, because the erase below would leave a reference pointing at the next player.
    const PlayerRecord gone = m.list[static_cast<size_t>(rec - 1)];
    if (names.InPlay(gone.Key()))
      return Refused(refused + ": " + Shown(gone.PlayerName) + " is in play on a node");
    // A call in play keeps its record number until it ends.
    for (const std::string& other : names.in_play())
      if (FindName(m.list, other) > rec)
        return Refused(refused + ": " + Shown(other) +
                       " is in play on a node, and the records after " + Shown(gone.PlayerName) +
                       "'s would move");
    const size_t count = m.list.size();
    const ChampRecord before = m.c;
    const std::vector<int> days = DaysHeldBy(m.c, gone, rec);
    m.list.erase(m.list.begin() + (rec - 1));
    // Titles follow the records that move up: with record 3 deleted, a day held by 5 becomes 4's.
    // This must come before RetitleDays, whose numbers already count in the shortened list and
    // would be lowered a second time. Days held by rec itself are in `days` and start afresh
    // there.
    for (int d = 1; d <= 31; ++d)
      if (m.c.DayChampRec[d] > rec) --m.c.DayChampRec[d];
    RetitleDays(m.c, m.list, days);
    std::string bytes;
    for (const PlayerRecord& p : m.list) bytes += p.Encode();
    // Every later record has shifted, so the file is replaced whole rather than one record written
    // in place. It goes before the champions record, whose numbers refer to the new order.
    s.env.ReplaceFile(PlayersFile(s), bytes);
    WriteChampsRecord(m);
    Release(m);
    return Done("Deleted " + Shown(gone.PlayerName) + ", " + OfCount(rec, count) +
                TitleChanges(before, m.c));
  });
}

EditResult ResetDay(door::Session& s, const std::string& name, int day, int hands_per_day) {
  const std::string refused = "Day not reset";
  return Change(s, refused, [&](const NamesTable& names) {
    MonthFiles m = HoldMonth(s);
    if (m.c.change_under_way) return Refused(refused + kChangeUnderWay);
    const int days = DaysOfData(m.c);
    if (day < 1 || day > days)
      return Refused(refused + ": the month has the days 1 to " + std::to_string(days));
    const int rec = FindName(m.list, NameKey(name));
    if (rec == 0)
      return Refused(refused + ": there is no player " + Shown(NameKey(name)) + " this month");
    PlayerRecord& p = m.list[static_cast<size_t>(rec - 1)];
    const std::string who = Shown(p.PlayerName);
    if (names.InPlay(p.Key())) return Refused(refused + ": " + who + " is in play on a node");
    const std::string what = "day " + std::to_string(day) + " of " + who;
    // All four must match a fresh day; a different hands_per_day alone is enough to make the reset
    // write.
    if (p.DayScore[day] == 0 && p.HandsPlayed[day] == 0 && p.DayDone[day] != kDayTakenUp &&
        p.HandsAllowed[day] == hands_per_day)
      return Unchanged("Nothing to reset on " + what + ": nothing written");
    const ChampRecord before = m.c;
    const std::vector<int> titled = DaysHeldBy(m.c, p, rec);
    const bool retitle = std::find(titled.begin(), titled.end(), day) != titled.end();
    const Amount points = p.DayScore[day];
    p.MonthScore = AddAmount(p.MonthScore, -points);
    p.DayScore[day] = 0;
    // Worked out before HandsAllowed is overwritten. With 13 allowed and hands_per_day 10, 3 leave
    // FreeHands, stopping at 0 if fewer are counted; when the day had fewer hands than
    // hands_per_day, the difference is negative and FreeHands stays.
    const int free_hands = p.HandsAllowed[day] - hands_per_day;
    if (free_hands > 0) p.FreeHands = static_cast<int16_t>(std::max(0, p.FreeHands - free_hands));
    p.HandsAllowed[day] = static_cast<int16_t>(hands_per_day);
    p.HandsPlayed[day] = 0;
    // Tested before DayDone is cleared; a day not taken up leaves DaysPlayed alone.
    if (p.DayDone[day] == kDayTakenUp)
      p.DaysPlayed = static_cast<int16_t>(std::max(0, p.DaysPlayed - 1));
    p.DayDone[day] = 0;
    WritePlayerRecord(m, rec);
    if (retitle) {
      // p refers into m.list, so RetitleDays sees the cleared day: with no hands and no points he
      // makes no offer, and the other players settle the title.
      RetitleDays(m.c, m.list, {day});
      WriteChampsRecord(m);
    }
    Release(m);
    return Done("Reset " + what + ", " + PointsText(points) + " points off the month score" +
                TitleChanges(before, m.c));
  });
}

EditResult RecomputeChamps(door::Session& s) {
  const std::string refused = "Champions not recomputed";
  return Change(s, refused, [&](const NamesTable&) {
    MonthFiles m = HoldMonth(s);
    if (m.c.change_under_way) return Refused(refused + kChangeUnderWay);
    const ChampRecord before = m.c;
    RetitleDays(m.c, m.list, AllDays(m.c));
    const std::string today = s.env.Now().DateText();
    // The stored all-time title is the starting point, so it can rise but not fall. Of equal month
    // scores the earlier record wins, and a new title gets today's date.
    for (const PlayerRecord& p : m.list) OfferMonthScore(m.c, p.PlayerName, p.MonthScore, today);
    // Comparing the encoded records covers record numbers too, which TitleChanges passes over, so
    // a change can be written that the result's text does not list.
    if (m.c.Encode() == before.Encode()) {
      Release(m);
      return Unchanged("The champions agree with the player file: nothing written");
    }
    WriteChampsRecord(m);
    Release(m);
    return Done("Recomputed the champions from the player file" + TitleChanges(before, m.c));
  });
}

}  // namespace records
