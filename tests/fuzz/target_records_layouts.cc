// The records of the competition's files decoded from bytes: the day's
// hands, a player, the champions and a month's result. The input is the
// record (cut short or longer than a record as it comes). A record written
// back from what was read reads back the same, and the day's hands and a
// result go back byte for byte.
#include "records/champions.h"
#include "records/layouts.h"
#include "tests/fuzz/fuzz_support.h"

using records::Amount;

namespace {

// Decodes `bytes` as a `Record`; checks that its encoding is a fixed point.
template <typename Record>
void RoundTrip(const std::string& bytes, size_t record_size, bool exact) {
  fuzz::Defined([&] {
    const Record r = Record::Decode(bytes);
    FUZZ_CHECK(bytes.size() >= record_size);
    const std::string encoded = r.Encode();
    FUZZ_CHECK(encoded.size() == record_size);
    if (exact) FUZZ_CHECK(encoded == bytes.substr(0, record_size));
    FUZZ_CHECK(Record::Decode(encoded).Encode() == encoded);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz::Bytes(data, size);
  RoundTrip<records::DayHands>(bytes, records::kHandsRecordSize, true);
  RoundTrip<records::PlayerRecord>(bytes, records::kPlayerRecordSize, false);
  RoundTrip<records::ChampRecord>(bytes, records::kChampRecordSize, false);
  RoundTrip<records::ResultRecord>(bytes, records::kResultRecordSize, true);

  fuzz::Defined([&] {
    const records::DayHands d = records::DayHands::Decode(bytes);
    d.Sound();
  });
  fuzz::Defined([&] {
    const records::PlayerRecord p = records::PlayerRecord::Decode(bytes);
    for (int day = 1; day <= 31; ++day) {
      FUZZ_CHECK(p.HandsAllowed[day] >= 0 && p.HandsAllowed[day] <= records::kHands);
      FUZZ_CHECK(p.HandsPlayed[day] >= 0 && p.HandsPlayed[day] <= records::kHands);
    }
    const std::string shown = records::ShownName(p.PlayerName);
    for (char c : shown) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127);
    p.Key();
    records::AddAmount(p.MonthScore, p.DayScore[1]);
  });
  fuzz::Defined([&] {
    const records::ChampRecord c = records::ChampRecord::Decode(bytes);
    for (int n = 0; n <= 32; ++n) {
      const Amount bonus = records::ChampBonus(c, n);
      FUZZ_CHECK(bonus >= 0 && bonus <= records::PointsAmount(31 * 5000));
    }
  });
  return 0;
}
