#include "records/players.h"

#include "door/calendar.h"
#include "formats/text.h"
#include "platform/run_error.h"
#include "records/champions.h"

namespace records {

using formats::Padded;

namespace {

using platform::OpenMode;

PlayerRecord NewPlayer(const std::string& user_name, int hands_per_day) {
  PlayerRecord p;
  p.PlayerName = Padded(user_name, kNameSize);
  for (int d = 1; d <= 31; ++d) p.HandsAllowed[d] = static_cast<int16_t>(hands_per_day);
  p.LastVisit = std::string(10, ' ');
  return p;
}

// Writes record `record_no` into a file of `length` bytes. A new record that
// cannot be written whole (the disk is full) leaves no part of itself behind:
// the file is cut back to its length, so that it stays a whole number of
// records that every later session can read.
void WriteRecord(platform::File& file, int record_no, const std::string& bytes, int64_t length) {
  const int64_t offset = static_cast<int64_t>(record_no - 1) * kPlayerRecordSize;
  try {
    file.WriteAt(offset, bytes);
  } catch (const platform::RunError&) {
    if (offset + static_cast<int64_t>(bytes.size()) > length) {
      try {
        file.Truncate(length);
      } catch (const platform::RunError&) {
        // Nothing more can be done here: the failure of the write is reported.
      }
    }
    throw;
  }
}

}  // namespace

int FindName(const std::vector<PlayerRecord>& players, const std::string& key) {
  for (size_t i = 0; i < players.size(); ++i)
    if (players[i].Key() == key) return static_cast<int>(i) + 1;
  return 0;
}

std::string NameKey(const std::string& user_name) {
  return formats::Upper(formats::Trim(Padded(user_name, kNameSize)));
}

std::vector<PlayerRecord> DecodePlayers(const std::string& bytes, const std::string& name) {
  if (bytes.size() % kPlayerRecordSize != 0)
    throw platform::RunError(platform::kBadRecordLength,
                             name + ": " + std::to_string(bytes.size()) +
                                 " bytes are no whole number of 504-byte records");
  std::vector<PlayerRecord> players;
  players.reserve(bytes.size() / kPlayerRecordSize);
  for (size_t at = 0; at < bytes.size(); at += kPlayerRecordSize)
    players.push_back(PlayerRecord::Decode(std::string_view(bytes).substr(at, kPlayerRecordSize)));
  return players;
}

std::vector<PlayerRecord> ReadPlayers(door::Session& s) {
  const std::string name = PlayersFile(s);
  if (!s.env.Exists(name)) return {};
  const std::string bytes = platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(name, OpenMode::kRead, Reading(s));
    std::string all = file->ReadAll();
    file->Close();
    return all;
  });
  return DecodePlayers(bytes, name);
}

void FindPlayer(door::Session& s, Records& r) {
  door::Proc proc(s, "FindPlayer");
  const std::vector<PlayerRecord> players = ReadPlayers(s);
  r.PlayerRecNo = FindName(players, NameKey(s.caller.UserName));
  r.Player = r.PlayerRecNo > 0 ? players[static_cast<size_t>(r.PlayerRecNo - 1)]
                               : NewPlayer(s.caller.UserName, r.HandsPerDay);
}

void RecordVisit(door::Session& s, Records& r) {
  door::Proc proc(s, "RecordVisit");
  PlayerRecord& p = r.Player;
  const int day = std::clamp(r.PlayDay, 1, 31);
  const std::string today = r.today_date.empty() ? s.env.Now().DateText() : r.today_date;
  if (r.PlayerRecNo > kMaxPlayerRecords) throw PlayerFileFull{};
  if (p.DayDone[day] != kDayTakenUp) {
    // The first visit of the day. The file is held while the length is read
    // and the record written, and the names are searched again under that
    // lock, so two nodes never give one record number (or one name) twice.
    Records before = r;
    try {
      platform::WithShareRetries(s.RetryPolicy(), [&] {
        r = before;
        auto file = s.env.Open(PlayersFile(s), OpenMode::kUpdate,
                               s.settings.MultiNode ? platform::Sharing::kExclusive
                                                    : platform::Sharing::kNoLocks);
        CheckMonth(s, r);
        const std::string bytes = file->ReadAll();
        const std::vector<PlayerRecord> players = DecodePlayers(bytes, PlayersFile(s));
        if (r.PlayerRecNo == 0) {
          r.PlayerRecNo = FindName(players, p.Key());
          if (r.PlayerRecNo > 0) {
            // Another node has just given this name its record: play on it.
            p = players[static_cast<size_t>(r.PlayerRecNo - 1)];
            if (p.DayDone[day] == kDayTakenUp) {
              file->Close();
              return;
            }
          } else {
            r.PlayerRecNo = static_cast<int>(players.size()) + 1;
          }
          if (r.PlayerRecNo > kMaxPlayerRecords) {
            file->Close();
            throw PlayerFileFull{};
          }
        }
        p.DaysPlayed = static_cast<int16_t>(p.DaysPlayed + 1);
        p.LastVisit = today;
        p.DayDone[day] = kDayTakenUp;
        p.ExtraDaysToday = 0;
        WriteRecord(*file, r.PlayerRecNo, p.Encode(), static_cast<int64_t>(bytes.size()));
        file->Close();
      });
    } catch (const MonthClosed&) {
      r = before;
      throw;
    } catch (const PlayerFileFull&) {
      r = before;
      throw;
    }
  }
  // The make-up days count for the calendar day they are started on.
  if (formats::Trim(p.LastVisit) != today) {
    p.ExtraDaysToday = 0;
    p.LastVisit = today;
  }
  r.CanPlayToday = p.HandsPlayed[day] < p.HandsAllowed[day];

  const int days = DaysOfSession(r);
  r.MissedDays = 0;
  r.AheadDays = 0;
  for (int d = 1; d <= std::min(r.Today, 31); ++d)
    if (p.DayDone[d] != kDayTakenUp) ++r.MissedDays;
  for (int d = r.Today + 1; d <= days; ++d)
    if (p.DayDone[d] != kDayTakenUp) ++r.AheadDays;
  r.BonusTotal = ChampBonus(r.Champs, r.PlayerRecNo);
}

void SavePlayer(door::Session& s, Records& r) {
  door::Proc proc(s, "SavePlayer");
  if (r.PlayerRecNo < 1) return;
  platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(PlayersFile(s), OpenMode::kUpdate, Writing(s));
    CheckMonth(s, r);
    // Only the record that is there is written: never one beyond the data.
    if (file->Length() < static_cast<int64_t>(r.PlayerRecNo) * static_cast<int64_t>(kPlayerRecordSize)) {
      file->Close();
      throw MonthClosed{};
    }
    file->WriteAt(static_cast<int64_t>(r.PlayerRecNo - 1) * kPlayerRecordSize, r.Player.Encode());
    file->Close();
  });
}

}  // namespace records
