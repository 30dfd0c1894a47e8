/*
 * Writes packets as header, body and signature line, and takes them apart again. Seal and Read
 * both follow the order of kFields, so what one writes the other can read. Read first settles the
 * packet's shape, then its sender and signature, and only then what its fields mean. Open adds the
 * tests that depend on which board is reading.
 */
#include "league/packet.h"

#include <charconv>
#include <vector>

#include "door/calendar.h"
#include "records/layouts.h"

namespace league {

namespace {

constexpr char kMagic[] = "RIDGECARD LEAGUE PACKET 1";
constexpr char kSignatureField[] = "Signature: ";
constexpr char kEnd[] = "\r\n";

// The header's fields, in their one order.
constexpr const char* kFields[] = {"League", "From", "To", "Kind", "Month", "Serial", "Decks",
                                   "Length"};

// `values` must match kFields in order and number, as one index runs through both. The length
// counts the body alone, and an empty line ends the header.
std::string Header(const Packet& p) {
  std::string h = std::string(kMagic) + kEnd;
  const std::string values[] = {p.league, p.from,  p.to, KindName(p.kind), p.month,
                                std::to_string(p.serial), p.decks, std::to_string(p.body.size())};
  for (size_t i = 0; i < std::size(kFields); ++i)
    h += std::string(kFields[i]) + ": " + values[i] + kEnd;
  return h + kEnd;
}

// Takes digits only, and the whole text must be used up: "12x" gives none. Any number of 19 digits
// fits in 64 bits, so the limit rules out overflow.
std::optional<uint64_t> Number(std::string_view text) {
  uint64_t value = 0;
  if (text.empty() || text.size() > 19 || text[0] == '+') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A digest is written like a key, 64 hex digits, so the key's parser can test it.
bool IsHexDigest(std::string_view text) { return ParseKey(text).has_value(); }

// The body fits its kind: whole records, sound decks of the month.
void CheckBody(const Packet& p) {
  switch (p.kind) {
    case Kind::kDecks: {
      // The month sets the size: February 1995 needs exactly 28 records. It must have passed
      // IsMonth first, since DaysOfMonth answers 31 for other text.
      const size_t days = static_cast<size_t>(DaysOfMonth(p.month));
      if (p.body.size() != days * records::kHandsRecordSize)
        throw Refused("its decks are not the " + std::to_string(days) + " days of " + p.month);
      for (size_t d = 0; d < days; ++d)
        if (!records::DayHands::Decode(
                 std::string_view(p.body).substr(d * records::kHandsRecordSize,
                                                  records::kHandsRecordSize))
                 .Sound())
          throw Refused("the decks of day " + std::to_string(d + 1) + " are no shuffled decks");
      return;
    }
    case Kind::kScores:
      // An empty body passes, as the scores of a board with no players.
      if (p.body.size() % records::kPlayerRecordSize != 0 ||
          p.body.size() / records::kPlayerRecordSize > records::kMaxPlayerRecords)
        throw Refused("its scores are no whole player records");
      if (!IsHexDigest(p.decks)) throw Refused("its decks' digest is not 64 hex digits");
      return;
    case Kind::kStandings:
      if (p.body.size() % kStandingSize != 0) throw Refused("its standings are no whole entries");
      return;
  }
}

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kDecks: return "decks";
    case Kind::kScores: return "scores";
    case Kind::kStandings: return "standings";
  }
  return "?";
}

// The fixed length and the dash at index 4 leave four characters for the year and two for the
// month; "1994-12" passes, "1994-1" does not.
std::optional<YearMonth> ParseMonth(std::string_view month) {
  if (month.size() != 7 || month[4] != '-') return std::nullopt;
  const auto year = Number(month.substr(0, 4)), m = Number(month.substr(5, 2));
  if (!year || !m || *year < 1980 || *m < 1 || *m > 12) return std::nullopt;
  return YearMonth{static_cast<int>(*year), static_cast<int>(*m)};
}

bool IsMonth(std::string_view month) { return ParseMonth(month).has_value(); }

// Text that is no month gets 31, the longest a month can be.
int DaysOfMonth(std::string_view month) {
  const std::optional<YearMonth> m = ParseMonth(month);
  return m ? door::DaysInMonthOf(m->month, m->year) : 31;
}

std::string MonthText(std::string_view month) {
  const std::optional<YearMonth> m = ParseMonth(month);
  return m ? door::MonthNameOf(m->month) + " " + std::to_string(m->year) : std::string(month);
}

// The signature covers the header and body exactly as written, and is kept raw in the packet but
// as hex in the bytes. A change to any field afterwards, such as addressing the packet to another
// board, calls for sealing it again.
std::string Seal(Packet& packet, const KeyPair& keys) {
  std::string bytes = Header(packet) + packet.body;
  packet.signature = Sign(keys, bytes);
  return bytes + kSignatureField + HexText(packet.signature) + kEnd;
}

Packet Read(std::string_view bytes, const LeagueFile& league) {
  if (bytes.size() > kMaxPacket) throw Refused("longer than any packet");
  // The header, line by line, each field in its place.
  std::vector<std::string> values;
  size_t at = 0;
  // Gives the text up to the next line end and moves `at` past it. After the blank line, `at` is
  // therefore the first byte of the body.
  auto line = [&]() -> std::string {
    const size_t end = bytes.find(kEnd, at);
    if (end == std::string_view::npos || end - at > 200) throw Refused("no packet header");
    std::string text(bytes.substr(at, end - at));
    at = end + 2;
    return text;
  };
  if (line() != kMagic) throw Refused("not a league packet");
  for (const char* field : kFields) {
    const std::string text = line();
    const std::string prefix = std::string(field) + ": ";
    if (text.compare(0, prefix.size(), prefix) != 0)
      throw Refused("its header has no \"" + std::string(field) + "\" line in its place");
    values.push_back(text.substr(prefix.size()));
  }
  if (!line().empty()) throw Refused("its header does not end with a blank line");
  Packet p;
  // The indexes are places in kFields. The kind, at 3, is left as text until the signature has
  // been checked.
  p.league = values[0];
  p.from = values[1];
  p.to = values[2];
  p.month = values[4];
  p.decks = values[6];
  const auto serial = Number(values[5]);
  const auto length = Number(values[7]);
  if (!serial) throw Refused("its serial is no number");
  // Compared with what remains rather than added to `at`, so a huge length cannot wrap around and
  // seem to fit.
  if (!length || *length > bytes.size() - at) throw Refused("its length is more than it holds");
  p.serial = *serial;
  const size_t signed_size = at + static_cast<size_t>(*length);
  const std::string tail(bytes.substr(signed_size));
  // The tail must be exactly 11 + 128 + 2 = 141 bytes, so nothing may follow the signature.
  // Testing the size first also keeps the positions used below in range.
  if (tail.size() != std::string(kSignatureField).size() + 2 * kSignatureSize + 2 ||
      tail.compare(0, std::string(kSignatureField).size(), kSignatureField) != 0 ||
      tail.compare(tail.size() - 2, 2, kEnd) != 0)
    throw Refused("unsigned, or not ended by its signature");
  const std::optional<std::string> signature = HexBytes(
      std::string_view(tail).substr(std::string(kSignatureField).size(), 2 * kSignatureSize));
  if (!signature) throw Refused("its signature is not hex digits");
  p.signature = *signature;
  // Whose it is, and whether its signature is theirs, before anything else
  // of it is believed.
  if (!IsBoardId(p.from)) throw Refused("its sender is no board id");
  const Board* sender = league.Find(p.from);
  if (!sender) throw Refused("from " + p.from + ", no board of league " + league.league);
  // Verified over the bytes as received, not over a header built anew, so that any difference in
  // them counts.
  if (!Verify(sender->key, bytes.substr(0, signed_size), p.signature))
    throw Refused("its signature is not " + p.from + "'s: forged or altered");
  if (p.league != league.league) throw Refused("for another league, " + p.league);
  if (values[3] == "decks") p.kind = Kind::kDecks;
  else if (values[3] == "scores") p.kind = Kind::kScores;
  else if (values[3] == "standings") p.kind = Kind::kStandings;
  else throw Refused("of no kind a league sends, " + values[3]);
  // Decks and standings come from the coordinator alone; scores go to it.
  if (p.kind != Kind::kScores && p.from != league.coordinator)
    throw Refused(std::string(KindName(p.kind)) + " from " + p.from + ", not the coordinator");
  if (p.kind == Kind::kScores && p.to != league.coordinator)
    throw Refused("scores for " + p.to + ", not the coordinator");
  // This must come before CheckBody, which counts the days of the month by it.
  if (!IsMonth(p.month)) throw Refused("its month is no yyyy-mm");
  // Only scores name the decks they were played on.
  if (p.kind != Kind::kScores && p.decks != "-") throw Refused("its header is malformed");
  p.body = std::string(bytes.substr(at, static_cast<size_t>(*length)));
  CheckBody(p);
  return p;
}

// Read accepts a packet whoever it is addressed to; the two tests here turn away other boards'
// mail and this board's own packets come back.
Packet Open(std::string_view bytes, const LeagueFile& league) {
  Packet p = Read(bytes, league);
  if (p.to != league.self) throw Refused("for another board, " + p.to);
  if (p.from == league.self) throw Refused("sent by this board itself");
  return p;
}

// A name looks like "OAK-scores-1994-12-57.rcl". Send relies on the part before the serial to find
// older packets of the same kind and month.
std::string PacketName(const Packet& packet) {
  return packet.from + "-" + KindName(packet.kind) + "-" + packet.month + "-" +
         std::to_string(packet.serial) + ".rcl";
}

bool IsPacketName(std::string_view name) {
  // The size is tested first, so the later tests have characters to look at, and a bare ".rcl" is
  // no packet name.
  return name.size() > 4 && name[0] != '.' && name.substr(name.size() - 4) == ".rcl";
}

}  // namespace league
