/*
 * Turns records into fixed-size byte strings and back, and does the arithmetic on scores. Each
 * Encode fills a string of the full record size through the Put helpers; the matching Decode
 * checks the length with Need and reads the same offsets through the Get helpers, so an offset
 * changed in one must change in the other. Player and champion records also carry the bytes they
 * were read from, which Encode builds on so that slots without a field survive a rewrite.
 */
#include "records/layouts.h"

#include <algorithm>

#include "formats/text.h"
#include "platform/run_error.h"

namespace records {

namespace {

void PutU16(std::string& b, size_t at, uint16_t u) {
  b[at] = static_cast<char>(u & 0xFF);
  b[at + 1] = static_cast<char>(u >> 8);
}

uint16_t GetU16(std::string_view b, size_t at) {
  // Without the unsigned casts a low byte of 0xFF could widen to -1 and set the high byte's bits
  // too.
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}

void PutI16(std::string& b, size_t at, int16_t v) { PutU16(b, at, static_cast<uint16_t>(v)); }

int16_t GetI16(std::string_view b, size_t at) { return static_cast<int16_t>(GetU16(b, at)); }

void PutI64(std::string& b, size_t at, int64_t v) {
  uint64_t u = static_cast<uint64_t>(v);
  // Low byte first whatever the machine's own order: 10000 is 0x2710 and is stored as 10 27 and
  // six zero bytes.
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

int64_t GetI64(std::string_view b, size_t at) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return static_cast<int64_t>(u);
}

void PutText(std::string& b, size_t at, size_t width, std::string_view text) {
  // The padded text must be exactly width bytes, since a replacement of another length would shift
  // the fields behind it.
  b.replace(at, width, formats::Padded(text, width));
}

std::string GetText(std::string_view b, size_t at, size_t width) {
  return std::string(b.substr(at, width));
}

int16_t Bounded(int16_t v, int16_t low, int16_t high) { return std::clamp(v, low, high); }

void Need(std::string_view bytes, size_t size, const char* what) {
  // Only a minimum is asked, so a caller may pass a view that runs on past the record, as
  // HandsFileSound does.
  if (bytes.size() < size)
    throw platform::RunError(platform::kBadRecordLength, std::string(what) + " cut short");
}

}  // namespace

Amount PointsAmount(int64_t points) {
  Amount a = 0;
  if (__builtin_mul_overflow(points, kAmountScale, &a))
    throw platform::RunError(platform::kOverflow, "a score beyond any amount");
  return a;
}

// Division drops the fraction toward zero: 12345678 gives 1234.
int64_t AmountPoints(Amount a) { return a / kAmountScale; }

std::string PointsText(Amount a) {
  return formats::GroupedThousands(std::to_string(AmountPoints(a)));
}

Amount AddAmount(Amount a, Amount b) {
  Amount sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    throw platform::RunError(platform::kOverflow, "a score beyond any amount");
  return sum;
}

std::string ShownName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // Where char is signed, bytes from 128 up would be negative and so count as below 32; the cast
    // lets them through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return out;
}

std::string DayHands::Encode() const {
  std::string b(kHandsRecordSize, '\0');
  // The hand index runs fastest: card 2 of hand 3 lies at 2 * (3 + 22) = 50, and the last element,
  // (10, 52), at 1164, which fills the 1166 bytes.
  for (int h = 0; h <= kHands; ++h)
    for (int p = 0; p <= kCards; ++p) PutI16(b, 2 * (h + 11 * p), hand[h][p]);
  return b;
}

DayHands DayHands::Decode(std::string_view bytes) {
  Need(bytes, kHandsRecordSize, "a record of the hands file");
  DayHands d;
  for (int h = 0; h <= kHands; ++h)
    for (int p = 0; p <= kCards; ++p) d.hand[h][p] = GetI16(bytes, 2 * (h + 11 * p));
  return d;
}

bool DayHands::Sound() const {
  for (int p = 0; p <= kCards; ++p)
    if (hand[0][p] != 0) return false;
  for (int h = 1; h <= kHands; ++h) {
    if (hand[h][0] != 0) return false;
    std::array<bool, kCards + 1> seen{};
    for (int p = 1; p <= kCards; ++p) {
      const int v = hand[h][p];
      // The range test comes first because v indexes seen. With 52 places, values in 1-52 and no
      // repeats, no card can be missing.
      if (v < 1 || v > kCards || seen[v]) return false;
      seen[v] = true;
    }
  }
  return true;
}

// A record to write: the one read (its spare slots kept), or zeros.
static std::string Base(const std::string& stored, size_t size) {
  return stored.size() == size ? stored : std::string(size, '\0');
}

std::string PlayerRecord::Encode() const {
  std::string b = Base(stored, kPlayerRecordSize);
  PutText(b, 0, kNameSize, PlayerName);
  // Slot 0 is not written, so bytes 30-37 keep what Base supplied. Day 1 starts at 38 and day 31
  // ends at 285, just before MonthScore.
  for (int d = 1; d <= 31; ++d) PutI64(b, 30 + 8 * d, DayScore[d]);
  PutI64(b, 286, MonthScore);
  PutI16(b, 294, DaysPlayed);
  PutI16(b, 296, HandsWon);
  for (int d = 1; d <= 31; ++d) {
    PutI16(b, 298 + 2 * d, HandsAllowed[d]);
    PutI16(b, 362 + 2 * d, HandsPlayed[d]);
    PutI16(b, 438 + 2 * d, DayDone[d]);
  }
  PutI16(b, 426, FreeHands);
  PutText(b, 428, 10, LastVisit);
  PutI16(b, 502, ExtraDaysToday);
  return b;
}

PlayerRecord PlayerRecord::Decode(std::string_view bytes) {
  Need(bytes, kPlayerRecordSize, "a player record");
  PlayerRecord r;
  // Cut to exactly 504 bytes, or Base would see another size and start from zeros, losing the
  // spare slots.
  r.stored = std::string(bytes.substr(0, kPlayerRecordSize));
  r.PlayerName = GetText(bytes, 0, kNameSize);
  for (int d = 1; d <= 31; ++d) {
    r.DayScore[d] = GetI64(bytes, 30 + 8 * d);
    // A stored 12 becomes 10 and -3 becomes 0, and a later Encode writes the bounded value.
    r.HandsAllowed[d] = Bounded(GetI16(bytes, 298 + 2 * d), 0, kHands);
    r.HandsPlayed[d] = Bounded(GetI16(bytes, 362 + 2 * d), 0, kHands);
    r.DayDone[d] = GetI16(bytes, 438 + 2 * d);
  }
  r.MonthScore = GetI64(bytes, 286);
  r.DaysPlayed = GetI16(bytes, 294);
  r.HandsWon = GetI16(bytes, 296);
  r.FreeHands = GetI16(bytes, 426);
  r.LastVisit = GetText(bytes, 428, 10);
  r.ExtraDaysToday = GetI16(bytes, 502);
  return r;
}

std::string PlayerRecord::Key() const { return formats::Upper(formats::Trim(PlayerName)); }

std::string ChampRecord::Encode() const {
  std::string b = Base(stored, kChampRecordSize);
  PutText(b, 0, kNameSize, LastMonthName);
  PutI64(b, 30, LastMonthScore);
  PutText(b, 38, 10, LastMonthDate);
  PutI16(b, 48, results_month);
  PutText(b, 50, kNameSize, AllTimeName);
  PutI64(b, 80, AllTimeScore);
  PutText(b, 88, 10, AllTimeDate);
  PutI16(b, 98, change_under_way ? 1 : 0);
  for (int d = 1; d <= 31; ++d) {
    PutU16(b, 100 + 2 * d, DayChampRec[d]);
    PutText(b, 164 + 30 * d, kNameSize, DayChampName[d]);
    PutI64(b, 1124 + 8 * d, DayChampScore[d]);
  }
  PutI16(b, 1380, LastMaintDay);
  return b;
}

ChampRecord ChampRecord::Decode(std::string_view bytes) {
  Need(bytes, kChampRecordSize, "the champions record");
  ChampRecord c;
  c.stored = std::string(bytes.substr(0, kChampRecordSize));
  c.LastMonthName = GetText(bytes, 0, kNameSize);
  c.LastMonthScore = GetI64(bytes, 30);
  c.LastMonthDate = GetText(bytes, 38, 10);
  c.results_month = GetI16(bytes, 48);
  c.AllTimeName = GetText(bytes, 50, kNameSize);
  c.AllTimeScore = GetI64(bytes, 80);
  c.AllTimeDate = GetText(bytes, 88, 10);
  // A word other than 1 reads as false, and the next Encode then stores it as 0.
  c.change_under_way = GetI16(bytes, 98) == 1;
  for (int d = 1; d <= 31; ++d) {
    c.DayChampRec[d] = GetU16(bytes, 100 + 2 * d);
    c.DayChampName[d] = GetText(bytes, 164 + 30 * d, kNameSize);
    c.DayChampScore[d] = GetI64(bytes, 1124 + 8 * d);
  }
  c.LastMaintDay = GetI16(bytes, 1380);
  return c;
}

std::string ResultRecord::Encode() const {
  // There are no stored bytes to build on: the seven fields cover the 114 bytes without a gap,
  // DaysWon taking 62 for two digits on each of 31 days.
  std::string b(kResultRecordSize, '\0');
  PutText(b, 0, kNameSize, PlayerName);
  PutI64(b, 30, MonthScore);
  PutI64(b, 38, Bonus);
  PutText(b, 46, 62, DaysWon);
  PutI16(b, 108, DaysPlayed);
  PutI16(b, 110, HandsWon);
  PutI16(b, 112, FreeHands);
  return b;
}

ResultRecord ResultRecord::Decode(std::string_view bytes) {
  Need(bytes, kResultRecordSize, "a result record");
  ResultRecord r;
  r.PlayerName = GetText(bytes, 0, kNameSize);
  r.MonthScore = GetI64(bytes, 30);
  r.Bonus = GetI64(bytes, 38);
  r.DaysWon = GetText(bytes, 46, 62);
  r.DaysPlayed = GetI16(bytes, 108);
  r.HandsWon = GetI16(bytes, 110);
  r.FreeHands = GetI16(bytes, 112);
  return r;
}

}  // namespace records
