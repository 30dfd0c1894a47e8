// The tournament's maintenance at the start of a session, over damaged data
// files. The input's first byte sets the day (its low five bits), the month
// change (December 1994 or January 1995, bit 5), a multi-node board (bit 6)
// and, with its top bit, takes the next 1382 bytes as the champions record
// on file (otherwise a new one of December is there). The rest is both the
// player records and the hands file. Maintenance ends with a clear error, or
// with the month's files in order: the champions record of this month and
// day, loaded, and a sound hands file of the month.
#include <algorithm>

#include "door/calendar.h"
#include "formats/text.h"
#include "records/champions.h"
#include "records/hands_file.h"
#include "records/maintenance.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];

  fuzz::CallerSession f;
  door::Session& s = f.s;
  const bool next_month = selector & 0x20;
  const int day = 1 + (selector & 0x1F) % 31;
  f.env.SetTime(next_month ? 1995 : 1994, next_month ? 1 : 12, day, 12, 0, 0);
  s.settings.MultiNode = selector & 0x40;
  platform::LocalTime december;
  december.year = 1994;
  december.month = 12;
  december.day = 1;
  fuzz::LayOutRecords(f, fuzz::Bytes(data + 1, size - 1), selector & 0x80, december,
                      {records::PlayersFile(s), records::HandsFile(s)});

  records::Records r;
  r.HandsPerDay = 3;
  r.maintenance_message = game::kMaintenanceMessage;
  uint32_t state = selector;
  const records::Draw draw = [&state] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  fuzz::Defined([&] {
    records::RunMaintenance(s, r, draw);
    const records::ChampRecord on_file = records::ReadChamps(s);
    FUZZ_CHECK(!on_file.change_under_way);
    FUZZ_CHECK(on_file.LastMaintDay == day);
    FUZZ_CHECK(formats::DecimalValue(on_file.LastMonthDate.substr(0, 2)) == (next_month ? 1 : 12));
    FUZZ_CHECK(r.data_month == on_file.LastMonthDate);
    FUZZ_CHECK(r.Today == day);
    FUZZ_CHECK(records::HandsFileSound(s, door::DaysInMonthOf(next_month ? 1 : 12, 1995)));
  });
  return 0;
}
