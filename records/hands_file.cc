/*
 * Builds a month of shuffled decks in memory, puts them in place as one file, and later reads a
 * single day back by offset or checks the whole file. ShuffleMonth takes its bytes from
 * ShuffledMonth, and both readers pass what they read through DayHands::Decode and Sound. Day d
 * starts at byte (d - 1) * 1166, which holds only because the days are appended in order from 1.
 */
#include "records/hands_file.h"

#include <random>

#include "door/calendar.h"
#include "door/output.h"
#include "platform/run_error.h"

namespace records {

namespace {

using platform::OpenMode;

}  // namespace

Draw SystemDraw() {
  std::random_device source;
  std::seed_seq seed{source(), source(), source(), source(), source(), source(), source(),
                     source()};
  auto engine = std::make_shared<std::mt19937_64>(seed);
  // The engine is held by shared_ptr, so copies of the returned function go on with one sequence
  // instead of each repeating it.
  return [engine] { return std::generate_canonical<double, 53>(*engine); };
}

std::string ShuffledMonth(int days, const Draw& draw) {
  DayHands m;
  for (int h = 1; h <= kHands; ++h)
    for (int p = 1; p <= kCards; ++p) m.hand[h][p] = static_cast<int16_t>(p);
  std::string file;
  for (int day = 1; day <= days; ++day) {
    for (int h = 1; h <= kHands; ++h)
      for (int pass = 0; pass < 3; ++pass)
        for (int p = 1; p <= kCards; ++p) {
          // A draw of 0.5 gives 26 + 1 = 27, and 0.999 gives 51 + 1 = 52. j may equal p, which
          // leaves the card in place.
          int j = static_cast<int>(draw() * kCards) + 1;
          if (j > kCards) j = kCards;  // a draw of 1 would be no draw in [0, 1)
          std::swap(m.hand[h][p], m.hand[h][j]);
        }
    file += m.Encode();
  }
  return file;
}

void ShuffleMonth(door::Session& s, int days, const Draw& draw) {
  door::Proc proc(s, "ShuffleMonth");
  const std::string title = "Shuffling Hands For " + door::MonthName(s, 0).name;
  door::ShowText(s, title, 14, 40 - static_cast<int>(title.size()) / 2, 14, 0);
  door::ShowText(s, "Initializing Day : ", 16, 30, 15, -1);
  const std::string bytes = ShuffledMonth(days, draw);
  // The month is already built here; the loop only shows the day numbers.
  for (int day = 1; day <= days; ++day) {
    std::string number = std::to_string(day);
    if (number.size() < 2) number = " " + number;
    door::ShowText(s, number, 16, 49, 14, -1);
  }
  // Built aside under a name of its own, then it replaces the old file in
  // one step: a reader finds the old month's decks or the new ones, and no
  // other node ever meets the decks half built.
  s.env.ReplaceFile(HandsFile(s), bytes);
  door::ShowText(s, "Finished...", 18, 35, 15, -1);
  Pause(s, 1.0, true);
}

void ReadDayHands(door::Session& s, Records& r, int day) {
  door::Proc proc(s, "ReadDayHands");
  // Tested before the offset is computed, as day 0 would give -1166. Day 31 of a 30-day month
  // passes here and is left to the length test after the read.
  if (day < 1 || day > 31)
    throw platform::RunError(platform::kBadRecordLength,
                             HandsFile(s) + ": no decks for day " + std::to_string(day));
  const std::string bytes = platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(HandsFile(s), OpenMode::kRead, Reading(s));
    std::string b = file->ReadAt(static_cast<int64_t>(day - 1) * kHandsRecordSize,
                                 kHandsRecordSize);
    file->Close();
    return b;
  });
  if (bytes.size() < kHandsRecordSize)
    throw platform::RunError(platform::kBadRecordLength,
                             HandsFile(s) + ": no decks for day " + std::to_string(day));
  DayHands hands = DayHands::Decode(bytes);
  if (!hands.Sound())
    throw platform::RunError(platform::kProgramOwn,
                             HandsFile(s) + ": the decks of day " + std::to_string(day) +
                                 " are damaged");
  // Set only after the tests above, so an error leaves the earlier decks in r.hands.
  r.hands = hands;
}

bool HandsFileSound(door::Session& s, int days) {
  const std::string name = HandsFile(s);
  if (s.env.FileLength(name) != static_cast<int64_t>(days) * static_cast<int64_t>(kHandsRecordSize))
    return false;
  const std::string bytes = platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(name, OpenMode::kRead, Reading(s));
    std::string b = file->ReadAll();
    file->Close();
    return b;
  });
  // The file may be replaced between the length query and the read, so the bytes themselves are
  // measured again; 30 days need 34980.
  if (bytes.size() != static_cast<size_t>(days) * kHandsRecordSize) return false;
  for (int d = 0; d < days; ++d)
    if (!DayHands::Decode(std::string_view(bytes).substr(d * kHandsRecordSize)).Sound())
      return false;
  return true;
}

}  // namespace records
