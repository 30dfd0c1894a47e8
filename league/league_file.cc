/*
 * Turns the text of a league file into a LeagueFile, and bytes and keys into hex and back.
 * ReadLeagueFile checks the length before it loads the text, then ParseLeagueFile takes it line by
 * line: board lines gather in `boards`, and other settings each fill one string field. Checks that
 * need more than one line wait until the last is read, so the lines may come in any order. The hex
 * functions also serve the packets' digests and signatures.
 */
#include "league/league_file.h"

#include <algorithm>
#include <map>

#include "formats/text.h"

namespace league {

namespace {

constexpr size_t kMaxBoardId = 8;
constexpr size_t kMaxLeagueName = 40;
// Far more than a league has: a file beyond it is no league file.
constexpr int64_t kMaxLeagueFile = 1 << 20;

// Capitals and small letters give the same value, so a key may be typed in either; -1 marks a
// character that is no hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The pointer goes into `boards`, so it holds only until that vector changes. The match is exact,
// capitals included.
const Board* LeagueFile::Find(std::string_view id) const {
  for (const Board& b : boards)
    if (b.id == id) return &b;
  return nullptr;
}

// Ids become outbox folder names and the first part of packet names, so this alphabet also keeps
// out "/", "." and the "-" that parts a packet name.
bool IsBoardId(std::string_view id) {
  if (id.empty() || id.size() > kMaxBoardId) return false;
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (char c : bytes) {
    // A char may be signed: without the cast a byte of 128 or more could turn negative and index
    // before the table.
    const auto b = static_cast<uint8_t>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::string KeyText(const PublicKey& key) {
  return HexText(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

// Empty text gives empty bytes, not none; a caller that needs a certain length must check it, as
// ParseKey does.
std::optional<std::string> HexBytes(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first digit is the high half: "7f" gives 7 * 16 + 15 = 127.
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::optional<PublicKey> ParseKey(std::string_view text) {
  const std::optional<std::string> bytes = HexBytes(text);
  // The size must be checked before the copy, which would otherwise run past the array or leave
  // part of it unset.
  if (!bytes || bytes->size() != kKeySize) return std::nullopt;
  PublicKey key;
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

LeagueFile ParseLeagueFile(std::string_view text, const std::string& name) {
  LeagueFile f;
  std::map<std::string, int> seen;  // setting -> its line
  int number = 0;
  // Returns the error for the caller to throw, and reads `number` as it stands at that moment; 0
  // leaves the line out of the message.
  auto fail = [&](const std::string& why) -> LeagueError {
    return LeagueError(name + (number > 0 ? " line " + std::to_string(number) : "") + ": " + why);
  };
  for (const std::string& raw : formats::SplitLines(text)) {
    ++number;
    const std::string line = formats::Trim(raw, " \t");
    if (line.empty() || line[0] == '#') continue;
    // The first blank parts the setting from its value. The setting's word is lowered before it is
    // compared, while the value keeps its case.
    const size_t gap = line.find_first_of(" \t");
    const std::string word = formats::Lower(line.substr(0, gap));
    std::string value = gap == std::string::npos ? "" : formats::Trim(line.substr(gap), " \t");
    if (value.empty()) throw fail("\"" + word + "\" has no value");
    if (word == "board") {
      const size_t space = value.find_first_of(" \t");
      const std::string id = value.substr(0, space);
      const std::string key =
          space == std::string::npos ? "" : formats::Trim(value.substr(space), " \t");
      if (!IsBoardId(id)) throw fail("\"" + id + "\" is no board id (1 to 8 of A-Z and 0-9)");
      if (f.Find(id)) throw fail("board " + id + " is listed twice");
      const std::optional<PublicKey> parsed = ParseKey(key);
      if (!parsed) throw fail("board " + id + "'s key is not 64 hex digits");
      // A signature is checked against the key alone, so two boards sharing one could sign in each
      // other's name.
      for (const Board& b : f.boards)
        if (b.key == *parsed) throw fail("board " + id + " has the key of board " + b.id);
      f.boards.push_back(Board{id, *parsed});
      continue;
    }
    // Picks the field that the value goes into; the checks below run before it is stored.
    std::string* field = word == "league"        ? &f.league
                         : word == "name"        ? &f.name
                         : word == "coordinator" ? &f.coordinator
                         : word == "this"        ? &f.self
                         : word == "inbound"     ? &f.inbound
                         : word == "outbound"    ? &f.outbound
                         : word == "ansibulletin" ? &f.ansi_bulletin
                         : word == "textbulletin" ? &f.text_bulletin
                                                 : nullptr;
    if (!field) throw fail("\"" + word + "\" is no setting of a league file");
    if (seen.count(word))
      throw fail("\"" + word + "\" is set again (first on line " + std::to_string(seen[word]) +
                 ")");
    // Noted only after the check above, so that the message for a repeat can name the first line.
    seen[word] = number;
    if ((word == "league" || word == "coordinator" || word == "this") && !IsBoardId(value))
      throw fail("\"" + value + "\" is no id (1 to 8 of A-Z and 0-9)");
    if (word == "name" && value.size() > kMaxLeagueName)
      throw fail("the name is longer than " + std::to_string(kMaxLeagueName) + " characters");
    // Slashes at the end are dropped so that "mail/" and "mail" compare equal below and joined
    // paths get a single slash. A lone "/" stays as it is.
    while ((word == "inbound" || word == "outbound") && value.size() > 1 && value.back() == '/')
      value.pop_back();
    *field = value;
  }
  // The faults from here on belong to the file as a whole, not to a line.
  number = 0;
  for (const char* needed : {"league", "coordinator", "this", "inbound", "outbound"})
    if (!seen.count(needed)) throw fail("no \"" + std::string(needed) + "\" line");
  if (f.name.empty()) f.name = f.league;
  if (!f.Find(f.coordinator))
    throw fail("the coordinator " + f.coordinator + " has no \"board\" line");
  if (!f.Find(f.self)) throw fail("this board, " + f.self + ", has no \"board\" line");
  if (f.inbound == f.outbound) throw fail("the inbound and the outbound are one directory");
  return f;
}

std::optional<LeagueFile> ReadLeagueFile(platform::Env& env, const std::string& name) {
  const int64_t length = env.FileLength(name);
  // A negative length is taken as no file, which is no error: the caller gets none.
  if (length < 0) return std::nullopt;
  if (length > kMaxLeagueFile) throw LeagueError(name + ": too long for a league file");
  auto file = env.Open(name, platform::OpenMode::kRead, platform::Sharing::kNoLocks);
  const std::string text = file->ReadAll();
  file->Close();
  return ParseLeagueFile(text, name);
}

}  // namespace league
