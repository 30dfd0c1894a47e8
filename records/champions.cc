/*
 * Decides who holds each day's title and the all-time title, and keeps the result in the champions
 * file. NextDayTitle holds the rule for a day; OfferDayScore applies it to a record, and both a
 * quitting session (UpdateChamps) and a rebuild from the player list (RetitleDays) go through it,
 * so they follow the same rule. UpdateChamps decides on a copy read while the file is held, since
 * another node may have changed it meanwhile.
 */
#include "records/champions.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "formats/text.h"
#include "platform/check.h"
#include "platform/run_error.h"

namespace records {

using formats::Padded;

namespace {

using platform::OpenMode;

// A day's champion is named by the record number in a 16-bit field.
static_assert(kMaxPlayerRecords <= std::numeric_limits<uint16_t>::max());

std::string FirstOfMonth(const platform::LocalTime& now) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-01-%04d", now.month, now.year);
  return text;
}

}  // namespace

ChampRecord NewChampRecord(const platform::LocalTime& now) {
  ChampRecord c;
  c.LastMonthName = Padded("No Champ", kNameSize);
  c.LastMonthScore = 0;
  c.LastMonthDate = FirstOfMonth(now);
  c.AllTimeName = Padded("Nobody", kNameSize);
  c.AllTimeScore = 0;
  c.AllTimeDate = now.DateText();
  for (int d = 1; d <= 31; ++d) {
    c.DayChampRec[d] = 0;
    c.DayChampName[d] = Padded("Nobody Yet", kNameSize);
    c.DayChampScore[d] = 0;
  }
  c.LastMaintDay = static_cast<int16_t>(now.day);
  return c;
}

// Days without a single champion carry record number 0, so a number below 1 must leave early or it
// would be paid for them. Three days held give 15000.
Amount ChampBonus(const ChampRecord& champs, int record_no) {
  Amount bonus = 0;
  if (record_no < 1) return bonus;
  for (int d = 1; d <= 31; ++d)
    if (champs.DayChampRec[d] == record_no)
      bonus = AddAmount(bonus, PointsAmount(kDayChampBonusPoints));
  return bonus;
}

// With the title at {2, false, 3000}, 3000 from player 5 gives {0, true, 3000}; nobody holds it
// then, so another 3000, even from player 2, leaves it tied, and 3001 takes it.
DayTitle NextDayTitle(const DayTitle& title, int player, Amount score) {
  if (score > title.score) return DayTitle{player, false, score};
  // A tie needs another player: the champion keeps the title.
  if (score == title.score && title.holder != player) return DayTitle{0, true, score};
  return title;
}

bool OfferDayScore(ChampRecord& c, int day, int record_no, const std::string& name,
                   Amount score) {
  RIDGE_DCHECK(day >= 1 && day <= 31);
  RIDGE_DCHECK(record_no >= 1 && record_no <= kMaxPlayerRecords);
  const DayTitle was{c.DayChampRec[day], false, c.DayChampScore[day]};
  const DayTitle now = NextDayTitle(was, record_no, score);
  // A first score of 0 on an untouched day ties with nobody: holder and score stay 0 but the name
  // must change, so a tie always counts as a change.
  if (now.holder == was.holder && now.score == was.score && !now.tied) return false;
  c.DayChampRec[day] = static_cast<uint16_t>(now.holder);
  c.DayChampName[day] = Padded(now.tied ? "Player's Tied" : name, kNameSize);
  c.DayChampScore[day] = now.score;
  return true;
}

bool OfferMonthScore(ChampRecord& c, const std::string& name, Amount month_score,
                     const std::string& date) {
  // An equal score does not displace: whoever reached it first keeps the title.
  if (month_score <= c.AllTimeScore) return false;
  c.AllTimeName = Padded(name, kNameSize);
  c.AllTimeScore = month_score;
  c.AllTimeDate = date;
  return true;
}

void RetitleDays(ChampRecord& c, const std::vector<PlayerRecord>& players,
                 const std::vector<int>& days) {
  for (int day : days) {
    if (day < 1 || day > 31) continue;
    c.DayChampRec[day] = 0;
    c.DayChampName[day] = Padded("Nobody Yet", kNameSize);
    c.DayChampScore[day] = 0;
    // Record numbers are list positions plus 1; entries past kMaxPlayerRecords are left out, as
    // their numbers would break OfferDayScore's precondition.
    const size_t count = std::min(players.size(), static_cast<size_t>(kMaxPlayerRecords));
    for (size_t i = 0; i < count; ++i) {
      const PlayerRecord& p = players[i];
      if (p.HandsPlayed[day] > 0 || p.DayScore[day] > 0)
        OfferDayScore(c, day, static_cast<int>(i) + 1, p.PlayerName, p.DayScore[day]);
    }
  }
}

void WriteChamps(door::Session& s, const ChampRecord& champs) {
  platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(ChampionsFile(s), OpenMode::kUpdate, Writing(s));
    file->WriteAt(0, champs.Encode());
    file->Close();
  });
}

void UpdateChamps(door::Session& s, Records& r) {
  door::Proc proc(s, "UpdateChamps");
  // A record beyond the numbers the champions record holds (in a file
  // written before they were counted) competes for no title.
  if (r.PlayerRecNo < 1 || r.PlayerRecNo > kMaxPlayerRecords) return;
  const int day = std::clamp(r.PlayDay, 1, 31);
  const PlayerRecord& p = r.Player;
  const std::string today = r.today_date.empty() ? s.env.Now().DateText() : r.today_date;
  // No champions file: no month of this session's any more. Opening it for
  // update would leave an empty one that no later start-up could read.
  if (!s.env.Exists(ChampionsFile(s))) throw MonthClosed{};
  platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(ChampionsFile(s), OpenMode::kUpdate, Writing(s));
    const std::string bytes = file->ReadAt(0, kChampRecordSize);
    if (bytes.size() < kChampRecordSize)
      throw platform::RunError(platform::kBadRecordLength,
                               ChampionsFile(s) + ": shorter than its record");
    ChampRecord c = ChampRecord::Decode(bytes);
    // Under the lock: is this still the session's month?
    if (c.change_under_way || c.LastMonthDate != r.data_month) throw MonthClosed{};
    bool changed = OfferDayScore(c, day, r.PlayerRecNo, p.PlayerName, p.DayScore[day]);
    // The call stands before || so that a changed day title cannot short-circuit the all-time
    // offer away.
    changed = OfferMonthScore(c, p.PlayerName, p.MonthScore, today) || changed;
    if (changed) file->WriteAt(0, c.Encode());
    file->Close();
    // Taken over even when nothing was written, so the session also sees titles other nodes have
    // set.
    r.Champs = c;
  });
}

}  // namespace records
