// The byte layouts of the competition's data files, each record written and
// read whole: the day's hands (1166 bytes), a player (504), the champions
// (1382) and a month's result (114). Integers are little-endian, text is
// space-padded code page 437 without terminator, dates are mm-dd-yyyy.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace records {

// Scores and bonuses: the value times 10 000, in 64 bits.
using Amount = int64_t;
inline constexpr Amount kAmountScale = 10000;
// `points` whole points as an Amount.
Amount PointsAmount(int64_t points);
// The whole points of an Amount.
int64_t AmountPoints(Amount a);
// The whole points of an Amount as every list shows them, the digits in
// threes with ",": "1,234".
std::string PointsText(Amount a);
// a + b; RunError 6 (overflow) when the sum does not fit.
Amount AddAmount(Amount a, Amount b);

inline constexpr size_t kHandsRecordSize = 1166;
inline constexpr size_t kPlayerRecordSize = 504;
inline constexpr size_t kChampRecordSize = 1382;
inline constexpr size_t kResultRecordSize = 114;
inline constexpr int kNameSize = 30;
// The most players a month can hold: the champions record names a day's
// champion by a 16-bit record number.
inline constexpr int kMaxPlayerRecords = 65535;
inline constexpr int kHands = 10;  // hands of a day
inline constexpr int kCards = 52;

// The ten decks of one day: Hand(h, p) for h 1-10 and p 1-52, the cards in
// dealing order (1 the two of hearts ... 52 the ace of spades). Row 0 and
// column 0 stay 0.
struct DayHands {
  std::array<std::array<int16_t, kCards + 1>, kHands + 1> hand{};

  std::string Encode() const;                  // element (h, p) at 2 * (h + 11 * p)
  static DayHands Decode(std::string_view bytes);  // at least 1166 bytes
  // Every hand a permutation of 1-52, row 0 and column 0 zero.
  bool Sound() const;
};

// A day of DayDone that has been taken up (today's on the first visit, or a
// day chosen to make up); 0 for one that has not.
inline constexpr int16_t kDayTakenUp = -1;

struct PlayerRecord {
  std::string PlayerName;  // at most 30 characters, as stored (blanks kept)
  std::array<Amount, 32> DayScore{};  // 1-31; 0 is the spare slot
  Amount MonthScore = 0;
  int16_t DaysPlayed = 0;
  int16_t HandsWon = 0;
  std::array<int16_t, 32> HandsAllowed{};  // 1-31
  std::array<int16_t, 32> HandsPlayed{};   // 1-31
  int16_t FreeHands = 0;
  std::string LastVisit;  // 10 characters, blank in a new record
  std::array<int16_t, 32> DayDone{};  // kDayTakenUp or 0
  int16_t ExtraDaysToday = 0;
  std::string stored;  // the bytes read, so the spare slots go back as they were

  std::string Encode() const;
  // A record read from the file. The counters the game indexes or deals by
  // are kept in their bounds (hands 0-10).
  static PlayerRecord Decode(std::string_view bytes);  // at least 504 bytes
  // The name as the lookup compares it: trimmed, in capitals.
  std::string Key() const;
};

struct ChampRecord {
  std::string LastMonthName;
  Amount LastMonthScore = 0;
  std::string LastMonthDate;  // the month the other files belong to
  // The month (1-12) whose results the results file holds, set by the month
  // change; 0 in records written before it was kept. Stored as read, in the
  // spare word after LastMonthDate.
  int16_t results_month = 0;
  std::string AllTimeName;
  Amount AllTimeScore = 0;
  std::string AllTimeDate;
  // Set while a month change is being finished: the new month's record is in
  // place, the old month's player and hands files may still be there. Kept in
  // the record's reserved word, which readers of the format leave alone.
  bool change_under_way = false;
  // The record number of the day's champion, 0 for nobody: unsigned, so
  // every record number up to kMaxPlayerRecords fits.
  std::array<uint16_t, 32> DayChampRec{};
  std::array<std::string, 32> DayChampName;
  std::array<Amount, 32> DayChampScore{};
  int16_t LastMaintDay = 0;
  std::string stored;  // the bytes read, so the spare slots go back as they were

  std::string Encode() const;
  static ChampRecord Decode(std::string_view bytes);  // at least 1382 bytes
};

struct ResultRecord {
  std::string PlayerName;
  Amount MonthScore = 0;
  Amount Bonus = 0;
  std::string DaysWon;  // two digits a day won, in order
  int16_t DaysPlayed = 0;
  int16_t HandsWon = 0;
  int16_t FreeHands = 0;

  std::string Encode() const;
  static ResultRecord Decode(std::string_view bytes);  // at least 114 bytes
};

// A stored name as callers see it: a byte below 32, or 127, is a "?", so no
// escape sequence or line end of a name reaches a screen or a bulletin.
std::string ShownName(std::string_view name);

}  // namespace records
