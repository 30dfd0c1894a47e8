/*
 * Holds the ground rules the other record code shares: which month the session belongs to, how
 * lists are ranked, and how files are named and opened. The session's month comes from the
 * champions record as it was when maintenance ended, and CheckMonth compares that with the disk.
 * RecordVisit and SavePlayer call it after opening the players file and before writing, so a
 * closed month surfaces as MonthClosed instead of a write.
 */
#include "records/records.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "door/calendar.h"
#include "door/input.h"
#include "formats/text.h"
#include "door/output.h"
#include "platform/run_error.h"

namespace records {

namespace {

// The month and year of a date text mm-dd-yyyy, or nothing.
std::optional<SessionMonth> MonthOfDate(const std::string& date) {
  // The length test comes first because the fixed positions after it rely on it. The day itself is
  // not checked.
  if (date.size() < 10 || date[2] != '-' || date[5] != '-') return std::nullopt;
  const int month = formats::DecimalValue(date.substr(0, 2));
  if (month < 1 || month > 12) return std::nullopt;
  return SessionMonth{month, formats::DecimalValue(date.substr(6, 4))};
}

}  // namespace

SessionMonth MonthOfSession(const Records& r) {
  // The data month goes first because it names the month whose files are in use, even if the
  // session's date says otherwise.
  if (auto m = MonthOfDate(r.data_month)) return *m;
  if (auto m = MonthOfDate(r.today_date)) return *m;
  return SessionMonth{};
}

int DaysOfSession(const Records& r) {
  const SessionMonth m = MonthOfSession(r);
  const int days = door::DaysInMonthOf(m.month, m.year);
  // The fallback keeps loops over the days, such as the one for AheadDays in RecordVisit, running
  // over the longest possible month.
  return days > 0 ? days : 31;
}

std::vector<size_t> RankedOrder(const std::vector<Amount>& keys) {
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // The sort must be stable and the comparison strict for ties to stay in record order: keys 5, 9,
  // 5 give 1, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a] > keys[b]; });
  return order;
}

std::string HandsFile(const door::Session& s) { return s.FileName(".HND"); }
std::string PlayersFile(const door::Session& s) { return s.FileName(".DAT"); }
std::string ChampionsFile(const door::Session& s) { return s.FileName(".CHP"); }
std::string ResultsFile(const door::Session& s) { return s.FileName(".RES"); }
std::string MarkerFile(const door::Session& s) { return s.FileName(".TMP"); }
std::string NamesFile(const door::Session& s) { return s.FileName(".LCK"); }

platform::Sharing Reading(const door::Session& s) {
  return s.settings.MultiNode ? platform::Sharing::kDenyNone : platform::Sharing::kNoLocks;
}

platform::Sharing Writing(const door::Session& s) {
  return s.settings.MultiNode ? platform::Sharing::kDefault : platform::Sharing::kNoLocks;
}

ChampRecord ReadChamps(door::Session& s) {
  return platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(ChampionsFile(s), platform::OpenMode::kRead, Reading(s));
    // Only the first record's worth is read, so anything after it is ignored, while a short read
    // is refused before decoding.
    std::string bytes = file->ReadAt(0, kChampRecordSize);
    file->Close();
    if (bytes.size() < kChampRecordSize)
      throw platform::RunError(platform::kBadRecordLength,
                               ChampionsFile(s) + ": shorter than its record");
    return ChampRecord::Decode(bytes);
  });
}

void CheckMonth(door::Session& s, const Records& r) {
  // A missing champions file counts as a closed month; testing for it first keeps ReadChamps from
  // trying to open it.
  if (!s.env.Exists(ChampionsFile(s))) throw MonthClosed{};
  const ChampRecord now = ReadChamps(s);
  if (now.change_under_way || now.LastMonthDate != r.data_month) throw MonthClosed{};
}

void EndForClosedMonth(door::Session& s) {
  door::ShowText(s, "", 1, 1, door::kClearScreen, 0);
  door::ShowText(s, "This month has just been closed on another node;", 3, 1, 14, 0);
  door::ShowText(s, "your scores up to now are in its results.", 4, 1, 14, 0);
  Pause(s, 3.0, true);
  door::EndSession(kMonthClosed);
}

void Pause(door::Session& s, double seconds, bool key_ends) {
  // Sends out what was shown so far, so the caller has the text in front of him during the wait.
  door::FlushOutput(s);
  door::RefreshLocal(s);
  const double end = s.env.Monotonic() + seconds;
  // The clock is read again each round, so a wait that returns early does not shorten the pause.
  // Zero or negative seconds skip the loop.
  for (double now = s.env.Monotonic(); now < end; now = s.env.Monotonic()) {
    if (key_ends) {
      platform::Key key = s.env.console().ReadKey();
      // For a remote caller the result of SerialPort replaces whatever the console gave.
      if (!s.caller.LocalMode) key = door::SerialPort(s);
      if (key) return;
      // Waits in steps of at most a second, so 2.5 seconds without input take 1, 1 and 0.5.
      s.env.WaitForInput(std::min(end - now, 1.0),
                         s.caller.LocalMode ? nullptr : s.caller.line.get());
    } else {
      s.env.Sleep(end - now);
    }
  }
}

}  // namespace records
