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

Amount ChampBonus(const ChampRecord& champs, int record_no) {
  Amount bonus = 0;
  if (record_no < 1) return bonus;
  for (int d = 1; d <= 31; ++d)
    if (champs.DayChampRec[d] == record_no)
      bonus = AddAmount(bonus, PointsAmount(kDayChampBonusPoints));
  return bonus;
}

DayTitle NextDayTitle(const DayTitle& title, int player, Amount score) {
  if (score > title.score) return DayTitle{player, false, score};
  // A tie needs another player: the champion keeps the title.
  if (score == title.score && title.holder != player) return DayTitle{0, true, score};
  return title;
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
    bool changed = false;
    const DayTitle was{c.DayChampRec[day], false, c.DayChampScore[day]};
    const DayTitle now = NextDayTitle(was, r.PlayerRecNo, p.DayScore[day]);
    if (now.holder != was.holder || now.score != was.score || now.tied) {
      RIDGE_DCHECK(now.holder >= 0 && now.holder <= std::numeric_limits<uint16_t>::max());
      c.DayChampRec[day] = static_cast<uint16_t>(now.holder);
      c.DayChampName[day] = Padded(now.tied ? "Player's Tied" : p.PlayerName, kNameSize);
      c.DayChampScore[day] = now.score;
      changed = true;
    }
    if (p.MonthScore > c.AllTimeScore) {
      c.AllTimeName = Padded(p.PlayerName, kNameSize);
      c.AllTimeScore = p.MonthScore;
      c.AllTimeDate = today;
      changed = true;
    }
    if (changed) file->WriteAt(0, c.Encode());
    file->Close();
    r.Champs = c;
  });
}

}  // namespace records
